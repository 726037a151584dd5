// "Matryca uprawnień" as the keeper of "bazy.txt": what it reads, what "Zapisz i wyjdź" writes,
// what the grid's ellipsis and pick list put in, and what is left alone.
#include "MatrixFixture.h"

#include "DBCtrls.h"
#include "DBGridColumns.h"
#include "DatabaseListFile.h"
#include "Exceptions.h"
#include "Fields.h"
#include "GridInput.h"
#include "InplaceEdit.h"
#include "MxDBCtrl.h"
#include "ProgramGroups.h"
#include "StdCtrls.h"
#include "woxMemTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <cerrno>

using namespace GridInput;

namespace {

// Every saved list starts with this line: the three field names, each quoted and followed by a
// comma, then CRLF. Every row after it uses the same trailing comma and line end.
const QByteArray kHeader = "\"Nazwa\",\"Baza\",\"Grupa\",\r\n";

// Adds a row through the table, not the grid, so the save tests see only what the table holds.
void Append(TMatrycaUprawnien &form, const ListedDatabase &row) {
  form.TableBazy->AppendRecord({row.Nazwa, row.Baza, row.Grupa});
}

// With no list file, the table is still active and empty, no message is shown and no file is
// created. Each navigator hides the other's buttons.
TEST_F(MatrixListTest, OpensWithItsPartsAndNoListAsAnEmptyList) {
  OpenWindow();
  EXPECT_EQ(Form->Caption(), QString::fromUtf8("Matryca uprawnień"));
  EXPECT_EQ(Form->TableBazy->RecordCount(), 0);
  EXPECT_TRUE(Form->TableBazy->Active());
  EXPECT_TRUE(Form->cbPokaz->isChecked());
  EXPECT_EQ(Form->cbPokaz->text(), QString::fromUtf8("Pokaż w przeglądarce"));
  EXPECT_EQ(Form->BitBtn1->text(), QString::fromUtf8("Utwórz matrycę"));
  EXPECT_EQ(Form->BitBtn3->text(), QString::fromUtf8("Zapisz i wyjdź"));
  EXPECT_EQ(Form->BitBtn2->text(), QStringLiteral("Anuluj"));
  EXPECT_EQ(Form->CancelButton(), Form->BitBtn2);
  EXPECT_EQ(Form->DBGrid->Columns()[1]->ButtonStyle(), cbsEllipsis);
  // The order follows the two loops below: the first four tooltips come from DBNavigator1 and the
  // last six from DBNavigator2.
  const QStringList hints = {"Pierwszy",
                             "Poprzedni",
                             QString::fromUtf8("Następny"),
                             "Ostatni",
                             "Wstaw",
                             QString::fromUtf8("Usuń"),
                             "Edycja",
                             QString::fromUtf8("Zatwierdż zmiany"),
                             "Anuluj",
                             QString::fromUtf8("Odśwież")};
  QStringList shown;
  for (const TNavigateBtn button : {nbFirst, nbPrior, nbNext, nbLast})
    shown << Form->DBNavigator1->Button(button)->toolTip();
  for (const TNavigateBtn button : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh})
    shown << Form->DBNavigator2->Button(button)->toolTip();
  EXPECT_EQ(shown, hints);
  EXPECT_TRUE(Form->DBNavigator1->Button(nbInsert)->isHidden());
  EXPECT_TRUE(Form->DBNavigator2->Button(nbFirst)->isHidden());
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_FALSE(QFile::exists(ListPath())) << "opening writes nothing";
}

// One save scenario: the rows appended into an empty window and the exact bytes the list file must
// hold afterwards. Name becomes the test's suffix.
struct SaveCase {
  const char *Name;
  std::vector<ListedDatabase> Rows;
  QByteArray Bytes;
};

class MatrixListSaveTest : public MatrixListTest, public testing::WithParamInterface<SaveCase> {};

