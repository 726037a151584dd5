#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TIBDatabase;
class TIBScript;
struct TIBScriptStatement;

// What a statement of a schema script leaves in the database, so that the server can be asked whether
// it is there: a script cut short (a kill, a stopped server) is finished at the next run, not redone.
struct TSchemaEffect {
  enum Kind {
    None,   // nothing to look for: DML, blocks; run again whenever the script runs
    Object, // a domain, table, column, primary key, procedure or trigger of this name
    Body,   // a procedure with its real body, not the empty one laid first
    Grant,  // these privileges
    Row,    // a row in the table
  };
  Kind What = None;
  // "DOMAIN X", "TABLE X", "COLUMN T.C", "KEY T", "PROCEDURE X", "TRIGGER X", "ROW T",
  // "GRANT P ON X TO U" (one privilege each)
  QStringList Keys;
};
TSchemaEffect SchemaEffectOf(const QString &statement);

// The database's user metadata as last committed, read in a read-only transaction of its own.
class TSchemaCatalog {
public:
  explicit TSchemaCatalog(TIBDatabase *database);
  bool Done(const TSchemaEffect &effect) const;
  bool Has(const QString &key) const { return FKeys.contains(key); }
  // Rows of USERS; 0 without the table.
  qint64 UsersRows() const { return FUsersRows; }
  // The user-defined domains, tables, procedures and triggers.
  QStringList OwnObjects() const;

private:
  QSet<QString> FKeys;
  QHash<QString, QString> FSources;
  qint64 FUsersRows = 0;
};

// Runs a schema script so that a cut anywhere leaves the database finishable: each statement whose
// effect the database already holds is skipped; the work runs in as few transactions as the server
// allows (it cannot use in DML a table or column created in the same transaction), so that what a
// script writes last (the version) is committed only after all else. The script's own COMMIT WORK
// lines are where it may commit, not where it must.
class TSchemaSteps {
public:
  explicit TSchemaSteps(TIBDatabase *database) : FDatabase(database) {}

  // A script whose version the database has not reached: every statement runs but the ones whose
  // object or row is there.
  void Upgrade(TIBScript &script);
  // A script whose version the database has reached: only what the database lacks is laid; no DML.
  void Complete(TIBScript &script);
  // The statements of the script whose effect the database lacks, by their first line.
  static QStringList Missing(const TIBScript &script, const TSchemaCatalog &catalog);
  // The domains, tables, columns, keys, procedures and triggers the script creates.
  static QStringList Created(const TIBScript &script);

private:
  void Run(TIBScript &script, bool reached);

  TIBDatabase *FDatabase;
};
