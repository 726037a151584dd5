#include "ConsoleFixture.h"

#include "Actions.h"
#include "UColEdFrame.h"
#include "UPrintDialog.h"
#include "UPrintF.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

namespace {

// The words of a PDF with their boxes in points, and the size of its pages, as pdftotext reads them.
struct PdfWord {
  QString Text;
  double Left;
  double Right;
  double Top;
  double Bottom;
  size_t Page;
};

struct PdfText {
  std::vector<QSizeF> Pages;
  std::vector<PdfWord> Words;
};

PdfText ReadPdf(const QString &file) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().constData();
    return {};
  }
  PdfText pdf;
  static const QRegularExpression item(QStringLiteral(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"[^>]*>([^<]*)</word>)re"));
  for (auto it = item.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.capturedLength(1) > 0)
      pdf.Pages.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    else
      pdf.Words.push_back({match.captured(7), match.captured(3).toDouble(), match.captured(5).toDouble(),
                           match.captured(4).toDouble(), match.captured(6).toDouble(), pdf.Pages.size() - 1});
  }
  return pdf;
}

// The lines of one page, top to bottom, each line's words left to right (pdftotext may list a line's
// words in another order).
std::vector<std::vector<PdfWord>> PageLines(const PdfText &pdf, size_t page) {
  std::vector<std::vector<PdfWord>> lines;
  for (const PdfWord &word : pdf.Words) {
    if (word.Page != page)
      continue;
    const auto line = std::find_if(lines.begin(), lines.end(), [&word](const std::vector<PdfWord> &line) {
      return std::abs(line.front().Top - word.Top) < 1;
    });
    if (line == lines.end())
      lines.push_back({word});
    else
      line->push_back(word);
  }
  std::sort(lines.begin(), lines.end(),
            [](const auto &a, const auto &b) { return a.front().Top < b.front().Top; });
  for (std::vector<PdfWord> &line : lines)
    std::sort(line.begin(), line.end(), [](const PdfWord &a, const PdfWord &b) { return a.Left < b.Left; });
  return lines;
}

QStringList Texts(const std::vector<PdfWord> &words) {
  QStringList texts;
  for (const PdfWord &word : words)
    texts.append(word.Text);
  return texts;
}

// The left edge of each cell's first word on the PDF line that reads as the cells; empty when no
// line does.
std::vector<double> PdfCellStarts(const PdfText &pdf, const QStringList &cells) {
  QStringList wanted;
  std::vector<int> firstWords;
  for (const QString &cell : cells) {
    firstWords.push_back(int(wanted.size()));
    wanted += cell.split(u' ');
  }
  for (size_t page = 0; page < pdf.Pages.size(); ++page)
    for (const std::vector<PdfWord> &line : PageLines(pdf, page))
      if (Texts(line) == wanted) {
        std::vector<double> starts;
        for (int first : firstWords)
          starts.push_back(line[size_t(first)].Left);
        return starts;
      }
  return {};
}

std::string Excerpt(const QString &text) {
  return (text.size() > 60 ? text.left(60) + QStringLiteral("...") : text).toStdString();
}

