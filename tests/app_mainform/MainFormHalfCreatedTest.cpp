// "Utwórz nową bazę" where a database is already there: one whose creation was cut short is replaced
// only after a question that says what it holds; a whole one is never replaced.
#include "Application.h"
#include "Exceptions.h"
#include "IBDatabase.h"
#include "MainFormFixture.h"
#include "SchemaSnapshots.h"
#include "TestServer.h"
#include "UDMSecurity.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Fills in the login fields but does not connect. Each test then calls SpeedButton5Click, the
// create button, against whatever database file it has prepared.
class HalfCreatedTest : public MainFormTest {
protected:
  void SetUp() override {
    MainFormTest::SetUp();
    if (IsSkipped())
      return;
    // SpeedButton5Click takes the server and login from these fields, so they are filled in before
    // every test.
    Form->edSerwer->setEditText(Db->Server());
    Form->edUserName->setText("SYSDBA");
    Form->edAdminPswd->setText(TestServer::SysdbaPassword());
  }
  // A creation cut before the policy row, with a row in USERS that another tool wrote meanwhile.
  void CutCreation() {
    // Creates an empty database, then runs only the script statements before the CONFIG insert:
    // USERS exists, but the policy row is missing.
    Db->Create();
    TIBScript &script = *Form->DM()->DBScript;
    RunScriptPrefix(*Db, script, StatementIndex(script, "INSERT INTO CONFIG"));
    Db->Execute("insert into USERS (USER_NAME) values ('LEFTOVER')");
  }
  QString Name() const { return Db->DatabaseName(); }
};

TEST_F(HalfCreatedTest, ReplacedOnlyAfterTheQuestionThatSaysItHoldsUsersRows) {
  CutCreation();
  // One answer is queued for the single message the failed connect shows.
  Dialogs.AnswerMessage(mrOk);
  Guarded(nullptr, [this] { ConnectAsSysdba(); });
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_TRUE(Dialogs.Messages()[0].Text.startsWith(
      QString::fromUtf8("Baza danych %1 nie ma wiersza zasad haseł (CONFIG), choć zawiera wiersze "
                        "użytkowników (1).")
          .arg(Name())))
      << Dialogs.Messages()[0].Text.toStdString();
  EXPECT_FALSE(Form->DM()->Database->Connected());

  Form->edUserName->setText("SYSDBA");
  // Answers are consumed in order: mrYes for the message at index 1, then mrNo for the replace
  // question at index 2, after which creation aborts with EAbort.
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrNo);
  EXPECT_THROW(Form->SpeedButton5Click(), EAbort);
  ASSERT_EQ(Dialogs.Messages().size(), 3u);
  const TMessageRequest &question = Dialogs.Messages()[2];
  EXPECT_EQ(question.Text,
            QString::fromUtf8(
                "Baza danych %1 już istnieje, ale nie jest kompletna: jej tworzenie lub aktualizacja "
                "zostały przerwane.\nZawiera wiersze użytkowników (1): zostaną utracone razem z nią.\n"
                "„Połącz” spróbuje ją uzupełnić. Czy zamiast tego usunąć ją i utworzyć nową, pustą "
                "bazę?")
                .arg(Name()));
  EXPECT_EQ(question.Caption, "Baza niekompletna");
  EXPECT_EQ(question.Buttons, TMsgDlgButtons({mbYes, mbNo}));
  // DefaultButton is an index into Buttons, so 1 means mbNo.
  EXPECT_EQ(question.DefaultButton, 1) << "No is the default";
  EXPECT_TRUE(RowListed(*Db, "LEFTOVER")) << "kept on No";
  EXPECT_FALSE(Form->DM()->Database->Connected());

  // Three more answers: the first message, Yes to replace, and OK to the success message. That is
  // three more messages, six in all.
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrOk);
  Form->SpeedButton5Click();
  ASSERT_EQ(Dialogs.Messages().size(), 6u);
  EXPECT_EQ(Dialogs.Messages()[5].Text, QString::fromUtf8("Baza danych została utworzona pomyślnie"));
  // Schema version 4 shows that the replacement ran the whole script rather than completing the
  // cut one.
  EXPECT_EQ(Form->DM()->GetSchemaVersion(), 4);
  EXPECT_FALSE(RowListed(*Db, "LEFTOVER"));
  EXPECT_TRUE(ListedUsers().contains("SYSDBA"));
}

// Create leaves an empty file with no schema at all; message 1 is the replace question, which must
// say that no user rows are held.
TEST_F(HalfCreatedTest, AnEmptyFileLeftByACutCreationIsReplacedAndSaysItHoldsNoUsers) {
  Db->Create();
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrOk);
  Form->SpeedButton5Click();
  ASSERT_EQ(Dialogs.Messages().size(), 3u);
  EXPECT_TRUE(Dialogs.Messages()[1].Text.contains(QString::fromUtf8("\nNie zawiera wierszy użytkowników.\n")))
      << Dialogs.Messages()[1].Text.toStdString();
  EXPECT_EQ(Form->DM()->GetSchemaVersion(), 4);
}

// For a complete database there is no replace question: one confirmation, then the error, two
// messages in all.
TEST_F(HalfCreatedTest, AWholeDatabaseIsNeverReplaced) {
  CreateSecurityDatabase();
  ConnectAsSysdba();
  ASSERT_TRUE(RowListed(*Db, "SYSDBA"));
  const QStringList schema = SchemaSnapshot(*Db);
  Dialogs.AnswerMessage(mrYes);
  Dialogs.AnswerMessage(mrOk);
  Guarded(nullptr, [this] { Form->SpeedButton5Click(); });
  ASSERT_EQ(Dialogs.Messages().size(), 2u);
  const QString lead =
      QString::fromUtf8("Baza danych %1 już istnieje i jest kompletna; nie została zastąpiona "
                        "nową. Aby z niej korzystać, użyj „Połącz”.\n\n")
          .arg(Name());
  EXPECT_TRUE(Dialogs.Messages()[1].Text.startsWith(lead)) << Dialogs.Messages()[1].Text.toStdString();
  // The server's own refusal text follows the lead line.
  EXPECT_TRUE(Dialogs.Messages()[1].Text.contains("File exists")) << "the server's text below";
  EXPECT_TRUE(RowListed(*Db, "SYSDBA"));
  // An empty difference between the schema snapshots before and after shows nothing was touched.
  EXPECT_EQ(SchemaDifference(SchemaSnapshot(*Db), schema), "");
}

} // namespace
