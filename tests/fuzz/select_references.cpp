#include "IBSQLText.h"
#include "IBScript.h"
#include "SelectReferences.h"
#include "StatementGuard.h"

#include <cstdint>

// Any text as a console statement, a script and a statement with parameters: the guard's reading of
// it (leading words, the names a select reaches), the script splitter and the parameter reader end,
// whatever quotes, comments, numbers and parentheses it leaves open.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const TSelectReferences references = ScanSelect(text);
  for (const TObjectName &name : references.Sources + references.Calls + references.Casts)
    if (name.Name.size() > text.size())
      __builtin_trap(); // a name is read from the text, never made up
  StatementKind(text, SQLSelect);
  StatementKind(text, SQLExecProcedure);
  ScriptStatementKind(text);
  const IBSQLText::TParsedSQL parsed = IBSQLText::PreprocessParams(text);
  if (parsed.Text.size() > text.size() + parsed.Names.size())
    __builtin_trap(); // each parameter becomes one "?"
  TIBScript script;
  script.Script().SetText(text);
  const qsizetype scriptSize = script.Script().Text().size(); // its lines end with CR LF
  for (const TIBScriptStatement &statement : script.Statements())
    if (statement.Text.size() > scriptSize || statement.Line < 1)
      __builtin_trap();
  return 0;
}
