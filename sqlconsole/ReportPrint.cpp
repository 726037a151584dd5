/*
 * Prints a TReportSheet on a printer or into a PDF file. PrintReport checks that a target is
 * named; the PDF path paints into an in-memory writer and saves it through QSaveFile, and the
 * printer path paints directly at full page. PaintPages converts screen pixels to device pixels,
 * picks the zoom, caps the column widths at the page width, then walks the bands and their page
 * blocks, repeating the header lines at the top of each page.
 */
#include "ReportPrint.h"

#include "Exceptions.h"
#include "FileWrite.h"
#include "ReportSheet.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

// 2 cm expressed in inches.
constexpr qreal MarginInches = 2 / 2.54;

// Paints the sheet on the device, whose painter starts at the paper's corner.
void PaintPages(TReportSheet &sheet, QPagedPaintDevice &device, QPainter &painter) {
  // At 600 dpi on paper against a 96 dpi screen, one screen pixel is 6.25 device pixels.
  const QSizeF unit(qreal(device.logicalDpiX()) / sheet.ScreenDpiX(),
                    qreal(device.logicalDpiY()) / sheet.ScreenDpiY()); // device pixels of a screen pixel
  const QSizeF paper = device.pageLayout().fullRectPixels(device.logicalDpiX()).size();
  const QSizeF margin(MarginInches * device.logicalDpiX(), MarginInches * device.logicalDpiY());
  const QSizeF room(paper.width() - 2 * margin.width(), paper.height() - 2 * margin.height());
  // The room is passed in screen pixels, the unit of the sheet's width.
  const qreal zoom = PrintZoom(sheet.Width(), room.width() / unit.width(), sheet.PointSize());
  const QSizeF scale = unit * zoom;
  // The page width in sheet units at the chosen zoom; when the legible size wins over the fit,
  // this is less than the sheet's width and the columns split into bands.
  const qreal width = room.width() / scale.width();
  // Must come before Height and Draw, whose wrap widths derive from these capped widths; a cell
  // wider than the page then wraps instead of running off.
  sheet.LimitWidths(width);
  const int linesPerPage = int(room.height() / scale.height() / sheet.LineHeight());
  painter.translate(margin.width(), margin.height());
  painter.scale(scale.width(), scale.height());
  bool first = true;
  for (const TColumnBand &band : ColumnBands(sheet.Widths(), width)) {
    std::vector<int> header;
    // Header heights are measured per band, since wrapping depends on which columns the band
    // holds.
    int headerHeight = 0;
    for (int line = 0; line < sheet.HeaderLines(); ++line)
      headerHeight += header.emplace_back(sheet.Height(line, band));
    std::vector<int> body;
    for (int line = sheet.HeaderLines(); line < sheet.LineCount(); ++line)
      body.push_back(sheet.Height(line, band));
    // The header takes its lines from every page and the body gets the rest; PageBlocks raises a
    // room of zero or less to 1.
    for (const std::vector<TLineSlice> &page : PageBlocks(body, linesPerPage - headerHeight)) {
      // The device already stands on its first page, so a new page is only started between pages.
      if (!first)
        device.newPage();
      first = false;
      qreal top = 0;
      for (int line = 0; line < sheet.HeaderLines(); ++line) {
        sheet.Draw(painter, line, band, 0, header[size_t(line)], top);
        top += header[size_t(line)] * sheet.LineHeight();
      }
      for (const TLineSlice &slice : page) {
        sheet.Draw(painter, sheet.HeaderLines() + slice.Line, band, slice.From, slice.To, top);
        top += (slice.To - slice.From) * sheet.LineHeight();
      }
    }
  }
}

// The PDF is made in memory and written through a temporary file, so that a file that cannot be
// written whole keeps what it held; the folder is tried before anything is painted.
void PrintToPdfFile(TReportSheet &sheet, const QPrinter &printer) {
  const QString fileName = printer.outputFileName();
  QSaveFile file(fileName);
  // Opened before anything is painted, so a folder that cannot be written fails at once.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const QString reason = file.errorString();
    throw EInOutError(WithSystemReason(QString::fromUtf8("Nie można utworzyć pliku: ") + fileName, reason),
                      reason);
  }
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    // The block ends the painter before the writer, which finishes the PDF in the buffer before
    // its data is read below.
    QPdfWriter writer(&pdf);
    writer.setTitle(printer.docName());
    writer.setPageLayout(printer.pageLayout());
    // No margins from the writer: PaintPages lays its own margins from the paper's corner.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    PaintPages(sheet, writer, painter);
  }
  // The file's error text is read before cancelWriting, which discards the temporary file and
  // leaves the old one as it was.
  if (!WriteFully(file, pdf.data()) || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EInOutError(
        WithSystemReason(QString::fromUtf8("Błąd podczas zapisu do pliku: ") + fileName, reason), reason);
  }
}

} // namespace

void PrintReport(const QTextDocument &document, const std::vector<int> &tabStops, QPaintDevice &screen,
                 QPrinter &printer) {
  TReportSheet sheet(document, tabStops, screen);
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  // Without a printing system the toolkit turns the printer into a PDF file of no name.
  if (pdf ? printer.outputFileName().isEmpty() : printer.printerName().isEmpty())
    throw EInOutError(QString::fromUtf8("Nie wybrano drukarki ani pliku PDF"));
  if (pdf) {
    PrintToPdfFile(sheet, printer);
    return;
  }
  // Full page puts the painter's origin at the paper's corner, as PaintPages expects.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer))
    throw EInOutError(QString::fromUtf8("Nie można drukować na drukarce: ") + printer.printerName());
  PaintPages(sheet, printer, painter);
}