// The file is compared byte for byte, so the header, the quoting, the trailing commas and the
// CRLFs all count. The mrOk modal result is what closes the window.
TEST_P(MatrixListSaveTest, ZapiszIWyjdzWritesTheListLayoutAndCloses) {
  OpenWindow();
  for (const ListedDatabase &row : GetParam().Rows)
    Append(*Form, row);
  Click(Form->BitBtn3);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(FileBytes(ListPath()), GetParam().Bytes);
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// Empty writes the header alone. In the second case, quotes inside a value are doubled, so "nowe"
// becomes ""nowe"", and <, > and & are written unchanged. A row of three empty strings still gives
// three quoted empty fields.
INSTANTIATE_TEST_SUITE_P(
    Lists, MatrixListSaveTest,
    testing::Values(SaveCase{"Empty", {}, kHeader},
                    SaveCase{"QuotesPolishLettersAndMarkup",
                             {{QString::fromUtf8("Mapy \"nowe\" powiatu"), "/data/mapy.fdb", "KORVIN"},
                              {QString::fromUtf8("Ewidencja <gruntów> & budynków"),
                               QString::fromUtf8("/srv/bazy/Łódź Śródmieście/ewid.fdb"), "VELDAR"},
                              {"", "", ""}},
                             kHeader + "\"Mapy \"\"nowe\"\" powiatu\",\"/data/mapy.fdb\",\"KORVIN\",\r\n"
                                       "\"Ewidencja <grunt\xF3w> & budynk\xF3w\",\"/srv/bazy/\xA3\xF3"
                                       "d\x9F \x8Cr\xF3"
                                       "dmie\x9C\x63ie/ewid.fdb\",\"VELDAR\",\r\n"
                                       "\"\",\"\",\"\",\r\n"}),
    [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.Name); });

