// Synchronisation of USERS with the server's users: thousands of users (the service's list is
// longer than one answer of the service, and every user must come over), rows written many to a
// round trip exactly as one at a time, and what a removed user leaves behind.
#include "Actions.h"
#include "DB.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBServices.h"
#include "IBStoredProc.h"
#include "IBTransaction.h"
#include "MainFormFixture.h"
#include "MxToolEdit.h"
#include "TestServer.h"
#include "UDMSecurity.h"
#include "UUsersBatch.h"
#include "Win1250.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

namespace {

// Three thousand numbered server users. The names run from 00000 to 02999 behind the prefix, so
// the SQL `lpad(i, 5, '0')` and `rightJustified(5, '0')` spell each one the same way.
constexpr int kUsers = 3000;

// Each test gets its own prefix of kUsers server users, so names never clash with users that other
// tests make on the same server. The helpers look only at rows and listed names with that prefix.
class ManyServerUsersTest : public MainFormTest {
protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // When the base fixture skipped the test, there is no server to prepare, so nothing below
    // runs.
    if (IsSkipped())
      return;
    CreateSecurityDatabase();
    // The prefix is "MANY", then the unique token, then an underscore; user 42 becomes that prefix
    // followed by 00042.
    Prefix = QStringLiteral("MANY") + UniqueToken() + u'_';
    for (int i = 0; i < kUsers; ++i)
      Names.append(Prefix + QString::number(i).rightJustified(5, u'0'));
    // ForgetServerUser is called for every name before the block below issues its create user
    // statements.
    for (const QString &name : Names)
      Db->ForgetServerUser(name);
    // Made in SQL, as an administrator would make them in isql.
    Db->Execute(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                               "execute statement 'create user %2' || lpad(i, 5, '0') || ' password ''x1'''; "
                               "i = i + 1; end end")
                    .arg(kUsers)
                    .arg(Prefix));
  }

  // Every row of USERS as one line, in name order.
  QStringList Rows() {
    // The list() aggregate joins every row with a newline, and the split turns them back into one
    // line per row. coalesce turns a null column into an empty field, so every line keeps four
    // fields. If USERS has no rows, the value is null and the split yields one empty string.
    QStringList rows;
    const QString sql = QStringLiteral("select list(USER_NAME || '|' || coalesce(PSWD_VALID, '') || '|' || "
                                       "coalesce(PSWD_DATE, '') || '|' || coalesce(GRUPA, ''), '\n') "
                                       "from (select * from USERS order by USER_NAME)");
    return Db->QueryValue(sql).toString().split(u'\n');
  }

  // ListedUsers covers the whole server, so only names with this fixture's prefix are kept.
  QStringList ListedWithPrefix() {
    QStringList listed;
    for (const QString &name : ListedUsers())
      if (name.startsWith(Prefix))
        listed.append(name);
    return listed;
  }

  QString Prefix;
  QStringList Names;
};

// Connecting as SYSDBA also synchronises the list. Afterwards all kUsers names must be listed,
// each marked valid and with a password date. A second synchronisation must leave every row as it
// was, and dropping one user in SQL must remove exactly that row.
TEST_F(ManyServerUsersTest, EveryServerUserIsTakenOverAndOnlyAMissingOneRemoved) {
  QElapsedTimer timer;
  timer.start();
  ConnectAsSysdba();
  // The elapsed time of connecting and synchronising together is recorded in the test's report.
  RecordProperty("connect_and_synchronise_ms", int(timer.elapsed()));
  ASSERT_TRUE(Form->DM()->Database->Connected());
  QStringList listed = ListedWithPrefix();
  ASSERT_EQ(listed.size(), kUsers);
  // The count already equals kUsers and the names are distinct, so equal sets also mean no name is
  // listed twice.
  EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(Names.begin(), Names.end()));
  EXPECT_EQ(Db->QueryValue(QStringLiteral("select count(*) from USERS where USER_NAME starting with '%1' and "
                                          "PSWD_VALID = 1 and PSWD_DATE is not null")
                               .arg(Prefix))
                .toInt(),
            kUsers);

  // The snapshot holds whole rows, PSWD_DATE included, so a second synchronisation that rewrote a
  // date or a group would show here.
  const QStringList before = Rows();
  Form->SynchroA->Execute();
  EXPECT_EQ(Rows(), before) << "a second synchronisation changes nothing";

  // With kUsers = 3000 this is Names[1500], the prefix followed by 01500.
  const QString dropped = Names[kUsers / 2];
  Db->Execute(QStringLiteral("drop user %1").arg(dropped));
  Form->SynchroA->Execute();
  QStringList expected = before;
  // The "|" after the name matches the whole name field only, never a longer name that begins with
  // it.
  expected.removeIf([&](const QString &row) { return row.startsWith(dropped + u'|'); });
  // Exactly one row is removed from the snapshot, which shows the dropped user had a row before
  // the second synchronisation.
  ASSERT_EQ(expected.size(), before.size() - 1);
  EXPECT_EQ(Rows(), expected) << "only the dropped user's row goes";
  EXPECT_EQ(ListedWithPrefix().size(), kUsers - 1);
}