// Reads the pages as a person does, "down, then over": every page begins with the header of its
// band of columns; its rows go on where the band's previous page stopped, and when a band has shown
// its last row, the next page begins the next band at the first row. A value wrapped over several
// lines reads as its pieces in order. lines[0] holds the header; values hold no blanks. What did not
// read so, empty when everything did.
std::string ReadDownThenOver(const PdfText &pdf, const std::vector<QStringList> &lines) {
  const QStringList &names = lines.front();
  const int rows = int(lines.size()) - 1;
  qsizetype first = 0;
  qsizetype count = 0;
  int row = rows + 1; // the next value awaited: its row, its column and what of it was read
  qsizetype column = 0;
  QString read;
  for (size_t page = 0; page < pdf.Pages.size(); ++page) {
    const std::vector<std::vector<PdfWord>> text = PageLines(pdf, page);
    const std::string where = "page " + std::to_string(page + 1) + ": ";
    if (text.empty())
      return where + "empty";
    const QStringList header = Texts(text.front());
    if (row > rows) {
      first += count;
      count = header.size();
      row = 1;
      column = first;
    }
    if (header != names.mid(first, count))
      return where + "header " + Excerpt(header.join(u' ')) + ", awaited " +
             Excerpt(names.mid(first, count).join(u' '));
    for (size_t line = 1; line < text.size(); ++line)
      for (const PdfWord &word : text[line]) {
        if (row > rows)
          return where + "a word past the band's last row: " + word.Text.toStdString();
        const QString &value = lines[size_t(row)][column];
        read += word.Text;
        if (!value.startsWith(read))
          return where + "read " + Excerpt(read) + " in row " + std::to_string(row) + " column " +
                 std::to_string(column + 1) + ", awaited " + Excerpt(value);
        if (read.size() < value.size())
          continue;
        read.clear();
        if (++column == first + count) {
          column = first;
          ++row;
        }
      }
  }
  if (first + count != names.size() || row != rows + 1)
    return "the printout ends at row " + std::to_string(row) + " of the band from column " +
           std::to_string(first + 1) + " of " + std::to_string(names.size());
  return {};
}

// A result of the given shape: rows numbered from 1, columns K01, K02, ...; the value of row r in
// column c is "r<r>c<c>" filled up to Width characters with the digits 0 to 9 over and over.
struct ResultShape {
  int Columns;
  int Rows;
  int Width;

  QString Name(int column) const {
    return QStringLiteral("K%1").arg(column, std::max(2, int(QString::number(Columns).size())), 10,
                                     QLatin1Char('0'));
  }
  QString Select() const {
    QStringList columns;
    for (int c = 1; c <= Columns; ++c)
      columns.append(QStringLiteral("cast(rpad('r' || ID || 'c%1', %2, '0123456789') as varchar(%2)) as %3")
                         .arg(Name(c).mid(1))
                         .arg(Width)
                         .arg(Name(c)));
    return QStringLiteral("with recursive R (ID) as (select 1 from RDB$DATABASE union all "
                          "select ID + 1 from R where ID < %1) select %2 from R order by ID")
        .arg(Rows)
        .arg(columns.join(QStringLiteral(", ")));
  }
  // The header and the rows, cell by cell.
  std::vector<QStringList> Lines() const {
    std::vector<QStringList> lines(size_t(Rows) + 1);
    for (int c = 1; c <= Columns; ++c) {
      lines[0].append(Name(c));
      for (int r = 1; r <= Rows; ++r) {
        QString value = QStringLiteral("r%1c%2").arg(r).arg(Name(c).mid(1));
        for (int digit = 0; value.size() < Width; ++digit)
          value += QChar(u'0' + digit % 10);
        lines[size_t(r)].append(value);
      }
    }
    return lines;
  }
};

class ConsolePrintTest : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    if (IsSkipped())
      return;
    OpenConsole();
  }
  // "Drukuj" of the preview to a PDF file, in the orientation the dialog offers by that name; an error
  // goes to the seam, as from the button.
  void PrintToPdf(TColEdFrame &frame, const QString &pdf,
                  const QString &orientation = QStringLiteral("Pionowa")) {
    Dialogs.AnswerModalAs<TPrintDialog>([&](TPrintDialog &dialog) {
      EXPECT_EQ(dialog.cbOrientation->currentText(), QStringLiteral("Pionowa"));
      dialog.edPdfFile->setText(pdf);
      dialog.cbOrientation->setCurrentIndex(dialog.cbOrientation->findText(orientation));
      return int(mrOk);
    });
    frame.PrintA->trigger();
  }
  // "Drukowanie" of the result, printed so; the preview's tab stops.
  std::vector<int> Print(const QString &pdf, const QString &orientation = QStringLiteral("Pionowa")) {
    std::vector<int> stops;
    Dialogs.AnswerModalAs<TPrintForm>([&](TPrintForm &form) {
      stops = form.ColEdFrame->TabStops();
      PrintToPdf(*form.ColEdFrame, pdf, orientation);
      return int(mrOk);
    });
    EXPECT_TRUE(Console->PrintA->Execute());
    return stops;
  }
};