// Both layouts that WriteDatabaseList can produce are read into the same two rows. Saving always
// writes kHeader plus the rows, so a file with definitions is rewritten without them.
TEST_F(MatrixListTest, ReadsTheListWithOrWithoutDefinitionsAndSavesItInTheListLayout) {
  const std::vector<ListedDatabase> rows = {{QString::fromUtf8("Mapy powiatu"), "/data/mapy.fdb", "KORVIN"},
                                            {"Ewidencja", "/data/ewid.fdb", "VELDAR"}};
  for (const DatabaseListLayout layout :
       {DatabaseListLayout::ListWindow, DatabaseListLayout::WithDefinitions}) {
    // Each pass overwrites the file before opening, so the second layout never reads the first
    // pass's save.
    WriteDatabaseList(ListPath(), rows, layout);
    OpenWindow();
    EXPECT_EQ(ListedRows(*Form), QStringList({QString::fromUtf8("Mapy powiatu|/data/mapy.fdb|KORVIN"),
                                              "Ewidencja|/data/ewid.fdb|VELDAR"}));
    Click(Form->BitBtn3);
    EXPECT_EQ(FileBytes(ListPath()), kHeader + "\"Mapy powiatu\",\"/data/mapy.fdb\",\"KORVIN\",\r\n"
                                               "\"Ewidencja\",\"/data/ewid.fdb\",\"VELDAR\",\r\n");
  }
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// A round trip at scale. 10000 rows carry Polish letters and typographic quotes, with groups
// cycling by i % ProgramGroupCount. The bytes written after the save must equal what
// WriteDatabaseList produced.
TEST_F(MatrixListTest, TenThousandRowsReadAndSaveBackUnchanged) {
  std::vector<ListedDatabase> rows;
  for (int i = 0; i < 10000; ++i)
    rows.push_back({QString::fromUtf8("Baza gminy %1 „Łąka”").arg(i),
                    QStringLiteral("/data/gmina%1.fdb").arg(i),
                    ProgramGroups()[static_cast<size_t>(i % ProgramGroupCount)].Name});
  WriteDatabaseList(ListPath(), rows);
  const QByteArray written = FileBytes(ListPath());
  OpenWindow();
  EXPECT_EQ(Form->TableBazy->RecordCount(), 10000);
  Click(Form->BitBtn3);
  EXPECT_EQ(FileBytes(ListPath()), written);
}

// One way of leaving without saving, with the modal result it must leave: the close box leaves
// mrNone, the other two give mrCancel.
struct LeaveCase {
  const char *Name;
  void (*Close)(TMatrycaUprawnien &form);
  int ModalResult;
};

class MatrixListLeaveTest : public MatrixListTest, public testing::WithParamInterface<LeaveCase> {};

// The table is both edited and extended before leaving, so any write on the way out would show in
// the bytes.
TEST_P(MatrixListLeaveTest, LeavesTheFileAsItWasWhateverWasEdited) {
  WriteDatabaseList(ListPath(), {{"Mapy", "/data/mapy.fdb", "KORVIN"}});
  const QByteArray before = FileBytes(ListPath());
  OpenWindow();
  Form->TableBazy->Edit();
  Form->TableBazy->FieldByName("Nazwa")->SetAsString("Zmieniona");
  Append(*Form, {"Nowa", "/data/nowa.fdb", "VELDAR"});
  GetParam().Close(*Form);
  // Handles any events the leaving step queued before the result and the file are checked.
  QApplication::processEvents();
  EXPECT_EQ(Form->ModalResult(), GetParam().ModalResult);
  EXPECT_EQ(FileBytes(ListPath()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MatrixListLeaveTest,
    testing::Values(LeaveCase{"Anuluj", [](TMatrycaUprawnien &form) { form.BitBtn2->click(); }, mrCancel},
                    LeaveCase{"Escape",
                              [](TMatrycaUprawnien &form) { QTest::keyClick(&form, Qt::Key_Escape); },
                              mrCancel},
                    LeaveCase{"CloseBox", [](TMatrycaUprawnien &form) { form.close(); }, mrNone}),
    [](const testing::TestParamInfo<LeaveCase> &info) { return std::string(info.param.Name); });

// Where the save cannot write, nothing is replaced and nothing is left beside the list: the person
// reads why in Polish, and the window stays open with its rows.
struct SaveErrorCase {
  const char *Name;
  bool ListThere;  // "bazy.txt" holds "Mapy" when the window opens
  bool ListLinked; // "bazy.txt" is a link to "lista.txt" in a folder of its own
};

// Makes gtest print the case name for a parameter instead of the struct's raw bytes.
void PrintTo(const SaveErrorCase &c, std::ostream *os) { *os << c.Name; }

class MatrixListSaveErrorTest : public MatrixListTest, public testing::WithParamInterface<SaveErrorCase> {};

// The folder made read-only is the one holding the real file. With a link, that is inna, so the
// save goes through bazy.txt into a folder where nothing can be written.
TEST_P(MatrixListSaveErrorTest, AFailedSaveIsToldInPolishAndKeepsTheOldFileAndTheWindowWithItsEdits) {
  const SaveErrorCase &c = GetParam();
  QDir(Folder.path()).mkdir(QStringLiteral("inna"));
  const QString folder = c.ListLinked ? Folder.filePath(QStringLiteral("inna")) : Folder.path();
  const QString file = c.ListLinked ? Folder.filePath(QStringLiteral("inna/lista.txt")) : ListPath();
  if (c.ListLinked) {
    // The window still works on ListPath(), so the save must follow the link to inna/lista.txt.
    ASSERT_TRUE(QFile::link(file, ListPath()));
    // The program's folder stays open to everyone.
    QFile::setPermissions(Folder.path(), QFileDevice::Permissions(0x7755));
  }
  if (c.ListThere)
    WriteDatabaseList(file, {{"Mapy", "/data/mapy.fdb", "KORVIN"}});
  const QByteArray before = FileBytes(file);
  // QDir::System also lists broken links and special files, so any leftover of the save would
  // change this listing.
  const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::System);
  OpenWindow();
  Append(*Form, {"Nowa", "/data/nowa.fdb", "VELDAR"});
  const QStringList rows = ListedRows(*Form);
  // The error box's answer is queued before the click that raises it.
  Dialogs.AnswerMessage(mrOk);
  {
    // The read-only state lasts only for the save click, inside this block; the checks below run
    // after it ends.
    ReadOnlyFolder readOnly(folder);
    Click(Form->BitBtn3);
  }
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const QString text = Dialogs.Messages()[0].Text;
  // The message names ListPath() even when the real file lies behind a link. It ends with the
  // system's text for EACCES in parentheses, for example "(Permission denied)" as the test expects
  // from SystemErrorText.
  const QString lead =
      QString::fromUtf8("Nie udało się zapisać listy baz do pliku %1; plik pozostał bez zmian. (")
          .arg(ListPath());
  EXPECT_TRUE(text.startsWith(lead)) << text.toStdString();
  EXPECT_EQ(text.mid(lead.size()), SystemErrorText(EACCES) + u')');
  EXPECT_EQ(Dialogs.Messages()[0].Icon, mtError);
  EXPECT_EQ(Form->ModalResult(), mrNone);
  // In the case without a list, the failed save must not create one.
  EXPECT_EQ(QFile::exists(file), c.ListThere);
  EXPECT_EQ(FileBytes(file), before);
  EXPECT_EQ(ListedRows(*Form), rows);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), filesBefore) << "no half-written file stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, MatrixListSaveErrorTest,
                         testing::Values(SaveErrorCase{"ReadOnlyFolder", true, false},
                                         SaveErrorCase{"ReadOnlyFolderWithoutList", false, false},
                                         SaveErrorCase{"LinkIntoAReadOnlyFolder", true, true}),
                         [](const testing::TestParamInfo<SaveErrorCase> &info) {
                           return std::string(info.param.Name);
                         });