// The security service is used directly, without the main window. It must return every user on the
// server, and must then answer a new single-user request with that user alone.
TEST_F(ManyServerUsersTest, TheWholeListIsReadAndTheServiceStaysUsable) {
  TIBSecurityService service;
  service.SetServerName(Db->Server());
  // The service parameters are newline-separated name=value pairs.
  service.Params().SetText(QStringLiteral("user_name=SYSDBA\npassword=%1").arg(TestServer::SysdbaPassword()));
  service.SetActive(true);
  service.DisplayUsers();
  QSet<QString> onServer;
  for (int i = 0; i < service.UserInfoCount(); ++i)
    onServer.insert(service.UserInfo(i).UserName);
  // QSet::contains with a set holds only if every created name came back from the service.
  EXPECT_TRUE(onServer.contains(QSet<QString>(Names.begin(), Names.end())));
  EXPECT_TRUE(onServer.contains(QStringLiteral("SYSDBA")));
  // The next request is taken: nothing of the list was left unread.
  service.DisplayUser(Names.last());
  // After DisplayUser, the user info holds exactly one entry. Nothing left over from the long list
  // was mixed into the answer.
  ASSERT_EQ(service.UserInfoCount(), 1);
  EXPECT_EQ(service.UserInfo(0).UserName, Names.last());
}

// A block that runs the statement for the names Prefix + 00000, 00001, ... (Count of them), each
// in place of "%1".
QString ForEachNumberedName(const QString &statement, const QString &prefix, int count) {
  // The statement runs inside a quoted literal of execute statement. So the name first closes that
  // literal, then concatenates the prefix with `lpad(i, 5, '0')`, then opens the literal again.
  // The statement's own quotes are doubled before the name goes in, which keeps the name's quotes
  // undoubled. For example, `values ('%1', 0)` becomes `values (''' || 'P_' || lpad(i, 5, '0') ||
  // ''', 0)`, and run with i = 3 it inserts P_00003.
  const QString name = QStringLiteral("' || '%1' || lpad(i, 5, '0') || '").arg(prefix);
  return QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                        "execute statement '%2'; i = i + 1; end end")
      .arg(count)
      .arg(QString(statement).replace(u'\'', QStringLiteral("''")).arg(name));
}

// Grants of RDB$ADMIN to the name, whoever made them.
int AdminGrants(ScratchDatabase &db, const QString &user) {
  // Each row of RDB$USER_PRIVILEGES is one grant from one grantor. So the same role granted to one
  // user by two grantors counts 2.
  return db
      .QueryValue(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = %1 and "
                                 "RDB$RELATION_NAME = 'RDB$ADMIN' and RDB$USER_TYPE = 8")
                      .arg(Literal(user)))
      .toInt();
}

int CountOf(ScratchDatabase &db, const QString &table, const QString &prefix) {
  // The table name goes into the SQL as it stands, while the prefix is quoted by Literal.
  // "starting with" matches every name that begins with the prefix.
  return db
      .QueryValue(QStringLiteral("select count(*) from %1 where USER_NAME starting with %2")
                      .arg(table, Literal(prefix)))
      .toInt();
}

