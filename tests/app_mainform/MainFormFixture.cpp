/*
 * Shared helpers for the main-window tests. The fixture builds TMainForm over an .ini in a
 * temporary folder. When a test server is reachable, it also makes a scratch database whose path
 * becomes the window's security alias. Free functions script the dialogs and check the server
 * directly, outside the window. SetUp makes the database before the window is built, and TearDown
 * drops the window first, then the database. Connect types the server, user and password into the
 * window's fields and runs the connect action, just as a user would. Every helper that puts a name
 * into SQL text doubles its quote characters.
 */
#include "MainFormFixture.h"

#include "Actions.h"
#include "DB.h"
#include "Graphics.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBTransaction.h"
#include "MxDBCtrl.h"
#include "StdCtrls.h"
#include "TestServer.h"
#include "UDMSecurity.h"
#include "UZmianaHaslaF.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QUuid>

void MainFormTest::SetUp() {
  // GTEST_SKIP inside SetUp marks the test skipped and leaves SetUp at once, so a derived SetUp
  // must check IsSkipped before doing more.
  if (!TestServer::Available())
    GTEST_SKIP() << "no test server: run tools/test.sh";
  // The database must exist before OpenWindow, which reads Db to set the security alias;
  // MainFormOfflineTest::SetUp leaves Db null, so the window gets no alias from the fixture.
  Db = std::make_unique<ScratchDatabase>(QStringLiteral("mainform"));
  OpenWindow();
}

void MainFormOfflineTest::SetUp() { OpenWindow(); }

void MainFormTest::TearDown() {
  Form.reset();
  Db.reset();
}

void MainFormTest::OpenWindow() {
  // Assigning make_unique alone would build the new window while the old one still lives.
  // Resetting first lets the old window write its .ini before the new one reads it.
  Form.reset();
  Form = std::make_unique<TMainForm>(nullptr, IniPath());
  if (Db)
    Form->DM()->SecurityAlias = Db->Path();
}

void MainFormTest::WriteIni(const QByteArray &bytes) {
  Form.reset(); // closing the window writes the file
  QFile file(IniPath());
  // ASSERT in a void function only returns from WriteIni. The window stays closed either way, so
  // the caller must call OpenWindow to read the new bytes.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray MainFormTest::ReadIni() const {
  QFile file(IniPath());
  // EXPECT, not ASSERT, because the function returns a value; a failed open records the failure
  // and readAll gives an empty array.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void MainFormTest::CreateSecurityDatabase() {
  // Closing after creation leaves the test disconnected, so the first real connection goes through
  // the window's own "Połącz" path.
  Form->DM()->CreateSecurityDatabase(Db->Server(), TestServer::SysdbaPassword());
  Form->DM()->Database->Close();
}

void MainFormTest::Connect(const QString &user, const QString &password) {
  Form->edSerwer->setEditText(Db->Server());
  Form->edUserName->setText(user);
  Form->edAdminPswd->setText(password);
  Form->DBConnectA->Execute();
}

void MainFormTest::ConnectAsSysdba() { Connect(QStringLiteral("SYSDBA"), TestServer::SysdbaPassword()); }

bool MainFormTest::SelectUser(const QString &name) {
  // Case-insensitive: SelectUser("sysdba") finds the row "SYSDBA".
  return Form->DM()->users->Locate(QStringLiteral("USER_NAME"), name, TLocateOptions{loCaseInsensitive});
}

QStringList MainFormTest::ListedUsers() {
  QStringList names;
  TDataSet *users = Form->DM()->users;
  // This walk leaves the users cursor at Eof. A test that needs a particular row current
  // afterwards must call SelectUser again.
  for (users->First(); !users->Eof(); users->Next())
    names.append(users->FieldByName(QStringLiteral("USER_NAME"))->AsString());
  return names;
}

bool MainFormTest::ShownRed(const QString &name) {
  // A missing user records a failure but still asks the grid for the colours of whatever row is
  // current.
  EXPECT_TRUE(SelectUser(name)) << name.toStdString();
  TFont font;
  // The handler may leave the font and background as given, so only a font set to clRed counts as
  // shown red.
  TColor background = clWindow;
  Form->UsrGridGetCellParams(Form->UsrGrid, Form->DM()->users->FieldByName(QStringLiteral("USER_NAME")), font,
                             background, false);
  return font.Color() == clRed;
}

void UsersTest::SetUp() {
  MainFormTest::SetUp();
  if (IsSkipped())
    return;
  CreateSecurityDatabase();
  ConnectAsSysdba();
}

