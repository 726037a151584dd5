/*
 * Runs ALTER USER and DROP USER as SQL on the user's exact, quoted name. Each statement runs alone
 * in a fresh transaction that commits on success and is rolled back before the error is rethrown.
 */
#include "UServerUsers.h"

#include "Exceptions.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "IBTransaction.h"
#include "UAdminRights.h"

namespace {

void ExecuteAlone(TIBDatabase *DB, const QString &sql) {
  TIBTransaction transaction;
  transaction.SetDefaultDatabase(DB);
  transaction.StartTransaction();
  TIBSQL statement;
  statement.SetDatabase(DB);
  statement.SetTransaction(&transaction);
  // A ":" in a password is no parameter.
  statement.SetParamCheck(false);
  statement.SQL().SetText(sql);
  try {
    statement.ExecQuery();
    // The commit sits inside the try, so a commit the server refuses is also rolled back.
    transaction.Commit();
  } catch (const Exception &) {
    transaction.Rollback();
    throw;
  }
}

} // namespace

void AlterServerUserPassword(TIBDatabase *DB, const QString &UserName, const QString &Password) {
  // The statement takes no parameters: the password goes as a literal.
  ExecuteAlone(
      DB,
      QStringLiteral("alter user %1 password %2").arg(QuotedIdentifier(UserName), QuotedLiteral(Password)));
}

void DropServerUser(TIBDatabase *DB, const QString &UserName) {
  ExecuteAlone(DB, QStringLiteral("drop user %1").arg(QuotedIdentifier(UserName)));
}
