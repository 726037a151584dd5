/*
 * Holds the connection to the security database and the data sets over its USERS and CONFIG
 * tables, and keeps that database's schema in step with the program's scripts. Connect logs in,
 * refuses a login without admin rights, upgrades the schema and only then opens config and users.
 * CreateSecurityDatabase lays a new database, replacing a half-made one only after asking. A users
 * edit is checked against the stored row before it is posted, and each post or delete is committed
 * with CommitRetaining unless InOneCommit groups them. A CONFIG post is checked against the
 * policy's own limits, and CheckPassword measures a password against the policy read through
 * stored procedures. Everything shares one Database and one Transaction.
 */
#include "UDMSecurity.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Fields.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "IBSQL.h"
#include "IBScript.h"
#include "IBStoredProc.h"
#include "IBTransaction.h"
#include "IBUpdateSQL.h"
#include "IBValues.h"
#include "USchemaSteps.h"
#include "USecuritySchema.h"
#include "UServerErrors.h"
#include "Win1250.h"

#include <QDateTime>

namespace {

// FSeenRow holds values in this order and is compared by index, and RefuseUnseenChange reads the
// name at index 0, so USER_NAME must stay first.
const QStringList kUsersColumns = {"USER_NAME", "PSWD_DATE",  "FIRST_NAME", "SECOND_NAME",
                                   "USER_ID",   "PSWD_VALID", "GRUPA",      "PSWD_ALWAYS_VALID"};
const QStringList kConfigColumns = {"PASS_LENGTH", "PASS_COUNT", "VALIDATE_DAYS", "EXTRA_CHARS",
                                    "VER",         "OPTIONS",    "INI",           "DIGITS",
                                    "UPPER_CASES", "LOWER_CASES"};

// "  A = :A," lines of an update statement.
QStringList Assignments(const QStringList &columns) {
  QStringList lines;
  for (qsizetype i = 0; i < columns.size(); ++i)
    lines.append(QStringLiteral("  %1 = :%1%2").arg(columns[i], i + 1 < columns.size() ? "," : ""));
  return lines;
}

QStringList InsertLines(const QString &table, const QStringList &columns) {
  QStringList parameters;
  for (const QString &column : columns)
    parameters.append(u':' + column);
  // For example, table T with columns A and B gives "insert into T", "  (A, B)", "values" and "
  // (:A, :B)".
  return {QStringLiteral("insert into ") + table,
          QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + u')', QStringLiteral("values"),
          QStringLiteral("  (") + parameters.join(QStringLiteral(", ")) + u')'};
}

int IntegerOf(TDataSet *dataSet, const char *fieldName) {
  TField *field = dataSet->FindField(QString::fromLatin1(fieldName));
  // A missing field and a null value both read as 0. The CONFIG checks in configBeforePost
  // therefore see an unset limit as 0.
  return field && !field->IsNull() ? field->AsInteger() : 0;
}

void PolicyRefusal(const QString &message) {
  MessageBox(message, QString::fromUtf8("Hasło nie spełnia zasad bezpieczeństwa"), MB_OK | MB_ICONWARNING);
}

} // namespace

TPasswordCounts CountPasswordCharacters(const QString &password) {
  TPasswordCounts counts;
  // Counting is done on the Windows-1250 bytes, the connection's character set, and Length is the
  // byte count. For example, "Ab1!" gives Length 4, with Upper 1, Lower 1, Digits 1 and Special 1.
  // Any byte outside ASCII digits and letters counts as special.
  const QByteArray bytes = Win1250::Encode(password);
  counts.Length = static_cast<int>(bytes.size());
  for (const char byte : bytes) {
    if (byte >= '0' && byte <= '9')
      ++counts.Digits;
    else if (byte >= 'a' && byte <= 'z')
      ++counts.Lower;
    else if (byte >= 'A' && byte <= 'Z')
      ++counts.Upper;
    else
      ++counts.Special;
  }
  return counts;
}

TDMSecurity::TDMSecurity(QObject *owner) : QObject(owner) {
  setObjectName(QStringLiteral("DMSecurity"));
  Database = new TIBDatabase(this);
  Database->setObjectName(QStringLiteral("Database"));
  Transaction = new TIBTransaction(this);
  Transaction->setObjectName(QStringLiteral("Transaction"));
  Database->SetSQLDialect(3);
  Database->SetLoginPrompt(false);
  // No login here: connecting and creating set their own before they attach.
  Database->Params().SetText(QStringLiteral("lc_ctype=WIN1250"));
  Database->SetDefaultTransaction(Transaction);
  Transaction->SetDefaultDatabase(Database);
  // With read_committed and rec_version, reads see changes already committed by others. With
  // nowait, a locked row raises at once rather than waiting, which RefuseUnseenChange turns into
  // its message.
  Transaction->Params().SetText(QStringLiteral("read_committed\nrec_version\nnowait"));
  Transaction->SetDefaultAction(taRollback);

  SetUpConfig();
  SetUpUsers();

  // Each policy procedure is run through ExecIntProc, which reads one output parameter by name.
  procMODIFY_PASS_TIME = NewProc(QStringLiteral("MODIFY_PASS_TIME"));
  procGET_VERSION = NewProc(QStringLiteral("GET_VERSION"));
  procGET_PSWD_LENGTH = NewProc(QStringLiteral("GET_PSWD_LENGTH"));
  procGET_EXTRA_CHARS = NewProc(QStringLiteral("GET_EXTRA_CHARS"));
  procGET_DIGITS = NewProc(QStringLiteral("GET_DIGITS"));
  procGET_LOWER_CASES = NewProc(QStringLiteral("GET_LOWER_CASES"));
  procGET_UPPER_CASES = NewProc(QStringLiteral("GET_UPPER_CASES"));
  procGET_OPTIONS = NewProc(QStringLiteral("GET_OPTIONS"));

  // UpdateSchema takes UpdateToVer1 to UpdateToVer4 by index: version n runs script n-1 in its
  // array.
  DBScript = NewScript(SecuritySchema::DBScript());
  UpdateToVer1 = NewScript(SecuritySchema::UpdateToVer(1));
  UpdateToVer2 = NewScript(SecuritySchema::UpdateToVer(2));
  UpdateToVer3 = NewScript(SecuritySchema::UpdateToVer(3));
  UpdateToVer4 = NewScript(SecuritySchema::UpdateToVer(4));
}

