// Running statements and scripts under the guard, and walking the history.
#include "USqlMon.h"

#include "ConsoleScript.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBScript.h"
#include "IBTransaction.h"
#include "SelectRoutines.h"
#include "SessionEnd.h"
#include "UParSql.h"

#include <memory>

bool TSQLMonitorForm::CheckStatement(const QString &) {
  // Prepared in a fresh read-only snapshot: the metadata the server runs is the last committed.
  Query->SetTransaction(ReadTransaction);
  ReadTransaction->StartTransaction();
  Query->Prepare();
  const QString sql = Query->SQL().Text();
  TSelectRoutines routines(ReadTransaction);
  const TStatementKind kind = routines.Refine(StatementKind(sql, Query->StatementType()), sql);
  if (kind != TStatementKind::skReads || IsTransactionStatement(sql)) {
    Query->SetTransaction(IBTransaction);
    ReadTransaction->Commit();
  }
  return FGuard.Check(kind);
}

void TSQLMonitorForm::EndRead() {
  if (Query->Active())
    Query->Close();
  if (ReadTransaction->Active())
    ReadTransaction->Commit();
}

void TSQLMonitorForm::ExecuteSQLActionExecute() {
  EndRead();
  Query->SQL().SetText(EditorText());
  if (!CheckStatement(EditorText())) {
    if (!FGuard.ManagerRights())
      FGuard.ReportNoRights();
    return;
  }
  Query->SQL().SetText(EditorText());
  Query->Prepare();
  if (!OpenQuery())
    return;
  FHistory.Add(EditorText());
  FLastStatement = EditorText();
  if (FGuard.AskCommit()) {
    if (TStatementGuard::ConfirmCommit())
      IBTransaction->CommitRetaining();
    else
      IBTransaction->RollbackRetaining();
  }
}

// A statement may keep the server busy for minutes, and the event loop with it: the end of the
// session stops it on the server, and the run then ends silently, so that the windows close as usual.
void TSQLMonitorForm::RunOnServer(const std::function<void()> &work) {
  TIBDatabase *database = FDatabase.data();
  const TSessionEndInterruption interruption([database] {
    if (database)
      database->CancelOperation();
  });
  try {
    work();
  } catch (const Exception &) {
    if (interruption.Fired())
      Abort();
    throw;
  }
}

bool TSQLMonitorForm::OpenGuarded() {
  try {
    RunOnServer([this] { Query->Open(); });
    return true;
  } catch (const EIBError &error) {
    if (Query->Transaction() != ReadTransaction || !error.HasCode(isc_read_only_trans))
      throw;
  }
  // Refused before anything was written: the read-only snapshot ends with nothing to keep.
  Query->Close();
  ReadTransaction->Rollback();
  Query->SetTransaction(IBTransaction);
  if (!FGuard.Check(TStatementKind::skChangesData)) {
    if (!FGuard.ManagerRights())
      FGuard.ReportNoRights();
    return false;
  }
  RunOnServer([this] { Query->Open(); });
  return true;
}

bool TSQLMonitorForm::OpenQuery() {
  if (Query->SQLParams().Count() == 0)
    return OpenGuarded();
  auto dialog = std::make_unique<TSQLParamsForm>(this);
  dialog->Bind(Query);
  if (dialog->ShowModal() != mrOk)
    return true;
  Query->Close();
  dialog->WriteBack();
  return OpenGuarded();
}

void TSQLMonitorForm::ExecuteSQLScriptAExecute() {
  EndRead();
  TConsoleScript script(*IBScript, FGuard, *ReadTransaction);
  bool ran = false;
  RunOnServer([&] { ran = script.Run(EditorText()); });
  if (ran)
    FLastStatement = EditorText();
}

void TSQLMonitorForm::ShowHistoryEntry(const QString &text) {
  SetEditorText(text);
  FLastStatement = EditorText();
}

void TSQLMonitorForm::PoprzedniePytAExecute() {
  if (FHistory.CanGoBack())
    ShowHistoryEntry(FHistory.Back());
}

void TSQLMonitorForm::NastepnePytAExecute() {
  if (FHistory.CanGoForward())
    ShowHistoryEntry(FHistory.Forward());
}
