#pragma once

#include <QString>

class TIBScript;
class TIBTransaction;
class TStatementGuard;

// Runs a script on the console. A script that only reads runs in the read-only transaction; one that
// does more, or that the server refuses there as a write, is asked once by the guard and runs in the
// script's own (read-write) transaction, with a commit (retaining) at its end. A failing statement
// rolls back what is still pending, and its error tells which statements had been committed before
// it: a COMMIT, or a DDL statement, commits all that comes before it.
class TConsoleScript {
public:
  TConsoleScript(TIBScript &script, TStatementGuard &guard, TIBTransaction &readTransaction)
      : FScript(script), FGuard(guard), FReadTransaction(readTransaction) {}

  // False when the guard stopped the script (after its boxes); errors of the script go to the caller.
  bool Run(const QString &text);

private:
  // Runs the script read-only; false when the server refused it as a write, with nothing written.
  bool RunReadOnly();
  void Execute();

  TIBScript &FScript;
  TStatementGuard &FGuard;
  TIBTransaction &FReadTransaction;
};

// The note a failed script's error ends with: how many of its statements, counted from the first, had
// been committed before the failure.
QString ScriptCommittedNote(int committed);
