/*
 * Tests against a live server how the security code checks, finds and grants the RDB$ADMIN role
 * and acts on server users. Users connect as SYSDBA, as a holder of the role, or as a user without
 * it, who is refused and disconnected. Grantors are looked up, and users are granted, altered and
 * dropped by their exact stored name. Each test starts from SecurityTest's database with the
 * module's connection closed and opens its own connection, with users made for the test by
 * CreateServerUser.
 */
#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBTransaction.h"
#include "SecurityFixture.h"
#include "TestServer.h"
#include "UServerErrors.h"
#include "UServerUsers.h"

#include <QUuid>
#include <functional>

namespace {

class AdminRightsTest : public SecurityTest {
protected:
  // When SetUpWithDatabase returns false, the set-up stops there. Otherwise the module's database
  // is closed, so each test connects with its own user and role.
  void SetUp() override {
    if (!SetUpWithDatabase())
      return;
    DM->Database->Close();
  }
};

// Lower-case sysdba still counts as administrator, and no role is put into the connection
// parameters.
TEST_F(AdminRightsTest, SysdbaInLowerCaseIsSysdbaWithoutARole) {
  ASSERT_TRUE(Connect("sysdba", TestServer::SysdbaPassword()));
  EXPECT_EQ(DM->Database->Params().Values("sql_role_name"), "");
  EXPECT_TRUE(IsConnectedAsAdmin(DM->Database));
  EXPECT_TRUE(Dialogs.Messages().empty());
}

// The user exists on the server but lacks the role. The connection is refused with a warning and
// the module is left disconnected.
TEST_F(AdminRightsTest, RoleAskedForButNeverGrantedIsRefusedAndDisconnected) {
  const QString user = CreateServerUser("PLAIN", "secret1");
  Dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(Connect(user.toLower(), "secret1"));
  EXPECT_FALSE(DM->Database->Connected());
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8("Nie posiadasz praw administratora do bazy użytkowników"));
  EXPECT_EQ(Dialogs.Messages()[0].Caption, QString::fromUtf8("Brak uprawnień"));
  EXPECT_EQ(Dialogs.Messages()[0].Icon, mtWarning);
}

// The granted user connects with RDB$ADMIN set as its role, reaches schema version 4 and opens the
// users table.
TEST_F(AdminRightsTest, HolderOfTheRoleConnectsAndUpgrades) {
  const QString user = CreateServerUser("ADM", "secret2");
  Execute(QStringLiteral("GRANT RDB$ADMIN TO %1").arg(user));
  ASSERT_TRUE(Connect(user, "secret2"));
  EXPECT_EQ(DM->Database->Params().Values("sql_role_name"), "RDB$ADMIN");
  EXPECT_EQ(DM->GetSchemaVersion(), 4);
  EXPECT_TRUE(HasAdminRole(DM->Database, user.toLower()));
  EXPECT_TRUE(CheckAdminAccess(DM->Database, true));
  EXPECT_TRUE(DM->users->Active());
}

// The user is granted the role twice: by SYSDBA, then by BOSS through BOSS's own connection with
// the role. The grantor list must therefore hold both names.
TEST_F(AdminRightsTest, GrantorsOfARoleAreAllFound) {
  const QString boss = CreateServerUser("BOSS", "secret3");
  const QString user = CreateServerUser("USR", "secret4");
  Execute({QStringLiteral("GRANT RDB$ADMIN TO %1 WITH ADMIN OPTION").arg(boss),
           QStringLiteral("GRANT RDB$ADMIN TO %1").arg(user)});
  {
    // BOSS's connection and transaction exist only inside this block, which ends before the module
    // connects as SYSDBA.
    TIBDatabase asBoss;
    asBoss.SetDatabaseName(Server + u':' + Path);
    asBoss.Params().SetText(
        QStringLiteral("user_name=%1\npassword=secret3\nsql_role_name=RDB$ADMIN").arg(boss));
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&asBoss);
    asBoss.SetDefaultTransaction(&transaction);
    asBoss.Open();
    TIBSQL grant;
    grant.SetDatabase(&asBoss);
    grant.SQL().SetText(QStringLiteral("GRANT RDB$ADMIN TO %1").arg(user));
    grant.ExecQuery();
    transaction.Commit();
  }
  ASSERT_TRUE(ConnectAsSysdba());
  QStringList grantors = GetRoleGrantors(DM->Database, user.toLower(), "rdb$admin");
  grantors.sort();
  QStringList expected{boss, "SYSDBA"};
  expected.sort();
  EXPECT_EQ(grantors, expected);
  QString first;
  // GetRoleGrantor returns one of the grantors. Which one is not fixed, so only membership is
  // checked.
  GetRoleGrantor(DM->Database, user, "RDB$ADMIN", first);
  EXPECT_TRUE(expected.contains(first));
  // For a name with no grant, the grantor comes back empty.
  GetRoleGrantor(DM->Database, boss + "X", "RDB$ADMIN", first);
  EXPECT_EQ(first, "");
}

