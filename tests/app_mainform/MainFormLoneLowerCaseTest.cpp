// A server user made in SQL under a lower-case name ("jan") without its upper case is listed under the
// upper case. Every step on its row acts on that user and on no other name, and a row whose user is
// gone says so in Polish.
#include "Actions.h"
#include "DB.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBTransaction.h"
#include "MainFormFixture.h"
#include "MxDBCtrl.h"
#include "TestServer.h"
#include "UDMSecurity.h"
#include "UZmianaHaslaF.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Every user in these tests is created with this password; ExpectUser logs in with it until a step
// changes it.
const QString kOldPassword = QStringLiteral("Old1!p@ss");

// Stem is the start of the lower-case name, and Admin says whether setup grants RDB$ADMIN to that
// user.
struct TLoneCase {
  const char *Label;
  const char *Stem;
  bool Admin;
  // The password "Zmień hasło" sets.
  const char *NewPassword;
};

// Lets gtest print a case by its label.
void PrintTo(const TLoneCase &c, std::ostream *os) { *os << c.Label; }

// A plain stem and one holding a quote and a Polish letter, each with and without the role; the
// quote has to pass through Identifier and Literal, and ń upper-cases outside ASCII.
const TLoneCase kLoneCases[] = {
    {"Plain", "jan", false, "New1!p#ss"},
    {"PlainAdministrator", "jan", true, "New1!p#ss"},
    {"QuoteAndPolishLetter", "o'ńa", false, "Nów1!p'ss"},
    {"QuoteAndPolishLetterAdministrator", "o'ńa", true, "Nów1!p'ss"},
};

class LoneLowerCaseTest : public UsersTest, public testing::WithParamInterface<TLoneCase> {
protected:
  // Only Lower becomes a server user; every test relies on "Połącz" then listing it exactly once
  // under Upper.
  void SetUp() override {
    UsersTest::SetUp();
    // Nothing is prepared when the base SetUp skipped the test.
    if (IsSkipped())
      return;
    Lower = QString::fromUtf8(GetParam().Stem) + UniqueToken().toLower();
    Upper = Lower.toUpper();
    Db->ForgetServerUser(Lower);
    Db->ForgetServerUser(Upper);
    Db->Execute(QStringLiteral("create user %1 password %2").arg(Identifier(Lower), Literal(kOldPassword)));
    if (GetParam().Admin)
      Db->Execute(QStringLiteral("grant RDB$ADMIN to %1").arg(Identifier(Lower)));
    ConnectAsSysdba();
    ASSERT_EQ(ListedUsers().count(Upper), 1);
  }

  // Whether a second window, connected afresh, paints the row red.
  bool ShownRedInASecondWindow() {
    // The second window gets its own .ini and a fresh connection, so what it shows comes from the
    // server and not from the first window's state.
    TMainForm second(nullptr, IniDir.filePath(QStringLiteral("second.ini")));
    second.DM()->SecurityAlias = Db->Path();
    second.edSerwer->setEditText(Db->Server());
    second.edUserName->setText(QStringLiteral("SYSDBA"));
    second.edAdminPswd->setText(TestServer::SysdbaPassword());
    second.DBConnectA->Execute();
    // EXPECT rather than ASSERT, so that a missing row still lets the function return a colour.
    EXPECT_TRUE(second.DM()->users->Locate(QStringLiteral("USER_NAME"), Upper, {}));
    TFont font;
    // The cell handler runs directly on a default font and the clWindow background; a red font is
    // what marks an administrator.
    TColor background = clWindow;
    second.UsrGridGetCellParams(second.UsrGrid, second.DM()->users->FieldByName(QStringLiteral("USER_NAME")),
                                font, background, false);
    return font.Color() == clRed;
  }

  // What the server holds for the user, what it gives a login, and how both windows show the row.
  void ExpectUser(bool admin, const QString &password, const char *when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(ServerHasUser(*Db, Lower));
    EXPECT_FALSE(ServerHasUser(*Db, Upper)) << "no user of the row's name was made";
    EXPECT_EQ(AdminGrantRows(*Db, Upper), 0) << "nothing granted to the row's name";
    // The lower-case user holds grants exactly when it is expected to be an administrator.
    EXPECT_EQ(AdminGrantRows(*Db, Lower) > 0, admin);
    EXPECT_EQ(RoleOnLogin(*Db, Lower, password),
              admin ? QStringLiteral("RDB$ADMIN") : QStringLiteral("NONE"));
    EXPECT_EQ(ShownRed(Upper), admin);
    EXPECT_EQ(ShownRedInASecondWindow(), admin);
    // No step here should have shown any dialog.
    EXPECT_TRUE(Dialogs.Messages().empty());
  }

