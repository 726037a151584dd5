/*
 * Sorts SQL statements by what they may do and gates running them on a yes/no answer and on the
 * manager-rights flag. A prepared statement is judged by the type the server reports, with EXECUTE
 * BLOCK and RETURNING corrected from its leading words; a script statement, never prepared, is
 * judged by its leading words alone. ScriptKind folds the kinds of a script's statements into one.
 * TStatementGuard::Check turns a kind into run or refuse and leaves in FAskCommit whether the
 * caller must later ask ConfirmCommit; each call resets that flag, so AskCommit is read only after
 * Check.
 */
#include "StatementGuard.h"

#include "Dialogs.h"
#include "IBSQLText.h"

namespace {

// The first words of a statement, upper-case, past blanks and comments.
QStringList LeadingWords(const QString &sql, int count) {
  using IBSQLText::TSQLTokenKind;
  QStringList words;
  for (qsizetype i = 0; i < sql.size() && words.size() < count;) {
    const IBSQLText::TSQLToken token = IBSQLText::TokenAt(sql, i);
    if (token.Kind == TSQLTokenKind::Name)
      words.append(sql.mid(i, token.End - i).toUpper());
    else if (token.Kind != TSQLTokenKind::Blank && token.Kind != TSQLTokenKind::Comment)
      break; // anything else where a word belongs: no more words to read
    i = token.End;
  }
  return words;
}

bool IsExecuteBlock(const QString &sql) {
  return LeadingWords(sql, 2) == QStringList{QStringLiteral("EXECUTE"), QStringLiteral("BLOCK")};
}

// INSERT, UPDATE (also UPDATE OR INSERT), DELETE and MERGE.
bool IsDataStatement(const QString &sql) {
  static const QStringList words{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                 QStringLiteral("MERGE")};
  // A statement with no leading word yields no first word, which none of the four matches, so it
  // counts as no data statement.
  return words.contains(LeadingWords(sql, 1).value(0));
}

bool Ask(const char *text, const char *caption) {
  // True only for the Yes button; any other way of closing the box counts as No.
  return MessageBox(QString::fromUtf8(text), QString::fromUtf8(caption), MB_YESNO | MB_ICONWARNING) == mrYes;
}

void Refuse(const char *text) {
  MessageBox(QString::fromUtf8(text), QString::fromUtf8("Błąd"), MB_OK | MB_ICONERROR);
}

} // namespace

// The EXECUTE BLOCK test runs before the switch, so a block the server reports as a select still
// counts as a data change.
TStatementKind StatementKind(const QString &sql, TIBSQLTypes type) {
  if (IsExecuteBlock(sql))
    return TStatementKind::skChangesData;
  switch (type) {
  case SQLUnknown:
  case SQLInsert:
  case SQLUpdate:
  case SQLDelete:
  case SQLSelectForUpdate:
  // An unknown type falls in with the writes, so a statement the server cannot place is asked
  // about, not run unasked.
  case SQLSetGenerator: return TStatementKind::skChangesData;
  case SQLDDL: return TStatementKind::skChangesStructure;
  case SQLExecProcedure:
    // INSERT ... RETURNING, reported as a procedure call, turns into a data change here; EXECUTE
    // PROCEDURE P stays a procedure run and is refused by Check.
    return IsDataStatement(sql) ? TStatementKind::skChangesData : TStatementKind::skRunsProcedure;
  default: return TStatementKind::skReads;
  }
}

bool IsTransactionStatement(const QString &sql) {
  const QStringList words = LeadingWords(sql, 2);
  static const QStringList transaction{QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                       QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
  // RELEASE alone is enough for RELEASE SAVEPOINT; SET needs TRANSACTION after it, so SET
  // STATISTICS is no transaction statement.
  return transaction.contains(words.value(0)) ||
         words == QStringList{QStringLiteral("SET"), QStringLiteral("TRANSACTION")};
}

TStatementKind ScriptStatementKind(const QString &sql) {
  const QStringList words = LeadingWords(sql, 2);
  const QString first = words.value(0), second = words.value(1);
  static const QStringList reading{QStringLiteral("SELECT"), QStringLiteral("WITH")};
  static const QStringList structure{QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
                                     QStringLiteral("DROP"),    QStringLiteral("RECREATE"),
                                     QStringLiteral("DECLARE"), QStringLiteral("GRANT"),
                                     QStringLiteral("REVOKE"),  QStringLiteral("COMMENT")};
  if (reading.contains(first) || IsTransactionStatement(sql))
    return TStatementKind::skReads;
  if (structure.contains(first) || (first == QStringLiteral("SET") && second == QStringLiteral("STATISTICS")))
    return TStatementKind::skChangesStructure;
  // Everything not recognised above, EXECUTE PROCEDURE and EXECUTE BLOCK among them, counts as a
  // data change.
  return TStatementKind::skChangesData;
}

TStatementKind ScriptKind(const QStringList &statements,
                          const std::function<TStatementKind(const QString &)> &kindOf) {
  // An empty list reads. A kind that is neither structure nor data, such as skRunsProcedure from a
  // custom kindOf, leaves the result unchanged.
  TStatementKind kind = TStatementKind::skReads;
  for (const QString &statement : statements) {
    const TStatementKind next = kindOf(statement);
    // Structure wins at once, and later statements are not passed to kindOf: [SELECT, INSERT,
    // CREATE] gives structure, [SELECT, INSERT] gives data.
    if (next == TStatementKind::skChangesStructure)
      return next;
    if (next == TStatementKind::skChangesData)
      kind = next;
  }
  return kind;
}

bool TStatementGuard::Check(TStatementKind kind) {
  // Reset first, so a refusal or a plain read leaves AskCommit false.
  FAskCommit = false;
  switch (kind) {
  case TStatementKind::skChangesData:
    // No box here: the refusal without rights is left for ReportNoRights.
    if (!FManagerRights)
      return false;
    FAskCommit = Ask("Zostaną dokonane zmiany w bazie co może spowodować utratę jej spójności.\n"
                     "Czy chcesz dokonać tych zmian?",
                     "Uwaga!");
    // The answer is both the permission and the later commit question: Yes runs the change and
    // keeps its work waiting for ConfirmCommit.
    return FAskCommit;
  case TStatementKind::skChangesStructure:
    if (!FManagerRights) {
      Refuse("Zmiany w strukturze bazy danych z poziomu TULVAR nie są możliwe");
      return false;
    }
    FAskCommit = Ask("Zostaną dokonane zmiany w strukturze bazy danych.\nCzy kontynuować ?", "Uwaga");
    return FAskCommit;
  case TStatementKind::skRunsProcedure:
    // Refused whatever the rights, with its own error box.
    Refuse("Wykonywanie procedur z poziomu TULVAR nie są możliwe");
    return false;
  case TStatementKind::skReads: break;
  }
  return true;
}

void TStatementGuard::ReportNoRights() const {
  MessageBox(QString::fromUtf8("Dokonanie jakichkolwiek zmian w bazie danych\nz poziomu monitora zapytań\n"
                               "jest niemożliwe ze względu na brak uprawnień zarządcy"),
             QString::fromUtf8("Brak uprawnień"), MB_OK | MB_ICONINFORMATION);
}

bool TStatementGuard::ConfirmCommit() {
  return Ask("Czy chcesz zatwierdzić zmiany w bazie danych?", "Uwaga!");
}
