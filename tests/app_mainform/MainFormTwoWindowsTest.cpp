// Two main windows with connections of their own on one user: a post neither overwrites a change
// it has not seen nor reports success for a row that another window deleted, and a password change of
// a user the other window deleted changes nothing. A value stored by any writer is no change: the
// list posts over it.
#include "Actions.h"
#include "DB.h"
#include "DBCtrls.h"
#include "Exceptions.h"
#include "IBQuery.h"
#include "MainFormFixture.h"
#include "TestServer.h"
#include "UDMSecurity.h"
#include "UZmianaHaslaF.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// A second main window, with its own ini file, connects to the same database as Form. Each window
// keeps its own users dataset, which is what lets one window post over a row the other has changed
// or deleted.
class TwoWindowsTest : public UsersTest {
protected:
  void SetUp() override {
    UsersTest::SetUp();
    if (IsSkipped())
      return;
    // User is listed in Form before the second window connects.
    User = Db->CreateServerUser(QStringLiteral("TWO"), QStringLiteral("secret1"));
    Form->SynchroA->Execute();
    // The ini file sits in the fixture's own temporary directory, not the one Form uses.
    Other = std::make_unique<TMainForm>(nullptr, OtherIniDir.filePath(QStringLiteral("meridox_sec.ini")));
    Other->DM()->SecurityAlias = Db->Path();
    Other->edSerwer->setEditText(Db->Server());
    Other->edUserName->setText(QStringLiteral("SYSDBA"));
    Other->edAdminPswd->setText(TestServer::SysdbaPassword());
    Other->DBConnectA->Execute();
  }
  void TearDown() override {
    // The second window is destroyed before the base fixture's teardown runs.
    Other.reset();
    UsersTest::TearDown();
  }
  // Starts editing the user's row in the window and sets a column, as typing into the grid does.
  static void Type(TMainForm &window, const QString &user, const char *column, const QString &text) {
    TDataSet *users = window.DM()->users;
    ASSERT_TRUE(users->Locate(QStringLiteral("USER_NAME"), user, TLocateOptions{}));
    users->Edit();
    users->FieldByName(QString::fromLatin1(column))->SetAsString(text);
  }
  // Posting goes through the navigator's post button, the same path a click in the window takes.
  static void PressPost(TMainForm &window) { window.DBNavigator2->Button(nbPost)->click(); }
  static QString Value(TMainForm &window, const char *column) {
    return window.DM()->users->FieldByName(QString::fromLatin1(column))->AsString();
  }
  // A null name is shown as "-", so "- Kowalska" means FIRST_NAME is null and SECOND_NAME is
  // Kowalska.
  QString Stored() {
    return Db
        ->QueryValue(
            QStringLiteral("select coalesce(FIRST_NAME, '-') || ' ' || coalesce(SECOND_NAME, '-') from "
                           "USERS where USER_NAME = '%1'")
                .arg(User))
        .toString();
  }

  QString User;
  QTemporaryDir OtherIniDir;
  std::unique_ptr<TMainForm> Other;
};

// Form starts its edit first, then the other window posts another column. Form's post must then be
// refused with a message. The row is read again, but the typed value stays for a second post. Once
// that second post succeeds, the other window's own stale post is refused the same way.
TEST_F(TwoWindowsTest, APostOverAChangeItHasNotSeenIsRefusedAndKeepsWhatWasTyped) {
  Type(*Form, User, "FIRST_NAME", QStringLiteral("Anna"));
  Type(*Other, User, "SECOND_NAME", QStringLiteral("Kowalska"));
  PressPost(*Other);
  ASSERT_EQ(Stored(), QStringLiteral("- Kowalska"));

  // The answer is queued before the click, and the message raised by the post consumes it.
  Dialogs.AnswerMessage(mrOk);
  PressPost(*Form);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8(
                "Użytkownika %1 zmieniono w innym oknie, odkąd wyświetlono go tutaj. Zmian nie zapisano: "
                "wiersz odczytano ponownie, a wpisane wartości pozostawiono do sprawdzenia i ponownego "
                "zatwierdzenia.")
                .arg(User));
  EXPECT_EQ(Dialogs.Messages()[0].Caption, QStringLiteral("Uwaga"));
  EXPECT_EQ(Stored(), QStringLiteral("- Kowalska")) << "the other window's change stays";
  // The row is still in edit mode, so the next post can send it without typing again.
  EXPECT_EQ(Form->DM()->users->State(), dsEdit);
  EXPECT_EQ(Value(*Form, "USER_NAME"), User);
  EXPECT_EQ(Value(*Form, "FIRST_NAME"), QStringLiteral("Anna")) << "what was typed is kept";
  EXPECT_EQ(Value(*Form, "SECOND_NAME"), QStringLiteral("Kowalska")) << "the row is read again";

  // Seen now: the second post goes through, and the other window's next post is refused in turn.
  PressPost(*Form);
  EXPECT_EQ(Form->DM()->users->State(), dsBrowse);
  EXPECT_EQ(Stored(), QStringLiteral("Anna Kowalska"));
  Type(*Other, User, "SECOND_NAME", QStringLiteral("Nowak"));
  Dialogs.AnswerMessage(mrOk);
  PressPost(*Other);
  // There are two messages in all, one refusal for each window.
  EXPECT_EQ(Dialogs.Messages().size(), 2u);
  EXPECT_EQ(Stored(), QStringLiteral("Anna Kowalska"));
  EXPECT_EQ(Value(*Other, "FIRST_NAME"), QStringLiteral("Anna"));
  EXPECT_EQ(Value(*Other, "SECOND_NAME"), QStringLiteral("Nowak"));
  // Every queued answer was used, so no expected message failed to appear.
  EXPECT_TRUE(Dialogs.Exhausted());
}