  QString Lower, Upper;
};

TEST_P(LoneLowerCaseTest, GrantAndRevokeActOnTheServerUserOfTheRow) {
  const bool admin = GetParam().Admin;
  ExpectUser(admin, kOldPassword, "as made");
  ASSERT_TRUE(SelectUser(Upper));
  // The first step flips the role of the lower-case user and the second flips it back, each
  // checked before and after a fresh "Połącz".
  Form->GrantAdminRoleA->Execute();
  ExpectUser(!admin, kOldPassword, "after the first step");
  ConnectAsSysdba();
  ExpectUser(!admin, kOldPassword, "after the first step and \"Połącz\"");
  ASSERT_TRUE(SelectUser(Upper));
  Form->GrantAdminRoleA->Execute();
  ExpectUser(admin, kOldPassword, "after the second step");
  ConnectAsSysdba();
  ExpectUser(admin, kOldPassword, "after the second step and \"Połącz\"");
}

TEST_P(LoneLowerCaseTest, ChangePasswordActsOnTheServerUserOfTheRow) {
  const QString password = QString::fromUtf8(GetParam().NewPassword);
  ASSERT_TRUE(SelectUser(Upper));
  // The date is set in the past so that a year after 2020 proves the change recorded a new date.
  Db->Execute(QStringLiteral("update USERS set PSWD_DATE = '2020-01-02 03:04:05' where USER_NAME = %1")
                  .arg(Literal(Upper)));
  Dialogs.AnswerModalAs<TZmianaHaslaF>(TypeNewPassword(password));
  Form->ZmienHasloA->Execute();
  // An empty role means the login failed, so the old password no longer works.
  EXPECT_EQ(RoleOnLogin(*Db, Lower, kOldPassword), QString()) << "the old password is gone";
  ExpectUser(GetParam().Admin, password, "after the change");
  EXPECT_GT(
      Db->QueryValue(QStringLiteral("select PSWD_DATE from USERS where USER_NAME = %1").arg(Literal(Upper)))
          .toDateTime()
          .date()
          .year(),
      2020)
      << "the date of the change is recorded";
  ConnectAsSysdba();
  ExpectUser(GetParam().Admin, password, "after \"Połącz\"");
}

TEST_P(LoneLowerCaseTest, DeleteTakesTheServerUserOfTheRowAndItsRole) {
  ASSERT_TRUE(SelectUser(Upper));
  Dialogs.AnswerMessage(mrYes);
  Form->UsunUzytkownikaA->Execute();
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  // The confirmation names the lower-case server user, not the row's upper-case name.
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8("Czy napewno chcesz usunąć użytkownika ") + Lower + QStringLiteral(" ?"));
  EXPECT_FALSE(ServerHasUser(*Db, Lower));
  EXPECT_FALSE(ServerHasUser(*Db, Upper));
  EXPECT_FALSE(RowListed(*Db, Upper));
  EXPECT_EQ(AdminGrantRows(*Db, Lower), 0) << "a later user of the name would hold it";
  EXPECT_EQ(AdminGrantRows(*Db, Upper), 0);
  ConnectAsSysdba();
  EXPECT_FALSE(ListedUsers().contains(Upper));
  EXPECT_EQ(Dialogs.Messages().size(), 1u);
}

// A grant to the row's name, which is no server user, as steps on the row once made: "Połącz" takes it
// away before a later user of that name could log in with it, and the row shows its own user's role.
TEST_P(LoneLowerCaseTest, AStrayGrantToTheRowsNameGoesAtTheNextConnect) {
  // The grant goes to a name that has no server user; after reconnecting, ExpectUser requires no
  // grants to that name.
  Db->Execute(QStringLiteral("grant RDB$ADMIN to %1").arg(Identifier(Upper)));
  ConnectAsSysdba();
  ExpectUser(GetParam().Admin, kOldPassword, "after \"Połącz\"");
}

INSTANTIATE_TEST_SUITE_P(Users, LoneLowerCaseTest, testing::ValuesIn(kLoneCases),
                         [](const testing::TestParamInfo<TLoneCase> &info) {
                           return std::string(info.param.Label);
                         });

enum class TStep { Grant, ChangePassword, Delete };

