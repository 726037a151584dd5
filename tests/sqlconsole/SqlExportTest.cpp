/*
 * Drives the console's exports end to end: separator and tab files, the key-pair format, the print
 * preview with its text, RTF and PDF saving, the HTML report dialog and the separator settings
 * dialog. Each test pre-registers the answers to modal and file dialogs through Dialogs and then
 * executes the console action that opens them. ConsoleExportTest adds a third row to T1 before the
 * console opens; ConsoleRoundTripTest builds a table of awkward values and checks that every
 * export parsed back with ReadDelimited gives exactly the values the console shows.
 */
#include "ConsoleFixture.h"
#include "DelimitedText.h"

#include "Actions.h"
#include "Application.h"
#include "DB.h"
#include "Exceptions.h"
#include "IBQuery.h"
#include "UColEdFrame.h"
#include "UPrintDialog.h"
#include "UPrintF.h"
#include "USepDlg.h"
#include "zuvhtml1.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

class ConsoleExportTest : public ConsoleTest {
protected:
  // Returns early when the base fixture skipped the test, so nothing touches the database; row 3
  // is inserted before OpenConsole so the console's transaction sees it, while rows 1 and 2 are
  // expected to be Alfa and Beta.
  void SetUp() override {
    ConsoleTest::SetUp();
    if (IsSkipped())
      return;
    Db->Execute(QStringLiteral("insert into T1 values (3, 'O''Brien')"));
    OpenConsole();
  }
  // An unopenable file gives an empty array, so a missing file fails the byte comparison instead
  // of throwing.
  QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // "Drukuj" of the preview, to a PDF file.
  void PrintToPdf(TColEdFrame &frame, const QString &pdf) {
    // Registered before PrintA runs because the print dialog is modal; the answer fills in the PDF
    // path and confirms.
    Dialogs.AnswerModalAs<TPrintDialog>([pdf](TPrintDialog &dialog) {
      dialog.edPdfFile->setText(pdf);
      return int(mrOk);
    });
    frame.PrintA->Execute();
  }
  // Sets the separator and quote in the dialog, the way the person types them.
  void ChooseSeparator(const QString &separator, bool asCode, const QString &quote = QStringLiteral("'")) {
    // The code radio is checked before the text is typed: switching mode rewrites the field (','
    // becomes "44" in the dialog test), so the other order would overwrite the typed value.
    Dialogs.AnswerModalAs<TSeparatorDlg>([separator, asCode, quote](TSeparatorDlg &dialog) {
      dialog.show();
      if (asCode)
        dialog.rbSepCode->setChecked(true);
      dialog.Edit->setText(separator);
      dialog.Edit2->setText(quote);
      dialog.hide();
      return int(mrOk);
    });
    Console->SeparatorSettingsAction->Execute();
  }
};

// With FieldNameCheck checked a header line comes first, written in double quotes; texts get the
// chosen quote with an inner quote doubled, so O'Brien becomes 'O''Brien', numbers stay bare and
// lines end in CR LF.
TEST_F(ConsoleExportTest, SeparatorExportQuotesTextsAndDoublesTheQuote) {
  Run(QString::fromUtf8("select ID, NAME as \"Imię, nazwisko\" from T1 where ID >= 2 order by ID"));
  Console->FieldNameCheck->setChecked(true);
  ChooseSeparator(QStringLiteral(";"), false);
  const QString path = SavedQueryPath("wynik.tab");
  Dialogs.AnswerFile(path);
  ASSERT_TRUE(Console->SeparatorFileAction->Execute());
  EXPECT_EQ(Dialogs.FileDialogs().back().Filter, QStringLiteral("Pliki tablic (*.tab)|*.TAB"));
  EXPECT_EQ(Read(path), QByteArray("ID;\"Imi\xea; nazwisko\"\r\n2;'Beta'\r\n3;'O''Brien'\r\n"));
}

