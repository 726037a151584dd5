/*
 * Holds the report text as lines of tab-separated cells, each line flagged bold or not, and
 * measures and draws them in screen pixels. The constructor splits the lines, counts the header
 * lines and derives the column widths from the tab stops or the widest cell. A caller caps the
 * widths with LimitWidths before calling Height and Draw, which wrap every cell with the same
 * layout so that their line counts agree.
 */
#include "ReportSheet.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

bool IsBoldLine(const QTextBlock &block) {
  // A line counts as bold when the block's own character format is bold, or when its first
  // fragment is.
  return block.charFormat().fontWeight() >= QFont::Bold ||
         (block.begin() != block.end() && block.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
}

namespace {

void LayOut(QTextLayout &layout, qreal width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  // Lines are created at this one width until the text runs out.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
    line.setLineWidth(width);
  layout.endLayout();
}

} // namespace

TReportSheet::TReportSheet(const QTextDocument &document, const std::vector<int> &tabStops,
                           QPaintDevice &screen)
    : FScreen(screen), FPlain(document.defaultFont(), &screen), FBold(FPlain) {
  FBold.setBold(true);
  // The taller line spacing of the plain and bold fonts, so that a row of either weight fits.
  FLineHeight =
      std::max(QFontMetricsF(FPlain, &FScreen).lineSpacing(), QFontMetricsF(FBold, &FScreen).lineSpacing());
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    FLines.push_back({block.text().split(u'\t'), IsBoldLine(block)});
  // The header is the leading bold lines, then, only if there is at least one, any following lines
  // whose cells hold no text: bold, bold, empty, data gives 3 header lines.
  while (FHeaderLines < LineCount() && FLines[size_t(FHeaderLines)].Bold)
    ++FHeaderLines;
  while (FHeaderLines > 0 && FHeaderLines < LineCount() &&
         FLines[size_t(FHeaderLines)].Cells.join(QString()).isEmpty())
    ++FHeaderLines;
  qsizetype columns = 0;
  for (const TLine &line : FLines)
    columns = std::max(columns, line.Cells.size());
  int stop = 0;
  for (qsizetype column = 0; column < columns; ++column) {
    // Tab stops are cumulative positions: stops 80 and 200 give widths 80 and 120; columns past
    // the last stop take their widest cell plus a blank, in each line's own font.
    if (size_t(column) < tabStops.size()) {
      FWidths.push_back(tabStops[size_t(column)] - stop);
      stop = tabStops[size_t(column)];
      continue;
    }
    qreal widest = 0;
    for (const TLine &line : FLines)
      if (column < line.Cells.size())
        widest = std::max(widest,
                          QFontMetricsF(FontOf(line), &FScreen).horizontalAdvance(line.Cells[column] + u' '));
    FWidths.push_back(widest);
  }
}

qreal TReportSheet::Width() const { return std::accumulate(FWidths.begin(), FWidths.end(), qreal(0)); }

qreal TReportSheet::PointSize() const {
  // A font sized in pixels is converted to points: 16 px at 96 dpi is 12 pt.
  return FPlain.pointSizeF() > 0 ? FPlain.pointSizeF() : FPlain.pixelSize() * 72.0 / ScreenDpiY();
}

int TReportSheet::ScreenDpiX() const { return FScreen.logicalDpiX(); }

int TReportSheet::ScreenDpiY() const { return FScreen.logicalDpiY(); }

void TReportSheet::LimitWidths(qreal room) {
  for (qreal &width : FWidths)
    width = std::min(width, room);
}

// Half a blank short of the column's end, so that text that fills it still stands apart from the next.
qreal TReportSheet::WrapWidth(int column) const {
  return FWidths[size_t(column)] - QFontMetricsF(FPlain, &FScreen).horizontalAdvance(u' ') / 2;
}

int TReportSheet::CellHeight(const TLine &line, int column) const {
  if (column >= line.Cells.size() || line.Cells[column].isEmpty())
    return 1;
  const QString &text = line.Cells[column];
  // Single-line text that fits skips the full layout; a line separator always forces it.
  if (!text.contains(QChar::LineSeparator) &&
      QFontMetricsF(FontOf(line), &FScreen).horizontalAdvance(text) <= WrapWidth(column))
    return 1;
  QTextLayout layout(text, FontOf(line), &FScreen);
  LayOut(layout, WrapWidth(column));
  return std::max(layout.lineCount(), 1);
}

int TReportSheet::Height(int line, const TColumnBand &band) const {
  int height = 1;
  for (int column = band.First; column < band.First + band.Count; ++column)
    height = std::max(height, CellHeight(FLines[size_t(line)], column));
  return height;
}

void TReportSheet::Draw(QPainter &painter, int line, const TColumnBand &band, int from, int to,
                        qreal top) const {
  const TLine &cells = FLines[size_t(line)];
  qreal left = 0;
  for (int column = band.First; column < band.First + band.Count; ++column) {
    if (column < cells.Cells.size() && !cells.Cells[column].isEmpty()) {
      QTextLayout layout(cells.Cells[column], FontOf(cells), &FScreen);
      LayOut(layout, WrapWidth(column));
      // The same LayOut and WrapWidth as CellHeight, so the [from, to) slice matches the heights
      // used for paging; a cell with fewer lines than the slice draws only the ones it has.
      for (int k = from; k < std::min(to, layout.lineCount()); ++k) {
        const QTextLine text = layout.lineAt(k);
        // Subtracting the line's position places each layout line at the cell's left edge and at
        // its own row below top.
        text.draw(&painter, QPointF(left, top + (k - from) * FLineHeight) - text.position());
      }
    }
    left += FWidths[size_t(column)];
  }
}
