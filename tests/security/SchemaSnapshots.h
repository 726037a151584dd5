#pragma once

#include <QString>
#include <QStringList>
#include <string>

class ScratchDatabase;
class TIBScript;

// A security database from before schema versions: no VER, OPTIONS or INI, no version procedures.
extern const char *const kPreVersioningSchema;

// Everything the schema consists of, one line an item, sorted: domains, columns with their domains,
// keys, procedures and triggers with their sources, and every grant. Two databases with equal lists
// hold the same schema.
QStringList SchemaSnapshot(ScratchDatabase &db);
// The items of one snapshot that the other lacks, each marked with the side that has it; empty when
// they are equal.
std::string SchemaDifference(const QStringList &actual, const QStringList &expected);

// Runs the first count statements of the script on a connection of its own, each committed on its own
// as the program's earlier versions ran them, then disconnects: what a kill between two statements
// leaves. A negative count runs them all.
void RunScriptPrefix(ScratchDatabase &db, const TIBScript &script, int count = -1);
// Runs the text the same way.
void RunScriptText(ScratchDatabase &db, const QString &text);
// The index of the first statement of the script that starts with the text; -1 when none does.
int StatementIndex(const TIBScript &script, const QString &start);