// Tab export uses a tab whatever separator is chosen and leaves plain texts unquoted, yet the
// chosen '|' survives it and is used by the next separator export.
TEST_F(ConsoleExportTest, TabExportWritesPlainValuesAndGivesTheSeparatorBack) {
  Run(QStringLiteral("select ID, NAME from T1 where ID >= 2 order by ID"));
  ChooseSeparator(QStringLiteral("|"), false);
  Dialogs.AnswerFile(SavedQueryPath("tab.tab"));
  ASSERT_TRUE(Console->ExportTableAction->Execute());
  // A value holding the quote character is quoted in tab mode too, or it would not read back.
  EXPECT_EQ(Read(SavedQueryPath("tab.tab")), QByteArray("2\tBeta\r\n3\t'O''Brien'\r\n"));
  EXPECT_EQ(Console->Separator(), u'|');
  Dialogs.AnswerFile(SavedQueryPath("sep.tab"));
  Console->SeparatorFileAction->Execute();
  EXPECT_EQ(Read(SavedQueryPath("sep.tab")), QByteArray("2|'Beta'\r\n3|'O''Brien'\r\n"));
}

// Without an open result the export throws before creating the file; after an action update the
// table export stays disabled even with SQL in the editor, so Execute returns false.
TEST_F(ConsoleExportTest, ExportWithoutAResultFailsAndCreatesNoFile) {
  Dialogs.AnswerFile(SavedQueryPath("pusty.tab"));
  EXPECT_THROW(Console->SeparatorFileAction->Execute(), EDatabaseError);
  EXPECT_FALSE(QFile::exists(SavedQueryPath("pusty.tab")));
  Console->UpdateAction->Update();
  Console->SetEditorText(QStringLiteral("select 1 from RDB$DATABASE"));
  EXPECT_FALSE(Console->ExportTableAction->Execute()); // enabled only with an open result
}

// The failure comes before the file is touched, so the old contents stay byte for byte.
TEST_F(ConsoleExportTest, AFailedExportLeavesTheOldFile) {
  WriteFile(SavedQueryPath("stary.tab"), "stare dane\r\n");
  Dialogs.AnswerFile(SavedQueryPath("stary.tab"));
  EXPECT_THROW(Console->SeparatorFileAction->Execute(), EDatabaseError); // no result to export
  EXPECT_EQ(Read(SavedQueryPath("stary.tab")), QByteArray("stare dane\r\n"));
}

// A letter is taken as typed; a code is read in decimal and only its low byte kept, so 300 gives
// 300 - 256 = 44, a comma, and 185 maps through the code page to the expected letter.
struct SeparatorCase {
  const char *Name;
  const char *Typed;
  bool AsCode;
  char16_t Expected;
};

class SeparatorDialogTest : public ConsoleExportTest, public testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorDialogTest, ReadsALetterOrTheLowByteOfADecimalCode) {
  const SeparatorCase &c = GetParam();
  ChooseSeparator(QString::fromUtf8(c.Typed), c.AsCode);
  EXPECT_EQ(Console->Separator(), QChar(c.Expected));
  EXPECT_EQ(Console->Quote(), u'\'');
}

INSTANTIATE_TEST_SUITE_P(Inputs, SeparatorDialogTest,
                         testing::Values(SeparatorCase{"Letter", ";", false, u';'},
                                         SeparatorCase{"Code", "124", true, u'|'},
                                         SeparatorCase{"CodeAbove255", "300", true, u','},
                                         SeparatorCase{"CodeOfTheCodePage", "185", true, u'ą'}),
                         [](const testing::TestParamInfo<SeparatorCase> &info) {
                           return std::string(info.param.Name);
                         });

// The dialog opens in letter mode showing the current ','; switching the separator to code shows
// 44 and back shows ','. A quote code of "x1" is not a number, so the action throws EConvertError
// and both settings keep their old values.
TEST_F(ConsoleExportTest, SeparatorDialogShowsTheCodeAndRefusesABadOne) {
  Dialogs.AnswerModalAs<TSeparatorDlg>([](TSeparatorDlg &dialog) {
    dialog.show();
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Ustawienia separatora i ogranicznika"));
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral(","));
    dialog.rbSepCode->setChecked(true);
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral("44"));
    dialog.rbSepLetter->setChecked(true);
    EXPECT_EQ(dialog.Edit->text(), QStringLiteral(","));
    dialog.rbQuoteCode->setChecked(true);
    dialog.Edit2->setText(QStringLiteral("x1"));
    dialog.hide();
    return int(mrOk);
  });
  EXPECT_THROW(Console->SeparatorSettingsAction->Execute(), EConvertError);
  EXPECT_EQ(Console->Separator(), u',');
  EXPECT_EQ(Console->Quote(), u'\'');
}

