/*
 * Shows a result report as tab-separated lines in a text editor and saves or prints it. SetReport
 * fills the editor with a bold header, a blank line and one line per row, and keeps the report's
 * tab stops in FTabStops. Saving writes either the editor's plain lines or RTF built by RichText
 * from the same blocks and tab stops; printing hands the editor's document and those stops to
 * PrintReport. Whatever the user edits in the editor is what is saved and printed.
 */
#include "UColEdFrame.h"

#include "ActionTools.h"
#include "Application.h"
#include "Dialogs.h"
#include "ReportPrint.h"
#include "ReportSheet.h"
#include "ResultReport.h"
#include "StringList.h"
#include "TextFile.h"
#include "UPrintDialog.h"
#include "Win1250.h"

#include <QHBoxLayout>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TColEdFrame::TColEdFrame(QWidget *owner) : QWidget(owner) {
  SaveA = NewAction(this, "SaveA", "Zapisz", &TColEdFrame::SaveAExecute);
  PrintA = NewAction(this, "PrintA", "Drukuj", &TColEdFrame::PrintAExecute);
  auto *tools = new QHBoxLayout;
  AddActionButtons(tools, this, {SaveA, PrintA});
  tools->addStretch();
  RichEdit = new QTextEdit(this);
  RichEdit->setObjectName(QStringLiteral("RichEdit"));
  // Without wrapping every row stays one line, so its cells line up at the tab stops.
  RichEdit->setLineWrapMode(QTextEdit::NoWrap);
  RichEdit->setTabChangesFocus(false);
  RichEdit->setAcceptRichText(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(tools);
  layout->addWidget(RichEdit, 1);
}

void TColEdFrame::SetReport(const TResultReport &report) {
  FTabStops = report.TabStops;
  RichEdit->clear();
  RichEdit->setFont(report.Font);
  // The layout takes tab stops from each block's format; the document's default option has none.
  QList<QTextOption::Tab> tabs;
  for (int stop : FTabStops)
    tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
  QTextBlockFormat lines;
  lines.setTabPositions(tabs);
  QTextCursor cursor(RichEdit->document());
  cursor.setBlockFormat(lines);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // The first block gets the header in bold; the empty block inserted next carries a plain format,
  // so bold does not run into the rows. Two rows make four blocks: header, blank, row, row.
  cursor.insertText(report.Header, bold);
  cursor.insertBlock(lines, QTextCharFormat());
  for (const QString &row : report.Rows) {
    cursor.insertBlock(lines, QTextCharFormat());
    cursor.insertText(row, QTextCharFormat());
  }
  // The editor's own cursor went along with the text to the end of the last row, and the editor
  // would open scrolled there.
  RichEdit->moveCursor(QTextCursor::Start);
}

// One string per block, the header and the blank line under it included.
QStringList TColEdFrame::Lines() const { return RichEdit->toPlainText().split(u'\n'); }

namespace {

// RTF text of one line: control characters escaped, others as bytes of the code page.
QByteArray RtfText(const QString &text) {
  QByteArray out;
  // Each byte is written on its own: a backslash or brace gets a backslash before it, a TAB
  // becomes \tab, a byte from 0x80 up becomes a hex escape (0xE9 gives \'e9), and the rest go
  // through as they are.
  for (const char byte : Win1250::Encode(text)) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\' || c == '{' || c == '}')
      out += '\\' + QByteArray(1, char(c));
    else if (c == '\t')
      out += "\\tab ";
    else if (c >= 0x80)
      out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
    else
      out += char(c);
  }
  return out;
}

} // namespace

QByteArray TColEdFrame::RichText() const {
  // The header declares code page 1250, the one Win1250::Encode writes, and a single font f0 used
  // for every line.
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern Courier;}}\r\n\\pard";
  for (int stop : FTabStops)
    rtf += "\\tx" + QByteArray::number(stop * 15); // pixels of 96 dpi in twips
  // \fs counts half-points, so 20 sets 10 pt.
  rtf += "\\f0\\fs20\r\n";
  for (QTextBlock block = RichEdit->document()->begin(); block.isValid(); block = block.next()) {
    // Boldness is read per block, so only the lines IsBoldLine finds bold are wrapped in \b ...
    // \b0.
    const bool bold = IsBoldLine(block);
    rtf += (bold ? "\\b " : "") + RtfText(block.text()) + (bold ? "\\b0" : "") + "\\par\r\n";
  }
  return rtf + "}\r\n";
}

void TColEdFrame::SaveAExecute() {
  TFileDialogRequest request;
  request.Kind = TFileDialogKind::Save;
  request.Title = QStringLiteral("Zapisz raport");
  request.DefaultExt = QStringLiteral("rtf");
  request.Filter = QString::fromUtf8("Zwykły tekst (*.txt)|*.txt|Dokument RTF (*.rtf)|*.rtf");
  request.FilterIndex = 2;
  if (!DialogSeam().FileDialog(request))
    return;
  // A name ending in .txt is saved as plain text even when the RTF filter was chosen.
  const bool plainText =
      request.FilterIndex == 1 || request.FileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
  if (plainText)
    TextFile::WriteLines(request.FileName, Lines());
  else
    TextFile::WriteBytes(request.FileName, RichText());
}

void TColEdFrame::PrintAExecute() {
  QPrinter printer;
  TPrintDialog dialog(this);
  if (!dialog.Execute(printer))
    return;
  printer.setDocName(QString());
  PrintReport(*RichEdit->document(), FTabStops, *RichEdit, printer);
}