const QStringList &TDMSecurity::UsersColumns() { return kUsersColumns; }

bool TDMSecurity::CurrentUserHoldsAdminRole() const {
  // The role column is CHAR and fixed-width, so it is trimmed before the case-insensitive
  // comparison. A list without that field answers false.
  TField *role = users->FindField(QStringLiteral("RDB$RELATION_NAME"));
  return role &&
         QString::compare(role->AsString().trimmed(), QStringLiteral("RDB$ADMIN"), Qt::CaseInsensitive) == 0;
}

// Only the select and the join are returned. Callers append either the ordering or a where on
// USER_NAME, so the list and its refresh read the same columns.
QStringList TDMSecurity::UsersSelectLines() {
  // The grants are reduced to one row per holder before the join: a user granted the role by two
  // administrators is still one user. The names are compared in UTF-8, which holds any holder's
  // name (Windows-1250 does not), and exactly: a grant to "jan" is not one to "JAN". A server user
  // whose upper case no other server user shares is listed under it, so its row shows its grants;
  // which users the server has is as the connection's transaction first read them. Such grants are
  // looked for row by row only when there is one at all.
  const QString grants = QStringLiteral(
      "from RDB$USER_PRIVILEGES p where p.RDB$RELATION_NAME=_UTF8'RDB$ADMIN' and p.rdb$user_type=8 and "
      "p.rdb$object_type=13 and p.RDB$USER<>upper(p.RDB$USER)");
  const QString utf8User = QStringLiteral("cast(%1 as varchar(63) character set UTF8)");
  return {
      QStringLiteral("select u.*, coalesce(up.RDB$RELATION_NAME, iif(exists (select 1 %1), (select first 1 "
                     "p.RDB$RELATION_NAME %1 and upper(%2)=%3 "
                     "and exists (select 1 from SEC$USERS s where s.SEC$USER_NAME=p.RDB$USER) "
                     "and not exists (select 1 from SEC$USERS s where s.SEC$USER_NAME<>p.RDB$USER "
                     "and upper(%4)=upper(%2))), null)) as RDB$RELATION_NAME from USERS u")
          .arg(grants, utf8User.arg(QStringLiteral("p.RDB$USER")),
               utf8User.arg(QStringLiteral("u.USER_NAME")), utf8User.arg(QStringLiteral("s.SEC$USER_NAME"))),
      QStringLiteral(
          "left join (select distinct RDB$USER as HOLDER, RDB$RELATION_NAME from RDB$USER_PRIVILEGES "
          "where RDB$RELATION_NAME=_UTF8'RDB$ADMIN' and rdb$user_type=8 and rdb$object_type=13) up "
          "on up.HOLDER=cast(u.USER_NAME as varchar(50) character set UTF8)")};
}

void TDMSecurity::SetUpConfig() {
  config = new TIBQuery(this);
  config->setObjectName(QStringLiteral("config"));
  config->SetDatabase(Database);
  config->SetTransaction(Transaction);
  config->SQL().SetText(QStringLiteral("select * from CONFIG"));
  updConfig = new TIBUpdateSQL(this);
  updConfig->setObjectName(QStringLiteral("updConfig"));
  // The row is found by VER when refreshed and by its old VER when deleted.
  updConfig->RefreshSQL().Assign({QStringLiteral("select ") + kConfigColumns.join(QStringLiteral(", ")),
                                  QStringLiteral("from CONFIG"), QStringLiteral("where VER = :VER")});
  updConfig->ModifySQL().Assign(QStringList{QStringLiteral("update CONFIG"), QStringLiteral("set")} +
                                Assignments(kConfigColumns));
  updConfig->InsertSQL().Assign(InsertLines(QStringLiteral("CONFIG"), kConfigColumns));
  updConfig->DeleteSQL().Assign(
      {QStringLiteral("delete from CONFIG"), QStringLiteral("where VER = :OLD_VER")});
  config->SetUpdateObject(updConfig);
  config->BeforePost = [this](TDataSet *d) { configBeforePost(d); };
  config->AfterPost = [this](TDataSet *d) { configAfterPost(d); };
  config->AfterCancel = [this](TDataSet *d) { configAfterCancel(d); };
}

