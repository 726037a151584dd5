/*
 * Tests the security database's schema. Creation leaves version 1 with the default policy row; the
 * first connect upgrades a new or a pre-versioning database to version 4 and keeps its rows; and a
 * database already at version 4 is left alone. SchemaBehaviourTest upgrades in SetUp and closes
 * the module's connection, so its tests run against the triggers and procedures of the finished
 * schema.
 */
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "SchemaSnapshots.h"
#include "SecurityFixture.h"
#include "StringList.h"
#include "TestServer.h"

namespace {

// The names come back in the order GetFieldNames gives them, and some tests compare that order
// exactly.
QStringList Columns(TDMSecurity &dm, const QString &table) {
  TStringList list;
  dm.Database->GetFieldNames(table, list);
  return list.ToStringList();
}

TEST_F(SecurityTest, NewDatabaseIsAtVersionOneThenTheConnectBringsItToFour) {
  CreateDatabase();
  EXPECT_EQ(DM->GetSchemaVersion(), 1);
  // The expected row "6,10,30,2,1,0" is the creation script's policy values followed by VER 1 and
  // OPTIONS 0.
  EXPECT_EQ(
      QueryValue("select PASS_LENGTH || ',' || PASS_COUNT || ',' || VALIDATE_DAYS || ',' || EXTRA_CHARS "
                 "|| ',' || VER || ',' || OPTIONS from CONFIG")
          .toString(),
      "6,10,30,2,1,0");
  ASSERT_TRUE(ConnectAsSysdba());
  EXPECT_EQ(DM->GetSchemaVersion(), 4);
  EXPECT_TRUE(DM->config->Active());
  EXPECT_TRUE(DM->users->Active());
  EXPECT_TRUE(Columns(*DM, "USERS").contains("PSWD_ALWAYS_VALID"));
  EXPECT_TRUE(Columns(*DM, "CONFIG").contains("LOWER_CASES"));
}

TEST_F(SecurityTest, DatabaseWithoutVersionRunsAllFourScripts) {
  {
    TIBDatabase database;
    database.SetDatabaseName(Server + u':' + Path);
    database.Params().SetText(
        QStringLiteral(" USER 'SYSDBA' PASSWORD '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1250")
            .arg(TestServer::SysdbaPassword()));
    // The database is built here through TIBScript rather than RunScriptText, so the whole
    // pre-versioning script runs in one script execution, as an older program would have made it.
    database.CreateDatabase();
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    TIBScript script;
    script.SetDatabase(&database);
    script.SetTransaction(&transaction);
    script.Script().SetText(QString::fromLatin1(kPreVersioningSchema));
    script.ExecuteScript();
    database.Close();
  }
  ASSERT_TRUE(ConnectAsSysdba());
  EXPECT_EQ(DM->GetSchemaVersion(), 4);
  EXPECT_EQ(Columns(*DM, "CONFIG"),
            QStringList({"PASS_LENGTH", "PASS_COUNT", "VALIDATE_DAYS", "EXTRA_CHARS", "INI", "VER", "OPTIONS",
                         "DIGITS", "UPPER_CASES", "LOWER_CASES"}));
  // The first six USERS columns come from the pre-versioning table; the upgrades must append GRUPA
  // and then PSWD_ALWAYS_VALID after them.
  EXPECT_EQ(Columns(*DM, "USERS").mid(6), QStringList({"GRUPA", "PSWD_ALWAYS_VALID"}));
  // OLDUSER existed before the column was added, so its value shows what the upgrade filled in.
  EXPECT_EQ(QueryValue("select PSWD_ALWAYS_VALID from USERS where USER_NAME='OLDUSER'").toInt(), 0);
  EXPECT_EQ(QueryValue("select OPTIONS from CONFIG").toInt(), 0);
  EXPECT_EQ(QueryValue("select PASS_LENGTH from CONFIG").toInt(), 8) << "the policy row survives the upgrade";
}

TEST_F(SecurityTest, DatabaseAtVersionFourRunsNoScript) {
  CreateDatabase();
  ASSERT_TRUE(ConnectAsSysdba());
  DM->Database->Close();
  // The upgrade to version 4 would reset this column.
  Execute("insert into USERS (USER_NAME, PSWD_VALID, PSWD_ALWAYS_VALID) values ('KEEP', 1, 1)");
  // A second connect that ran any upgrade would reset KEEP to 0; reading back 1 shows that no
  // script ran.
  ASSERT_TRUE(ConnectAsSysdba());
  EXPECT_EQ(QueryValue("select PSWD_ALWAYS_VALID from USERS where USER_NAME='KEEP'").toInt(), 1);
}

class SchemaBehaviourTest : public SecurityTest {
protected:
  void SetUp() override {
    // SetUpWithDatabase returns false when the test is skipped or has failed, and then there is no
    // database to connect to.
    if (!SetUpWithDatabase())
      return;
    ASSERT_TRUE(ConnectAsSysdba());
    DM->Database->Close();
  }
};

// Only a change to PASS_COUNT empties PASSWORDS: the VALIDATE_DAYS update keeps both rows, and the
// PASS_COUNT update removes both, whichever user they belong to.
TEST_F(SchemaBehaviourTest, ChangingThePasswordCountEmptiesTheWholeHistory) {
  Execute({"insert into PASSWORDS values ('A', 'x', current_timestamp)",
           "insert into PASSWORDS values ('B', 'y', current_timestamp)"});
  Execute("update CONFIG set VALIDATE_DAYS = 60");
  EXPECT_EQ(QueryValue("select count(*) from PASSWORDS").toInt(), 2) << "other columns keep the history";
  Execute("update CONFIG set PASS_COUNT = 4");
  EXPECT_EQ(QueryValue("select count(*) from PASSWORDS").toInt(), 0);
}

TEST_F(SchemaBehaviourTest, DeletingAUserRemovesOnlyThatUsersHistoryAndLog) {
  Execute({"insert into USERS (USER_NAME) values ('A')", "insert into USERS (USER_NAME) values ('B')",
           "insert into PASSWORDS values ('A', 'x', current_timestamp)",
           "insert into PASSWORDS values ('B', 'y', current_timestamp)",
           "insert into LOGS values ('A', current_timestamp, 'a')",
           "insert into LOGS values ('B', current_timestamp, 'b')"});
  Execute("delete from USERS where USER_NAME = 'A'");
  EXPECT_EQ(QueryValue("select list(USER_NAME) from PASSWORDS").toString(), "B");
  EXPECT_EQ(QueryValue("select list(USER_NAME) from LOGS").toString(), "B");
}

// With PASS_COUNT 3, five changes keep p3, p4 and p5: p5 is still found and p1 is no longer found.
// Each change writes one LOGS row, giving 5.
TEST_F(SchemaBehaviourTest, ChangePasswordKeepsAtMostPassCountEarlierPasswords) {
  Execute("update CONFIG set PASS_COUNT = 3");
  for (const char *old : {"p1", "p2", "p3", "p4", "p5"})
    Execute(QStringLiteral("execute procedure CHANGE_PASSWORD '%1'").arg(old));
  EXPECT_EQ(QueryValue("select count(*) from PASSWORDS where USER_NAME = 'SYSDBA'").toInt(), 3);
  EXPECT_EQ(QueryValue("select count(*) from PASSWORDS where PSWD = 'p5'").toInt(), 1);
  EXPECT_EQ(QueryValue("select EXIST from CHECK_ARCH_PASSWORD('p5')").toInt(), 1);
  EXPECT_EQ(QueryValue("select EXIST from CHECK_ARCH_PASSWORD('p1')").toInt(), 0);
  EXPECT_EQ(QueryValue("select PSWD_VALID from USERS where USER_NAME = 'SYSDBA'").toInt(), 1);
  EXPECT_EQ(QueryValue("select count(*) from LOGS where USER_NAME = 'SYSDBA'").toInt(), 5);
  EXPECT_EQ(QueryValue("select first 1 cast(LOG as varchar(20)) from LOGS").toString(), "Zmiana hasla");
}

TEST_F(SchemaBehaviourTest, CheckValidPasswordVersionFour) {
  struct Case {
    const char *AlwaysValid;
    const char *PswdValid;
    int DaysAgo;
    int ValidateDays;
    int Expected;
  };
  const Case cases[] = {
      {"1", "1", 100, 30, 1},                          // never expires, even when older than the validity
      {"0", "1", 100, 30, 0},                          // expired
      {"0", "1", 10, 30, 1},                           // still valid
      {"1", "0", 10, 30, 0},                           // must change at the next login, whatever the dates
      {"0", "0", 10, 0, 0},     {"0", "1", 100, 0, 1}, // validity 0: never checked
      {"null", "1", 10, 30, 1},
  };
  // Every case's update targets this SYSDBA row.
  Execute("insert into USERS (USER_NAME) values ('SYSDBA')");
  for (const Case &c : cases) {
    Execute(
        {QStringLiteral("update CONFIG set VALIDATE_DAYS = %1").arg(c.ValidateDays),
         QStringLiteral(
             "update USERS set PSWD_ALWAYS_VALID = %1, PSWD_VALID = %2, PSWD_DATE = current_timestamp - %3 "
             "where USER_NAME = 'SYSDBA'")
             .arg(c.AlwaysValid, c.PswdValid)
             .arg(c.DaysAgo)});
    EXPECT_EQ(QueryValue("select VALIDATE from CHECK_VALID_PASSWORD").toInt(), c.Expected)
        << c.AlwaysValid << "/" << c.PswdValid << " " << c.DaysAgo << " days, validity " << c.ValidateDays;
  }
}

} // namespace