std::function<int(TNowyUzytkownikF &)> Fill(const NewUser &u) {
  // Captures the NewUser by value, so the lambda outlives the argument. The returned ModalResult
  // tells the script whether pressing the button closed the dialog.
  return [u](TNowyUzytkownikF &f) {
    f.edUser->setText(u.Name);
    f.edFirstName->setText(u.First);
    f.edSecondName->setText(u.Second);
    f.edPesel->setText(u.Pesel);
    f.edPswd1->setText(u.Password1);
    f.edPSWD2->setText(u.Password2);
    f.BitBtn3->click();
    return f.ModalResult();
  };
}

// True only when exactly one sec$users row matches. Quotes are doubled, so the name A'B is sent as
// 'A''B'.
bool ServerHasUser(ScratchDatabase &db, const QString &name) {
  // Compared in UTF-8: a name that Windows-1250 cannot hold would break the comparison.
  return db.QueryValue(QStringLiteral("select count(*) from sec$users where sec$user_name = "
                                      "cast('%1' as varchar(200) character set UTF8)")
                           .arg(QString(name).replace(u'\'', QStringLiteral("''"))))
             .toInt() == 1;
}

bool CanLogIn(ScratchDatabase &db, const QString &user, const QString &password) {
  // A separate TIBDatabase leaves the window's own connection untouched. Only an EIBError counts
  // as a refused login; any other exception propagates.
  TIBDatabase login;
  login.SetDatabaseName(db.DatabaseName());
  login.Params().SetValues(QStringLiteral("user_name"), user);
  login.Params().SetValues(QStringLiteral("password"), password);
  try {
    login.Open();
  } catch (const EIBError &) {
    return false;
  }
  login.Close();
  return true;
}

// Id128 gives 32 hex digits with no braces or dashes; the first eight, in upper case, look like
// "3F2A9C01".
QString UniqueToken() { return QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper(); }

bool RowListed(ScratchDatabase &db, const QString &user) {
  // A plain equality, so a name that differs only in case is not counted; exactly one row is
  // required.
  return db.QueryValue(QStringLiteral("select count(*) from USERS where USER_NAME = '%1'")
                           .arg(QString(user).replace(u'\'', QStringLiteral("''"))))
             .toInt() == 1;
}

// Works like Fill, but presses BitBtn1 of the password dialog.
std::function<int(TZmianaHaslaF &)> TypeNewPassword(const QString &password) {
  return [password](TZmianaHaslaF &f) {
    f.edPSWD1->setText(password);
    f.edPSWD2->setText(password);
    f.BitBtn1->click();
    return f.ModalResult();
  };
}

QString Literal(const QString &text) {
  // For example, Literal("it's") gives 'it''s'.
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString Identifier(const QString &text) {
  // For example, Identifier("a\"b") gives "a""b"; as a quoted identifier, the name keeps its case
  // instead of being folded to upper case.
  return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int AdminGrantRows(ScratchDatabase &db, const QString &user) {
  // Returns the count rather than testing for one, so duplicate grants show up as 2 or more.
  return db
      .QueryValue(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = %1 and "
                                 "RDB$RELATION_NAME = 'RDB$ADMIN'")
                      .arg(Literal(user)))
      .toInt();
}

QString RoleOnLogin(ScratchDatabase &db, const QString &user, const QString &password) {
  TIBDatabase login;
  login.SetDatabaseName(db.DatabaseName());
  // The quoted identifier makes the server take a mixed-case name exactly, matching what Literal
  // does in AdminGrantRows.
  login.Params().SetValues(QStringLiteral("user_name"), Identifier(user));
  login.Params().SetValues(QStringLiteral("password"), password);
  // Asks for RDB$ADMIN at login; CURRENT_ROLE then shows which role the server actually granted.
  login.Params().SetValues(QStringLiteral("sql_role_name"), QStringLiteral("RDB$ADMIN"));
  try {
    login.Open();
  } catch (const EIBError &) {
    // An empty string stands for a refused login and is distinct from any role name.
    return QString();
  }
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(&login);
  transaction.StartTransaction();
  TIBSQL query;
  query.SetDatabase(&login);
  query.SetTransaction(&transaction);
  query.SQL().SetText(QStringLiteral("select CURRENT_ROLE from RDB$DATABASE"));
  query.ExecQuery();
  // Trimmed so that trailing blanks do not affect comparisons with a role name.
  const QString role = query.Fields(0).AsString().trimmed();
  query.Close();
  // The transaction is committed before the connection is closed, which closes everything in
  // order.
  transaction.Commit();
  login.Close();
  return role;
}
