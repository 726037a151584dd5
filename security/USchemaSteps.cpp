/*
 * Works out which statements of a schema script a security database already holds, and runs the
 * rest. SchemaEffectOf turns a statement into keys such as "TABLE USERS" or "GRANT S ON USERS TO
 * PUBLIC". TSchemaCatalog reads the same kinds of keys from the system tables, and Done compares
 * the two. TSchemaSteps reads a fresh catalog for each run, lists what is missing and runs what is
 * not done under commits of its own, so the script's COMMIT lines are ignored.
 */
#include "USchemaSteps.h"

#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "IBScript.h"
#include "IBTransaction.h"

#include <QRegularExpression>

namespace {

// Every pattern here ignores case and lets a dot match line breaks, since statements and procedure
// sources span several lines.
QRegularExpression Pattern(const char *pattern) {
  return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::DotMatchesEverythingOption);
}

// The body laid first, so that procedures and tables may refer to one another.
bool IsEmptyBody(const QString &source) {
  static const QRegularExpression empty = Pattern(R"re(^\s*BEGIN\s+(EXIT|SUSPEND)\s*;\s*END\s*$)re");
  return empty.match(source).hasMatch();
}

// Anchored at both ends, so only a bare COMMIT or COMMIT WORK matches, and COMMIT RETAINING does
// not.
bool IsCommit(const QString &statement) {
  static const QRegularExpression commit = Pattern(R"re(^COMMIT(\s+WORK)?$)re");
  return commit.match(statement).hasMatch();
}

bool IsDml(const QString &statement) {
  static const QRegularExpression dml = Pattern(R"re(^(INSERT|UPDATE|DELETE)\s)re");
  return dml.match(statement).hasMatch();
}

// Each privilege in the list yields a key of its own, in the one-letter form RDB$USER_PRIVILEGES
// stores: "GRANT SELECT, UPDATE ON USERS TO PUBLIC" yields "GRANT S ON USERS TO PUBLIC" and "GRANT
// U ON USERS TO PUBLIC".
TSchemaEffect Grants(const QRegularExpressionMatch &grant) {
  static const QHash<QString, QString> letters = {{"SELECT", "S"}, {"INSERT", "I"},     {"DELETE", "D"},
                                                  {"UPDATE", "U"}, {"REFERENCES", "R"}, {"EXECUTE", "X"}};
  TSchemaEffect effect{TSchemaEffect::Grant, {}};
  for (const QString &privilege : grant.captured(1).split(u',')) {
    const QString letter = letters.value(privilege.trimmed().toUpper());
    // A privilege with no letter, such as ALL, turns the whole statement into an empty effect
    // rather than a partial one.
    if (letter.isEmpty())
      return {};
    effect.Keys.append(QStringLiteral("GRANT %1 ON %2 TO %3")
                           .arg(letter, grant.captured(2).toUpper(), grant.captured(3).toUpper()));
  }
  return effect;
}

} // namespace

TSchemaEffect SchemaEffectOf(const QString &statement) {
  struct Rule {
    QRegularExpression Match;
    TSchemaEffect::Kind What;
    const char *Key;
  };
  // The first rule that matches wins, so the primary-key rule must stay above the column rule;
  // otherwise "ALTER TABLE USERS ADD CONSTRAINT PK PRIMARY KEY" would be read as a column named
  // CONSTRAINT. CREATE PROCEDURE lays an object, while ALTER and CREATE OR ALTER PROCEDURE lay a
  // body.
  static const Rule rules[] = {
      {Pattern(R"re(^CREATE\s+DOMAIN\s+(\w+))re"), TSchemaEffect::Object, "DOMAIN %1"},
      {Pattern(R"re(^CREATE\s+TABLE\s+(\w+))re"), TSchemaEffect::Object, "TABLE %1"},
      {Pattern(R"re(^CREATE\s+PROCEDURE\s+(\w+))re"), TSchemaEffect::Object, "PROCEDURE %1"},
      {Pattern(R"re(^CREATE\s+TRIGGER\s+(\w+))re"), TSchemaEffect::Object, "TRIGGER %1"},
      {Pattern(R"re(^ALTER\s+TABLE\s+(\w+)\s+ADD\s+CONSTRAINT\s+\w+\s+PRIMARY\s+KEY)re"),
       TSchemaEffect::Object, "KEY %1"},
      {Pattern(R"re(^ALTER\s+TABLE\s+(\w+)\s+ADD\s+"?(\w+)"?\s)re"), TSchemaEffect::Object, "COLUMN %1.%2"},
      {Pattern(R"re(^(?:CREATE\s+OR\s+)?ALTER\s+PROCEDURE\s+(\w+))re"), TSchemaEffect::Body, "PROCEDURE %1"},
      {Pattern(R"re(^INSERT\s+INTO\s+(\w+))re"), TSchemaEffect::Row, "ROW %1"},
  };
  static const QRegularExpression grant =
      Pattern(R"re(^GRANT\s+(.+?)\s+ON\s+(?:PROCEDURE\s+)?(\w+)\s+TO\s+(?:PROCEDURE\s+)?(\w+))re");
  for (const Rule &rule : rules)
    if (const auto match = rule.Match.match(statement); match.hasMatch()) {
      // arg fills the lowest placeholder first, so for "COLUMN %1.%2" the table goes in here and
      // the column goes in next: "ALTER TABLE USERS ADD PSWD_DATE ..." gives "COLUMN
      // USERS.PSWD_DATE".
      QString key = QString::fromLatin1(rule.Key).arg(match.captured(1).toUpper());
      if (match.lastCapturedIndex() > 1)
        key = key.arg(match.captured(2).toUpper());
      return {rule.What, {key}};
    }
  // Grants are tried only when no rule matched; a statement that fits neither gets an empty
  // effect.
  if (const auto match = grant.match(statement); match.hasMatch())
    return Grants(match);
  return {};
}

