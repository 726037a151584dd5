// The console's three readers of SQL text on one table of spellings: the statement reader, the script
// splitter and the parameter reader each end literals, comments and numbers where the server does.
#include "IBSQLText.h"
#include "IBScript.h"
#include "SelectReferences.h"
#include "SqlSpellings.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each spelling from SqlSpellings goes through three readers. The fixture gives its text as
// written and as the script splitter returns it.
class ConsoleLexerTest : public testing::TestWithParam<TSqlSpelling> {
protected:
  QString Sql() const { return QString::fromUtf8(GetParam().Sql); }
  // The spelling as a script holds it: the script's lines end with CR LF, a lone CR among them.
  QString InAScript() const {
    // The regex is static, so it is compiled only once. The lookahead matches a CR only when no LF
    // follows it.
    static const QRegularExpression loneCR(QStringLiteral("\r(?!\n)"));
    // For example, "a\rb\r\nc" becomes "a\r\nb\r\nc": a lone CR becomes CR LF, and an existing CR
    // LF is left unchanged.
    return Sql().replace(loneCR, QStringLiteral("\r\n"));
  }
};

TEST_P(ConsoleLexerTest, TheStatementReaderFindsTheProcedureAndNoDecoy) {
  // Each spelling reads P3 once and may hide other names in literals or comments, so the reader
  // must report exactly one source.
  const TSelectReferences found = ScanSelect(Sql());
  ASSERT_EQ(found.Sources.size(), 1);
  EXPECT_EQ(found.Sources.at(0).Name, QStringLiteral("P3"));
  EXPECT_FALSE(found.SourceMissing);
}

TEST_P(ConsoleLexerTest, TheScriptSplitterEndsTheStatementAtItsTerminatorOnly) {
  TIBScript script;
  script.Script().SetText(Sql() + QStringLiteral(";\r\nselect 2 from RDB$DATABASE;"));
  const QList<TIBScriptStatement> statements = script.Statements();
  ASSERT_EQ(statements.size(), 2);
  EXPECT_EQ(statements.at(0).Text, InAScript());
  EXPECT_EQ(statements.at(1).Line, InAScript().count(u'\n') + 2);
}

TEST_P(ConsoleLexerTest, TheScriptSplitterReadsTheSpellingUnderAnotherTerminator) {
  TIBScript script;
  // The expected count of one shows that the two set term commands are not returned as statements.
  script.Script().SetText(QStringLiteral("set term ^ ;\r\n") + Sql() + QStringLiteral("^\r\nset term ; ^"));
  const QList<TIBScriptStatement> statements = script.Statements();
  ASSERT_EQ(statements.size(), 1);
  EXPECT_EQ(statements.at(0).Text, InAScript());
}

TEST_P(ConsoleLexerTest, TheParameterReaderTakesOnlyTheParameterOutsideTheLiterals) {
  // The appended :P is the only parameter outside the literals. It is named P and replaced by ?,
  // and the text before it must come back unchanged.
  const IBSQLText::TParsedSQL parsed = IBSQLText::PreprocessParams(Sql() + QStringLiteral(" and R = :P"));
  EXPECT_EQ(parsed.Names, QStringList{QStringLiteral("P")});
  EXPECT_EQ(parsed.Text, Sql() + QStringLiteral(" and R = ?"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, ConsoleLexerTest, testing::ValuesIn(SqlSpellings),
                         [](const testing::TestParamInfo<TSqlSpelling> &info) {
                           return std::string(info.param.Name);
                         });

struct TokenCase {
  const char *Name;
  const char *Sql;
  QStringList Tokens; // the texts of the tokens other than blanks
};

void PrintTo(const TokenCase &c, std::ostream *out) { *out << c.Name; }

class SqlTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(SqlTokenTest, EndsEachTokenWhereTheServerDoes) {
  const QString sql = QString::fromUtf8(GetParam().Sql);
  QStringList tokens;
  // Consecutive tokens must cover the text. ASSERT_GT stops the loop if TokenAt makes no progress,
  // which would otherwise repeat forever.
  for (qsizetype i = 0; i < sql.size();) {
    const IBSQLText::TSQLToken token = IBSQLText::TokenAt(sql, i);
    ASSERT_GT(token.End, i);
    if (token.Kind != IBSQLText::TSQLTokenKind::Blank)
      tokens.append(sql.mid(i, token.End - i));
    i = token.End;
  }
  EXPECT_EQ(tokens, GetParam().Tokens);
}

// For example, "1e 1e+ 1e1x" gives "1", "e", "1", "e", "+", "1e1", "x": an e with no digit after
// it does not belong to the number. After a letter, q joins the name ("aq"), but after a number, a
// quoted name or a hex number it opens a q-literal.
INSTANTIATE_TEST_SUITE_P(
    Tokens, SqlTokenTest,
    testing::Values(TokenCase{"QLiteralAfterANumber", "1q'{'}'x", {"1", "q'{'}'", "x"}},
                    TokenCase{"QLiteralAfterAnExponent", "1.5e1q'!'!'", {"1.5e1", "q'!'!'"}},
                    TokenCase{"QLiteralAfterAQuotedName", "\"R\"q'['];]'", {"\"R\"", "q'['];]'"}},
                    TokenCase{"QLiteralAfterAHexNumber", "0x1Fq'a'a'", {"0x1F", "q'a'a'"}},
                    TokenCase{"QAfterALetterIsPartOfTheName", "aq'x'", {"aq", "'x'"}},
                    TokenCase{"UpperCaseQ", "Q'[]]'", {"Q'[]]'"}}, TokenCase{"QAtTheEnd", "q'", {"q", "'"}},
                    TokenCase{"UnterminatedQLiteral", "q'{ab", {"q'{ab"}},
                    TokenCase{"ExponentNeedsADigit", "1e 1e+ 1e1x", {"1", "e", "1", "e", "+", "1e1", "x"}},
                    TokenCase{"PointAndSecondPoint", ".5.5", {".5", ".5"}},
                    TokenCase{"LineCommentEndsAtCROrLF", "--a\rb--c\nd", {"--a\r", "b", "--c\n", "d"}},
                    TokenCase{"UnterminatedBlockComment", "a/*b", {"a", "/*b"}},
                    TokenCase{"DoubledQuotes", "'a''b''' \"c\"\"d\"", {"'a''b'''", "\"c\"\"d\""}},
                    TokenCase{
                        "NamesWithDollarAndUnderscore", "_win1250'x' RDB$A1", {"_win1250", "'x'", "RDB$A1"}},
                    TokenCase{"Symbols", ":a?;", {":", "a", "?", ";"}}),
    [](const testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.Name); });

} // namespace
