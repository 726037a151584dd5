/*
 * Provides what the schema tests compare against: a security database from before schema versions,
 * a sorted text snapshot of a database's own schema, and a diff of two such snapshots. Scripts run
 * one statement at a time on a connection of their own, each in its own committed transaction, so
 * a run stopped after some count leaves exactly what those statements committed. StatementIndex
 * finds a cut point by the statement's opening text, and RunScriptPrefix runs the script up to
 * that point.
 */
#include "SchemaSnapshots.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "ScratchDatabase.h"
#include "TestServer.h"

// The CONFIG row (8, 5, 30, 1) and the OLDUSER row are read back after the upgrade, to show that
// users' data survives it. SET TERM switches to ^ so the procedure bodies, which contain
// semicolons, stay whole.
const char *const kPreVersioningSchema = R"sql(
CREATE DOMAIN DMN_DATE AS TIMESTAMP;
CREATE DOMAIN DMN_LOG AS BLOB SUB_TYPE 0 SEGMENT SIZE 80;
CREATE DOMAIN DMN_NAME AS VARCHAR(50) CHARACTER SET WIN1250 COLLATE PXW_PLK;
CREATE DOMAIN DMN_PASSWORD AS VARCHAR(200) CHARACTER SET WIN1250 COLLATE PXW_PLK;
CREATE DOMAIN DMN_PSWD_VALID AS SMALLINT;
CREATE DOMAIN DMN_USERNAME AS VARCHAR(50) CHARACTER SET WIN1250 COLLATE PXW_PLK;
CREATE DOMAIN DMN_USER_ID AS VARCHAR(11) CHARACTER SET WIN1250 COLLATE PXW_PLK;
CREATE TABLE CONFIG (PASS_LENGTH SMALLINT, PASS_COUNT SMALLINT, VALIDATE_DAYS SMALLINT, EXTRA_CHARS SMALLINT);
CREATE TABLE LOGS (USER_NAME DMN_USERNAME, LOG_DATE DMN_DATE, LOG DMN_LOG);
CREATE TABLE PASSWORDS (USER_NAME DMN_USERNAME, PSWD DMN_PASSWORD, PSWD_DATE DMN_DATE);
CREATE TABLE USERS (USER_NAME DMN_USERNAME NOT NULL PRIMARY KEY, PSWD_DATE DMN_DATE, FIRST_NAME DMN_NAME,
  SECOND_NAME DMN_NAME, USER_ID DMN_USER_ID, PSWD_VALID DMN_PSWD_VALID);
SET TERM ^ ;
CREATE PROCEDURE MODIFY_PASS_TIME (USERNAME VARCHAR(50) CHARACTER SET WIN1250)
AS BEGIN update users set PSWD_DATE=Current_timestamp where USER_NAME=:USERNAME; END^
CREATE PROCEDURE GET_PSWD_DATE RETURNS (PSWD_DATE TIMESTAMP)
AS BEGIN SELECT U.PSWD_DATE FROM USERS U WHERE U.USER_NAME = CURRENT_USER INTO :PSWD_DATE; SUSPEND; END^
CREATE PROCEDURE GET_VALIDATE_DAYS RETURNS (DAY_COUNT SMALLINT)
AS BEGIN SELECT C.VALIDATE_DAYS FROM CONFIG C INTO :DAY_COUNT; SUSPEND; END^
CREATE PROCEDURE CHECK_VALID_PASSWORD RETURNS (VALIDATE SMALLINT)
AS BEGIN VALIDATE = 1; SUSPEND; END^
SET TERM ; ^
INSERT INTO CONFIG VALUES (8, 5, 30, 1);
INSERT INTO USERS (USER_NAME, PSWD_VALID) VALUES ('OLDUSER', 1);
COMMIT WORK;
)sql";