// Lone makes the dropped user lower-case, and NotDone is the text in place of %1 in the message.
struct TGoneCase {
  const char *Label;
  TStep Step;
  // The row's user is made lower-case.
  bool Lone;
  // The message's first words.
  const char *NotDone;
};

void PrintTo(const TGoneCase &c, std::ostream *os) { *os << c.Label; }

class GoneUserTest : public UsersTest, public testing::WithParamInterface<TGoneCase> {};

// The server user was dropped from another connection after the list was read: the step changes
// nothing, says so in Polish, and the next "Połącz" takes the row away.
TEST_P(GoneUserTest, StepOnARowWhoseUserWasDroppedElsewhereSaysSoInPolish) {
  const TGoneCase &c = GetParam();
  const QString upper = QStringLiteral("GONE") + UniqueToken();
  // The row is always listed under upper; user is the server user behind it.
  const QString user = c.Lone ? upper.toLower() : upper;
  Db->ForgetServerUser(user);
  Db->ForgetServerUser(upper);
  Db->Execute({QStringLiteral("create user %1 password %2").arg(Identifier(user), Literal(kOldPassword)),
               QStringLiteral("grant RDB$ADMIN to %1").arg(Identifier(user))});
  Form->SynchroA->Execute();
  ASSERT_TRUE(SelectUser(upper));
  // The user is dropped after its row is selected, so the window still lists it.
  Db->DropServerUsers({user});

  // Only the password step opens a dialog first; its answer is queued before the answer to the
  // error message.
  if (c.Step == TStep::ChangePassword)
    Dialogs.AnswerModalAs<TZmianaHaslaF>(TypeNewPassword(QStringLiteral("New1!p#ss")));
  Dialogs.AnswerMessage(mrOk);
  switch (c.Step) {
  // Each step shows the message and then aborts with EAbort.
  case TStep::Grant: EXPECT_THROW(Form->GrantAdminRoleA->Execute(), EAbort); break;
  case TStep::ChangePassword: EXPECT_THROW(Form->ZmienHasloA->Execute(), EAbort); break;
  case TStep::Delete: EXPECT_THROW(Form->UsunUzytkownikaA->Execute(), EAbort); break;
  }
  ASSERT_FALSE(Dialogs.Messages().empty());
  const TMessageRequest &message = Dialogs.Messages().back();
  EXPECT_EQ(message.Text, QString::fromUtf8("%1: na serwerze nie ma już użytkownika %2 (usunięto go w innym "
                                            "oknie albo poza programem). Przy następnym „Połącz” zniknie on "
                                            "z listy.")
                              .arg(QString::fromUtf8(c.NotDone), upper));
  EXPECT_EQ(message.Caption, QString::fromUtf8("Błąd"));
  EXPECT_EQ(message.Icon, mtError);
  EXPECT_TRUE(Dialogs.Exhausted());
  EXPECT_FALSE(ServerHasUser(*Db, user));
  EXPECT_FALSE(ServerHasUser(*Db, upper));
  // Without Lone the user was upper itself, so its one grant row is still there; with Lone the
  // grant belonged to the lower-case name.
  EXPECT_EQ(AdminGrantRows(*Db, upper), c.Lone ? 0 : 1) << "nothing granted or revoked";
  EXPECT_TRUE(RowListed(*Db, upper));

  // The next "Połącz" removes both the row and the dropped user's grant.
  ConnectAsSysdba();
  EXPECT_FALSE(RowListed(*Db, upper));
  EXPECT_EQ(AdminGrantRows(*Db, user), 0) << "the dropped user's grant goes with its row";
}

// Each step, once for an upper-case user and once for a lone lower-case one.
INSTANTIATE_TEST_SUITE_P(
    Steps, GoneUserTest,
    testing::Values(TGoneCase{"Grant", TStep::Grant, false, "Uprawnienia RDB$ADMIN nie zmieniono"},
                    TGoneCase{"LoneGrant", TStep::Grant, true, "Uprawnienia RDB$ADMIN nie zmieniono"},
                    TGoneCase{"ChangePassword", TStep::ChangePassword, false, "Hasła nie zmieniono"},
                    TGoneCase{"LoneChangePassword", TStep::ChangePassword, true, "Hasła nie zmieniono"},
                    TGoneCase{"Delete", TStep::Delete, false, "Użytkownika nie usunięto"},
                    TGoneCase{"LoneDelete", TStep::Delete, true, "Użytkownika nie usunięto"}),
    [](const testing::TestParamInfo<TGoneCase> &info) { return std::string(info.param.Label); });

} // namespace
