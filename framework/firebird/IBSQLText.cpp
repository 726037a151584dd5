#include "IBSQLText.h"

namespace IBSQLText {

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A quoted literal or name from pos: a doubled quote stands for itself.
qsizetype QuotedEnd(const QString &sql, qsizetype pos) {
  const QChar quote = sql.at(pos);
  for (qsizetype i = pos + 1; i < sql.size(); ++i) {
    if (sql.at(i) != quote)
      continue;
    if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return sql.size();
}

// q'{text}' from pos: the character after the quote opens the literal, its counterpart (or itself)
// and a quote close it.
qsizetype AlternativeLiteralEnd(const QString &sql, qsizetype pos) {
  static const QString opening = QStringLiteral("([{<"), closing = QStringLiteral(")]}>");
  const QChar open = sql.at(pos + 2);
  const qsizetype pair = opening.indexOf(open);
  const QString end = QString(pair >= 0 ? closing.at(pair) : open) + u'\'';
  const qsizetype found = sql.indexOf(end, pos + 3);
  return found < 0 ? sql.size() : found + 2;
}

// The number from pos: 0x and hex digits, or digits with at most one point and then an exponent (E, a
// sign, digits) after a digit. What cannot continue the number starts the next token: "1from" is a
// number and FROM, "1e1from" too, and "1q'{x}'" a number and a literal.
qsizetype NumberEnd(const QString &sql, qsizetype i) {
  const auto at = [&sql](qsizetype k) { return k < sql.size() ? sql.at(k) : QChar(); };
  if (at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X') && IsHexDigit(at(i + 2))) {
    i += 2;
    while (IsHexDigit(at(i)))
      ++i;
    return i;
  }
  bool point = false, digits = false;
  for (;; ++i) {
    if (IsDigit(at(i)))
      digits = true;
    else if (at(i) == u'.' && !point)
      point = true;
    else
      break;
  }
  qsizetype exponent = i + 1;
  if (at(exponent) == u'+' || at(exponent) == u'-')
    ++exponent;
  if (!digits || (at(i) != u'e' && at(i) != u'E') || !IsDigit(at(exponent)))
    return i;
  while (IsDigit(at(exponent)))
    ++exponent;
  return exponent;
}

} // namespace

TSQLToken TokenAt(const QString &sql, qsizetype pos) {
  const qsizetype n = sql.size();
  const auto at = [&sql, n](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
  const QChar c = sql.at(pos);
  if (c.isSpace()) {
    qsizetype end = pos + 1;
    while (end < n && sql.at(end).isSpace())
      ++end;
    return {TSQLTokenKind::Blank, pos, end};
  }
  if (c == u'-' && at(pos + 1) == u'-') {
    // The server ends a line comment at a lone CR as well.
    qsizetype end = pos + 2;
    while (end < n && sql.at(end) != u'\n' && sql.at(end) != u'\r')
      ++end;
    return {TSQLTokenKind::Comment, pos, end < n ? end + 1 : n};
  }
  if (c == u'/' && at(pos + 1) == u'*') {
    const qsizetype end = sql.indexOf(QStringLiteral("*/"), pos + 2);
    return {TSQLTokenKind::Comment, pos, end < 0 ? n : end + 2};
  }
  if (c == u'\'')
    return {TSQLTokenKind::Literal, pos, QuotedEnd(sql, pos)};
  if (c == u'"')
    return {TSQLTokenKind::QuotedName, pos, QuotedEnd(sql, pos)};
  if ((c == u'q' || c == u'Q') && at(pos + 1) == u'\'' && pos + 2 < n)
    return {TSQLTokenKind::Literal, pos, AlternativeLiteralEnd(sql, pos)};
  if (c.isLetter() || c == u'_') {
    qsizetype end = pos + 1;
    while (end < n && IsNameChar(sql.at(end)))
      ++end;
    return {TSQLTokenKind::Name, pos, end};
  }
  if (IsDigit(c) || (c == u'.' && IsDigit(at(pos + 1))))
    return {TSQLTokenKind::Number, pos, NumberEnd(sql, pos)};
  return {TSQLTokenKind::Symbol, pos, pos + 1};
}

namespace {

// The parameter name glued to the colon before pos: a quoted name, or name characters (digits too).
qsizetype ParameterNameEnd(const QString &sql, qsizetype pos) {
  if (sql.at(pos) == u'"')
    return TokenAt(sql, pos).End;
  while (pos < sql.size() && IsNameChar(sql.at(pos)))
    ++pos;
  return pos;
}

} // namespace

TParsedSQL PreprocessParams(const QString &sql) {
  TParsedSQL result;
  result.Text.reserve(sql.size());
  for (qsizetype i = 0; i < sql.size();) {
    const TSQLToken token = TokenAt(sql, i);
    i = token.End;
    const QChar c = sql.at(token.Start);
    if (token.Kind != TSQLTokenKind::Symbol || (c != u'?' && c != u':')) {
      result.Text += QStringView(sql).mid(token.Start, token.End - token.Start);
      continue;
    }
    if (c == u'?') {
      result.Names.append(QString());
    } else if (i < sql.size() && (IsNameChar(sql.at(i)) || sql.at(i) == u'"')) {
      const qsizetype end = ParameterNameEnd(sql, i);
      result.Names.append(
          sql.at(i) == u'"'
              ? sql.mid(i + 1, end - i - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
              : sql.mid(i, end - i).toUpper());
      i = end;
    } else {
      result.Text += c;
      continue;
    }
    result.Text += u'?';
  }
  return result;
}

} // namespace IBSQLText
