// A "bazy.txt" that someone else writes, makes or removes while the list window is open: the
// window's save asks before it replaces it, keeps the other bytes beside it on a yes, and on a no
// leaves the file and stays open with the typed rows. A symbolic link to no file is told in both
// windows.
#include "ListOnServerFixture.h"

#include "MxCheckTreeView.h"
#include "SecurityPeople.h"
#include "StdCtrls.h"
#include "UDMSecurity.h"
#include "UUprawnienia.h"
#include "woxMemTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kHeader = "\"Nazwa\",\"Baza\",\"Grupa\",\r\n";
const QByteArray kMapy = "\"Mapy\",\"/data/mapy.fdb\",\"KORVIN\",\r\n";
const QByteArray kNowa = "\"Nowa\",\"/data/nowa.fdb\",\"VELDAR\",\r\n";
const QByteArray kObca = "\"Obca\",\"/data/obca.fdb\",\"PLOMER\",\r\n";

const QString kChanged = QString::fromUtf8(
    "Plik %1 zmienił się, odkąd to okno go odczytało: zapisał go ktoś inny albo inny program.");
const QString kAppeared =
    QString::fromUtf8("Plik %1 powstał po otwarciu tego okna: zapisał go ktoś inny albo inny program.");
const QString kVanished = QString::fromUtf8("Plik %1 został usunięty po otwarciu tego okna.");

class ChangedListTest;

// What happens to the file between the window's opening and its save.
struct Change {
  const char *Name;
  bool ThereAtOpening; // the file holds the header and "Mapy" when the window opens; else no file
  void (*Meanwhile)(ChangedListTest &test);
  QString Lead; // the question's first sentence; %1 stands for the file
};

void PrintTo(const Change &change, std::ostream *os) { *os << change.Name; }

enum class Way { ZapiszYes, ZapiszNo, MatrycaYes, MatrycaNo };

const char *WayName(Way way) {
  switch (way) {
  case Way::ZapiszYes: return "ZapiszYes";
  case Way::ZapiszNo: return "ZapiszNo";
  case Way::MatrycaYes: return "MatrycaYes";
  case Way::MatrycaNo: return "MatrycaNo";
  }
  return "";
}

void PrintTo(Way way, std::ostream *os) { *os << WayName(way); }

class ChangedListTest : public ListOnServerTest {
public:
  using MatrixListTest::ListPath;

  // Another program adds to the file in place.
  void Append(const QByteArray &row) {
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(row);
  }

protected:
  void Open() {
    OpenWindow();
    SetMatrixLogin();
  }
  QStringList FolderFiles() const { return QDir(Folder.path()).entryList(QDir::Files | QDir::System); }
};

const std::vector<Change> &Changes() {
  static const std::vector<Change> changes = {
      // A second list window adds its row and saves first.
      {"SecondWindowSavedFirst", true,
       [](ChangedListTest &test) {
         TMatrycaUprawnien second;
         second.TableBazy->AppendRecord({"Obca", "/data/obca.fdb", "PLOMER"});
         second.BitBtn3->click();
         EXPECT_EQ(second.ModalResult(), mrOk);
         EXPECT_EQ(FileBytes(test.ListPath()), kHeader + kMapy + kObca);
       },
       kChanged},
      {"AnotherProgramAppendedARow", true, [](ChangedListTest &test) { test.Append(kObca); }, kChanged},
      {"AnotherProgramDamagedTheFile", true,
       [](ChangedListTest &test) { test.Append("\"Ewidencja\",\"/data/ew"); }, kChanged},
      {"AnotherProgramMadeTheFile", false,
       [](ChangedListTest &test) { WriteFileBytes(test.ListPath(), kHeader + kObca); }, kAppeared},
      {"AnotherProgramRemovedTheFile", true,
       [](ChangedListTest &test) { ASSERT_TRUE(QFile::remove(test.ListPath())); }, kVanished},
  };
  return changes;
}

class ChangedListWayTest : public ChangedListTest,
                           public testing::WithParamInterface<std::tuple<Change, Way>> {};