void TDMSecurity::SetUpUsers() {
  users = new TIBQuery(this);
  users->setObjectName(QStringLiteral("users"));
  users->SetDatabase(Database);
  users->SetTransaction(Transaction);
  // The list is the shared select plus the ordering from UsersOrderByName.
  users->SQL().Assign(UsersSelectLines() + QStringList{UsersOrderByName()});
  updUsers = new TIBUpdateSQL(this);
  updUsers->setObjectName(QStringLiteral("updUsers"));
  updUsers->RefreshSQL().Assign(UsersSelectLines() +
                                QStringList{QStringLiteral("where u.USER_NAME=:USER_NAME")});
  // The update is keyed on OLD_USER_NAME, so a row whose name is being changed is still found
  // under the name it had.
  updUsers->ModifySQL().Assign(
      QStringList{QStringLiteral("update USERS"), QStringLiteral("set")} + Assignments(kUsersColumns) +
      QStringList{QStringLiteral("where"), QStringLiteral("  USER_NAME = :OLD_USER_NAME")});
  updUsers->InsertSQL().Assign(InsertLines(QStringLiteral("USERS"), kUsersColumns));
  updUsers->DeleteSQL().Assign({QStringLiteral("delete from USERS"), QStringLiteral("where"),
                                QStringLiteral("  USER_NAME = :OLD_USER_NAME")});
  users->SetUpdateObject(updUsers);
  CreateUsersFields();
  users->AfterEdit = [this](TDataSet *d) { usersAfterEdit(d); };
  users->BeforePost = [this](TDataSet *d) { usersBeforePost(d); };
  users->AfterPost = [this](TDataSet *d) { usersAfterPost(d); };
  users->AfterDelete = [this](TDataSet *d) { usersAfterDelete(d); };
  users->AfterCancel = [this](TDataSet *d) { usersAfterCancel(d); };
}

void TDMSecurity::CreateUsersFields() {
  const auto text = [this](const char *name, int size, const char *label) {
    auto *field = new TStringField(users);
    field->SetFieldName(QString::fromLatin1(name));
    field->SetSize(size);
    field->SetDisplayLabel(QString::fromUtf8(label));
    field->SetDataSet(users);
    return field;
  };
  const auto small = [this](const char *name) {
    auto *field = new TSmallintField(users);
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataSet(users);
  };
  // USER_NAME is required, and its size of 50 matches the varchar(50) cast that the join uses for
  // it.
  text("USER_NAME", 50, "Użytkownik")->SetRequired(true);
  auto *date = new TDateTimeField(users);
  date->SetFieldName(QStringLiteral("PSWD_DATE"));
  date->SetDisplayLabel(QString::fromUtf8("Data ostatniej zmiany hasła"));
  date->SetDataSet(users);
  text("FIRST_NAME", 50, "Imię");
  text("SECOND_NAME", 50, "Nazwisko");
  text("USER_ID", 11, "Pesel");
  small("PSWD_VALID");
  text("GRUPA", 30, "Grupa");
  small("PSWD_ALWAYS_VALID");
  // The role column is fixed-width and is not in kUsersColumns, so no insert or update writes it.
  text("RDB$RELATION_NAME", 31, "RDB$RELATION_NAME")->SetFixedChar(true);
}

TIBStoredProc *TDMSecurity::NewProc(const QString &name) {
  auto *proc = new TIBStoredProc(this);
  proc->setObjectName(QStringLiteral("proc") + name);
  proc->SetDatabase(Database);
  proc->SetTransaction(Transaction);
  proc->SetStoredProcName(name);
  return proc;
}

TIBScript *TDMSecurity::NewScript(const QString &text) {
  auto *script = new TIBScript(this);
  script->SetDatabase(Database);
  script->SetTransaction(Transaction);
  script->Script().SetText(text);
  return script;
}

int TDMSecurity::ExecIntProc(TIBStoredProc *proc, const QString &output) {
  proc->ExecProc();
  // Any error of the procedure propagates. GetSchemaVersion and GetSysdbaFlag catch it;
  // CheckPassword does not.
  return proc->ParamByName(output)->AsInteger();
}

bool TDMSecurity::Connect(const QString &Server, const QString &UserName, const QString &Password) {
  Database->Close();
  // The parameters are rebuilt from nothing, so no password or role from an earlier login is left
  // over.
  Database->Params().Clear();
  Database->Params().SetValues(QStringLiteral("user_name"), UserName);
  Database->Params().SetValues(QStringLiteral("password"), Password);
  Database->Params().SetValues(QStringLiteral("lc_ctype"), QStringLiteral("WIN1250"));
  // A login other than SYSDBA asks for RDB$ADMIN, the only role IsConnectedAsAdmin accepts.
  if (!IsSysdba(UserName))
    Database->Params().SetValues(QStringLiteral("sql_role_name"), QStringLiteral("RDB$ADMIN"));
  Database->SetDatabaseName(Server + u':' + SecurityAlias);
  Database->Open();
  if (!IsConnectedAsAdmin(Database)) {
    MessageBox(QString::fromUtf8("Nie posiadasz praw administratora do bazy użytkowników"),
               QString::fromUtf8("Brak uprawnień"), MB_OK | MB_ICONWARNING);
    Database->Close();
    return false;
  }
  // Pending window events are handled before the upgrade, which runs several statements.
  if (Application())
    Application()->ProcessMessages();
  // An error from the upgrade closes the connection and is rethrown unchanged. An error from the
  // close is swallowed so that it does not replace the first one.
  try {
    UpgradeSchema();
  } catch (...) {
    // A database whose schema is not whole is not worked on.
    try {
      Database->Close();
    } catch (const Exception &) {
    }
    throw;
  }
  // The data sets open only on a schema that passed UpgradeSchema.
  config->Open();
  users->Open();
  return true;
}