// Where each cell of a line of the preview starts: the layout's x of the cell's first character.
std::vector<qreal> PreviewCellStarts(const QTextBlock &block) {
  block.document()->documentLayout()->blockBoundingRect(block); // lays the block out
  const QTextLine line = block.layout()->lineAt(0);
  std::vector<qreal> starts;
  int position = 0;
  for (const QString &cell : block.text().split(u'\t')) {
    starts.push_back(line.cursorToX(position));
    position += int(cell.size()) + 1;
  }
  return starts;
}

TEST_F(ConsolePrintTest, EveryColumnStartsAtItsStopInThePreviewAndOnPaper) {
  Db->Execute(QStringLiteral("create table T5 (ID integer, NAME varchar(60), NOTE varchar(60), N integer)"));
  Db->Execute({QStringLiteral("insert into T5 values (1, 'Konstantynopolitanczykowianeczka', 'a', 7)"),
               QStringLiteral("insert into T5 values (22, 'Ewa', 'tab' || ascii_char(9) || 'inside', 8)"),
               QStringLiteral("insert into T5 values (333, 'line' || ascii_char(13) || ascii_char(10) || "
                              "'break', 'z', 9)")});
  delete Console.data();
  OpenConsole();
  Run(QStringLiteral("select * from T5 order by ID"));
  const QString pdf = SavedQueryPath("kolumny.pdf");
  const std::vector<QStringList> lines{
      {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("NOTE"), QStringLiteral("N")},
      {QStringLiteral("1"), QStringLiteral("Konstantynopolitanczykowianeczka"), QStringLiteral("a"),
       QStringLiteral("7")},
      {QStringLiteral("22"), QStringLiteral("Ewa"), QStringLiteral("tab inside"), QStringLiteral("8")},
      {QStringLiteral("333"), QStringLiteral("line break"), QStringLiteral("z"), QStringLiteral("9")}};
  std::vector<int> stops;
  Dialogs.AnswerModalAs<TPrintForm>([&](TPrintForm &form) {
    TColEdFrame &frame = *form.ColEdFrame;
    stops = frame.TabStops();
    EXPECT_EQ(frame.Lines().size(), 5) << "a value with a TAB or a line break keeps to its row";
    std::vector<qreal> widest(lines.front().size(), 0);
    const QTextDocument &document = *frame.RichEdit->document();
    const qreal blank = QFontMetricsF(document.defaultFont()).horizontalAdvance(u' ');
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty())
        continue;
      const std::vector<qreal> starts = PreviewCellStarts(block);
      EXPECT_EQ(block.text().split(u'\t'),
                lines[size_t(block.blockNumber() == 0 ? 0 : block.blockNumber() - 1)]);
      EXPECT_EQ(starts.size(), stops.size() + 1) << block.text().toStdString();
      if (starts.size() != stops.size() + 1)
        continue;
      for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[0], stops[i - 1], 0.5)
            << "column " << i << " of " << block.text().toStdString();
      const QTextLine line = block.layout()->lineAt(0);
      int position = 0;
      const QStringList cells = block.text().split(u'\t');
      for (int i = 0; i < cells.size(); ++i) {
        position += int(cells[i].size());
        widest[size_t(i)] = std::max(widest[size_t(i)], line.cursorToX(position) - starts[0]);
        ++position;
      }
    }
    for (size_t i = 0; i < stops.size(); ++i)
      EXPECT_NEAR(stops[i] - widest[i], blank, 1.5)
          << "column " << i << " ends one blank after its widest text";
    PrintToPdf(frame, pdf);
    return int(mrOk);
  });
  ASSERT_TRUE(Console->PrintA->Execute());
  ASSERT_EQ(stops.size(), 3u);
  const PdfText text = ReadPdf(pdf);
  for (const QStringList &cells : lines) {
    const std::vector<double> starts = PdfCellStarts(text, cells);
    ASSERT_EQ(starts.size(), cells.size()) << "the printed line " << cells.join(u'|').toStdString();
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_NEAR(starts[i] - starts[0], stops[i - 1] * 0.75, 1.0) // screen pixels in points
          << "column " << i << " of " << cells.join(u'|').toStdString();
  }
}