TEST_P(ChangedListWayTest, TheSaveAsksAndKeepsTheOtherBytesOrLeavesTheFileAndTheTypedRows) {
  const auto &[change, way] = GetParam();
  if (change.ThereAtOpening)
    WriteFileBytes(ListPath(), kHeader + kMapy);
  Open();
  EXPECT_TRUE(Dialogs.Messages().empty());
  Form->TableBazy->AppendRecord({"Nowa", "/data/nowa.fdb", "VELDAR"});
  const QStringList typed = ListedRows(*Form);
  change.Meanwhile(*this);
  const bool there = QFile::exists(ListPath());
  const QByteArray other = FileBytes(ListPath());

  const bool yes = way == Way::ZapiszYes || way == Way::MatrycaYes;
  const bool matrix = way == Way::MatrycaYes || way == Way::MatrycaNo;
  if (matrix)
    ScriptEmptyMatrix();
  Dialogs.AnswerMessage(yes ? mrYes : mrNo);
  Click(matrix ? Form->BitBtn1 : Form->BitBtn3);

  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const TMessageRequest &question = Dialogs.Messages()[0];
  const QString whatTheSaveDoes =
      there ? QString::fromUtf8("Zapisanie listy zastąpi ten plik. Jego dotychczasowa zawartość zostanie "
                                "zachowana w pliku %2.\n\nCzy zastąpić plik %1?")
                  .arg(ListPath(), BackupPath())
            : QString::fromUtf8("Zapisanie listy utworzy ten plik.\n\nCzy utworzyć plik %1?").arg(ListPath());
  EXPECT_EQ(question.Text,
            change.Lead.arg(ListPath()) + "\n\n" + whatTheSaveDoes +
                QString::fromUtf8(" „Nie” zostawi plik bez zmian, a to okno otwarte z wpisanymi wierszami."));
  EXPECT_EQ(question.Caption, QStringLiteral("Uwaga"));
  EXPECT_EQ(question.Icon, mtWarning);
  EXPECT_EQ(question.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(question.DefaultButton, 1) << "No unless the person says otherwise";
  EXPECT_TRUE(Dialogs.Exhausted());

  if (yes) {
    EXPECT_EQ(FileBytes(ListPath()), (change.ThereAtOpening ? kHeader + kMapy : kHeader) + kNowa);
    EXPECT_EQ(FileBytes(BackupPath()), other);
    EXPECT_EQ(QFile::exists(BackupPath()), there) << "a file that went leaves no copy";
    EXPECT_EQ(Form->ModalResult(), mrOk);
  } else {
    EXPECT_EQ(QFile::exists(ListPath()), there);
    EXPECT_EQ(FileBytes(ListPath()), other);
    EXPECT_FALSE(QFile::exists(BackupPath()));
    EXPECT_EQ(Form->ModalResult(), mrNone);
    EXPECT_EQ(ListedRows(*Form), typed) << "the typed rows stay";
  }
  EXPECT_EQ(QFile::exists(PagePath()), matrix && yes) << "the page goes with the list or not at all";
  const QStringList expected = QStringList{QStringLiteral("bazy.txt")} +
                               (yes && there ? QStringList{QStringLiteral("bazy.txt.bak")} : QStringList{}) +
                               (matrix && yes ? QStringList{QStringLiteral("matryca.html")} : QStringList{});
  EXPECT_EQ(FolderFiles(), there || yes ? expected : QStringList{}) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedListWayTest,
                         testing::Combine(testing::ValuesIn(Changes()),
                                          testing::Values(Way::ZapiszYes, Way::ZapiszNo, Way::MatrycaYes,
                                                          Way::MatrycaNo)),
                         [](const testing::TestParamInfo<std::tuple<Change, Way>> &info) {
                           return std::string(std::get<0>(info.param).Name) + "_" +
                                  WayName(std::get<1>(info.param));
                         });

// A file that holds what the window read is written over unasked, also when it was written again
// with the same bytes.
TEST_F(ChangedListTest, TheSameBytesWrittenAgainAreNoChange) {
  WriteFileBytes(ListPath(), kHeader + kMapy);
  Open();
  Form->TableBazy->AppendRecord({"Nowa", "/data/nowa.fdb", "VELDAR"});
  ASSERT_TRUE(QFile::remove(ListPath()));
  WriteFileBytes(ListPath(), kHeader + kMapy);
  Click(Form->BitBtn3);
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(FileBytes(ListPath()), kHeader + kMapy + kNowa);
  EXPECT_EQ(FolderFiles(), QStringList{"bazy.txt"});
}

// The person who takes long over the question may see the file change again: a yes counts only for
// the bytes it was about, so the save asks about the new ones, and those are the ones kept.
TEST_F(ChangedListTest, AChangeWhileTheQuestionIsOpenIsAskedAboutAgain) {
  WriteFileBytes(ListPath(), kHeader + kMapy);
  Open();
  Form->TableBazy->AppendRecord({"Nowa", "/data/nowa.fdb", "VELDAR"});
  Append(kObca);
  const QByteArray third = kHeader + kMapy + kObca + "\"Trzecia\",\"/data/3.fdb\",\"SARNIK\",\r\n";
  Dialogs.AnswerMessage(mrYes, [&] { WriteFileBytes(ListPath(), third); });
  Dialogs.AnswerMessage(mrYes);
  Click(Form->BitBtn3);
  ASSERT_EQ(Dialogs.Messages().size(), 2u);
  for (const TMessageRequest &question : Dialogs.Messages())
    EXPECT_TRUE(question.Text.startsWith(kChanged.arg(ListPath()))) << question.Text.toStdString();
  EXPECT_EQ(FileBytes(BackupPath()), third);
  EXPECT_EQ(FileBytes(ListPath()), kHeader + kMapy + kNowa);
  EXPECT_EQ(FolderFiles(), QStringList({"bazy.txt", "bazy.txt.bak"}));
}

// Bytes written over the list after the save has looked at it and before it swaps its own file in
// (here the matrix page, saved under the list's own name) are not lost: they are kept beside it and
// told.
TEST_F(ChangedListTest, BytesWrittenWhileTheListIsBeingSavedAreKeptBesideIt) {
  WriteFileBytes(ListPath(), kHeader + kMapy);
  Open();
  Form->TableBazy->AppendRecord({"Nowa", "/data/nowa.fdb", "VELDAR"});
  ScriptEmptyMatrix(ListPath());
  Dialogs.AnswerMessage(mrOk);
  Click(Form->BitBtn1);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(
      Dialogs.Messages()[0].Text,
      QString::fromUtf8("Plik %1 zmienił się w chwili zapisu listy: lista została zapisana, a to, co plik "
                        "wtedy zawierał, zachowano w pliku %2.")
          .arg(ListPath(), BackupPath()));
  EXPECT_EQ(Dialogs.Messages()[0].Icon, mtWarning);
  EXPECT_EQ(FileBytes(ListPath()), kHeader + kMapy + kNowa);
  EXPECT_TRUE(FileBytes(BackupPath()).startsWith("<HTML>\r\n")) << FileBytes(BackupPath()).toStdString();
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(FolderFiles(), QStringList({"bazy.txt", "bazy.txt.bak"}));
}

// A symbolic link to no file is told when the window opens; the save asks before it makes the file
// the link points to, and a no makes nothing.
TEST_F(ChangedListTest, AListWindowOnALinkToNoFileSaysSoAndAsksBeforeMakingIt) {
  for (const int answer : {mrNo, mrYes}) {
    Dialogs.Clear();
    QFile::remove(ListPath());
    QFile::remove(Folder.filePath(QStringLiteral("lista.txt")));
    ASSERT_TRUE(QFile::link(Folder.filePath(QStringLiteral("lista.txt")), ListPath()));
    Dialogs.AnswerMessage(mrOk);
    Open();
    ASSERT_EQ(Dialogs.Messages().size(), 1u);
    const QString told =
        QString::fromUtf8("Plik %1 jest dowiązaniem symbolicznym do pliku %2, którego nie ma.")
            .arg(ListPath(), Folder.filePath(QStringLiteral("lista.txt")));
    EXPECT_TRUE(Dialogs.Messages()[0].Text.startsWith(told)) << Dialogs.Messages()[0].Text.toStdString();
    EXPECT_EQ(Dialogs.Messages()[0].Icon, mtError);
    EXPECT_TRUE(ListedRows(*Form).isEmpty());
    Form->TableBazy->AppendRecord({"Nowa", "/data/nowa.fdb", "VELDAR"});
    Dialogs.AnswerMessage(answer);
    Click(Form->BitBtn3);
    ASSERT_EQ(Dialogs.Messages().size(), 2u);
    EXPECT_TRUE(Dialogs.Messages()[1].Text.startsWith(
        QString::fromUtf8("Nie udało się odczytać pliku %1:\n").arg(ListPath())))
        << Dialogs.Messages()[1].Text.toStdString();
    EXPECT_TRUE(Dialogs.Messages()[1].Text.endsWith(
        QString::fromUtf8("\n\nZapisanie listy utworzy ten plik.\n\nCzy utworzyć plik %1?").arg(ListPath())))
        << Dialogs.Messages()[1].Text.toStdString();
    EXPECT_TRUE(QFileInfo(ListPath()).isSymLink());
    if (answer == mrYes) {
      EXPECT_EQ(FileBytes(Folder.filePath(QStringLiteral("lista.txt"))), kHeader + kNowa);
      EXPECT_EQ(Form->ModalResult(), mrOk);
    } else {
      EXPECT_FALSE(QFile::exists(Folder.filePath(QStringLiteral("lista.txt"))));
      EXPECT_EQ(Form->ModalResult(), mrNone);
    }
    EXPECT_FALSE(QFile::exists(BackupPath()));
  }
}

TEST_F(ChangedListTest, TheRightsEditorOnALinkToNoFileSaysSoAndMakesNothing) {
  const QString target = Folder.filePath(QStringLiteral("lista.txt"));
  ASSERT_TRUE(QFile::link(target, ListPath()));
  TUprawnieniaForm editor;
  editor.FGroup = QStringLiteral("Wszystkie");
  try {
    editor.InitRightsEditor(Module->Database, People->Server(), QStringLiteral("bazy.txt"));
    ADD_FAILURE() << "the link was taken for a list";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(),
              QString::fromUtf8("Plik %1 jest dowiązaniem symbolicznym do pliku %2, którego nie ma.")
                  .arg(ListPath(), target));
  }
  EXPECT_EQ(editor.TreeView->Items()->Count(), 0);
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_FALSE(QFile::exists(target));
}

} // namespace
