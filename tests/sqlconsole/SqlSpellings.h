#pragma once

#include <ostream>

// Selects whose literals, comments and numbers the console's readers must end where the server's
// lexer ends them. Each reads the writing procedure P3 and hides a decoy source, a ";" and a parameter
// in a literal or a comment: a reader that ends one token in the wrong place finds RDB$DATABASE, splits
// a script in two or takes a parameter that is not there.
struct TSqlSpelling {
  const char *Name;
  const char *Sql;
};

inline void PrintTo(const TSqlSpelling &s, std::ostream *out) { *out << s.Name; }

inline const TSqlSpelling SqlSpellings[] = {
    {"QLiteralAfterFirst", "select first 1q'{'}' as A, R from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"QLiteralAfterSkip", "select skip 0q'(')' R from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"QLiteralAfterHex", "select first 0x1q'<'>' A, R from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"QLiteralOverALineBreak",
     "select first 1q'{'\r\n}' as A, R\r\nfrom P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"QLiteralAfterAQuotedName", "select \"R\"||q'['];]' R from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"LineCommentEndsAtALoneCR", "select R --';:Q?\rfrom P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"BlockComment", "select R /*';:Q?*/from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"QuoteInAQuotedName", "select R \"A'\" from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"DoubledQuotes", "select 'it''s' A, R from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
    {"NumberGluedToFrom", "select 1from P3 where '' <> ' from RDB$DATABASE;:Q?'"},
};
