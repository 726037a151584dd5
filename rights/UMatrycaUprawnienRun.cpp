// "Utwórz matrycę": the run from the options dialog to the saved page.
#include "UMatrycaUprawnien.h"

#include "ApplicationLogin.h"
#include "DatabaseListKeeper.h"
#include "DatabaseRoleGrants.h"
#include "DateTimeUtils.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "ProgramGroups.h"
#include "StringList.h"
#include "TextFile.h"
#include "UAdminRights.h"
#include "UDMSecurity.h"
#include "UMatrycaOpcje.h"
#include "woxMemTable.h"

#include <QCheckBox>
#include <memory>

// The run ends either in SetModalResult(mrOk) or by an exception from Abort, a failed open or the
// list's Save. Every exit before Save leaves both the page file and "bazy.txt" untouched.
void TMatrycaUprawnien::GenerateRightsMatrix() {
  // Asked before anything is read or written, so that a no leaves nothing half done.
  if (!FDatabaseList->AgreeToReplace())
    Abort();
  // The options dialog is filled from the security module's users and from this window's list, so
  // FDM must be set before the run begins.
  auto options = std::make_unique<TMatrycaOpcje>(this);
  options->TableUsers->LoadFromDataSet(FDM->users, {});
  options->TableBazy->LoadFromDataSet(TableBazy, {});
  // Cancelled, the list stays open with its edits.
  if (options->ShowModal() != mrOk)
    Abort();

  const QStringList users = options->PickedUsers();
  // The page is stamped with the time the run starts. Its columns follow the order of the picked
  // users, and ReadCells answers them in that same order for each database.
  TRightsMatrixPage page(DateTimeToStr(Now()), users);
  // The login is set once for all databases. After that, ReadCells only closes the connection and
  // changes the database name.
  SetMatrixLogin();
  for (const TMatrixDatabase &database : options->PickedDatabases())
    page.AddDatabase(database.Nazwa, ReadCells(database, users));

  // The file name is asked for only after every database has been read, so a database that fails
  // to open aborts the run before the person picks a file.
  const QString fileName = AskPageFileName();
  // The page is written once the list may be: a no to the list's question leaves neither.
  FDatabaseList->Save([&] { TextFile::WriteBytes(fileName, page.Bytes()); });
  // The page is shown only after Save has returned, so a page that the list's question stopped is
  // never opened.
  if (cbPokaz->isChecked())
    ShowPage(fileName);
  SetModalResult(mrOk);
}

void TMatrycaUprawnien::SetMatrixLogin() {
  // The connection is closed first because its parameters take effect on the next open. Its
  // lc_ctype is UTF8, while the security module uses WIN1250.
  Database->Close();
  TStringList &params = Database->Params();
  params.Clear();
  params.SetValues(QStringLiteral("user_name"), FUserName);
  params.SetValues(QStringLiteral("password"), FPassword);
  if (!IsSysdba(FUserName))
    params.SetValues(QStringLiteral("sql_role_name"), AdministratorRole());
  // Every grantee's name reads whole, whatever letters it has.
  params.SetValues(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
}

std::vector<TMatrixCell> TMatrycaUprawnien::ReadCells(const TMatrixDatabase &database,
                                                      const QStringList &users) {
  Database->Close();
  Database->SetDatabaseName(DatabaseConnectionPath(FServer, database.Baza));
  try {
    Database->Open();
  } catch (const EDatabaseError &) {
    // The message names both the row's Nazwa and the connection path that was actually tried.
    MessageBox(QString::fromUtf8("Nie powiodło się otwarcie bazy: ") + database.Nazwa + QStringLiteral(" (") +
                   Database->DatabaseName() + QStringLiteral(" )"),
               QString::fromUtf8("Błąd otwarcia bazy"), MB_ICONEXCLAMATION);
    Abort();
  }
  const TDatabaseRoleGrants grants(*Query);
  std::vector<TMatrixCell> cells;
  // There is one cell per user, in the users' order, whatever roles each user holds.
  cells.reserve(static_cast<size_t>(users.size()));
  for (const QString &user : users)
    cells.push_back(MatrixCellOf(grants.RolesOf(user)));
  return cells;
}

QString TMatrycaUprawnien::AskPageFileName() {
  TFileDialogRequest request;
  request.Kind = TFileDialogKind::Save;
  request.DefaultExt = QStringLiteral("html");
  request.Filter = QStringLiteral("html|*.html|htm|*.htm");
  // A cancelled save dialog aborts the run before anything is written.
  if (!DialogSeam().FileDialog(request))
    Abort();
  return request.FileName;
}

void TMatrycaUprawnien::ShowPage(const QString &fileName) {
  QString message;
  // All four outcomes are handled; only Opened returns without telling the person anything.
  switch (DialogSeam().ShellOpen(fileName)) {
  case TShellOutcome::Opened: return;
  case TShellOutcome::NoSuchFile: message = QStringLiteral("Brak pliku: ") + fileName; break;
  case TShellOutcome::NoViewer: message = QString::fromUtf8("Nie określono przeglądarki pliku HTML"); break;
  case TShellOutcome::Failed:
    message = QString::fromUtf8("Błąd podczas otwierania pliku: ") + fileName;
    break;
  }
  MessageBox(message, QString::fromUtf8("Błąd"), MB_OK);
}