// The holder gets RDB$ADMIN twice, once from SYSDBA and once from the other user. After the holder
// is dropped in SQL, the next connect must remove both grants, while the other user keeps its own
// grant.
TEST_F(MainFormTest, ConnectRevokesEveryAdminGrantOfAUserDroppedInSql) {
  CreateSecurityDatabase();
  const QString holder = Db->CreateServerUser("ADMDROP", "secret1");
  const QString other = Db->CreateServerUser("ADMKEEP", "secret1");
  // Granted by two administrators; the other holder stays on the server and keeps the role.
  Db->Execute({QStringLiteral("grant RDB$ADMIN to %1").arg(holder),
               QStringLiteral("grant RDB$ADMIN to %1 with admin option").arg(other),
               QStringLiteral("grant RDB$ADMIN to %1 granted by %2").arg(holder, other)});
  ConnectAsSysdba();
  ASSERT_TRUE(ListedUsers().contains(holder));
  // Two grants are expected before the drop, one for each grantor.
  ASSERT_EQ(AdminGrants(*Db, holder), 2);
  // The database is closed so that the next ConnectAsSysdba connects and synchronises again.
  Form->DM()->Database->Close();

  Db->Execute(QStringLiteral("drop user %1").arg(holder));
  ConnectAsSysdba();
  EXPECT_FALSE(ListedUsers().contains(holder));
  // A count of 1 here would mean one of the two grants survived.
  EXPECT_EQ(AdminGrants(*Db, holder), 0) << "the dropped user's grants outlive it";
  EXPECT_EQ(AdminGrants(*Db, other), 1) << "a holder still on the server keeps the role";
  EXPECT_TRUE(ListedUsers().contains(other));
}

// Rows of users dropped outside the program, each with its history and log, one of them holding
// RDB$ADMIN: more of them than one round trip carries.
class DroppedUsersTest : public MainFormTest {
protected:
  // Two full batches of names plus 88 more, so the removal needs more than one round trip and the
  // last batch is only partly filled.
  static constexpr int kRows = UsersBatch::kNamesPerBlock * 2 + 88;

  void SetUp() override {
    MainFormTest::SetUp();
    if (IsSkipped())
      return;
    CreateSecurityDatabase();
    Prefix = QStringLiteral("GONE") + UniqueToken() + u'_';
    // Each insert runs as one block over the same numbered names. So every USERS row gets exactly
    // one PASSWORDS row and one LOGS row. No server user is made for any of them, so
    // synchronisation treats them all as gone.
    for (const char *insert :
         {"insert into USERS (USER_NAME, PSWD_VALID) values ('%1', 0)",
          "insert into PASSWORDS (USER_NAME, PSWD, PSWD_DATE) values ('%1', 'old', current_timestamp)",
          "insert into LOGS (USER_NAME, LOG_DATE, LOG) values ('%1', current_timestamp, 'x')"})
      Db->Execute(ForEachNumberedName(QString::fromLatin1(insert), Prefix, kRows));
    // Holder is name number 7 of the numbered set, so its grant falls in the first batch.
    Holder = Prefix + QStringLiteral("00007");
    Db->Execute(QStringLiteral("grant RDB$ADMIN to %1").arg(Holder));
  }

  // Checks that the state prepared in SetUp is untouched: kRows rows in each table and Holder's
  // single grant.
  void ExpectEveryRowKept() {
    EXPECT_EQ(CountOf(*Db, QStringLiteral("USERS"), Prefix), kRows);
    EXPECT_EQ(CountOf(*Db, QStringLiteral("PASSWORDS"), Prefix), kRows);
    EXPECT_EQ(CountOf(*Db, QStringLiteral("LOGS"), Prefix), kRows);
    EXPECT_EQ(AdminGrants(*Db, Holder), 1);
  }

  int ListedWithPrefix() {
    int listed = 0;
    for (const QString &name : ListedUsers())
      listed += name.startsWith(Prefix) ? 1 : 0;
    return listed;
  }

  QString Prefix, Holder;
};

