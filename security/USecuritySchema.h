#pragma once

#include <QString>

// The SQL of the security database: the script that lays version 1 on an empty database, and the
// scripts that bring a database from version n-1 to n. They are split into statements by the script
// runner (SET TERM understood) and run by TSchemaSteps, which skips what a run cut short already laid
// and commits the version last.
namespace SecuritySchema {

constexpr int kLatestVersion = 4;

QString DBScript();
// n = 1..4
QString UpdateToVer(int n);

} // namespace SecuritySchema
