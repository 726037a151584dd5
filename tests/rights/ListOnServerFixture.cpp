/*
 * Runs the matrix list window tests against a live security database. The suite connects once and
 * keeps the shared People and Module. When no test server was reached, every test is skipped.
 * SetMatrixLogin hands the window that connection and a SYSDBA login. ScriptEmptyMatrix queues
 * answers for the options dialog and the page's file dialog.
 */
#include "ListOnServerFixture.h"

#include "SecurityPeople.h"
#include "StdCtrls.h"
#include "TestServer.h"
#include "UDMSecurity.h"
#include "UMatrycaOpcje.h"

#include <QCheckBox>

std::unique_ptr<SecurityPeople> ListOnServerTest::People;
std::unique_ptr<TDMSecurity> ListOnServerTest::Module;

void ListOnServerTest::SetUpTestSuite() {
  // The !People check stops a second suite set-up from connecting again. People stays null when
  // the server is absent, and SetUp reads that as the signal to skip.
  if (TestServer::Available() && !People) {
    People = std::make_unique<SecurityPeople>();
    Module = People->Connect();
  }
}

void ListOnServerTest::TearDownTestSuite() {
  Module.reset();
  People.reset();
}

void ListOnServerTest::SetUp() {
  if (!People)
    GTEST_SKIP() << "no test server: run tools/test.sh";
  MatrixListTest::SetUp();
}

void ListOnServerTest::SetMatrixLogin() {
  Form->FDM = Module.get();
  Form->FUserName = QStringLiteral("SYSDBA");
  Form->FPassword = TestServer::SysdbaPassword();
  Form->FServer = People->Server();
  Form->cbPokaz->setChecked(false);
}

void ListOnServerTest::ScriptEmptyMatrix(const QString &pageFile) {
  Dialogs.AnswerModalAs<TMatrycaOpcje>([](TMatrycaOpcje &options) {
    options.Button2->click();
    options.Button4->click();
    return int(mrOk);
  });
  Dialogs.AnswerFile(pageFile.isEmpty() ? PagePath() : pageFile);
}
