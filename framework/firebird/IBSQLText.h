#pragma once

#include <QString>
#include <QStringList>

// Lexical reading of SQL text as the server's lexer reads it: one lexer for every reader of statements,
// so that a literal, a comment or a number ends where the server ends it.
namespace IBSQLText {

enum class TSQLTokenKind {
  Blank,      // white space
  Comment,    // -- to the end of the line (CR or LF), or /* ... */
  Literal,    // '...' with doubled quotes, or q'{...}' (any delimiter; a bracket closes with its pair)
  QuotedName, // "..." with doubled quotes
  Name,       // a letter or "_", then letters, digits, "_" and "$"
  Number,     // digits with a point and an exponent, or 0x and hex digits; ends where it cannot go on
  Symbol,     // one character of anything else
};

struct TSQLToken {
  TSQLTokenKind Kind;
  qsizetype Start;
  qsizetype End; // past the token; an unterminated literal or comment runs to the end of the text
};

// The token that starts at pos (pos < sql.size()). Tokens follow one another: a q-literal after a
// number ("1q'{x}'") is a literal, after a letter ("aq'x'") the name ends and a plain literal starts.
TSQLToken TokenAt(const QString &sql, qsizetype pos);

struct TParsedSQL {
  QString Text;      // the statement with every parameter replaced by "?"
  QStringList Names; // one name per "?", in order; unquoted names upper-case
};

// Finds the ":name" parameters (and plain "?" ones, which get empty names).
TParsedSQL PreprocessParams(const QString &sql);

} // namespace IBSQLText
