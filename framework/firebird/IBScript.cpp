/*
 * Splits a script into statements at a terminator that SET TERM commands can change, and runs them
 * one by one through a single TIBSQL. Statements looks for the terminator outside literals, quoted
 * names and comments, records the line each statement starts on, and drops empty ones. Execute
 * handles COMMIT and ROLLBACK itself, sends everything else to the server, and commits retaining
 * after DDL when FAutoDDL is set. ExecuteScript ties these together and tells AfterStatement after
 * each statement whether it committed.
 */
#include "IBScript.h"

#include "IBDataSet.h"
#include "IBError.h"
#include "IBSQL.h"
#include "IBSQLText.h"

#include <QRegularExpression>

namespace {

// The statement without its comments, trimmed, for recognising the script's own commands.
QString WithoutComments(const QString &text) {
  QString result;
  for (qsizetype i = 0; i < text.size();) {
    const IBSQLText::TSQLToken token = IBSQLText::TokenAt(text, i);
    result +=
        token.Kind == IBSQLText::TSQLTokenKind::Comment ? QStringLiteral(" ") : text.mid(i, token.End - i);
    i = token.End;
  }
  return result.trimmed();
}

} // namespace

TIBScript::TIBScript(QObject *owner) : QObject(owner) {}

void TIBScript::SetTerminator(const QString &value) {
  if (value.trimmed().isEmpty())
    throw EDatabaseError(QStringLiteral("The script terminator cannot be empty"));
  // Stored trimmed, so " ^ " splits at "^".
  FTerminator = value.trimmed();
}

TIBDatabase *TIBScript::Database() const {
  return FDatabase ? FDatabase : FDataset ? FDataset->Database() : nullptr;
}

// The script's own transaction comes first, then the dataset's, then the database's default.
TIBTransaction *TIBScript::Transaction() const {
  if (FTransaction)
    return FTransaction;
  if (FDataset && FDataset->Transaction())
    return FDataset->Transaction();
  return Database() ? Database()->DefaultTransaction() : nullptr;
}

QList<TIBScriptStatement> TIBScript::Statements() const {
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QList<TIBScriptStatement> statements;
  QString terminator = FTerminator;
  // Only text with more than comments and blanks becomes a statement. A SET TERM changes the
  // terminator for the text after it and is not run.
  const auto collect = [&](const QString &text, int startLine) {
    const QString command = WithoutComments(text);
    if (command.isEmpty())
      return;
    if (const auto match = setTerm.match(command); match.hasMatch()) {
      terminator = match.captured(1);
      return;
    }
    // The statement's own first line is where its text starts, past leading blank lines.
    const QString trimmed = text.trimmed();
    statements.append({trimmed, startLine + int(text.left(text.indexOf(trimmed)).count(u'\n'))});
  };
  const QString text = FScript.Text();
  qsizetype start = 0;
  int line = 1, startLine = 1;
  // The terminator may start anywhere outside literals, quoted names and comments, even inside a word
  // ("SET TERM GO"); the token it ends is read again from past it.
  for (qsizetype i = 0; i < text.size();) {
    const IBSQLText::TSQLToken token = IBSQLText::TokenAt(text, i);
    qsizetype next = token.End, counted = i;
    if (token.Kind != IBSQLText::TSQLTokenKind::Literal &&
        token.Kind != IBSQLText::TSQLTokenKind::QuotedName &&
        token.Kind != IBSQLText::TSQLTokenKind::Comment) {
      for (qsizetype k = i; k < token.End; ++k)
        if (QStringView(text).mid(k).startsWith(terminator, Qt::CaseInsensitive)) {
          collect(text.mid(start, k - start), startLine);
          line += int(QStringView(text).mid(i, k - i).count(u'\n'));
          // Only newlines up to the terminator were added. Counted and next both move past it, so
          // the rest of the token adds nothing now and is counted when it is read again.
          counted = next = start = k + terminator.size();
          startLine = line;
          break;
        }
    }
    line += int(QStringView(text).mid(counted, next - counted).count(u'\n'));
    i = next;
  }
  // The text after the last terminator is a statement too, so a script need not end with one.
  collect(text.mid(start), startLine);
  return statements;
}

void TIBScript::ExecuteScript() {
  if (!Database())
    throw EDatabaseError(QStringLiteral("Database not assigned"));
  TIBSQL query;
  query.SetDatabase(Database());
  query.SetTransaction(Transaction());
  query.SetParamCheck(FDataset && FDataset->ParamCheck());
  // The whole script is split before anything runs. An exception from Execute stops the loop, and
  // later statements are not run.
  const QList<TIBScriptStatement> statements = Statements();
  for (int index = 0; index < statements.size(); ++index) {
    const bool committed = Execute(query, statements[index]);
    if (AfterStatement)
      AfterStatement(this, index, committed);
  }
}

bool TIBScript::Execute(TIBSQL &query, const TIBScriptStatement &statement) {
  static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QString command = WithoutComments(statement.Text);
  TIBTransaction *transaction = query.Transaction();
  if (!transaction)
    throw EDatabaseError(QStringLiteral("Transaction not assigned"));
  // Matched on the text without comments. Outside a transaction it does nothing, but it still
  // reports a commit to AfterStatement.
  if (commit.match(command).hasMatch()) {
    if (transaction->InTransaction())
      transaction->Commit();
    return true;
  }
  if (rollback.match(command).hasMatch()) {
    if (transaction->InTransaction())
      transaction->Rollback();
    return false;
  }
  try {
    // The server gets the statement with its comments.
    query.SQL().SetText(statement.Text);
    query.ExecQuery();
    query.Close();
    if (FAutoDDL && query.SQLType() == SQLDDL) {
      // CommitRetaining keeps the transaction open for the statements that follow.
      transaction->CommitRetaining();
      return true;
    }
    return false;
  } catch (Exception &error) {
    error.SetMessage(QStringLiteral("%1\n\nStatement at line %2:\n%3")
                         .arg(error.Message())
                         .arg(statement.Line)
                         .arg(statement.Text));
    throw;
  }
}
