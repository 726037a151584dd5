#include "SelectReferences.h"

#include "IBSQLText.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {

enum class TTokenKind {
  Word,   // an unquoted name or keyword, upper-case
  Quoted, // a quoted name, without its quotes
  Symbol, // one character of punctuation
  Value,  // a number, a literal or a parameter
};

struct TToken {
  TTokenKind Kind;
  QString Text;
};

std::vector<TToken> Tokens(const QString &sql) {
  using IBSQLText::TSQLTokenKind;
  std::vector<TToken> tokens;
  for (qsizetype i = 0; i < sql.size();) {
    IBSQLText::TSQLToken token = IBSQLText::TokenAt(sql, i);
    const QChar c = sql.at(i);
    if (token.Kind == TSQLTokenKind::Symbol && c == u':' && token.End < sql.size()) {
      // A parameter: the name glued to the colon is part of it.
      const IBSQLText::TSQLToken name = IBSQLText::TokenAt(sql, token.End);
      if (name.Kind == TSQLTokenKind::Name || name.Kind == TSQLTokenKind::QuotedName ||
          name.Kind == TSQLTokenKind::Number)
        token = {TSQLTokenKind::Literal, i, name.End};
    }
    const QString text = sql.mid(i, token.End - i);
    i = token.End;
    switch (token.Kind) {
    case TSQLTokenKind::Blank:
    case TSQLTokenKind::Comment: break;
    case TSQLTokenKind::Name: tokens.push_back({TTokenKind::Word, text.toUpper()}); break;
    case TSQLTokenKind::QuotedName:
      tokens.push_back({TTokenKind::Quoted,
                        text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))});
      break;
    case TSQLTokenKind::Literal:
    case TSQLTokenKind::Number: tokens.push_back({TTokenKind::Value, text}); break;
    case TSQLTokenKind::Symbol:
      tokens.push_back({c == u'?' ? TTokenKind::Value : TTokenKind::Symbol, text});
      break;
    }
  }
  return tokens;
}

// One level of parentheses: whether it holds a query, whether its FROM list is being read, whether
// the next name stands where a source does, whether its query's SELECT has been read and a source
// found for it, and whether the parentheses are a CAST's.
struct TLevel {
  bool Query = false;
  bool InFrom = false;
  bool ExpectSource = false;
  bool Select = false;
  bool Sourced = false;
  bool Cast = false;
};

class TScanner {
public:
  explicit TScanner(const QString &sql) : FTokens(Tokens(sql)) {}

  TSelectReferences Scan();

private:
  bool Is(size_t i, TTokenKind kind, const QString &text) const {
    return i < FTokens.size() && FTokens[i].Kind == kind && FTokens[i].Text == text;
  }
  bool IsWord(size_t i, const char *word) const { return Is(i, TTokenKind::Word, QLatin1String(word)); }
  bool IsSymbol(size_t i, char16_t symbol) const { return Is(i, TTokenKind::Symbol, QString(symbol)); }
  bool IsName(size_t i) const {
    return i < FTokens.size() &&
           (FTokens[i].Kind == TTokenKind::Word || FTokens[i].Kind == TTokenKind::Quoted);
  }
  // The index of the ")" that closes the "(" at open, or the end.
  size_t Closing(size_t open) const;
  // A keyword that steers the reading; false for any other word.
  bool Keyword(size_t i, TLevel &level);
  // Reads the (qualified) name at i; returns the index past it.
  size_t Name(size_t i, TLevel &level);
  bool GenIdReadsOnly(size_t open) const;
  // A query ends with its level (or with the next SELECT of a UNION).
  void EndQuery(const TLevel &level) {
    FResult.SourceMissing = FResult.SourceMissing || (level.Select && !level.Sourced);
  }

  std::vector<TToken> FTokens;
  std::vector<TLevel> FLevels{TLevel{}};
  // The common table expressions of the statement's own WITH, each by the index of the ")" that ends
  // it: past that, its name stands for it.
  QHash<QString, size_t> FCommonTables;
  bool FSelects = false; // a SELECT has been read
  TSelectReferences FResult;
};

size_t TScanner::Closing(size_t open) const {
  int depth = 0;
  for (size_t i = open; i < FTokens.size(); ++i) {
    if (IsSymbol(i, u'('))
      ++depth;
    else if (IsSymbol(i, u')') && --depth == 0)
      return i;
  }
  return FTokens.size();
}