// The refusal gives the database as server:path on a second line of the message.
TEST_F(AdminRightsTest, CheckAdminAccessNamesTheDatabase) {
  const QString user = CreateServerUser("NOBODY", "secret5");
  TIBDatabase db;
  db.SetDatabaseName(Server + u':' + Path);
  db.Params().SetText(QStringLiteral("user_name=%1\npassword=secret5").arg(user));
  db.Open();
  Dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(CheckAdminAccess(&db, false));
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8("Nie posiadasz praw administratora do bazy\n") + Server + u':' + Path);
  db.Close();
}

// A lower-case user made in SQL, and a name that is no server user: the steps act on the exact name,
// and where there is no such user the server refuses or nothing is granted.
TEST_F(AdminRightsTest, UserStepsActOnTheExactServerNameOrOnNothing) {
  ASSERT_TRUE(ConnectAsSysdba());
  // A quote, a Polish letter and eight characters of a fresh UUID make the name unique and test
  // the quoting. The upper-case form is not a server user, because the name is created quoted.
  const QString lower = QString::fromUtf8("o'ńa") + QUuid::createUuid().toString(QUuid::Id128).left(8);
  const QString upper = lower.toUpper();
  const QString literal = u'\'' + QString(lower).replace(u'\'', QStringLiteral("''")) + u'\'';
  Db->ForgetServerUser(lower);
  Execute(QStringLiteral("create user \"%1\" password 'old1'").arg(lower));
  // Counts the RDB$ADMIN grants recorded for a name, doubling any quote so the name can sit inside
  // the literal.
  const auto grants = [this](const QString &name) {
    return QueryValue(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = '%1' and "
                                     "RDB$RELATION_NAME = 'RDB$ADMIN'")
                          .arg(QString(name).replace(u'\'', QStringLiteral("''"))))
        .toInt();
  };

  TIBTransaction transaction;
  transaction.SetDefaultDatabase(DM->Database);
  transaction.StartTransaction();
  // The grant reports false for the capitalised name and true for the exact lower-case one.
  EXPECT_FALSE(GrantRoleToServerUser(DM->Database, &transaction, upper, QStringLiteral("RDB$ADMIN")));
  EXPECT_TRUE(GrantRoleToServerUser(DM->Database, &transaction, lower, QStringLiteral("RDB$ADMIN")));
  transaction.Commit();
  EXPECT_EQ(grants(upper), 0) << "no grant to a name that is no server user";
  EXPECT_EQ(grants(lower), 1);

  // Altering the password and dropping the user by the capitalised name must each throw an error
  // that IsServerUserMissing recognises. A step that returns is a failure.
  const std::function<void()> stepsOnUpper[] = {
      [&] { AlterServerUserPassword(DM->Database, upper, QStringLiteral("x2")); },
      [&] { DropServerUser(DM->Database, upper); }};
  for (const auto &step : stepsOnUpper) {
    try {
      step();
      ADD_FAILURE() << "the server took a step on a user it does not have";
    } catch (const Exception &error) {
      EXPECT_TRUE(IsServerUserMissing(error)) << error.Message().toStdString();
    }
  }

  // The password goes as a literal: a quote and a Polish letter arrive as typed.
  const QString password = QString::fromUtf8("nów'2");
  AlterServerUserPassword(DM->Database, lower, password);
  TIBDatabase login;
  login.SetDatabaseName(Server + u':' + Path);
  // The name is sent in double quotes so the server keeps it lower case, as it was created.
  login.Params().SetValues(QStringLiteral("user_name"), u'"' + lower + u'"');
  login.Params().SetValues(QStringLiteral("password"), password);
  EXPECT_NO_THROW(login.Open());
  login.Close();
  DropServerUser(DM->Database, lower);
  // After the drop, no SEC$USERS row matches the exact name, given as a quoted literal.
  EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = %1").arg(literal))
                .toInt(),
            0);
}

} // namespace
