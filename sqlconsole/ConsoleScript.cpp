/*
 * Decides how a console script runs, then runs it. Run classifies all statements within the read
 * transaction, tries a read-only run first, and otherwise asks the guard and runs in the script's
 * own transaction. Execute counts the committed statements through AfterStatement, so that
 * ScriptCommittedNote can name them in the error.
 */
#include "ConsoleScript.h"

#include "Exceptions.h"
#include "IBError.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "SelectRoutines.h"
#include "StatementGuard.h"

bool TConsoleScript::Run(const QString &text) {
  FScript.Script().SetText(text);
  QStringList statements;
  for (const TIBScriptStatement &statement : FScript.Statements())
    statements.append(statement.Text);
  // Each reading statement is looked at as it stands now: what the script itself creates makes it
  // change structure, which asks anyway.
  FReadTransaction.StartTransaction();
  TSelectRoutines routines(&FReadTransaction);
  TStatementKind kind;
  try {
    kind = ScriptKind(statements, [&routines](const QString &statement) {
      return routines.Refine(ScriptStatementKind(statement), statement);
    });
  } catch (...) {
    FReadTransaction.Rollback();
    throw;
  }
  // A read the server refuses as a write is treated as a data change, so the guard asks as it
  // would for any writing script.
  if (kind == TStatementKind::skReads) {
    if (RunReadOnly())
      return true;
    kind = TStatementKind::skChangesData;
  } else {
    FReadTransaction.Commit();
  }
  if (!FGuard.Check(kind)) {
    if (!FGuard.ManagerRights())
      FGuard.ReportNoRights();
    return false;
  }
  Execute();
  // Committing while retaining keeps the transaction usable by the next script; nothing is done
  // when no transaction is active.
  if (TIBTransaction *transaction = FScript.Transaction(); transaction && transaction->Active())
    transaction->CommitRetaining();
  return true;
}

bool TConsoleScript::RunReadOnly() {
  TIBTransaction *own = FScript.Transaction();
  // The script's own transaction is put back on every path before returning or rethrowing, and the
  // read transaction is rolled back even on success, since only reads ran in it.
  FScript.SetTransaction(&FReadTransaction);
  const auto restore = [&] {
    FScript.SetTransaction(own);
    if (FReadTransaction.Active())
      FReadTransaction.Rollback();
  };
  try {
    Execute();
  } catch (const EIBError &error) {
    restore();
    if (error.HasCode(isc_read_only_trans))
      return false;
    throw;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return true;
}

void TConsoleScript::Execute() {
  int committed = 0;
  // Holds the index of the last statement reported done, plus one: done at index 2 gives 3,
  // meaning statements 1–3.
  FScript.AfterStatement = [&committed](QObject *, int index, bool done) {
    if (done)
      committed = index + 1;
  };
  const auto rollBack = [this] {
    FScript.AfterStatement = nullptr;
    // What the script did since its last commit is not left for a later commit to take along.
    if (TIBTransaction *transaction = FScript.Transaction(); transaction && transaction->Active())
      transaction->RollbackRetaining();
  };
  try {
    FScript.ExecuteScript();
  } catch (Exception &error) {
    rollBack();
    error.SetMessage(error.Message() + QStringLiteral("\n\n") + ScriptCommittedNote(committed));
    throw;
  } catch (...) {
    rollBack();
    throw;
  }
  // The callback captures a local by reference, so it is cleared before that local goes out of
  // scope.
  FScript.AfterStatement = nullptr;
}

QString ScriptCommittedNote(int committed) {
  if (committed == 0)
    return QString::fromUtf8(
        "Żadne polecenie skryptu nie zostało zatwierdzone; wszystkie jego zmiany wycofano.");
  // committed = 3 reads "Polecenia skryptu nr 1–3 zostały zatwierdzone".
  const QString which =
      committed == 1 ? QString::fromUtf8("Polecenie skryptu nr 1 zostało zatwierdzone")
                     : QString::fromUtf8("Polecenia skryptu nr 1–%1 zostały zatwierdzone").arg(committed);
  return which +
         QString::fromUtf8(" przed błędem (polecenie zmieniające strukturę bazy zatwierdza wszystko, co je "
                           "poprzedza); zmiany dalszych poleceń wycofano.");
}
