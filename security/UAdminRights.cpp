/*
 * Decides on Firebird connections whether a login may administer a database, reads and changes
 * role grants through rdb$user_privileges, and quotes names for SQL text. Every read goes through
 * SelectRows, which opens its own transaction and statement on the given connection, so a check
 * neither joins nor commits the caller's work. Only RevokeRoleGrants and GrantRoleToServerUser
 * write; they use the caller's transaction and leave its commit to the caller. CheckAdminAccess
 * builds on IsConnectedAsAdmin and AdminRoleExists, IsConnectedAsAdmin builds on HasAdminRole, and
 * the grantor lookups share the statement that RoleGrantsSql builds.
 */
#include "UAdminRights.h"

#include "Dialogs.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "IBTransaction.h"

#include <functional>

namespace {

// Runs one read-only select on DB with the given parameters and hands each row to the visitor
// until it returns false.
void SelectRows(TIBDatabase *DB, const QString &sql, const std::vector<std::pair<QString, QString>> &params,
                const std::function<bool(TIBSQL &)> &visitRow) {
  // This transaction lives only for this call and is committed at its end, apart from whatever the
  // caller has open on DB.
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(DB);
  transaction.StartTransaction();
  TIBSQL query;
  query.SetDatabase(DB);
  query.SetTransaction(&transaction);
  query.SQL().SetText(sql);
  for (const auto &[name, value] : params)
    query.ParamByName(name).SetAsString(value);
  query.ExecQuery();
  // When the visitor returns false, fetching stops before Eof; AnyRow uses this to stop at the
  // first row.
  while (!query.Eof() && visitRow(query))
    query.Next();
  query.Close();
  transaction.Commit();
}

bool AnyRow(TIBDatabase *DB, const QString &sql,
            const std::vector<std::pair<QString, QString>> &params = {}) {
  // The result is true when the select yields at least one row; the row's values are never read.
  bool found = false;
  SelectRows(DB, sql, params, [&](TIBSQL &) {
    found = true;
    return false;
  });
  return found;
}

// Names are compared in UTF-8, the character set of the system tables: compared in the connection's
// Windows-1250, a name that Windows-1250 cannot hold anywhere in the table (a user made through a
// UTF-8 connection, say) would fail the whole statement. Compared exactly, a name is the server's
// own spelling: "jan" and "JAN" are two users.
QString RoleGrantsSql(bool exactName) {
  const QString user = QStringLiteral("cast(:username as varchar(63) character set UTF8)");
  // Only the user comparison switches with exactName; the role name is always compared ignoring
  // case. For example, with exactName false the filter is UPPER(rdb$user)=UPPER(cast(:username
  // ...)).
  return QStringLiteral(
             "select * from rdb$user_privileges where %1 and "
             "UPPER(rdb$relation_name)=UPPER(cast(:RoleName as varchar(63) character set UTF8)) and "
             "rdb$user_type=8 and "
             "rdb$object_type=13")
      .arg(exactName ? QStringLiteral("rdb$user=") + user
                     : QStringLiteral("UPPER(rdb$user)=UPPER(%1)").arg(user));
}

QStringList Grantors(TIBDatabase *DB, const QString &UserName, const QString &RoleName, bool exactName) {
  QStringList grantors;
  SelectRows(DB, RoleGrantsSql(exactName),
             {{QStringLiteral("username"), UserName}, {QStringLiteral("RoleName"), RoleName}},
             [&](TIBSQL &row) {
               // The grantor is trimmed so that padding in the system table's name column does not
               // reach the names compared or quoted later.
               grantors.append(row.FieldByName(QStringLiteral("rdb$grantor")).AsString().trimmed());
               return true;
             });
  return grantors;
}

} // namespace

bool IsSysdba(const QString &userName) {
  // Case is ignored, so "sysdba" and "SysDba" both count.
  return QString::compare(userName, QStringLiteral("SYSDBA"), Qt::CaseInsensitive) == 0;
}

