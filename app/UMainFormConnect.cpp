// The main window's connection handlers: connect, disconnect, RDB$ADMIN and database creation.
#include "UMainForm.h"

#include "Actions.h"
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBServices.h"
#include "IBTransaction.h"
#include "MxToolEdit.h"
#include "UDMSecurity.h"
#include "UServerUserName.h"
#include "Win1250.h"

#include <QComboBox>
#include <QLineEdit>

// The sentence is shared by RefuseUnwritableServerName and the warning in SaveSettings.
QString TMainForm::ServerNameRule() {
  return QString::fromUtf8("Nazwa serwera może zawierać tylko znaki strony kodowej Windows-1250 (w niej "
                           "zapisuje ją plik meridox_sec.ini i połączenie z bazą).");
}

// Returns quietly when the name encodes; otherwise it shows the message and aborts, so the caller
// stops before the name reaches the .ini or a connection.
void TMainForm::RefuseUnwritableServerName() {
  const QString server = edSerwer->currentText();
  if (Win1250::CanEncode(server))
    return;
  MessageBox(QString::fromUtf8("Nie można użyć serwera \"%1\".").arg(MessageExcerpt(server)) + u'\n' +
                 ServerNameRule(),
             QString::fromUtf8("Błąd"), MB_OK | MB_ICONERROR);
  Abort();
}

void TMainForm::DBConnectAExecute(QObject *) {
  RefuseUnwritableServerName();
  if (!FDM->Connect(edSerwer->currentText(), edUserName->text(), edAdminPswd->text()))
    return;
  // Kept as the key for FPasswordDatesDue, which RecordDuePasswordDates reads at the end.
  FConnectedDatabase = FDM->ServerDatabaseIdentity();
  // Deactivated before its login and server change, then reactivated with the login typed in the
  // connection area.
  Security->SetActive(false);
  Security->Params().SetValues(QStringLiteral("user_name"), edUserName->text());
  Security->Params().SetValues(QStringLiteral("password"), edAdminPswd->text());
  Security->SetServerName(edSerwer->currentText());
  Security->SetActive(true);
  // The list is compared ignoring case, as the class library's string lists compare.
  if (edSerwer->findText(edSerwer->currentText(), Qt::MatchFixedString) < 0) {
    const QString typed = edSerwer->currentText();
    edSerwer->addItem(typed);
    edSerwer->setEditText(typed);
  }
  // Filtering stays off through the synchronisation; ApplyGroupFilter turns it back on once
  // edGrupa holds the default group.
  FDM->users->SetFiltered(false);
  // SynchroA is enabled only by UpdateFormAUpdate, so the states are refreshed before it is
  // executed.
  UpdateFormA->Update();
  SynchroA->Execute();
  edGrupa->SetText(FDefaultGroup.isEmpty() ? QStringLiteral("Wszystkie") : FDefaultGroup);
  ApplyGroupFilter();
  RecordDuePasswordDates();
}

void TMainForm::DBDisconnectAExecute(QObject *) { FDM->Database->Close(); }

void TMainForm::GrantAdminRoleAExecute(QObject *) {
  if (!CheckAdminAccess(FDM->Database, true))
    return;
  // The current row's name; RefuseUnsafeServerUserName runs before it is used in any statement.
  const QString user = FDM->users->FieldByName(QStringLiteral("USER_NAME"))->AsString();
  RefuseUnsafeServerUserName(user);
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(FDM->Database);
  transaction.StartTransaction();
  if (!FDM->Transaction->Active())
    FDM->Transaction->StartTransaction();
  // A SYSDBA row keeps its role unchanged.
  if (IsSysdba(user))
    return;
  // The grants of the server user the row stands for decide, not those of a name that differs in case.
  const char *notDone = "Uprawnienia RDB$ADMIN nie zmieniono";
  const QString serverUser = ServerUserOfRowOrAbort(user, notDone);
  // Toggles the role: any existing grant means revoke, none means grant.
  if (!GetExactRoleGrantors(FDM->Database, serverUser, QStringLiteral("RDB$ADMIN")).isEmpty()) {
    // Every grant of the role goes, however many grantors made one.
    RevokeRoleGrants(FDM->Database, &transaction, serverUser, QStringLiteral("RDB$ADMIN"));
  } else if (!GrantRoleToServerUser(FDM->Database, &transaction, serverUser, QStringLiteral("RDB$ADMIN"))) {
    ReportServerUserGone(notDone, user);
  }
  // Commits the change before the users are refreshed to show the new state.
  transaction.CommitRetaining();
  FDM->users->Refresh();
}

void TMainForm::SpeedButton5Click() {
  // Checked against the typed user name, since no connection is needed to create a database.
  if (!IsSysdba(edUserName->text())) {
    MessageBox(QString::fromUtf8("Tylko uzytkownik SYSDBA może utworzyć nową bazę"),
               QString::fromUtf8("Brak uprawnień"), MB_OK | MB_ICONWARNING);
    Abort();
  }
  RefuseUnwritableServerName();
  // The default button is No, so only an explicit Yes goes on to create the database.
  if (MessageBox(QString::fromUtf8(
                     "Przed utworzeniem nowej bazy należy się upewnić czy został dodany odpowiedni wpis "
                     "w pliku aliases.conf.") +
                     u'\n' + QString::fromUtf8("Czy taki wpis został utworzony?"),
                 QStringLiteral("Wpis do aliases.conf"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != mrYes)
    Abort();
  FDM->CreateSecurityDatabase(edSerwer->currentText(), edAdminPswd->text());
  MessageBox(QString::fromUtf8("Baza danych została utworzona pomyślnie"),
             QString::fromUtf8("Operacja zakończona"), MB_OK | MB_ICONINFORMATION);
  // After creation, the program connects to the new database and fetches the server's users into
  // it.
  DBConnectA->Execute();
  PobierzUzytkownikowZSerweraA->Execute();
}