// The other window deletes the user, after its confirmation is answered Yes. Form's pending edit
// must then be refused and not write a row back.
TEST_F(TwoWindowsTest, APostOnARowDeletedByTheOtherWindowIsRefused) {
  Type(*Form, User, "FIRST_NAME", QStringLiteral("Anna"));
  ASSERT_TRUE(Other->DM()->users->Locate(QStringLiteral("USER_NAME"), User, TLocateOptions{}));
  Dialogs.AnswerMessage(mrYes);
  Other->UsunUzytkownikaA->Execute();
  ASSERT_FALSE(ServerHasUser(*Db, User));

  Dialogs.AnswerMessage(mrOk);
  PressPost(*Form);
  // The first message is the other window's delete confirmation, so the refusal is the second one.
  ASSERT_EQ(Dialogs.Messages().size(), 2u);
  EXPECT_EQ(Dialogs.Messages()[1].Text,
            QString::fromUtf8("Użytkownika %1 usunięto w innym oknie. Zmian nie zapisano.").arg(User));
  EXPECT_EQ(Form->DM()->users->State(), dsBrowse);
  EXPECT_FALSE(ListedUsers().contains(User));
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select count(*) from USERS where USER_NAME = '%1'").arg(User)).toInt(),
      0)
      << "nothing was written back";
}

// The other window deletes the user. Form then tries to change that user's password. It must stop
// with EAbort after an error message, and must create neither the server user nor the row again.
TEST_F(TwoWindowsTest, ChangingThePasswordOfAUserTheOtherWindowDeletedChangesNothing) {
  ASSERT_TRUE(Other->DM()->users->Locate(QStringLiteral("USER_NAME"), User, TLocateOptions{}));
  Dialogs.AnswerMessage(mrYes);
  Other->UsunUzytkownikaA->Execute();
  ASSERT_FALSE(ServerHasUser(*Db, User));

  ASSERT_TRUE(Form->DM()->users->Locate(QStringLiteral("USER_NAME"), User, TLocateOptions{}));
  Dialogs.AnswerModalAs<TZmianaHaslaF>(TypeNewPassword(QStringLiteral("New1!p#ss")));
  Dialogs.AnswerMessage(mrOk);
  EXPECT_THROW(Form->ZmienHasloA->Execute(), EAbort);
  ASSERT_EQ(Dialogs.Messages().size(), 2u);
  // The program asks the server which user the row stands for before it changes anything.
  EXPECT_EQ(Dialogs.Messages()[1].Text,
            QString::fromUtf8("Hasła nie zmieniono: na serwerze nie ma już użytkownika %1 (usunięto "
                              "go w innym oknie albo poza programem). Przy następnym „Połącz” "
                              "zniknie on z listy.")
                .arg(User));
  EXPECT_EQ(Dialogs.Messages()[1].Caption, QString::fromUtf8("Błąd"));
  EXPECT_FALSE(ServerHasUser(*Db, User)) << "no user made again";
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select count(*) from USERS where USER_NAME = '%1'").arg(User)).toInt(),
      0)
      << "no row made again";

  Form->DBConnectA->Execute();
  // The new connect adds no message and drops the row from the list.
  EXPECT_EQ(Dialogs.Messages().size(), 2u);
  EXPECT_FALSE(ListedUsers().contains(User));
}