QString QuotedIdentifier(const QString &name) {
  QString doubled = name;
  // For example, a"b becomes "a""b".
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

QString QuotedLiteral(const QString &text) {
  QString doubled = text;
  // For example, it's becomes 'it''s'.
  doubled.replace(u'\'', QStringLiteral("''"));
  return u'\'' + doubled + u'\'';
}

bool HasAdminRole(TIBDatabase *DB, const QString &UserName) {
  // SYSDBA is answered without a query, so it passes even on a database that has no RDB$ADMIN
  // role.
  if (IsSysdba(UserName))
    return true;
  // The user name is compared ignoring case here, unlike GetExactRoleGrantors: a grant to "jan"
  // counts for "JAN".
  return AnyRow(
      DB,
      QStringLiteral("select * from rdb$user_privileges where UPPER(rdb$user)=UPPER(cast(:username as "
                     "varchar(63) character set UTF8)) and UPPER(rdb$relation_name)=_UTF8'RDB$ADMIN' and "
                     "rdb$user_type=8 and rdb$object_type=13"),
      {{QStringLiteral("username"), UserName}});
}

bool IsConnectedAsAdmin(TIBDatabase *DB) {
  // The judgement rests on the parameters the connection was opened with, as Connect and
  // SetMatrixLogin set them.
  const QString user = DB->Params().Values(QStringLiteral("user_name"));
  if (IsSysdba(user))
    return true;
  // A login other than SYSDBA counts only when it asked for RDB$ADMIN at connect and a grant of
  // that role exists. A grant without the role in the login gives false.
  if (QString::compare(DB->Params().Values(QStringLiteral("sql_role_name")), QStringLiteral("RDB$ADMIN"),
                       Qt::CaseInsensitive) == 0)
    return HasAdminRole(DB, user);
  return false;
}

bool AdminRoleExists(TIBDatabase *DB) {
  return AnyRow(DB, QStringLiteral("select 0 from rdb$roles where UPPER(rdb$role_name)=_UTF8'RDB$ADMIN'"));
}

QStringList GetRoleGrantors(TIBDatabase *DB, const QString &UserName, const QString &RoleName) {
  return Grantors(DB, UserName, RoleName, false);
}

QStringList GetExactRoleGrantors(TIBDatabase *DB, const QString &UserName, const QString &RoleName) {
  return Grantors(DB, UserName, RoleName, true);
}

void RevokeRoleGrants(TIBDatabase *DB, TIBTransaction *Transaction, const QString &UserName,
                      const QString &RoleName) {
  TIBSQL statement;
  statement.SetDatabase(DB);
  statement.SetTransaction(Transaction);
  // Exact names are used, so grants held by another user whose name differs only in case are not
  // revoked.
  for (const QString &grantor : GetExactRoleGrantors(DB, UserName, RoleName)) {
    // An empty grantor is skipped, since "granted by" needs a name.
    if (grantor.isEmpty())
      continue;
    // One statement is reused: it is closed before each new text.
    statement.Close();
    // For example, role R, user jan and grantor SYSDBA give: revoke "R" from "jan" granted by
    // "SYSDBA". Quoting keeps each name's exact case.
    statement.SQL().SetText(
        QStringLiteral("revoke %1 from %2 granted by %3")
            .arg(QuotedIdentifier(RoleName), QuotedIdentifier(UserName), QuotedIdentifier(grantor)));
    statement.ExecQuery();
  }
}

bool GrantRoleToServerUser(TIBDatabase *DB, TIBTransaction *Transaction, const QString &UserName,
                           const QString &RoleName) {
  TIBSQL statement;
  statement.SetDatabase(DB);
  statement.SetTransaction(Transaction);
  // The block's own ":name" references are the server's, not parameters of ours.
  statement.SetParamCheck(false);
  // Both names reach the block as UTF8 parameters, not as statement text. Quotes inside them are
  // doubled by replace inside the block, so the grant built by execute statement quotes them as
  // identifiers.
  statement.SQL().SetText(
      QStringLiteral("execute block (NAME varchar(63) character set UTF8 = ?, ROLE_NAME varchar(63) "
                     "character set UTF8 = ?)\n"
                     "returns (GRANTED integer)\nas\n"
                     "declare USERS_NAMED integer;\n"
                     "begin\n"
                     "  in autonomous transaction do\n"
                     "    select count(*) from SEC$USERS s where s.SEC$USER_NAME = :NAME into :USERS_NAMED;\n"
                     "  GRANTED = 0;\n"
                     "  if (USERS_NAMED > 0) then\n"
                     "  begin\n"
                     "    execute statement _UTF8'grant \"' || replace(ROLE_NAME, _UTF8'\"', _UTF8'\"\"') || "
                     "_UTF8'\" to \"'\n"
                     "      || replace(NAME, _UTF8'\"', _UTF8'\"\"') || _UTF8'\"';\n"
                     "    GRANTED = 1;\n"
                     "  end\n"
                     "  suspend;\n"
                     "end"));
  // The parameters are set by position because parameter checking is off.
  statement.Params().Vars(0).SetAsString(UserName);
  statement.Params().Vars(1).SetAsString(RoleName);
  statement.ExecQuery();
  // The block suspends exactly once, so there is one row. GRANTED is 1 only when the grant
  // statement ran.
  return statement.Fields(0).AsInteger() == 1;
}

void GetRoleGrantor(TIBDatabase *DB, const QString &UserName, const QString &RoleName, QString &Grantor) {
  const QStringList grantors = GetRoleGrantors(DB, UserName, RoleName);
  // The result is the first grantor returned, or an empty string when the user holds no such
  // grant.
  Grantor = grantors.isEmpty() ? QString() : grantors.first();
}

bool CheckAdminAccess(TIBDatabase *DB, bool CheckRole) {
  // The admin login is checked before the role's existence; each failure tells the person once and
  // returns false.
  if (!IsConnectedAsAdmin(DB)) {
    MessageBox(QString::fromUtf8("Nie posiadasz praw administratora do bazy") + u'\n' + DB->DatabaseName(),
               QString::fromUtf8("Brak uprawnień"), MB_OK | MB_ICONWARNING);
    return false;
  }
  // With CheckRole false, a database without RDB$ADMIN still passes.
  if (CheckRole && !AdminRoleExists(DB)) {
    MessageBox(
        QStringLiteral("Do wskazanej bazy") + u'\n' + DB->DatabaseName() + u'\n' +
            QString::fromUtf8("nie można przypisać roli RDB$ADMIN. Baza mogła zostać utworzona starszą "
                              "wersją Firebird`a"),
        QString::fromUtf8("Brak uprawnień"), MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}