// Reads the kinds of keys SchemaEffectOf yields, in one read-only transaction that is always
// rolled back, so Done can test statements without going back to the database.
TSchemaCatalog::TSchemaCatalog(TIBDatabase *database) {
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(database);
  transaction.SetDefaultAction(taRollback);
  transaction.Params().SetText(QStringLiteral("read\nread_committed\nrec_version\nnowait"));
  transaction.StartTransaction();
  TIBSQL query;
  query.SetDatabase(database);
  query.SetTransaction(&transaction);
  // Only the grantees the scripts name: any other user's name may not fit the connection's code page.
  query.SQL().SetText(QStringLiteral(
      "select 'DOMAIN ' || trim(RDB$FIELD_NAME) from RDB$FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
      "and RDB$FIELD_NAME not starting with 'RDB$' "
      "union all select 'TABLE ' || trim(RDB$RELATION_NAME) from RDB$RELATIONS "
      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'COLUMN ' || trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME) "
      "from RDB$RELATION_FIELDS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'KEY ' || trim(RDB$RELATION_NAME) from RDB$RELATION_CONSTRAINTS "
      "where RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
      "union all select 'TRIGGER ' || trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS "
      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
      "union all select 'GRANT ' || trim(RDB$PRIVILEGE) || ' ON ' || trim(RDB$RELATION_NAME) || ' TO ' || "
      "trim(RDB$USER) from RDB$USER_PRIVILEGES where RDB$USER_TYPE = 5 or RDB$USER in ('PUBLIC', 'SYSDBA')"));
  for (query.ExecQuery(); !query.Eof(); query.Next())
    FKeys.insert(query.Fields(0).AsString());
  query.Close();
  // Only the first 100 characters of each source are kept, which is enough to tell the short
  // placeholder body IsEmptyBody matches from a real one.
  query.SQL().SetText(QStringLiteral(
      "select trim(RDB$PROCEDURE_NAME), cast(substring(RDB$PROCEDURE_SOURCE from 1 for 100) as varchar(100)) "
      "from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
  for (query.ExecQuery(); !query.Eof(); query.Next()) {
    FKeys.insert(QStringLiteral("PROCEDURE ") + query.Fields(0).AsString());
    FSources.insert(query.Fields(0).AsString(), query.Fields(1).AsString());
  }
  query.Close();
  // A table not yet created counts as empty, so no count is run against a name the database lacks.
  const auto rows = [&](const QString &table) -> qint64 {
    if (!Has(QStringLiteral("TABLE ") + table))
      return 0;
    query.SQL().SetText(QStringLiteral("select count(*) from ") + table);
    query.ExecQuery();
    const qint64 count = query.Fields(0).AsInt64();
    query.Close();
    return count;
  };
  // CONFIG is recorded as a key only while it has a row; USERS is kept as a count instead.
  if (rows(QStringLiteral("CONFIG")) > 0)
    FKeys.insert(QStringLiteral("ROW CONFIG"));
  FUsersRows = rows(QStringLiteral("USERS"));
  transaction.Rollback();
}

// A statement is done only when every key it yields is present. For a body, the procedure must
// also hold more than the placeholder, so a procedure left at BEGIN EXIT; END still counts as
// missing.
bool TSchemaCatalog::Done(const TSchemaEffect &effect) const {
  if (effect.What == TSchemaEffect::None)
    return false;
  for (const QString &key : effect.Keys) {
    if (!Has(key))
      return false;
    if (effect.What == TSchemaEffect::Body && IsEmptyBody(FSources.value(key.section(u' ', 1))))
      return false;
  }
  return true;
}

// Keeps whole objects only, leaving out columns, keys, grants and rows, and sorts them so the
// result does not depend on the order in which the catalog holds its keys.
QStringList TSchemaCatalog::OwnObjects() const {
  static const QRegularExpression object = Pattern(R"re(^(DOMAIN|TABLE|PROCEDURE|TRIGGER) )re");
  QStringList objects;
  for (const QString &key : FKeys)
    if (object.match(key).hasMatch())
      objects.append(key);
  objects.sort();
  return objects;
}

void TSchemaSteps::Upgrade(TIBScript &script) { Run(script, false); }

void TSchemaSteps::Complete(TIBScript &script) { Run(script, true); }

// Statements whose effect is not recognized are never reported, since there is nothing to check
// them against.
QStringList TSchemaSteps::Missing(const TIBScript &script, const TSchemaCatalog &catalog) {
  QStringList missing;
  for (const TIBScriptStatement &statement : script.Statements()) {
    const TSchemaEffect effect = SchemaEffectOf(statement.Text);
    if (effect.What != TSchemaEffect::None && !catalog.Done(effect))
      missing.append(statement.Text.section(u'\n', 0, 0));
  }
  return missing;
}

QStringList TSchemaSteps::Created(const TIBScript &script) {
  QStringList objects;
  for (const TIBScriptStatement &statement : script.Statements())
    if (const TSchemaEffect effect = SchemaEffectOf(statement.Text); effect.What == TSchemaEffect::Object)
      objects += effect.Keys;
  return objects;
}

// The catalog is read once, before the first statement, so Done does not see what this run itself
// lays.
void TSchemaSteps::Run(TIBScript &script, bool reached) {
  const TSchemaCatalog catalog(FDatabase);
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(FDatabase);
  transaction.SetDefaultAction(taRollback);
  TIBSQL query;
  query.SetDatabase(FDatabase);
  query.SetTransaction(&transaction);
  // Turned off so that colons in procedure bodies are sent as written rather than read as
  // parameters.
  query.SetParamCheck(false);
  const QList<TIBScriptStatement> statements = script.Statements();
  bool ddlPending = false;
  for (int index = 0; index < statements.size(); ++index) {
    const TIBScriptStatement &statement = statements[index];
    const TSchemaEffect effect = SchemaEffectOf(statement.Text);
    const bool done = catalog.Done(effect);
    // A body is laid again by a script not yet reached: its version may change it.
    const bool run =
        reached ? effect.What != TSchemaEffect::None && !done : !done || effect.What == TSchemaEffect::Body;
    // With reached, as Complete passes it, only recognized statements that are still missing run.
    // Without it, as Upgrade passes it, every statement not done runs, unrecognized ones such as
    // UPDATE included, and so does each body even when done.
    if (IsCommit(statement.Text) || !run)
      continue;
    const bool dml = IsDml(statement.Text);
    bool committed = false;
    try {
      // Firebird makes metadata changes usable only once they are committed, so pending DDL is
      // committed before a data statement that may use it; committed reports this to
      // AfterStatement.
      if (dml && ddlPending) {
        transaction.Commit();
        ddlPending = false;
        committed = true;
      }
      if (!transaction.InTransaction())
        transaction.StartTransaction();
      query.SQL().SetText(statement.Text);
      query.ExecQuery();
      query.Close();
    } catch (Exception &error) {
      // A failed rollback is swallowed so that the statement's own error is the one that goes on;
      // anything committed before this statement stays.
      try {
        if (transaction.InTransaction())
          transaction.Rollback();
      } catch (const Exception &) {
      }
      error.SetMessage(QStringLiteral("%1\n\nStatement at line %2:\n%3")
                           .arg(error.Message())
                           .arg(statement.Line)
                           .arg(statement.Text));
      throw;
    }
    // Any statement that is not INSERT, UPDATE or DELETE, grants included, counts as pending
    // metadata.
    ddlPending = ddlPending || !dml;
    if (script.AfterStatement)
      script.AfterStatement(&script, index, committed);
  }
  // Commits what the last statements laid; a script with nothing to run never starts a
  // transaction.
  if (transaction.InTransaction())
    transaction.Commit();
}