// A single connect must remove every prefixed row from USERS, PASSWORDS and LOGS, revoke Holder's
// grant, and leave none of these names in the list.
TEST_F(DroppedUsersTest, OneConnectRemovesEveryRowWithItsHistoryAndGrant) {
  ConnectAsSysdba();
  EXPECT_EQ(CountOf(*Db, QStringLiteral("USERS"), Prefix), 0);
  EXPECT_EQ(CountOf(*Db, QStringLiteral("PASSWORDS"), Prefix), 0);
  EXPECT_EQ(CountOf(*Db, QStringLiteral("LOGS"), Prefix), 0);
  EXPECT_EQ(AdminGrants(*Db, Holder), 0);
  EXPECT_EQ(ListedWithPrefix(), 0);
}

// With kNamesPerBlock + 40, the refused name lies in the second batch, so the first batch has
// already been deleted when the trigger fires. The test then requires every row, the first batch
// included, to be back.
TEST_F(DroppedUsersTest, AFailureHalfWayLeavesEveryRow) {
  // A row of the second round trip cannot be deleted: everything before it comes back.
  const QString refused = Prefix + QString::number(UsersBatch::kNamesPerBlock + 40).rightJustified(5, u'0');
  Db->Execute({QStringLiteral("create exception E_KEEP 'kept'"),
               QStringLiteral("create trigger USERS_KEEP for USERS before delete as begin "
                              "if (old.USER_NAME = %1) then exception E_KEEP; end")
                   .arg(Literal(refused))});
  // The trigger's exception comes out of ConnectAsSysdba as an EIBError.
  EXPECT_THROW(ConnectAsSysdba(), EIBError);
  ExpectEveryRowKept();
  EXPECT_EQ(ListedWithPrefix(), kRows) << "the list shows the rows the database kept";

  Db->Execute(QStringLiteral("drop trigger USERS_KEEP"));
  // Once the trigger is gone, one synchronisation removes all the rows and the grant.
  Form->SynchroA->Execute();
  EXPECT_EQ(CountOf(*Db, QStringLiteral("USERS"), Prefix), 0);
  EXPECT_EQ(AdminGrants(*Db, Holder), 0);
  EXPECT_EQ(ListedWithPrefix(), 0);
}