void TDMSecurity::CreateSecurityDatabase(const QString &Server, const QString &SysdbaPassword) {
  Database->Close();
  // The password goes into a string literal of the statement: its quotes are doubled.
  QString quoted = SysdbaPassword;
  quoted.replace(u'\'', QStringLiteral("''"));
  const QString createParams = QStringLiteral(" USER 'SYSDBA' PASSWORD '") + quoted +
                               QStringLiteral("' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1250");
  // createParams is kept because ReplaceIncompleteDatabase rewrites Params to open the existing
  // file; the second create needs the same text.
  Database->Params().SetText(createParams);
  Database->SetDatabaseName(Server + u':' + SecurityAlias);
  try {
    Database->CreateDatabase();
  } catch (const EIBError &error) {
    // Only the file-creation I/O error leads to the replacement path; any other error is rethrown
    // as is.
    if (!error.HasCode(isc_io_create_err))
      throw;
    ReplaceIncompleteDatabase(SysdbaPassword, error);
    Database->Params().SetText(createParams);
    Database->CreateDatabase();
  }
  try {
    // A schema failure keeps the new database and prefixes the message, saying that the next
    // „Połącz” will try to complete it.
    TSchemaSteps(Database).Upgrade(*DBScript);
  } catch (Exception &error) {
    error.SetMessage(QString::fromUtf8("Nie udało się utworzyć schematu nowej bazy danych %1. Przy następnym "
                                       "„Połącz” program spróbuje go uzupełnić.\n\n")
                         .arg(Database->DatabaseName()) +
                     error.Message());
    throw;
  }
}

