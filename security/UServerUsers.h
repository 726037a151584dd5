#pragma once

#include <QString>

class TIBDatabase;

// Changes of a server user in SQL, on the user's exact name: the server's user service upper-cases
// the names it is given and cannot reach a user such as "jan". Each runs in a transaction of its own
// on DB and commits it; the server's refusal raises with nothing changed.

void AlterServerUserPassword(TIBDatabase *DB, const QString &UserName, const QString &Password);
void DropServerUser(TIBDatabase *DB, const QString &UserName);