// Everything runs inside the modal preview's answer. The preview holds a header, a blank line and
// one line per record, with one tab stop fewer than columns, rising; the header is bold and the
// first record, two blocks later, is not. Saving picks the format from the extension: .txt gives
// CR LF lines, .rtf an RTF document with bold header.
TEST_F(ConsoleExportTest, ThePreviewTabulatesTheResultAndSavesAndPrintsIt) {
  Run(QStringLiteral("select ID, NAME, ID * 10 as TEN from T1 order by ID"));
  const QString txt = SavedQueryPath("raport.txt");
  const QString rtf = SavedQueryPath("raport.rtf");
  const QString pdf = SavedQueryPath("raport.pdf");
  Dialogs.AnswerModalAs<TPrintForm>([&](TPrintForm &form) {
    EXPECT_EQ(form.Caption(), QStringLiteral("Drukowanie"));
    TColEdFrame &frame = *form.ColEdFrame;
    EXPECT_EQ(frame.Lines(),
              (QStringList{QStringLiteral("ID\tNAME\tTEN"), QString(), QStringLiteral("1\tAlfa\t10"),
                           QStringLiteral("2\tBeta\t20"), QStringLiteral("3\tO'Brien\t30")}));
    EXPECT_EQ(frame.TabStops().size(), 2u);
    EXPECT_LT(frame.TabStops()[0], frame.TabStops()[1]);
    const QTextBlock header = frame.RichEdit->document()->begin();
    EXPECT_GE(header.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    EXPECT_LT(header.next().next().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    Dialogs.AnswerFile(txt);
    frame.SaveA->Execute();
    Dialogs.AnswerFile(rtf);
    frame.SaveA->Execute();
    PrintToPdf(frame, pdf);
    return int(mrOk);
  });
  ASSERT_TRUE(Console->PrintA->Execute());
  EXPECT_EQ(Read(txt), QByteArray("ID\tNAME\tTEN\r\n\r\n1\tAlfa\t10\r\n2\tBeta\t20\r\n3\tO'Brien\t30\r\n"));
  const QByteArray rich = Read(rtf);
  EXPECT_TRUE(rich.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
  EXPECT_TRUE(rich.contains("\\b ID\\tab NAME\\tab TEN\\b0\\par"));
  EXPECT_TRUE(rich.contains("3\\tab O'Brien\\tab 30\\par"));
  EXPECT_TRUE(Read(pdf).startsWith("%PDF"));
}

// One column needs no tab stop, so the list is empty.
TEST_F(ConsoleExportTest, ThePreviewOfOneColumnHasNoTabStops) {
  Run(QStringLiteral("select NAME from T1"));
  Dialogs.AnswerModalAs<TPrintForm>([](TPrintForm &form) {
    EXPECT_TRUE(form.ColEdFrame->TabStops().empty());
    return int(mrOk);
  });
  Console->PrintA->Execute();
}

// Without a result the action raises an Exception with a fixed message; once a query has run it
// opens the Thtml dialog, and Execute still returns true when that dialog is cancelled.
TEST_F(ConsoleExportTest, HtmlNeedsAResultAndOpensTheReportDialog) {
  try {
    Console->GenerujHTMLA->Execute();
    ADD_FAILURE() << "no error";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Pusta tabela wynikowa"));
  }
  Run(QStringLiteral("select * from T1"));
  Dialogs.AnswerModalAs<Thtml>([](Thtml &) { return int(mrCancel); });
  ASSERT_TRUE(Console->GenerujHTMLA->Execute());
  EXPECT_EQ(Dialogs.ModalForms().back(), QStringLiteral("Thtml"));
}

// A result holding every character that could split a record: separators, both quotes, line breaks,
// a tab, Polish letters, a text blob and a decimal comma.
class ConsoleRoundTripTest : public ConsoleExportTest {
protected:
  // The inserts cover both quote characters, commas and semicolons, CR LF, a lone LF and a tab
  // inside values, non-ASCII letters, nulls, a negative and a fractional amount.
  void SetUp() override {
    ConsoleExportTest::SetUp();
    if (IsSkipped())
      return;
    Db->Execute(QStringLiteral("create table T4 (ID integer, NAME varchar(40), AMOUNT numeric(9,2), "
                               "NOTE blob sub_type text, DAY_ date)"));
    Db->Execute(QString::fromUtf8("insert into T4 values (1, 'a,b;c', 1.5, 'x,y''z' || ascii_char(13) || "
                                  "ascii_char(10) || 'w', '2024-02-29')"));
    Db->Execute(QString::fromUtf8(
        "insert into T4 values (2, 'O''Brien \"Junior\"', -2, 'tab' || ascii_char(9) || 'bed', null)"));
    Db->Execute(QString::fromUtf8("insert into T4 values (3, 'Zażółć gęślą jaźń', 0, null, '2000-01-01')"));
    Db->Execute(QString::fromUtf8(
        "insert into T4 values (4, 'line' || ascii_char(10) || 'break', 1234.25, 'ąę', null)"));
    // A console whose transaction sees the new table.
    delete Console.data();
    OpenConsole();
    Run(QStringLiteral("select * from T4 order by ID"));
  }
  // The values as the console shows them, record by record.
  std::vector<QStringList> Shown() {
    // Dates are taken as display text and every other field through AsString, the forms the
    // exports are expected to write; the loop leaves the query at Eof.
    std::vector<QStringList> records;
    for (Console->Query->First(); !Console->Query->Eof(); Console->Query->Next()) {
      QStringList values;
      for (const TField *field : Console->Query->FieldList())
        values.append(field->DataType() == ftDate ? field->Text() : field->AsString());
      records.push_back(values);
    }
    return records;
  }
};

// The amount shows with a decimal comma, so a comma separator must quote it, and the blob keeps
// its CR LF. Each mode overwrites the same file and must parse back to the shown records; tab mode
// is read with a tab although '|' was chosen.
TEST_F(ConsoleRoundTripTest, EveryExportReadsBackAsTheSameRecordsAndValues) {
  const std::vector<QStringList> shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0][2], QStringLiteral("1,5"));
  EXPECT_EQ(shown[0][3], QStringLiteral("x,y'z\r\nw"));
  struct Mode {
    const char *Name;
    TAction *Action;
    QString Separator, Quote;
    QChar ReadSeparator, ReadQuote;
  };
  const std::vector<Mode> modes{
      {"comma", Console->SeparatorFileAction, QStringLiteral(","), QStringLiteral("'"), u',', u'\''},
      {"semicolon and double quote", Console->SeparatorFileAction, QStringLiteral(";"), QStringLiteral("\""),
       u';', u'"'},
      {"tab", Console->TabFileAction, QStringLiteral("|"), QStringLiteral("'"), u'\t', u'\''}};
  for (const Mode &mode : modes) {
    ChooseSeparator(mode.Separator, false, mode.Quote);
    const QString path = SavedQueryPath("wynik.tab");
    Dialogs.AnswerFile(path);
    ASSERT_TRUE(mode.Action->Execute()) << mode.Name;
    EXPECT_EQ(ReadDelimited(Read(path), mode.ReadSeparator, mode.ReadQuote), shown) << mode.Name;
  }
}

// The after-open handler and idle processing run by hand before the key-pair action. Each record
// gives "d ", the key, a dot and the second value with its dot turned to '-', so 1 and '12.5' give
// "d 1.12-5"; record 2, whose value is null, gives an empty line, and no header is written.
TEST_F(ConsoleExportTest, TheKeyPairExportWritesEachRecordsOwnKeys) {
  Run(QString::fromUtf8("select ID as IDOBR, case ID when 1 then '12.5' when 3 then 'ą.b' end as IDD "
                        "from T1 order by ID"));
  Console->IBDataSetAfterOpen(Console->Query);
  Application()->DoIdle();
  Console->FieldNameCheck->setChecked(true); // no header in this format
  const QString path = SavedQueryPath("klucze.tab");
  Dialogs.AnswerFile(path);
  ASSERT_TRUE(Console->ZapiszKorvinA->Execute());
  EXPECT_EQ(Dialogs.FileDialogs().back().Filter, QStringLiteral("Pliki tablic (*.tab)|*.TAB"));
  EXPECT_EQ(Read(path), QByteArray("d 1.12-5\r\n\r\nd 3.\xb9-b\r\n"));
  // The next export writes the chosen format again.
  Dialogs.AnswerFile(path);
  // The following separator export writes its own format again, with the header and the null as
  // ''.
  ASSERT_TRUE(Console->SeparatorFileAction->Execute());
  EXPECT_EQ(Read(path), QByteArray("IDOBR,IDD\r\n1,'12.5'\r\n2,''\r\n3,'\xb9.b'\r\n"));
}
