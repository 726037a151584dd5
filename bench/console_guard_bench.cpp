// What a read costs per "Wykonaj" of the SQL console against the floor: the same select prepared,
// opened and its 100 rows fetched by a bare query in an open transaction. The console's run takes a
// read-only snapshot, prepares, lets the guard look for a sequence the select may step (in its text
// and in the source texts of what it reaches), executes once and fetches, and ends the snapshot at the
// next run. Both take turns in each of 200 rounds; prints the best time of each and their ratio, for a
// table, a view over a view over it and a selectable procedure.
//
// Needs the private server of tools/fbserver: MERIDOX_TEST_SERVER, MERIDOX_TEST_PASSWORD and
// MERIDOX_TEST_DATADIR as its server.env sets them. Runs offscreen.
#include "Actions.h"
#include "BenchServer.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBTransaction.h"
#include "USqlMon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace {

void Execute(TIBDatabase &database, TIBTransaction &transaction, const QString &sql) {
  TIBSQL statement;
  statement.SetDatabase(&database);
  statement.SetTransaction(&transaction);
  statement.SetParamCheck(false);
  statement.SQL().SetText(sql);
  statement.ExecQuery();
}

double Elapsed(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Prepares, opens and fetches the select in an open transaction.
double RunBare(TIBQuery &query, const QString &sql) {
  QElapsedTimer timer;
  timer.start();
  query.Close();
  query.SQL().SetText(sql);
  query.Prepare();
  query.Open();
  query.Last();
  return Elapsed(timer);
}

// "Wykonaj" on the console, then all rows fetched.
double RunInConsole(TSQLMonitorForm &console, const QString &sql) {
  QElapsedTimer timer;
  timer.start();
  console.SetEditorText(sql);
  console.ExecuteSQLAction->Execute();
  console.Query->Last();
  const double elapsed = Elapsed(timer);
  if (console.Query->RecordCount() != 100)
    std::fprintf(stderr, "the console did not show the 100 rows of: %s\n", qPrintable(sql));
  return elapsed;
}

// Rows of T1 the connection has read so far, as the server counts them.
qint64 RowsReadFromT1(TIBDatabase &database) {
  TIBTransaction transaction; // the monitoring tables are a snapshot per transaction
  transaction.SetDefaultDatabase(&database);
  transaction.StartTransaction();
  TIBSQL query;
  query.SetDatabase(&database);
  query.SetTransaction(&transaction);
  query.SQL().SetText(QStringLiteral(
      "select coalesce(sum(r.MON$RECORD_SEQ_READS), 0) from MON$TABLE_STATS t join MON$RECORD_STATS r on "
      "r.MON$STAT_ID = t.MON$RECORD_STAT_ID join MON$ATTACHMENTS a on a.MON$STAT_ID = t.MON$STAT_ID "
      "where a.MON$ATTACHMENT_ID = current_connection and t.MON$TABLE_NAME = 'T1'"));
  query.ExecQuery();
  const qint64 rows = query.Fields(0).AsInt64();
  transaction.Commit();
  return rows;
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchServer server;
  if (!server.FromEnvironment())
    return 1;
  const QString file =
      QDir(server.DataDir)
          .filePath(QStringLiteral("guard_bench_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
  TIBDatabase database;
  database.SetDatabaseName(server.Server + u':' + file);
  database.Params().SetText(
      QStringLiteral("USER 'SYSDBA'\nPASSWORD '%1'\nDEFAULT CHARACTER SET WIN1250").arg(server.Password));
  database.CreateDatabase();
  database.Close();
  database.Params().SetText(
      QStringLiteral("user_name=SYSDBA\npassword=%1\nlc_ctype=WIN1250").arg(server.Password));
  database.Open();
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(&database);
  transaction.StartTransaction();
  Execute(database, transaction, QStringLiteral("create table T1 (ID integer, NAME varchar(30))"));
  Execute(database, transaction, QStringLiteral("create view V1 as select ID, NAME from T1"));
  Execute(database, transaction, QStringLiteral("create view V2 as select ID, NAME from V1"));
  Execute(database, transaction,
          QStringLiteral("create procedure P1 returns (ID integer, NAME varchar(30)) as begin "
                         "for select ID, NAME from V2 into :ID, :NAME do suspend; end"));
  transaction.Commit();
  transaction.StartTransaction();
  Execute(database, transaction,
          QStringLiteral("execute block as declare i integer = 0; begin while (i < 100) do begin "
                         "insert into T1 values (:i, 'row ' || :i); i = i + 1; end end"));
  transaction.Commit();
  {
    auto *console = new TSQLMonitorForm(&database, true);
    TIBQuery bare;
    bare.SetDatabase(&database);
    bare.SetTransaction(&transaction);
    for (const QString &sql : {QStringLiteral("select ID, NAME from T1 where ID >= 0"),
                               QStringLiteral("select ID, NAME from V2 where ID >= 0"),
                               QStringLiteral("select ID, NAME from P1 where ID >= 0")}) {
      double floor = 0, guarded = 0;
      for (int round = 0; round < 200; ++round) {
        const double f = RunBare(bare, sql);
        const double g = RunInConsole(*console, sql);
        floor = round == 0 ? f : std::min(floor, f);
        guarded = round == 0 ? g : std::min(guarded, g);
      }
      std::printf("%-45s floor %.3f ms, console %.3f ms, ratio %.2f\n", qPrintable(sql), floor, guarded,
                  guarded / floor);
    }
    // One execution of a read reads the table's 100 rows once.
    const qint64 before = RowsReadFromT1(database);
    RunInConsole(*console, QStringLiteral("select ID, NAME from T1 where ID >= 0"));
    std::printf("rows of T1 read by one \"Wykonaj\": %lld (one execution reads 100)\n",
                static_cast<long long>(RowsReadFromT1(database) - before));
    bare.Close();
    delete console;
  }
  if (transaction.Active())
    transaction.Rollback();
  database.DropDatabase();
  return 0;
}