// Six queries over the system tables are joined with union all, one text line per item. System
// objects are left out by their RDB$SYSTEM_FLAG or their RDB$ name prefix. A column whose domain
// is an implicit RDB$ one shows an empty domain, because those generated names differ between two
// databases with the same schema. Sources are cast to varchar so they compare as text. Only grants
// to user type 5, to PUBLIC or to SYSDBA are listed, and distinct applies only to the grant
// branch.
QStringList SchemaSnapshot(ScratchDatabase &db) {
  QStringList items = db.QueryStrings(QStringLiteral(
      "select 'DOMAIN ' || trim(f.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' || "
      "coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) from RDB$FIELDS f "
      "where coalesce(f.RDB$SYSTEM_FLAG, 0) = 0 and f.RDB$FIELD_NAME not starting with 'RDB$' "
      "union all select 'COLUMN ' || trim(r.RDB$RELATION_NAME) || '.' || trim(r.RDB$FIELD_NAME) || ' ' || "
      "iif(r.RDB$FIELD_SOURCE starting with 'RDB$', '', trim(r.RDB$FIELD_SOURCE)) || ' ' || "
      "coalesce(r.RDB$NULL_FLAG, 0) from RDB$RELATION_FIELDS r where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'CONSTRAINT ' || trim(c.RDB$CONSTRAINT_TYPE) || ' ' || trim(c.RDB$RELATION_NAME) "
      "from RDB$RELATION_CONSTRAINTS c join RDB$RELATIONS r on r.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
      "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'PROCEDURE ' || trim(p.RDB$PROCEDURE_NAME) || ' ' || "
      "cast(p.RDB$PROCEDURE_SOURCE as varchar(8000)) from RDB$PROCEDURES p "
      "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'TRIGGER ' || trim(t.RDB$TRIGGER_NAME) || ' ' || trim(t.RDB$RELATION_NAME) || ' ' || "
      "t.RDB$TRIGGER_TYPE || ' ' || cast(t.RDB$TRIGGER_SOURCE as varchar(8000)) from RDB$TRIGGERS t "
      "where coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select distinct 'GRANT ' || trim(u.RDB$PRIVILEGE) || ' ON ' || trim(u.RDB$RELATION_NAME) || "
      "' TO ' || u.RDB$USER_TYPE || ' ' || trim(u.RDB$USER) || ' ' || coalesce(u.RDB$GRANT_OPTION, 0) "
      "from RDB$USER_PRIVILEGES u where (u.RDB$USER_TYPE = 5 or u.RDB$USER in ('PUBLIC', 'SYSDBA')) "
      "and u.RDB$RELATION_NAME not starting with 'RDB$'"));
  // Sorting makes the result independent of the order the server returns rows in, so two snapshots
  // can be compared with == or ASSERT_NE.
  items.sort();
  return items;
}

// Every item of actual that expected lacks gets a "+ " line, and every item of expected that
// actual lacks gets a "- " line, each cut to 160 characters. For example, actual {A, B} against
// expected {B, C} gives "+ A\n- C\n". Because the check uses contains, counts are ignored: {A, A}
// against {A} gives "".
std::string SchemaDifference(const QStringList &actual, const QStringList &expected) {
  std::string difference;
  for (const QString &item : actual)
    if (!expected.contains(item))
      difference += "+ " + item.left(160).toStdString() + "\n";
  for (const QString &item : expected)
    if (!actual.contains(item))
      difference += "- " + item.left(160).toStdString() + "\n";
  return difference;
}

namespace {

// The connection is private and logs in as SYSDBA with the WIN1250 character set. Parameter
// checking is off so that the :NAME variables in procedure bodies go to the server as written. The
// caller must pass a count no larger than the size of statements.
void RunStatements(ScratchDatabase &db, const QList<TIBScriptStatement> &statements, qsizetype count) {
  TIBDatabase database;
  database.SetDatabaseName(db.DatabaseName());
  database.Params().SetText(
      QStringLiteral("user_name=SYSDBA\npassword=%1\nlc_ctype=WIN1250").arg(TestServer::SysdbaPassword()));
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(&database);
  database.Open();
  TIBSQL query;
  query.SetDatabase(&database);
  query.SetTransaction(&transaction);
  query.SetParamCheck(false);
  // Each statement commits on its own, so an object created by one statement is committed before
  // the next uses it, and a cut leaves every earlier statement committed. COMMIT statements from
  // the script are skipped because every statement is already committed.
  for (qsizetype i = 0; i < count; ++i) {
    if (statements[i].Text.startsWith(QStringLiteral("COMMIT")))
      continue;
    transaction.StartTransaction();
    query.SQL().SetText(statements[i].Text);
    query.ExecQuery();
    query.Close();
    transaction.Commit();
  }
  database.Close();
}

} // namespace

// A negative count runs the whole script. A larger count is clamped: 100 on a 40-statement script
// runs 40. A count of 0 runs nothing but still opens and closes the connection.
void RunScriptPrefix(ScratchDatabase &db, const TIBScript &script, int count) {
  const QList<TIBScriptStatement> statements = script.Statements();
  RunStatements(db, statements,
                count < 0 ? statements.size() : std::min<qsizetype>(count, statements.size()));
}

// The TIBScript is used only to split the text into statements; every statement is then run.
void RunScriptText(ScratchDatabase &db, const QString &text) {
  TIBScript script;
  script.Script().SetText(text);
  RunScriptPrefix(db, script);
}

// The match is a case-sensitive prefix test on the text the splitter produced, and the first match
// wins. Callers assert that the result is not -1 before using it as a count.
int StatementIndex(const TIBScript &script, const QString &start) {
  const QList<TIBScriptStatement> statements = script.Statements();
  for (int i = 0; i < statements.size(); ++i)
    if (statements[i].Text.startsWith(start))
      return i;
  return -1;
}