TEST_F(ConsolePrintTest, ThePreviewOfAWideResultOpensAtItsTopLeft) {
  Run(ResultShape{14, 3, 14}.Select());
  Dialogs.AnswerModalAs<TPrintForm>([](TPrintForm &form) {
    form.show();
    QCoreApplication::processEvents();
    const QTextEdit &edit = *form.ColEdFrame->RichEdit;
    EXPECT_GT(edit.horizontalScrollBar()->maximum(), 0) << "the preview is narrower than the result";
    EXPECT_EQ(edit.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(edit.cursorForPosition(QPoint(1, 1)).position(), 0) << "the first column's header shows first";
    EXPECT_EQ(edit.textCursor().position(), 0);
    form.hide();
    return int(mrOk);
  });
  ASSERT_TRUE(Console->PrintA->Execute());
}

struct PrintoutCase {
  const char *Name;
  const char *Orientation; // as the print dialog offers it
  ResultShape Shape;
  bool OnePage; // fits the page's width at a legible size: scaled down to it, as ever
};

void PrintTo(const PrintoutCase &c, std::ostream *os) { *os << c.Name; }

class PrintoutTest : public ConsolePrintTest, public testing::WithParamInterface<PrintoutCase> {};

// Every header and every value on paper, read down, then over; no glyph under 7 points, none past the
// paper's edge.
TEST_P(PrintoutTest, EveryHeaderAndValueIsLegibleOnPaperInReadingOrder) {
  const PrintoutCase &c = GetParam();
  Run(c.Shape.Select());
  const QString pdf = SavedQueryPath("wydruk.pdf");
  const std::vector<int> stops = Print(pdf, QString::fromUtf8(c.Orientation));
  const PdfText text = ReadPdf(pdf);
  ASSERT_FALSE(text.Pages.empty());
  const std::vector<QStringList> lines = c.Shape.Lines();
  EXPECT_EQ(ReadDownThenOver(text, lines), std::string());
  EXPECT_EQ(text.Pages.size() == 1, c.OnePage) << text.Pages.size() << " pages";
  for (const QSizeF &page : text.Pages)
    EXPECT_EQ(page.width() > page.height(), c.Orientation == std::string("Pozioma"));
  double smallest = 1000;
  double right = 0;
  for (const PdfWord &word : text.Words) {
    const QSizeF page = text.Pages[word.Page];
    EXPECT_TRUE(word.Left >= 0 && word.Top >= 0 && word.Right <= page.width() && word.Bottom <= page.height())
        << word.Text.toStdString() << " on page " << word.Page + 1;
    smallest = std::min(smallest, word.Bottom - word.Top);
    right = std::max(right, word.Right);
  }
  EXPECT_GE(smallest, 7.0) << "the height of the smallest glyph on paper, in points";
  if (!c.OnePage)
    return;
  // As the preview shows it, every column at its tab stop, all scaled alike to the page's width.
  ASSERT_EQ(stops.size(), size_t(c.Shape.Columns - 1));
  double scale = 0;
  for (const QStringList &cells : lines) {
    const std::vector<double> starts = PdfCellStarts(text, cells);
    ASSERT_EQ(starts.size(), cells.size()) << "the printed line " << cells.join(u'|').toStdString();
    if (scale == 0)
      scale = (starts.back() - starts.front()) / stops.back();
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_NEAR(starts[i] - starts[0], stops[i - 1] * scale, 1.0)
          << "column " << i << " of " << cells.join(u'|').toStdString();
  }
  EXPECT_LT(scale, 0.75) << "points of a screen pixel: smaller than at the screen's size";
  EXPECT_GT(right, text.Pages.front().width() - 2 / 2.54 * 72 - 30)
      << "the widest line reaches the right margin";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrintoutTest,
    testing::Values(PrintoutCase{"TwelveTextColumnsPortrait", "Pionowa", {12, 100, 30}, false},
                    PrintoutCase{"TwelveTextColumnsLandscape", "Pozioma", {12, 3, 30}, false},
                    PrintoutCase{"FourHundredColumns", "Pionowa", {400, 3, 8}, false},
                    PrintoutCase{"OneLongValue", "Pionowa", {1, 4, 3000}, false},
                    PrintoutCase{"ThreeColumnsScaledToTheWidth", "Pionowa", {3, 3, 30}, true}),
    [](const testing::TestParamInfo<PrintoutCase> &info) { return std::string(info.param.Name); });

// A PDF file that cannot be made is told in Polish, as the programs tell other files; nothing is left
// in its place.
TEST_F(ConsolePrintTest, APdfThatCannotBeMadeIsToldInPolish) {
  Run(QStringLiteral("select * from T1"));
  WriteFile(SavedQueryPath("plik"), "x");
  ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("katalog.pdf")));
  const QStringList before = QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  struct Case {
    QString Pdf;
    QString Reason;
  };
  for (const Case &c :
       {Case{SavedQueryPath("brak/raport.pdf"), QStringLiteral("Brak pliku lub katalogu")},
        Case{SavedQueryPath("plik/raport.pdf"), QStringLiteral("Nie jest katalogiem")},
        Case{SavedQueryPath("katalog.pdf"), QString::fromUtf8("Nazwa pliku odnosi się do katalogu")}}) {
    Dialogs.AnswerMessage(mrOk);
    Print(c.Pdf);
    ASSERT_FALSE(Dialogs.Messages().empty()) << c.Pdf.toStdString();
    const TMessageRequest &message = Dialogs.Messages().back();
    EXPECT_EQ(message.Text.toStdString(),
              QString::fromUtf8("Nie można utworzyć pliku: %1 (%2)").arg(c.Pdf, c.Reason).toStdString());
    EXPECT_EQ(message.Icon, mtError);
    Dialogs.Clear();
  }
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_TRUE(QDir(SavedQueryPath("katalog.pdf")).isEmpty());
}