// Every row of every table of a security database, one line each, sorted. A time stamp must lie
// between From and To (the server's clock around the road that wrote it) and is written as "<time>".
QStringList TableRows(const QString &databaseName, const QDateTime &from, const QDateTime &to) {
  // The table is read through a WIN1250 connection of its own. Tables are found from
  // RDB$RELATIONS: those with system flag 0 and no view BLR.
  TIBDatabase database;
  database.SetDatabaseName(databaseName);
  database.Params().SetText(
      QStringLiteral("user_name=SYSDBA\npassword=%1\nlc_ctype=WIN1250").arg(TestServer::SysdbaPassword()));
  database.Open();
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(&database);
  TIBSQL sql;
  sql.SetDatabase(&database);
  sql.SetTransaction(&transaction);
  sql.SQL().SetText(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
  QStringList tables;
  // ExecQuery opens the cursor, Eof ends the loop, and Next fetches the following row.
  for (sql.ExecQuery(); !sql.Eof(); sql.Next())
    tables.append(sql.Fields(0).AsString());
  // The statement is closed before its SQL text is replaced for the next table.
  sql.Close();
  // The check guards against a table query that found nothing, which would make two empty
  // databases compare equal.
  EXPECT_TRUE(tables.contains(QStringLiteral("USERS")));
  QStringList rows;
  for (const QString &table : tables) {
    sql.SQL().SetText(QStringLiteral("select * from ") + Identifier(table));
    for (sql.ExecQuery(); !sql.Eof(); sql.Next()) {
      QStringList values{table};
      for (int i = 0; i < sql.Fields().Count(); ++i) {
        TIBXSQLVAR &value = sql.Fields(i);
        // A null is written as "<null>", apart from any stored value. A time stamp is checked
        // against its window and then masked, so databases written at different moments still
        // compare equal. Any other value is written as hex of its bytes, so trailing blanks and
        // character set differences show.
        if (value.IsNull()) {
          values.append(QStringLiteral("<null>"));
        } else if (value.SQLType() == SQL_TIMESTAMP) {
          const QDateTime stamp = value.Value().toDateTime();
          EXPECT_TRUE(stamp >= from && stamp <= to)
              << table.toStdString() << ' ' << stamp.toString().toStdString();
          values.append(QStringLiteral("<time>"));
        } else {
          values.append(QString::fromLatin1(value.AsBytes().toHex()));
        }
      }
      rows.append(values.join(u'|'));
    }
    sql.Close();
  }
  transaction.Commit();
  // Sorting removes any dependence on the order the server returns rows in.
  rows.sort();
  return rows;
}

QDateTime ServerTime(ScratchDatabase &db) {
  // The window uses the server's clock, the same clock current_timestamp writes into rows, not the
  // test machine's clock.
  return db.QueryValue(QStringLiteral("select current_timestamp from RDB$DATABASE")).toDateTime();
}

// The users list's own road of taking over server users, one row at a time: for each server user
// that the list does not hold, insert, post, MODIFY_PASS_TIME.
void TakeOverRowByRow(TDMSecurity &dm, const QVariant &group) {
  // Takes the server from TestServer::Address rather than from the DM.
  TIBSecurityService service;
  service.SetServerName(TestServer::Address());
  service.Params().SetText(QStringLiteral("user_name=SYSDBA\npassword=%1").arg(TestServer::SysdbaPassword()));
  service.SetActive(true);
  service.DisplayUsers();
  for (int i = 0; i < service.UserInfoCount(); ++i) {
    const QString name = service.UserInfo(i).UserName;
    // A name that Windows-1250 cannot hold is skipped. So is a name that a row already has in any
    // letter case, so of two names that differ only in case, at most one gets a row from this
    // loop.
    if (!Win1250::CanEncode(name) ||
        dm.users->Locate(QStringLiteral("USER_NAME"), name, TLocateOptions{loCaseInsensitive}))
      continue;
    dm.users->Insert();
    dm.users->FieldByName(QStringLiteral("USER_NAME"))->SetAsString(name);
    dm.users->FieldByName(QStringLiteral("PSWD_VALID"))->SetAsInteger(1);
    if (!group.isNull())
      dm.users->FieldByName(QStringLiteral("GRUPA"))->SetAsString(group.toString());
    dm.users->Post();
    // The name is read back from the posted field, so the procedure gets the name as the row
    // stores it.
    dm.procMODIFY_PASS_TIME->ParamByName(QStringLiteral("USERNAME"))
        ->SetAsString(dm.users->FieldByName(QStringLiteral("USER_NAME"))->AsString());
    dm.procMODIFY_PASS_TIME->ExecProc();
  }
  // CommitRetaining commits all the inserts and procedure calls at once and keeps the transaction
  // open for the dataset.
  dm.Transaction->CommitRetaining();
}

// Label names the instance. VisibleGroup is the text typed into the group box. Preset is the group
// the row-by-row road writes, and a null QVariant means no group.
struct TGroupCase {
  const char *Label;
  const char *VisibleGroup;
  QVariant Preset;
};

// Google Test prints a parameter through this function, so a failure shows the label.
void PrintTo(const TGroupCase &c, std::ostream *os) { *os << c.Label; }

class BatchTakeOverTest : public MainFormTest, public testing::WithParamInterface<TGroupCase> {};

// The same server users are taken over by the program's batch road into Db and by the row-by-row
// road into a second database. Then every table of both is compared row by row. The plain names
// need more than one batch. The special names need quoting. The Cyrillic name cannot be stored in
// Windows-1250.
TEST_P(BatchTakeOverTest, WritesWhatTheRowByRowRoadWrites) {
  const QString token = UniqueToken();
  const QString plain = QStringLiteral("BATCH") + token + u'_';
  // More names than one round trip carries, and names that only parameters carry whole.
  const QStringList special = {QStringLiteral("O'BRIEN") + token,    QStringLiteral("QUO\"TED") + token,
                               QStringLiteral("WITH SPACE") + token, QString::fromUtf8("ŻANETA Łódź") + token,
                               QStringLiteral("lower") + token,      QStringLiteral("Twice") + token,
                               QStringLiteral("TWICE") + token};
  const QString cyrillic = QString::fromUtf8("ЖУК") + token;
  // At least one name more than a full batch, so a second round trip is needed.
  constexpr int kPlain = UsersBatch::kNamesPerBlock + 30;
  for (int i = 0; i < kPlain; ++i)
    Db->ForgetServerUser(plain + QString::number(i).rightJustified(5, u'0'));
  for (const QString &name : special + QStringList{cyrillic})
    Db->ForgetServerUser(name);
  CreateSecurityDatabase();
  // The plain names are created by one execute block; ForEachNumberedName builds the statement for
  // each number.
  Db->Execute(ForEachNumberedName(QStringLiteral("create user %1 password 'x1'"), plain, kPlain));
  for (const QString &name : special)
    Db->Execute(QStringLiteral("create user %1 password 'x1'").arg(Identifier(name)));
  // The Cyrillic name is sent through a UTF-8 connection.
  Db->ExecuteUtf8(QStringLiteral("create user %1 password 'x1'").arg(Identifier(cyrillic)));

  // Many to a round trip, through "Połącz".
  Form->edGrupa->SetText(QString::fromUtf8(GetParam().VisibleGroup));
  // The server time before and after the connect bounds every time stamp the batch road may write.
  const QDateTime batchFrom = ServerTime(*Db);
  ConnectAsSysdba();
  const QDateTime batchTo = ServerTime(*Db);

  // One at a time, into a database of its own.
  ScratchDatabase reference(QStringLiteral("rowbyrow"));
  QDateTime referenceFrom, referenceTo;
  {
    // The DM lives in this block, so its connection is gone before TableRows opens the reference
    // database.
    TDMSecurity dm;
    dm.SecurityAlias = reference.Path();
    dm.CreateSecurityDatabase(reference.Server(), TestServer::SysdbaPassword());
    // The database that CreateSecurityDatabase left open is closed, so Connect opens it as it
    // would for a login.
    dm.Database->Close();
    ASSERT_TRUE(dm.Connect(reference.Server(), QStringLiteral("SYSDBA"), TestServer::SysdbaPassword()));
    referenceFrom = ServerTime(reference);
    TakeOverRowByRow(dm, GetParam().Preset);
    referenceTo = ServerTime(reference);
    dm.Database->Close();
  }

  EXPECT_EQ(TableRows(Db->DatabaseName(), batchFrom, batchTo),
            TableRows(reference.DatabaseName(), referenceFrom, referenceTo));
  const QStringList listed = ListedUsers();
  for (const QString &name : special)
    EXPECT_EQ(listed.count(TDMSecurity::StoredUserName(name)), 1) << name.toStdString();
  EXPECT_FALSE(listed.contains(cyrillic));
  EXPECT_EQ(CountOf(*Db, QStringLiteral("USERS"), plain), kPlain);
  // "is not distinct from" treats null as equal to null, so the all-groups case counts rows whose
  // GRUPA is null; a plain "=" would match none.
  const QString group =
      GetParam().Preset.isNull() ? QStringLiteral("null") : Literal(GetParam().Preset.toString());
  EXPECT_EQ(Db->QueryValue(
                  QStringLiteral("select count(*) from USERS where PSWD_VALID = 1 and PSWD_DATE is not null "
                                 "and GRUPA is not distinct from %1")
                      .arg(group))
                .toInt(),
            listed.size());
}

// One instance writes no group, and the other writes a group name with Polish letters; each
// instance takes its name from Label.
INSTANTIATE_TEST_SUITE_P(Groups, BatchTakeOverTest,
                         testing::Values(TGroupCase{"AllGroups", "Wszystkie", QVariant()},
                                         TGroupCase{"PolishGroup", "Płace", QString::fromUtf8("Płace")}),
                         [](const testing::TestParamInfo<TGroupCase> &info) {
                           return std::string(info.param.Label);
                         });

} // namespace