// A failed load leaves the table as it was before it: empty, with the file untouched.
TEST_F(MatrixListTest, AValueLongerThanItsFieldIsToldAndNothingIsLoaded) {
  // 6 characters of /data/, plus 300 x, plus 4 of .fdb make 310, the count the message reports
  // against the limit of 300. The valid rows before and after it must not load either.
  const QString longPath = QStringLiteral("/data/") + QString(300, u'x') + QStringLiteral(".fdb");
  WriteFileBytes(ListPath(), kHeader + "\"Mapy\",\"/data/mapy.fdb\",\"KORVIN\",\r\n\"Za długa\",\"" +
                                 longPath.toLatin1() +
                                 "\",\"VELDAR\",\r\n\"Po niej\",\"/data/b.fdb\",\"PLOMER\",\r\n");
  const QByteArray before = FileBytes(ListPath());
  // The message appears while the window opens, so its answer is queued first.
  Dialogs.AnswerMessage(mrOk);
  OpenWindow();
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8("Wartość pola „Baza” w pliku %1 ma 310 znaków, a pole mieści najwyżej 300.")
                .arg(ListPath()));
  EXPECT_TRUE(ListedRows(*Form).isEmpty());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(FileBytes(ListPath()), before);
}

// --- the grid

class MatrixGridTest : public MatrixListTest {
protected:
  // Gives the grid focus after opening, before the key presses that follow.
  void OpenOn(const std::vector<ListedDatabase> &rows) {
    WriteDatabaseList(ListPath(), rows);
    OpenWindow();
    ShowFocused(*Form, *Form->DBGrid);
  }
  // Selects the column by its field and opens the in-place editor with F2. The assertion records a
  // fatal failure if the editor did not appear.
  void EditColumn(const char *field) {
    Form->DBGrid->SetSelectedField(Form->TableBazy->FieldByName(field));
    Press(Qt::Key_F2);
    ASSERT_TRUE(Form->DBGrid->InplaceEditor() && Form->DBGrid->InplaceEditor()->isVisible());
  }
  // Ctrl+Enter presses the editor's ellipsis button.
  void PressEllipsis() { Press(Qt::Key_Return, Qt::ControlModifier); }
};