// The file is there already: a database whose creation or upgrade was cut short may be replaced after a
// question that says what it holds; a whole one is left as it is.
void TDMSecurity::ReplaceIncompleteDatabase(const QString &SysdbaPassword, const EIBError &exists) {
  const QString name = Database->DatabaseName();
  // The existing file is opened as SYSDBA with the given password, only so it can be inspected.
  Database->Params().SetText(QStringLiteral("user_name=SYSDBA\nlc_ctype=WIN1250"));
  Database->Params().SetValues(QStringLiteral("password"), SysdbaPassword);
  try {
    Database->Open();
  } catch (const Exception &error) {
    throw Exception(QString::fromUtf8("Baza danych %1 już istnieje, ale nie można jej otworzyć, więc nie "
                                      "została zastąpiona nową.\n\n")
                        .arg(name) +
                    exists.Message() + QStringLiteral("\n\n") + error.Message());
  }
  // The gaps and the count of user rows are both read before deciding, so the question can say
  // what would be lost.
  const QStringList gaps = SchemaGaps();
  const qint64 usersRows = TSchemaCatalog(Database).UsersRows();
  // A complete database is closed and refused, and the creation error is carried in the message.
  if (gaps.isEmpty()) {
    Database->Close();
    throw Exception(QString::fromUtf8("Baza danych %1 już istnieje i jest kompletna; nie została zastąpiona "
                                      "nową. Aby z niej korzystać, użyj „Połącz”.\n\n")
                        .arg(name) +
                    exists.Message());
  }
  const QString holds =
      usersRows > 0 ? QString::fromUtf8("Zawiera wiersze użytkowników (%1): zostaną utracone razem z nią.")
                          .arg(usersRows)
                    : QString::fromUtf8("Nie zawiera wierszy użytkowników.");
  // The default button is the second one; any answer other than yes closes the database and aborts
  // without dropping it.
  if (MessageBox(QString::fromUtf8("Baza danych %1 już istnieje, ale nie jest kompletna: jej tworzenie lub "
                                   "aktualizacja zostały przerwane.\n")
                         .arg(name) +
                     holds + u'\n' +
                     QString::fromUtf8("„Połącz” spróbuje ją uzupełnić. Czy zamiast tego usunąć ją i "
                                       "utworzyć nową, pustą bazę?"),
                 QStringLiteral("Baza niekompletna"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != mrYes) {
    Database->Close();
    Abort();
  }
  // The drop leaves the name free for the second CreateDatabase in CreateSecurityDatabase.
  Database->DropDatabase();
}

int TDMSecurity::GetSchemaVersion() {
  // A request prepared earlier keeps running the procedure as it was then, and holds it in use: the
  // schema steps may lay or alter it in between.
  procGET_VERSION->Unprepare();
  try {
    const int version = ExecIntProc(procGET_VERSION, QStringLiteral("VER"));
    procGET_VERSION->Unprepare();
    return version;
  } catch (const Exception &) {
    // Any failure reads as version 0. For example, a database without GET_VERSION reaches no
    // script, and UpdateSchema starts at UpdateToVer1.
    return 0;
  }
}

QList<TIBScript *> TDMSecurity::ReachedScripts(const TSchemaCatalog &catalog) {
  const int version = GetSchemaVersion();
  if (version < 1)
    return {};
  TIBScript *const updates[] = {UpdateToVer2, UpdateToVer3, UpdateToVer4};
  // A database laid by the version 1 script holds each of its procedures from its first step on; an
  // older one came to version 1 through the first upgrade.
  bool laidWhole = true;
  // A single missing procedure from DBScript's objects marks the database as one that came to
  // version 1 through UpdateToVer1.
  for (const QString &object : TSchemaSteps::Created(*DBScript))
    laidWhole = laidWhole && (!object.startsWith(QStringLiteral("PROCEDURE ")) || catalog.Has(object));
  QList<TIBScript *> reached{laidWhole ? DBScript : UpdateToVer1};
  // For example, version 3 gives {DBScript or UpdateToVer1, UpdateToVer2, UpdateToVer3}. The
  // version is capped at kLatestVersion.
  for (int n = 2; n <= std::min(version, SecuritySchema::kLatestVersion); ++n)
    reached.append(updates[n - 2]);
  return reached;
}

QStringList TDMSecurity::SchemaGaps() {
  const TSchemaCatalog catalog(Database);
  // Without the CONFIG row, the single gap reported is its insert, and no script is examined.
  if (!catalog.Has(QStringLiteral("ROW CONFIG")))
    return {QStringLiteral("INSERT INTO CONFIG")};
  QStringList gaps;
  for (TIBScript *script : ReachedScripts(catalog))
    gaps += TSchemaSteps::Missing(*script, catalog);
  return gaps;
}

// Whether creation was cut before the policy row, which it writes with its last step, so that it is
// to be finished; raises when the database holds what the program did not lay there.
bool TDMSecurity::CreationWasCut() {
  const TSchemaCatalog catalog(Database);
  // A present CONFIG row means creation got to its last step.
  if (catalog.Has(QStringLiteral("ROW CONFIG")))
    return false;
  const QStringList ours = TSchemaSteps::Created(*DBScript);
  QStringList strangers;
  // Every object of the database's own that DBScript does not create counts as a stranger; the
  // message names at most five of them.
  for (const QString &object : catalog.OwnObjects())
    if (!ours.contains(object))
      strangers.append(object);
  const QString name = Database->DatabaseName();
  if (!strangers.isEmpty())
    throw Exception(
        QString::fromUtf8("Baza danych %1 nie jest bazą użytkowników: nie ma w niej wiersza zasad "
                          "haseł (CONFIG), a zawiera obiekty, których ten program nie tworzy: %2.\n"
                          "Program jej nie zmienia; sprawdź wpis meridox_sec w pliku aliases.conf.")
            .arg(name, strangers.mid(0, 5).join(QStringLiteral(", "))));
  // User rows without a CONFIG row are not completed, so that those rows are not put at risk.
  if (catalog.UsersRows() > 0)
    throw Exception(
        QString::fromUtf8("Baza danych %1 nie ma wiersza zasad haseł (CONFIG), choć zawiera wiersze "
                          "użytkowników (%2). Program jej nie uzupełnia, by nie narazić tych danych; "
                          "wiersz CONFIG trzeba przywrócić z kopii zapasowej.")
            .arg(name)
            .arg(catalog.UsersRows()));
  return true;
}

void TDMSecurity::UpgradeSchema() {
  const QString incomplete = QString::fromUtf8(
      "Baza danych %1 nie jest kompletna: jej tworzenie lub aktualizacja zostały przerwane, a program nie "
      "zdołał jej uzupełnić.\nSprawdź połączenie z serwerem i użyj „Połącz” ponownie albo zaloguj się jako "
      "SYSDBA i zastąp ją nową bazą przyciskiem „Utwórz nową bazę”.");
  TSchemaSteps steps(Database);
  // This runs outside the try, so its refusals keep their own message without the "incomplete"
  // prefix.
  const bool creationWasCut = CreationWasCut();
  try {
    if (creationWasCut)
      steps.Upgrade(*DBScript);
    TIBScript *const scripts[] = {UpdateToVer1, UpdateToVer2, UpdateToVer3, UpdateToVer4};
    // The version is read again before each step, so the scripts run in order only above what is
    // already there. For example, at version 2 only scripts 3 and 4 run.
    for (int n = 1; n <= SecuritySchema::kLatestVersion; ++n)
      if (GetSchemaVersion() < n)
        steps.Upgrade(*scripts[n - 1]);
    const TSchemaCatalog catalog(Database);
    // Any reached script that still misses objects is completed step by step.
    for (TIBScript *script : ReachedScripts(catalog))
      if (!TSchemaSteps::Missing(*script, catalog).isEmpty())
        steps.Complete(*script);
  } catch (Exception &error) {
    // EAbort passes through unchanged, so a refusal the person gave is not reported as an
    // incomplete database.
    if (dynamic_cast<EAbort *>(&error))
      throw;
    error.SetMessage(incomplete.arg(Database->DatabaseName()) + QStringLiteral("\n\n") + error.Message());
    throw;
  }
  const QStringList gaps = SchemaGaps();
  // A final check after all the steps: either remaining gaps, at most five of them named, or a
  // version below the latest fails Connect with the missing update named.
  if (!gaps.isEmpty() || GetSchemaVersion() < SecuritySchema::kLatestVersion)
    throw Exception(incomplete.arg(Database->DatabaseName()) + QString::fromUtf8("\nBrakuje: ") +
                    (gaps.isEmpty()
                         ? QStringLiteral("UPDATE CONFIG SET VER=%1").arg(SecuritySchema::kLatestVersion)
                         : gaps.mid(0, 5).join(QStringLiteral("; "))));
  // CommitRetaining keeps the transaction open for the data sets that Connect opens next.
  if (Transaction->Active())
    Transaction->CommitRetaining();
}

void TDMSecurity::configBeforePost(TDataSet *DataSet) {
  const int extra = IntegerOf(DataSet, "EXTRA_CHARS");
  const int length = IntegerOf(DataSet, "PASS_LENGTH");
  const int days = IntegerOf(DataSet, "VALIDATE_DAYS");
  const int count = IntegerOf(DataSet, "PASS_COUNT");
  const int sum = extra + IntegerOf(DataSet, "DIGITS") + IntegerOf(DataSet, "LOWER_CASES") +
                  IntegerOf(DataSet, "UPPER_CASES");
  const char *message = nullptr;
  // The first failing rule gives the message. For example, length 8 with 3 digits, 3 lower, 2
  // upper and 1 extra sums to 9 and is refused.
  if (extra < 0)
    message = "Liczba znaków specjalnych nie może być mniejsza od 0.";
  else if (length < 1)
    message = "Długość hasła musi być większa od 0.";
  else if (days < 0)
    message = "Ważność hasłą nie może być mniejsza od 0.";
  else if (count < 0)
    message = "Ilość haseł w historii nie może być mniejsza od 0.";
  else if (sum > length)
    message = "Suma kombinacji zabezpieczeń nie może przekraczać długości hasła.";
  if (!message)
    return;
  MessageBox(QString::fromUtf8(message), QString::fromUtf8("Błąd"), MB_OK | MB_ICONWARNING);
  // Abort stops the post, and the row stays in edit.
  Abort();
}

// Each CONFIG post is committed at once; a cancel rolls back to the last commit.
void TDMSecurity::configAfterPost(TDataSet *) { Transaction->CommitRetaining(); }

void TDMSecurity::configAfterCancel(TDataSet *) { Transaction->RollbackRetaining(); }

void TDMSecurity::usersAfterEdit(TDataSet *DataSet) {
  // The snapshot is taken when the edit starts, in kUsersColumns order, and RefuseUnseenChange
  // compares against it.
  FSeenRow.clear();
  for (const QString &column : kUsersColumns)
    FSeenRow.append(IBParamValue(*DataSet->FieldByName(column)));
}

void TDMSecurity::usersBeforePost(TDataSet *DataSet) {
  // Only edits are compared with the stored row; an insert skips the check.
  if (DataSet->State() == dsEdit)
    RefuseUnseenChange();
  TField *name = DataSet->FieldByName(QStringLiteral("USER_NAME"));
  // The name is rewritten through StoredUserName before every insert or update.
  name->SetAsString(StoredUserName(name->AsString()));
}

// Another window may have changed or deleted the row since this one read it: a post must neither
// overwrite a change the person has not seen nor report success for a row that is gone. The stored row
// is read as the list reads it, so that a value the server keeps more finely than the list's field
// (a time stamp to 1/10000 s) still compares equal to what the list shows. The row stays locked from
// the check to the commit after the post.
void TDMSecurity::RefuseUnseenChange() {
  // The name is taken from the snapshot, so an edit that changes USER_NAME still finds the stored
  // row under its old name.
  const QString seenName = FSeenRow.value(0).toString();
  TIBQuery stored;
  stored.SetDatabase(Database);
  stored.SetTransaction(Transaction);
  stored.SQL().SetText(QStringLiteral("select ") + kUsersColumns.join(QStringLiteral(", ")) +
                       QStringLiteral(" from USERS where USER_NAME = :USER_NAME with lock"));
  stored.ParamByName(QStringLiteral("USER_NAME"))->SetValue(FSeenRow.value(0));
  try {
    stored.Open();
  } catch (const Exception &error) {
    // A lock conflict ends in RefuseLockedRow's Abort; any other open error is rethrown.
    if (IsRowLockConflict(error))
      RefuseLockedRow(seenName, error);
    throw;
  }
  const bool exists = !stored.Eof();
  bool unchanged = exists;
  // The comparison stops at the first differing column. A missing row leaves unchanged false.
  for (qsizetype i = 0; unchanged && i < kUsersColumns.size(); ++i)
    unchanged = IBParamValue(*stored.FieldByName(kUsersColumns[i])) == FSeenRow.value(i);
  stored.Close();
  if (unchanged)
    return;
  // The list is read again before the message, so the person sees the stored row with the typed
  // values over it.
  ReloadKeepingTyped(seenName);
  MessageBox(
      exists
          ? QString::fromUtf8("Użytkownika %1 zmieniono w innym oknie, odkąd wyświetlono go tutaj. Zmian nie "
                              "zapisano: wiersz odczytano ponownie, a wpisane wartości pozostawiono do "
                              "sprawdzenia i ponownego zatwierdzenia.")
                .arg(seenName)
          : QString::fromUtf8("Użytkownika %1 usunięto w innym oknie. Zmian nie zapisano.").arg(seenName),
      QStringLiteral("Uwaga"), MB_OK | MB_ICONWARNING);
  Abort();
}

// The row stays in edit with what was typed, for the person to post again once the other connection
// has finished.
void TDMSecurity::RefuseLockedRow(const QString &userName, const Exception &error) {
  MessageBox(
      QString::fromUtf8("Zmian użytkownika %1 nie zapisano: inne połączenie (np. logowanie w innym "
                        "programie, sesja SQL) ma niezatwierdzoną zmianę tego wiersza. Wpisane wartości "
                        "pozostawiono; zatwierdź je ponownie, gdy tamta zmiana zostanie zatwierdzona "
                        "lub wycofana.")
              .arg(userName) +
          QStringLiteral("\n\n") + error.Message(),
      QStringLiteral("Uwaga"), MB_OK | MB_ICONWARNING);
  Abort();
}

// Reads the list again and, when the row is still there, puts what the person typed over it.
void TDMSecurity::ReloadKeepingTyped(const QString &userName) {
  QList<QPair<QString, QVariant>> typed;
  for (qsizetype i = 0; i < kUsersColumns.size(); ++i) {
    TField *field = users->FieldByName(kUsersColumns[i]);
    // Only the columns typed since the edit began are carried over. For example, if only
    // FIRST_NAME was changed, only FIRST_NAME is put back on the refreshed row.
    if (IBParamValue(*field) != FSeenRow.value(i))
      typed.append({kUsersColumns[i], field->Value()});
  }
  // The pending edit is dropped before the list is read again; what was typed survives in typed.
  users->Cancel();
  users->Refresh();
  // A row that is gone leaves the list browsing, with nothing put back.
  if (!users->Locate(QStringLiteral("USER_NAME"), userName, TLocateOptions{}))
    return;
  users->Edit();
  for (const auto &[column, value] : typed)
    users->FieldByName(column)->SetValue(value);
}

void TDMSecurity::CommitUsersChange() {
  // Inside InOneCommit, posts and deletes do not commit; the outermost call commits them together.
  if (FOneCommitDepth == 0)
    Transaction->CommitRetaining();
}

void TDMSecurity::usersAfterPost(TDataSet *) { CommitUsersChange(); }

void TDMSecurity::usersAfterDelete(TDataSet *) { CommitUsersChange(); }

void TDMSecurity::InOneCommit(const std::function<void()> &work) {
  // Nested calls only raise the depth, and just the outermost one commits or rolls back.
  ++FOneCommitDepth;
  // The list's controls catch up once, at the end.
  users->DisableControls();
  try {
    work();
  } catch (...) {
    --FOneCommitDepth;
    // Only the outermost level rolls back; inner levels rethrow to it with their controls enabled
    // again.
    if (FOneCommitDepth == 0) {
      // The list may hold rows that the rollback takes back; an error of the clean-up must not
      // hide the one that caused it.
      try {
        if (users->State() == dsInsert || users->State() == dsEdit)
          users->Cancel();
        Transaction->RollbackRetaining();
        // The list is reopened so it shows the rows as they stand after the rollback.
        users->Close();
        users->Open();
      } catch (const Exception &) {
      }
    }
    users->EnableControls();
    throw;
  }
  users->EnableControls();
  if (--FOneCommitDepth == 0)
    Transaction->CommitRetaining();
}

QSet<QString> TDMSecurity::ListedUserNames() {
  QSet<QString> names;
  TIBSQL query;
  query.SetDatabase(Database);
  query.SetTransaction(Transaction);
  query.SQL().SetText(QStringLiteral("select USER_NAME from USERS"));
  for (query.ExecQuery(); !query.Eof(); query.Next())
    names.insert(query.Fields(0).AsString().toCaseFolded());
  query.Close();
  return names;
}

QStringList TDMSecurity::UsersNamedInAdminGrants() {
  QStringList names;
  TIBSQL query;
  query.SetDatabase(Database);
  query.SetTransaction(Transaction);
  query.SQL().SetText(QStringLiteral(
      "select u.USER_NAME from USERS u where exists (select 1 from RDB$USER_PRIVILEGES p where "
      "p.RDB$RELATION_NAME=_UTF8'RDB$ADMIN' and p.rdb$user_type=8 and p.rdb$object_type=13 and "
      "upper(p.RDB$USER)=upper(cast(u.USER_NAME as varchar(50) character set UTF8)))"));
  for (query.ExecQuery(); !query.Eof(); query.Next())
    names.append(query.Fields(0).AsString());
  query.Close();
  return names;
}

QString TDMSecurity::ServerDatabaseIdentity() {
  TIBSQL query;
  query.SetDatabase(Database);
  query.SetTransaction(Transaction);
  query.SQL().SetText(QStringLiteral("select cast(MON$DATABASE_NAME as varchar(255) character set UTF8), "
                                     "MON$CREATION_DATE from MON$DATABASE"));
  query.ExecQuery();
  // The identity joins the server's path and the creation time, so a database recreated at the
  // same path gives a different identity.
  const QString identity = query.Fields(0).AsString().trimmed() + u'\n' +
                           query.Fields(1).Value().toDateTime().toString(Qt::ISODateWithMs);
  query.Close();
  return identity;
}

bool TDMSecurity::RecordPasswordDateIfUnchanged(const QString &UserName, const QVariant &DateRead) {
  TIBSQL statement;
  statement.SetDatabase(Database);
  statement.SetTransaction(Transaction);
  // The list reads dates to the millisecond; the column may hold them more finely.
  statement.SQL().SetText(
      QStringLiteral("update USERS set PSWD_DATE = current_timestamp where USER_NAME = :N and "
                     "(case when cast(:D as timestamp) is null then iif(PSWD_DATE is null, 1, 0) "
                     "when PSWD_DATE > dateadd(-1 millisecond to cast(:D as timestamp)) and "
                     "PSWD_DATE < dateadd(1 millisecond to cast(:D as timestamp)) then 1 else 0 end) = 1"));
  statement.ParamByName(QStringLiteral("N")).SetAsString(UserName);
  // A null DateRead matches only a null PSWD_DATE. For example, a read of 10:00:00.123 matches a
  // stored 10:00:00.1234. The result is false when the date has changed since it was read, or when
  // the row is gone.
  statement.ParamByName(QStringLiteral("D")).SetValue(DateRead);
  statement.ExecQuery();
  return statement.RowsAffected() > 0;
}

void TDMSecurity::usersAfterCancel(TDataSet *) { Transaction->RollbackRetaining(); }

bool TDMSecurity::CheckPassword(const QString &Password) {
  const TPasswordCounts counts = CountPasswordCharacters(Password);
  // Length is checked first, and each rule returns at the first failure with its own message.
  const int minLength = ExecIntProc(procGET_PSWD_LENGTH, QStringLiteral("PSWD_LENGTH"));
  if (counts.Length < minLength) {
    PolicyRefusal(QString::fromUtf8("Minimalna ilość znaków w haśle powinna wynosić: ") +
                  QString::number(minLength));
    return false;
  }
  const int extra = ExecIntProc(procGET_EXTRA_CHARS, QStringLiteral("EXTRA_CHARS"));
  // A limit of 0 or below sets no requirement.
  if (extra > 0 && counts.Special < extra) {
    PolicyRefusal(QString::fromUtf8("Wymagana liczba znaków specjalnych to ") + QString::number(extra) +
                  u'.');
    return false;
  }
  TStringList columns;
  // A rule's procedure runs only when CONFIG has that rule's column, so a schema without, say,
  // DIGITS skips that rule.
  Database->GetFieldNames(QStringLiteral("CONFIG"), columns);
  columns.SetSorted(true);
  struct Rule {
    const char *Column;
    TIBStoredProc *Proc;
    const char *Output;
    int Count;
    const char *Message;
  };
  const Rule rules[] = {
      {"DIGITS", procGET_DIGITS, "DIG", counts.Digits, "Wymagana liczba cyfr w haśle to "},
      {"LOWER_CASES", procGET_LOWER_CASES, "LOWCS", counts.Lower, "Wymagana liczba małych liter w haśle to "},
      {"UPPER_CASES", procGET_UPPER_CASES, "UPPCS", counts.Upper, "Wymagana liczba dużych liter w haśle to "},
  };
  for (const Rule &rule : rules) {
    if (columns.IndexOf(QString::fromLatin1(rule.Column)) < 0)
      continue;
    const int required = ExecIntProc(rule.Proc, QString::fromLatin1(rule.Output));
    if (required > 0 && rule.Count < required) {
      PolicyRefusal(QString::fromUtf8(rule.Message) + QString::number(required) + u'.');
      return false;
    }
  }
  return true;
}

bool TDMSecurity::GetSysdbaFlag() {
  try {
    // Only bit 0 of OPTIONS is read, and a procedure failure reads as false.
    return (ExecIntProc(procGET_OPTIONS, QStringLiteral("OPTIONS")) & 1) != 0;
  } catch (const Exception &) {
    return false;
  }
}

bool TDMSecurity::GetConfigSysdbaFlag() {
  // With config not open the answer is true, and SetConfigSysdbaFlag does nothing.
  if (!config->Active())
    return true;
  return (IntegerOf(config, "OPTIONS") & 1) != 0;
}

void TDMSecurity::SetConfigSysdbaFlag(bool Value) {
  if (!config->Active())
    return;
  if (config->State() != dsEdit && config->State() != dsInsert)
    config->Edit();
  const int options = IntegerOf(config, "OPTIONS");
  // Only bit 0 changes. For example, OPTIONS 6 with Value true becomes 7, and 7 with false becomes
  // 6.
  config->FieldByName(QStringLiteral("OPTIONS"))->SetAsInteger(Value ? (options | 1) : (options & ~1));
}