TEST_F(ConsolePrintTest, NeitherAPrinterNorAPdfFileIsTold) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    GTEST_SKIP() << "the system's printer would print";
  Run(QStringLiteral("select * from T1"));
  Dialogs.AnswerMessage(mrOk);
  Print(QString());
  ASSERT_FALSE(Dialogs.Messages().empty());
  EXPECT_EQ(Dialogs.Messages().back().Text.toStdString(), "Nie wybrano drukarki ani pliku PDF.");
}

// The preview can be typed into, and what it holds is what prints: a value grown past its column wraps
// within the column, and a cell typed past the last tab stop gets a column of its own.
TEST_F(ConsolePrintTest, WhatIsTypedIntoThePreviewPrintsInItsColumns) {
  Run(QStringLiteral("select ID, NAME from T1 order by ID"));
  const QString typed = QStringLiteral("r1").leftJustified(40, u'x');
  const QString pdf = SavedQueryPath("zmieniony.pdf");
  Dialogs.AnswerModalAs<TPrintForm>([&](TPrintForm &form) {
    QTextCursor cursor(form.ColEdFrame->RichEdit->document()->findBlockByNumber(2));
    EXPECT_EQ(cursor.block().text(), QStringLiteral("1\tAlfa"));
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
    cursor.insertText(typed);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("\tDOPISANE"));
    PrintToPdf(*form.ColEdFrame, pdf);
    return int(mrOk);
  });
  ASSERT_TRUE(Console->PrintA->Execute());
  const PdfText text = ReadPdf(pdf);
  ASSERT_EQ(text.Pages.size(), 1u);
  const std::vector<std::vector<PdfWord>> lines = PageLines(text, 0);
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ(Texts(lines.front()), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
  const double name = lines.front()[1].Left;
  QString first;
  QStringList rest;
  for (size_t line = 1; line < lines.size(); ++line)
    for (const PdfWord &word : lines[line]) {
      EXPECT_TRUE(word.Right <= name || word.Left >= name) << word.Text.toStdString() << " runs into NAME";
      if (word.Right <= name)
        first += word.Text;
      else
        rest.append(word.Text);
    }
  EXPECT_EQ(first, typed + u'2');
  EXPECT_GT(lines.size(), 4u) << "the typed value wraps";
  EXPECT_EQ(rest, (QStringList{QStringLiteral("Alfa"), QStringLiteral("DOPISANE"), QStringLiteral("Beta")}));
}

} // namespace
