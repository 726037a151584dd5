#pragma once

#include "StatementGuard.h"

#include <QString>

class TIBTransaction;

// Whether a statement that reads, by its type, may step a sequence: by its own text (NEXT VALUE FOR,
// GEN_ID with a step other than 0) or by the text of what it reaches: a view, a computed column, a
// domain's check, a procedure, a function or a package body, at any depth. A sequence is the one change
// a read-only transaction lets through; every other write of a select the server refuses there. The
// walk reads the database's own source texts, not its dependency rows, which the server loses (a
// computed column's go when a view over it is dropped).
class TSelectRoutines {
public:
  // On the database of the transaction the statement runs in, as that transaction sees it.
  explicit TSelectRoutines(TIBTransaction *transaction) : FTransaction(transaction) {}

  // Also true for a select the reading cannot find the sources of, and for a reached routine whose text
  // the database does not hold or that runs dynamic SQL.
  bool MayStepSequence(const QString &sql);
  // kind, or a data change when a select that reads by its kind may step a sequence.
  TStatementKind Refine(TStatementKind kind, const QString &sql) {
    return kind == TStatementKind::skReads && !IsTransactionStatement(sql) && MayStepSequence(sql)
               ? TStatementKind::skChangesData
               : kind;
  }

private:
  TIBTransaction *FTransaction;
};