// DropDownRows equals the 18 groups, so the whole list shows at once. Alt+Down opens it and row 1
// of the sorted list is BRONTEL. Return writes BRONTEL into Grupa, replacing KORVIN in the saved
// file.
TEST_F(MatrixGridTest, ThePickListHoldsTheEighteenGroupsSortedAndWritesTheChosenOne) {
  OpenOn({{"Mapy", "/data/mapy.fdb", "KORVIN"}});
  TColumn *grupa = Form->DBGrid->Columns()[2];
  const QStringList sorted = {"BAVIRO",  "BRONTEL", "DRAVEL", "FENNO",   "GRESSON", "HOLMAR",
                              "KAPRENA", "KORVIN",  "NIRVOS", "PELKAR",  "PLOMER",  "QUENTO",
                              "SARNIK",  "SOLMET",  "TESSAL", "TORMISK", "TULVAR",  "VELDAR"};
  EXPECT_EQ(grupa->PickList(), sorted);
  EXPECT_EQ(grupa->DropDownRows(), 18);
  EditColumn("Grupa");
  TInplaceEdit *editor = Form->DBGrid->InplaceEditor();
  EXPECT_EQ(editor->EditStyle(), esPickList);
  Press(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(editor->ListVisible());
  ASSERT_EQ(editor->ListBox()->count(), 18);
  editor->ListBox()->setCurrentRow(1);
  QTest::keyClick(editor->ListBox(), Qt::Key_Return);
  Click(Form->BitBtn3);
  EXPECT_EQ(FileBytes(ListPath()), kHeader + "\"Mapy\",\"/data/mapy.fdb\",\"BRONTEL\",\r\n");
}

// Grupa is not limited to the pick list. Ctrl+A selects the editor's text, and typing replaces it
// with a value that is not one of the groups.
TEST_F(MatrixGridTest, AGroupTypedOutsideThePickListIsSavedAsTyped) {
  OpenOn({{"Mapy", "/data/mapy.fdb", "KORVIN"}});
  EditColumn("Grupa");
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("Geodezja 2");
  Click(Form->BitBtn3);
  EXPECT_EQ(FileBytes(ListPath()), kHeader + "\"Mapy\",\"/data/mapy.fdb\",\"Geodezja 2\",\r\n");
}

// One pick through the Baza ellipsis: what the open dialog returns, what Baza must hold after it,
// and the start of any warning.
struct EllipsisCase {
  const char *Name;
  QString Chosen;  // "" = the dialog is cancelled
  QString Stored;  // what "Baza" holds afterwards
  QString Refusal; // the start of the message that tells why nothing was stored; "" = none
};

class MatrixEllipsisTest : public MatrixGridTest, public testing::WithParamInterface<EllipsisCase> {};

// A refused or cancelled pick leaves the old /data/mapy.fdb in both the field and the editor text,
// and the save keeps it.
TEST_P(MatrixEllipsisTest, StoresTheChosenPathWholeOrNotAtAll) {
  OpenOn({{"Mapy", "/data/mapy.fdb", "KORVIN"}});
  EditColumn("Baza");
  Dialogs.AnswerFile(GetParam().Chosen);
  const bool refused = !GetParam().Refusal.isEmpty();
  // The warning's answer is queued only when a refusal is expected, alongside the file answer,
  // both before Ctrl+Enter.
  if (refused)
    Dialogs.AnswerMessage(mrOk);
  PressEllipsis();
  ASSERT_EQ(Dialogs.FileDialogs().size(), 1u);
  EXPECT_EQ(Dialogs.FileDialogs()[0].Kind, TFileDialogKind::Open);
  EXPECT_EQ(Dialogs.FileDialogs()[0].Filter, "Baza Firebird (*.fdb)|*.fdb|Wszystkie pliki|*.*");
  EXPECT_EQ(Form->TableBazy->FieldByName("Baza")->AsString(), GetParam().Stored);
  EXPECT_EQ(Form->DBGrid->InplaceEditor()->text(), GetParam().Stored);
  ASSERT_EQ(Dialogs.Messages().size(), refused ? 1u : 0u);
  if (refused) {
    EXPECT_EQ(Dialogs.Messages()[0].Caption, "Uwaga");
    EXPECT_EQ(Dialogs.Messages()[0].Icon, mtWarning);
    EXPECT_TRUE(Dialogs.Messages()[0].Text.startsWith(GetParam().Refusal))
        << Dialogs.Messages()[0].Text.toStdString();
    // The warning ends with the refused path itself.
    EXPECT_TRUE(Dialogs.Messages()[0].Text.endsWith(GetParam().Chosen));
  }
  Click(Form->BitBtn3);
  EXPECT_EQ(ListedRows(*Form), QStringList{"Mapy|" + GetParam().Stored + "|KORVIN"});
}

// 5 characters of /srv/, plus 291 b, plus 4 of .fdb make 300, the field's limit. One more x gives
// the 301 that the refusal reports.
const QString kLongest = QStringLiteral("/srv/") + QString(291, u'b') + QStringLiteral(".fdb");

// The path in LettersWindows1250Lacks fits in length but holds letters that cannot be written, so
// it is refused the same way as the too-long path.
INSTANTIATE_TEST_SUITE_P(
    Choices, MatrixEllipsisTest,
    testing::Values(
        EllipsisCase{"FullPath", QString::fromUtf8("/srv/bazy/Łódź/mapy 2024.fdb"),
                     QString::fromUtf8("/srv/bazy/Łódź/mapy 2024.fdb"), ""},
        EllipsisCase{"ThreeHundredCharacters", kLongest, kLongest, ""},
        EllipsisCase{"OneCharacterTooMany", kLongest + u'x', "/data/mapy.fdb",
                     QString::fromUtf8("Ścieżka pliku ma 301 znaków, a pole „Baza” mieści najwyżej 300:")},
        EllipsisCase{"LettersWindows1250Lacks", QString::fromUtf8("/srv/Киев/mapy.fdb"), "/data/mapy.fdb",
                     QString::fromUtf8("Ścieżka pliku ma znaki, których nie da się zapisać")},
        EllipsisCase{"Cancelled", "", "/data/mapy.fdb", ""}),
    [](const testing::TestParamInfo<EllipsisCase> &info) { return std::string(info.param.Name); });

} // namespace