// In one window alone, two posts in a row go through silently.
TEST_F(TwoWindowsTest, AnUnchangedRowPostsAsBefore) {
  Type(*Form, User, "FIRST_NAME", QStringLiteral("Anna"));
  PressPost(*Form);
  Type(*Form, User, "SECOND_NAME", QStringLiteral("Nowak"));
  PressPost(*Form);
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(Stored(), QStringLiteral("Anna Nowak"));
}

// A value as another writer stored it, then ordinary edits of another column, each posted.
struct TStoredValueCase {
  // The test stores Literal in Column through SQL, as another writer would.
  const char *Label;
  const char *Column;
  const char *Literal;
  // What the column holds afterwards, as text: the list writes every column back at the precision
  // of its field.
  const char *After;
};

void PrintTo(const TStoredValueCase &c, std::ostream *os) { *os << c.Label; }

// The text form of a column is read from the database, and the row is picked by user name.
class StoredValueTest : public UsersTest, public testing::WithParamInterface<TStoredValueCase> {
protected:
  QString Stored(const QString &user, const char *column) {
    // Casting to varchar(60) gives a time stamp as text, and "<null>" stands apart from an empty
    // string.
    return Db
        ->QueryValue(QStringLiteral("select coalesce(cast(%1 as varchar(60)), '<null>') from USERS where "
                                    "USER_NAME = '%2'")
                         .arg(QString::fromLatin1(column), user))
        .toString();
  }
};

// A value stored through SQL must not count as a change by another window. After the dataset is
// reopened, two edits of a different column must each post without a message, and the stored
// column then reads as After.
TEST_P(StoredValueTest, EveryEditIsSavedWithoutAMessage) {
  const TStoredValueCase &c = GetParam();
  const QString user = Db->CreateServerUser(QStringLiteral("STORED"), QStringLiteral("secret1"));
  Form->SynchroA->Execute();
  Db->Execute(QStringLiteral("update USERS set %1 = %2 where USER_NAME = '%3'")
                  .arg(QString::fromLatin1(c.Column), QString::fromUtf8(c.Literal), user));
  Form->DM()->users->Close();
  Form->DM()->users->Open();
  // The edited column is never the one that holds the stored value.
  const char *edited = QLatin1String(c.Column) == QLatin1String("FIRST_NAME") ? "SECOND_NAME" : "FIRST_NAME";
  for (const char *typed : {"Anna", "Ewa"}) {
    TDataSet *users = Form->DM()->users;
    ASSERT_TRUE(users->Locate(QStringLiteral("USER_NAME"), user, TLocateOptions{}));
    users->Edit();
    users->FieldByName(QString::fromLatin1(edited))->SetAsString(QString::fromLatin1(typed));
    Form->DBNavigator2->Button(nbPost)->click();
    // The streamed text is evaluated only when the assertion fails, which is exactly when front()
    // has an element.
    ASSERT_TRUE(Dialogs.Messages().empty()) << Dialogs.Messages().front().Text.toStdString();
    EXPECT_EQ(users->State(), dsBrowse);
    EXPECT_EQ(Stored(user, edited), QString::fromLatin1(typed));
  }
  EXPECT_EQ(Stored(user, c.Column), QString::fromUtf8(c.After));
}

// In the first case the written-back value loses a digit: .1234 is stored back as .1230. The other
// cases are read back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    testing::Values(TStoredValueCase{"TenThousandthsOfASecond", "PSWD_DATE", "'2023-05-06 07:08:09.1234'",
                                     "2023-05-06 07:08:09.1230"},
                    TStoredValueCase{"Milliseconds", "PSWD_DATE", "'2023-05-06 07:08:09.1230'",
                                     "2023-05-06 07:08:09.1230"},
                    TStoredValueCase{"NoDate", "PSWD_DATE", "null", "<null>"},
                    TStoredValueCase{"EmptyString", "FIRST_NAME", "''", ""},
                    TStoredValueCase{"TrailingBlanks", "SECOND_NAME", "'Nowak   '", "Nowak   "},
                    TStoredValueCase{"ABlank", "USER_ID", "' '", " "},
                    TStoredValueCase{"EmptyGroup", "GRUPA", "''", ""},
                    TStoredValueCase{"PolishLetters", "GRUPA", "'Księgowość'", "Księgowość"}),
    [](const testing::TestParamInfo<TStoredValueCase> &info) { return std::string(info.param.Label); });

} // namespace
