// A creation or an upgrade of the security database cut short (a kill between two statements, the
// server stopping): the next "Połącz" finishes the schema and keeps the users' rows, or says in Polish
// what is wrong.
#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "OwnServer.h"
#include "SchemaSnapshots.h"
#include "SecurityFixture.h"
#include "TestServer.h"

#include <functional>

namespace {

// 0: the version 1 script that "Utwórz nową bazę" runs; n: the upgrade to version n.
TIBScript &ScriptOf(TDMSecurity &dm, int n) {
  TIBScript *const scripts[] = {dm.DBScript, dm.UpdateToVer1, dm.UpdateToVer2, dm.UpdateToVer3,
                                dm.UpdateToVer4};
  return *scripts[n];
}

// The schema a database of this origin has when nothing cut its way: made by "Utwórz nową bazę" or,
// for n = 1, one from before versions, then connected.
QStringList UncutSchema(int n) {
  ScratchDatabase reference(QStringLiteral("reference"));
  TDMSecurity dm;
  dm.SecurityAlias = reference.Path();
  if (n == 1) {
    reference.Create();
    RunScriptText(reference, QString::fromLatin1(kPreVersioningSchema));
  } else {
    dm.CreateSecurityDatabase(reference.Server(), TestServer::SysdbaPassword());
  }
  dm.Connect(reference.Server(), QStringLiteral("SYSDBA"), TestServer::SysdbaPassword());
  dm.Database->Close();
  return SchemaSnapshot(reference);
}

// The step raises a message that starts with the lead, %1 standing for the database's name.
void ExpectRefusal(const std::function<void()> &step, const QString &lead, const QString &database) {
  try {
    step();
    ADD_FAILURE() << "no refusal: " << lead.toStdString();
  } catch (const Exception &error) {
    EXPECT_TRUE(error.Message().startsWith(lead.arg(database))) << error.Message().toStdString();
  }
}

struct Cut {
  const char *Name;
  int Script;
  // The statement before which the run stopped.
  const char *Before;
};

void PrintTo(const Cut &cut, std::ostream *os) { *os << cut.Name; }

class SchemaCutTest : public SecurityTest, public testing::WithParamInterface<Cut> {};

TEST_P(SchemaCutTest, TheNextConnectFinishesTheSchemaAndKeepsTheUsersRows) {
  const Cut &cut = GetParam();
  Db->Create();
  if (cut.Script == 1)
    RunScriptText(*Db, QString::fromLatin1(kPreVersioningSchema));
  // Version n - 1 as "Utwórz nową bazę" and the upgrades make it.
  for (int n = 0; cut.Script >= 2 && n < cut.Script; ++n) {
    if (n != 1)
      RunScriptPrefix(*Db, ScriptOf(*DM, n));
  }
  if (cut.Script >= 1)
    Execute("insert into USERS (USER_NAME, FIRST_NAME, PSWD_VALID) values ('KEPT', 'Zofia', 1)");
  const int at = StatementIndex(ScriptOf(*DM, cut.Script), QString::fromLatin1(cut.Before));
  ASSERT_GE(at, 0) << cut.Before;
  RunScriptPrefix(*Db, ScriptOf(*DM, cut.Script), at);

  ASSERT_TRUE(ConnectAsSysdba());
  EXPECT_TRUE(Dialogs.Messages().empty());
  EXPECT_EQ(DM->GetSchemaVersion(), 4);
  EXPECT_TRUE(DM->users->Active());
  DM->Database->Close();
  EXPECT_EQ(SchemaDifference(SchemaSnapshot(*Db), UncutSchema(cut.Script)), "");
  if (cut.Script >= 1)
    EXPECT_EQ(QueryValue("select FIRST_NAME from USERS where USER_NAME = 'KEPT'").toString(), "Zofia");
  ASSERT_TRUE(ConnectAsSysdba()) << "a finished schema connects again";
}

const Cut kCuts[] = {
    {"CreationAmongTheDomains", 0, "CREATE DOMAIN DMN_NAME"},
    {"CreationAmongTheEmptyProcedures", 0, "CREATE PROCEDURE CHECK_VALID_PASSWORD"},
    {"CreationAmongTheTables", 0, "CREATE TABLE USERS"},
    {"CreationBeforeThePolicyRow", 0, "INSERT INTO CONFIG"},
    {"CreationAmongTheBodies", 0, "ALTER PROCEDURE CHECK_ARCH_PASSWORD"},
    {"CreationBeforeTheVersionProcedures", 0, "CREATE OR ALTER PROCEDURE GET_VERSION"},
    {"CreationBetweenTheTriggers", 0, "CREATE TRIGGER USERS_AD"},
    {"CreationBeforeTheGrantsToPublic", 0, "GRANT EXECUTE ON PROCEDURE CHANGE_PASSWORD TO PUBLIC"},
    {"CreationAmongTheGrantsToPublic", 0, "GRANT EXECUTE ON PROCEDURE GET_PASS_COUNT TO PUBLIC"},
    {"CreationBeforeTheUsageGrants", 0, "EXECUTE BLOCK"},
    {"UpgradeOneAmongTheDomains", 1, "CREATE DOMAIN DMN_VERSION"},
    {"UpgradeOneAmongTheColumns", 1, "ALTER TABLE CONFIG ADD VER"},
    {"UpgradeOneAmongTheProcedures", 1, "CREATE OR ALTER PROCEDURE GET_VERSION"},
    {"UpgradeOneAmongTheGrants", 1, "GRANT EXECUTE ON PROCEDURE GET_VERSION TO PUBLIC"},
    {"UpgradeOneBeforeTheVersion", 1, "UPDATE CONFIG SET VER=1"},
    {"UpgradeTwoAmongTheColumns", 2, "ALTER TABLE CONFIG ADD UPPER_CASES"},
    {"UpgradeTwoAmongTheProcedures", 2, "CREATE OR ALTER PROCEDURE GET_UPPER_CASES"},
    {"UpgradeTwoAmongTheGrants", 2, "GRANT EXECUTE ON PROCEDURE GET_UPPER_CASES TO PUBLIC"},
    {"UpgradeTwoBeforeTheVersion", 2, "UPDATE CONFIG SET VER=2"},
    {"UpgradeThreeBeforeTheColumn", 3, "ALTER TABLE USERS ADD"},
    {"UpgradeThreeBeforeTheVersion", 3, "UPDATE CONFIG SET VER=3"},
    {"UpgradeFourBeforeTheDefaults", 4, "UPDATE USERS SET PSWD_ALWAYS_VALID"},
    {"UpgradeFourBeforeTheProcedure", 4, "ALTER PROCEDURE CHECK_VALID_PASSWORD"},
    {"UpgradeFourBeforeTheVersion", 4, "UPDATE CONFIG SET VER=4"},
};

INSTANTIATE_TEST_SUITE_P(Cuts, SchemaCutTest, testing::ValuesIn(kCuts),
                         [](const testing::TestParamInfo<Cut> &info) {
                           return std::string(info.param.Name);
                         });

// A database that an earlier version took to version 4 although its creation had been cut among the
// grants: the family's programs may not run its procedures.
TEST_F(SecurityTest, MissingGrantsToPublicAtVersionFourAreRestored) {
  CreateDatabase();
  ASSERT_TRUE(ConnectAsSysdba());
  DM->Database->Close();
  const QStringList whole = SchemaSnapshot(*Db);
  const QStringList granted = Db->QueryStrings("select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES "
                                               "where RDB$USER = 'PUBLIC' and RDB$PRIVILEGE = 'X'");
  ASSERT_EQ(granted.size(), 14);
  for (const QString &procedure : granted.mid(2))
    Execute(QStringLiteral("revoke execute on procedure %1 from PUBLIC").arg(procedure));
  ASSERT_NE(SchemaSnapshot(*Db), whole);

  ASSERT_TRUE(ConnectAsSysdba());
  DM->Database->Close();
  EXPECT_EQ(SchemaDifference(SchemaSnapshot(*Db), whole), "");
}

struct Unfinishable {
  const char *Name;
  // Statements on the database cut before its policy row.
  const char *Setup;
  const char *Lead;
};

void PrintTo(const Unfinishable &c, std::ostream *os) { *os << c.Name; }

class UnfinishableTest : public SecurityTest, public testing::WithParamInterface<Unfinishable> {};

TEST_P(UnfinishableTest, ConnectSaysWhatIsWrongAndChangesNothing) {
  Db->Create();
  RunScriptPrefix(*Db, *DM->DBScript, StatementIndex(*DM->DBScript, "INSERT INTO CONFIG"));
  Execute(QString::fromLatin1(GetParam().Setup));
  const QStringList before = SchemaSnapshot(*Db);
  ExpectRefusal([this] { ConnectAsSysdba(); }, QString::fromUtf8(GetParam().Lead), Server + u':' + Path);
  EXPECT_FALSE(DM->Database->Connected());
  EXPECT_EQ(SchemaDifference(SchemaSnapshot(*Db), before), "");
  EXPECT_EQ(QueryValue("select count(*) from CONFIG").toInt(), 0);
}

const Unfinishable kUnfinishable[] = {
    {"UsersRowsWithoutThePolicyRow", "insert into USERS (USER_NAME) values ('KEPT')",
     "Baza danych %1 nie ma wiersza zasad haseł (CONFIG), choć zawiera wiersze użytkowników (1)."},
    {"ObjectsTheProgramDoesNotMake", "create table INVOICES (ID integer)",
     "Baza danych %1 nie jest bazą użytkowników: nie ma w niej wiersza zasad haseł (CONFIG), a zawiera "
     "obiekty, których ten program nie tworzy: TABLE INVOICES."},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnfinishableTest, testing::ValuesIn(kUnfinishable),
                         [](const testing::TestParamInfo<Unfinishable> &info) {
                           return std::string(info.param.Name);
                         });

// The server itself stops half-way through "Utwórz nową bazę", and then through the upgrade that the
// first "Połącz" runs.
class SchemaServerStopTest : public SecurityTest {
protected:
  void SetUp() override {
    if (!Own.Started())
      GTEST_FAIL() << Own.Error().toStdString();
    SecurityTest::SetUp();
  }
  // Stops the server once, after the statement that starts with the text has run.
  void StopAfter(TIBScript &script, const char *start) {
    const int at = StatementIndex(script, QString::fromLatin1(start));
    ASSERT_GE(at, 0) << start;
    FArmed = &script;
    script.AfterStatement = [this, at](QObject *sender, int index, bool) {
      if (index == at && sender == FArmed) {
        FArmed = nullptr;
        Own.Stop();
      }
    };
  }
  void StartAgain() {
    ASSERT_TRUE(Own.Start()) << Own.Error().toStdString();
    ASSERT_EQ(TestServer::Address(), Server) << "the server's port was taken meanwhile";
  }

  TOwnServer Own;
  QObject *FArmed = nullptr;
};

TEST_F(SchemaServerStopTest, CreationAndUpgradeCutByAStoppedServerAreFinished) {
  StopAfter(*DM->DBScript, "GRANT EXECUTE ON PROCEDURE CHECK_ARCH_PASSWORD TO PUBLIC");
  ExpectRefusal([this] { CreateDatabase(); },
                QString::fromUtf8("Nie udało się utworzyć schematu nowej bazy danych %1."),
                Server + u':' + Path);
  StartAgain();
  DM->Database->Close();

  StopAfter(*DM->UpdateToVer3, "ALTER TABLE USERS ADD");
  ExpectRefusal([this] { ConnectAsSysdba(); }, QString::fromUtf8("Baza danych %1 nie jest kompletna"),
                Server + u':' + Path);
  StartAgain();
  DM->Database->Close();

  ASSERT_TRUE(ConnectAsSysdba());
  EXPECT_EQ(DM->GetSchemaVersion(), 4);
  DM->Database->Close();
  EXPECT_EQ(SchemaDifference(SchemaSnapshot(*Db), UncutSchema(0)), "");
}

} // namespace
