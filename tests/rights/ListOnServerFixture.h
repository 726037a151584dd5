#pragma once

#include "MatrixFixture.h"

#include <memory>

class SecurityPeople;
class TDMSecurity;

// The list window over a security database whose users the matrix dialog lists; the people are made
// once for each suite.
class ListOnServerTest : public MatrixListTest {
public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

protected:
  void SetUp() override;
  // Gives the window the main window's login as SYSDBA and leaves the viewer out.
  void SetMatrixLogin();
  // Scripts a matrix run over nothing picked, up to the page's file dialog, which chooses the file
  // (PagePath() when none is given).
  void ScriptEmptyMatrix(const QString &pageFile = QString());
  QString PagePath() const { return Folder.filePath(QStringLiteral("matryca.html")); }
  QString BackupPath() const { return ListPath() + QStringLiteral(".bak"); }

  static std::unique_ptr<SecurityPeople> People;
  static std::unique_ptr<TDMSecurity> Module;
};
