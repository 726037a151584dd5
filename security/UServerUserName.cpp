/*
 * Checks user names and passwords against what the server's user service and the Windows-1250
 * USERS table can carry, and picks from the server's users those whose upper-cased stored form
 * stands for them alone. ServerUserNameProblem supplies the words that RefuseUnsafeServerUserName
 * shows, and ServerUserOfRow maps a row of the list back to a name through ServerUsersWithOwnRows.
 */
#include "UServerUserName.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "IBServices.h"
#include "UDMSecurity.h"
#include "Win1250.h"

#include <QHash>

QString ServerUserNameProblem(const QString &name) {
  // A name that passes both tests needs no diagnosis; the checks below only choose the words for a
  // refusal, and a name that fails none of them is told as too long.
  if (TIBSecurityService::CarriesUserName(name) && Win1250::CanEncode(name))
    return QString();
  if (name.isEmpty())
    return QString::fromUtf8("Nazwa użytkownika nie może być pusta.");
  // Any blank or control character, anywhere in the name, is refused, not only a leading one.
  for (const QChar c : name)
    if (c.isSpace() || c.category() == QChar::Other_Control)
      return QString::fromUtf8("Nazwa użytkownika nie może zawierać spacji, tabulatorów ani innych znaków "
                               "niewidocznych.");
  if (name.startsWith(u'-'))
    return QString::fromUtf8("Nazwa użytkownika nie może zaczynać się od znaku \"-\".");
  if (!Win1250::CanEncode(name))
    return QString::fromUtf8("Nazwa użytkownika może zawierać tylko znaki strony kodowej Windows-1250.");
  return QString::fromUtf8("Nazwa użytkownika może mieć najwyżej %1 znaków (polska litera liczy się za dwa).")
      .arg(TIBSecurityService::MaxUserNameBytes);
}

QString ServerPasswordProblem(const QString &password) {
  if (!Win1250::CanEncode(password))
    return QString::fromUtf8("Hasło może zawierać tylko znaki strony kodowej Windows-1250.");
  // The limit counts UTF-8 bytes, not characters: "zażółć" is 6 characters but 10 bytes.
  if (password.toUtf8().size() > TIBSecurityService::MaxPasswordBytes)
    return QString::fromUtf8(
               "Hasło jest za długie: może mieć najwyżej %1 bajtów w zapisie UTF-8 (polska litera "
               "zajmuje dwa).")
        .arg(TIBSecurityService::MaxPasswordBytes);
  return QString();
}

void RefuseUnsafeServerUserName(const QString &name) {
  const QString problem = ServerUserNameProblem(name);
  if (problem.isEmpty())
    return;
  // The name is quoted in the first line and the reason follows on the next; the box is shown
  // before Abort is called.
  MessageBox(QString::fromUtf8("Serwer nie wykona tej operacji dla użytkownika \"%1\".").arg(name) + u'\n' +
                 problem,
             QString::fromUtf8("Błąd"), MB_OK | MB_ICONERROR);
  Abort();
}

QStringList ServerUsersWithOwnRows(const QStringList &onServer) {
  QStringList stored;
  stored.reserve(onServer.size());
  // When no stored form differs from its name, givers stays empty and every count reads 0.
  bool anyChanged = false;
  for (const QString &name : onServer) {
    stored.append(TDMSecurity::StoredUserName(name));
    anyChanged = anyChanged || stored.back() != name;
  }
  // Only a name that upper case changes can collide; most lists have none.
  QHash<QString, int> givers;
  // Counts the server names that give each stored form: "jan" and "JAN" both give "JAN", a count
  // of 2.
  if (anyChanged)
    for (const QString &form : stored)
      ++givers[form];
  QStringList own;
  own.reserve(onServer.size());
  for (qsizetype i = 0; i < onServer.size(); ++i) {
    const QString &name = onServer[i];
    const QString &form = stored[i];
    // "jan" beside "JAN" is dropped (count 2), while "JAN" is kept because its form is itself; "ß"
    // is dropped because "SS" is one character longer.
    if (!Win1250::CanEncode(name) ||
        (form != name && (!Win1250::CanEncode(form) || form.size() != name.size() || givers.value(form) > 1)))
      continue;
    own.append(name);
  }
  return own;
}

QString ServerUserOfRow(const QStringList &onServer, const QString &rowName) {
  const QString stored = TDMSecurity::StoredUserName(rowName);
  // The first kept name whose stored form matches wins, so the row "JAN" finds "jan" only when no
  // other server name gives "JAN".
  for (const QString &name : ServerUsersWithOwnRows(onServer))
    if (TDMSecurity::StoredUserName(name) == stored)
      return name;
  return QString();
}