bool TScanner::Keyword(size_t i, TLevel &level) {
  static const QSet<QString> clauseEnds{
      QStringLiteral("WHERE"), QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("ORDER"),
      QStringLiteral("PLAN"),  QStringLiteral("UNION"),  QStringLiteral("ROWS"),   QStringLiteral("FOR"),
      QStringLiteral("FETCH"), QStringLiteral("OFFSET"), QStringLiteral("WITH")};
  const QString &word = FTokens[i].Text;
  if (word == QLatin1String("SELECT")) {
    EndQuery(level);
    level = TLevel{.Query = true, .Select = true};
    FSelects = true;
  } else if (word == QLatin1String("FROM")) {
    // FROM also follows IS [NOT] DISTINCT, and stands in EXTRACT, SUBSTRING and TRIM, none of them in a query
    // level.
    if (level.Query && !(i > 0 && IsWord(i - 1, "DISTINCT")))
      level.InFrom = level.ExpectSource = true;
  } else if (word == QLatin1String("JOIN")) {
    level.ExpectSource = level.InFrom;
  } else if (clauseEnds.contains(word)) {
    level.InFrom = level.ExpectSource = false;
    level.Query = level.Query || word == QLatin1String("WITH");
  } else if (word == QLatin1String("AS") && level.Cast && IsName(i + 1)) {
    FResult.Casts.append({QString(), FTokens[i + 1].Text});
  } else if (word == QLatin1String("NEXT") && IsWord(i + 1, "VALUE") && IsWord(i + 2, "FOR")) {
    FResult.StepsSequence = true;
  } else if (word == QLatin1String("PROCEDURE")) {
    level.ExpectSource = true; // EXECUTE PROCEDURE in a routine's body
  } else if (word == QLatin1String("EXECUTE") && IsWord(i + 1, "STATEMENT")) {
    FResult.RunsDynamicSql = true;
  } else {
    return false;
  }
  return true;
}

bool TScanner::GenIdReadsOnly(size_t open) const {
  return IsName(open + 1) && IsSymbol(open + 2, u',') &&
         Is(open + 3, TTokenKind::Value, QStringLiteral("0")) && IsSymbol(open + 4, u')');
}

size_t TScanner::Name(size_t i, TLevel &level) {
  TObjectName name{QString(), FTokens[i].Text};
  size_t next = i + 1;
  if (IsSymbol(next, u'.') && IsName(next + 1)) {
    name = {name.Name, FTokens[next + 1].Text};
    next += 2;
  }
  if (level.ExpectSource) {
    level.ExpectSource = false;
    level.Sourced = true;
    const auto common = FCommonTables.constFind(name.Name);
    if (!name.Package.isEmpty() || common == FCommonTables.cend() || *common > i)
      FResult.Sources.append(name);
    return next;
  }
  const bool unquoted = FTokens[i].Kind == TTokenKind::Word && name.Package.isEmpty();
  // WITH name [(columns)] AS (...): only the statement's own WITH is trusted to hide a source; a
  // nested one keeps its name a source everywhere, which asks at worst once too often.
  const size_t body = IsSymbol(next, u'(') ? Closing(next) + 1 : next;
  if (name.Package.isEmpty() && IsWord(body, "AS") && IsSymbol(body + 1, u'(')) {
    if (FLevels.size() == 1 && !FCommonTables.contains(name.Name))
      FCommonTables.insert(name.Name, Closing(body + 1));
    return body + 1;
  }
  if (!IsSymbol(next, u'('))
    return next;
  if (unquoted && name.Name == QLatin1String("GEN_ID"))
    FResult.StepsSequence = FResult.StepsSequence || !GenIdReadsOnly(next);
  else
    FResult.Calls.append(name);
  return next;
}

TSelectReferences TScanner::Scan() {
  for (size_t i = 0; i < FTokens.size();) {
    TLevel &level = FLevels.back();
    if (IsSymbol(i, u'(')) {
      // A parenthesis where a source stands opens a derived table or a joined group of sources.
      const bool source = level.ExpectSource;
      level.ExpectSource = false;
      level.Sourced = level.Sourced || source;
      FLevels.push_back(
          TLevel{.InFrom = source, .ExpectSource = source, .Cast = i > 0 && IsWord(i - 1, "CAST")});
      ++i;
    } else if (IsSymbol(i, u')')) {
      if (FLevels.size() > 1) {
        EndQuery(FLevels.back());
        FLevels.pop_back();
      }
      ++i;
    } else if (IsSymbol(i, u',')) {
      level.ExpectSource = level.InFrom;
      ++i;
    } else if (IsName(i) && level.ExpectSource && !IsWord(i, "SELECT") && !IsWord(i, "WITH")) {
      // Any other word where a source stands names one, even one that reads like a keyword.
      i = Name(i, level);
    } else if (FTokens[i].Kind == TTokenKind::Word && Keyword(i, level)) {
      ++i;
    } else if (IsName(i)) {
      i = Name(i, level);
    } else {
      ++i;
    }
  }
  for (const TLevel &level : FLevels)
    EndQuery(level);
  FResult.SourceMissing = FResult.SourceMissing || !FSelects;
  return FResult;
}

} // namespace

TSelectReferences ScanSelect(const QString &sql) { return TScanner(sql).Scan(); }
