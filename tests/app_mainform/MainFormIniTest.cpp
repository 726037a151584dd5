/*
 * Tests of how the main window keeps its .ini file and how it behaves before connecting. The
 * window reads the server list, the last server and the group from the file when it opens. It
 * rewrites the whole file when the form is destroyed, in a fixed section order and dropping
 * sections and keys it does not know. The fixture's WriteIni, ReadIni and OpenWindow prepare and
 * inspect the file, and Dialogs records each message and answers with the replies queued
 * beforehand. Further cases check the Polish translation of server errors, and server names that
 * an ini reader would misread or that Windows-1250 cannot hold.
 */
#include "Actions.h"
#include "Application.h"
#include "Exceptions.h"
#include "MainFormFixture.h"
#include "MxCtrls.h"
#include "MxToolEdit.h"

#include "IBDatabase.h"
#include "StdCtrls.h"
#include "UDMSecurity.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

TEST_F(MainFormOfflineTest, StartsFromTheIniAndRewritesItWholeOnClose) {
  // The file carries an unknown section, an unknown key and ChangeEnabled=256; the expected text
  // after closing shows the first two gone and ChangeEnabled written as 0.
  WriteIni("[OTHER]\r\nX=1\r\n[SERVERS]\r\nalpha\r\nbeta/3051\r\n[LAST_SERVER]\r\nSERVER=beta/3051\r\n"
           "[GROUPS]\r\nDefault=Kadry\r\nChangeEnabled=256\r\nExtra=1\r\n");
  OpenWindow();
  // Only the [SERVERS] entries fill the combo, so there are two items, and [LAST_SERVER] picks
  // beta/3051 as the current text.
  ASSERT_EQ(Form->edSerwer->count(), 2);
  EXPECT_EQ(Form->edSerwer->itemText(1), "beta/3051");
  EXPECT_EQ(Form->edSerwer->currentText(), "beta/3051");
  EXPECT_EQ(Form->edGrupa->Text(), "Kadry");
  // A server typed but never connected is the last server, not one of the list.
  Form->edSerwer->setEditText("typed-only");
  // Destroying the form is what writes the file: LAST_SERVER, then SERVERS, then GROUPS, each
  // closed by an empty line, all with CRLF ends.
  Form.reset();
  EXPECT_EQ(ReadIni(),
            QByteArray("[LAST_SERVER]\r\nSERVER=typed-only\r\n\r\n[SERVERS]\r\nalpha\r\nbeta/3051\r\n\r\n"
                       "[GROUPS]\r\nDefault=Kadry\r\nChangeEnabled=0\r\n\r\n"));
}

TEST_F(MainFormOfflineTest, MissingIniGivesTheDefaultsAndIsCreatedOnClose) {
  EXPECT_EQ(Form->edSerwer->currentText(), "127.0.0.1");
  EXPECT_EQ(Form->edSerwer->count(), 0);
  EXPECT_EQ(Form->edGrupa->Text(), "Wszystkie");
  EXPECT_EQ(Form->Caption(), QString::fromUtf8("Menadżer użytkowników MERIDOX"));
  Form.reset();
  // With no file to start from, the group's Default is written empty and ChangeEnabled as 1.
  EXPECT_EQ(ReadIni(), QByteArray("[LAST_SERVER]\r\nSERVER=127.0.0.1\r\n\r\n[SERVERS]\r\n\r\n"
                                  "[GROUPS]\r\nDefault=\r\nChangeEnabled=1\r\n\r\n"));
}

TEST_F(MainFormOfflineTest, NotConnectedEnablesOnlyTheConnectionActions) {
  // DoIdle runs first so that each action's enabled state is worked out for the unconnected window
  // before it is read.
  Application()->DoIdle();
  for (TAction *action : {Form->DBConnectA, Form->DBDisconnectA, Form->PobierzUzytkownikowZSerweraA})
    EXPECT_TRUE(action->Enabled()) << action->objectName().toStdString();
  for (TAction *action : {Form->NowyUzytkownikA, Form->ZmienHasloA, Form->UsunUzytkownikaA,
                          Form->GrantAdminRoleA, Form->SynchroA, Form->MonitorSQLA, Form->PobierzZVeldarA,
                          Form->MatrycaUprawnienA, Form->UprawnieniaA})
    EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString();
  EXPECT_TRUE(Form->edSerwer->isEnabled());
  EXPECT_FALSE(Form->edGrupa->isEnabled());
  EXPECT_FALSE(Form->cbWithAdminOpt->isEnabled());
  EXPECT_TRUE(Form->btnMatryca->isHidden());
  EXPECT_TRUE(Form->btnUprawnienia->isHidden());
  EXPECT_TRUE(Form->btnPobierzZVeldar->isHidden());
}

// TranslatedMessage is static, so these cases need no window.
TEST(MainFormMessagesTest, TwoServerMessagesAreShownInPolish) {
  const QString badLogin = QString::fromUtf8(
      "Nazwa użytkownika lub hasło są nieprawidłowe. Skontaktuj się z administratorem systemu w celu "
      "zweryfikowania nazwy użytkownika i hasła.");
  // Each pair is a server text and what TranslatedMessage returns; a text that matches both
  // patterns ends as the login message, and an unknown text comes back unchanged.
  const std::vector<std::pair<QString, QString>> cases = {
      {"Your user name and password are not defined. Ask your database administrator", badLogin},
      {"I/O error during \"open\" operation\nError while trying to open file\nNo such file",
       QString::fromUtf8("Błąd otwarcia pliku.")},
      // The second test runs on the already replaced text.
      {"Your user name and password are not defined; Error while trying to open file", badLogin},
      {"lock conflict on no wait transaction", "lock conflict on no wait transaction"},
  };
  for (const auto &[message, shown] : cases)
    EXPECT_EQ(TMainForm::TranslatedMessage(message), shown);
}

TEST_F(MainFormOfflineTest, UncaughtErrorsAreTranslatedBeforeTheyAreShown) {
  Dialogs.AnswerMessage(mrOk);
  // The lambda leaves the EDatabaseError uncaught; the one recorded message must show it already
  // translated, with an error icon.
  Guarded(nullptr, [] { throw EDatabaseError("Error while trying to open file"); });
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, QString::fromUtf8("Błąd otwarcia pliku."));
  EXPECT_EQ(Dialogs.Messages()[0].Icon, mtError);
}

// Names that the ini reader would take for a section, a comment or trimmed text keep their place in
// the list, and every server after them stays; ordinary names are written as they are.
TEST_F(MainFormOfflineTest, HostileServerNamesReadBackAsTypedAndNothingAfterThemIsLost) {
  WriteIni("[SERVERS]\r\nalpha\r\n[LAST_SERVER]\r\nSERVER=alpha\r\n");
  OpenWindow();
  // alpha comes from the file; the other nine are typed into the combo, so mid(1) skips it.
  const QStringList servers = {"alpha", "[::1]", ";beta", " gamma ",    "delta = 1",
                               "[x]",   "\"q\"", "",      "[::1]/3050", "omega"};
  for (const QString &server : servers.mid(1))
    Form->edSerwer->addItem(server);
  Form->edSerwer->setEditText(" [x] ");
  Form.reset();
  // Names a reader could take for a section, a comment, a key or trimmed text are wrapped in
  // double quotes, "=" becomes %3D and inner quotes stay inside the outer pair, while [::1]/3050
  // and omega are written bare.
  EXPECT_EQ(ReadIni(),
            QByteArray("[LAST_SERVER]\r\nSERVER=\" [x] \"\r\n\r\n[SERVERS]\r\nalpha\r\n\"[::1]\"\r\n"
                       "\";beta\"\r\n\" gamma \"\r\n\"delta %3D 1\"\r\n\"[x]\"\r\n\"\"q\"\"\r\n\"\"\r\n"
                       "[::1]/3050\r\nomega\r\n\r\n[GROUPS]\r\nDefault=\r\nChangeEnabled=1\r\n\r\n"));
  // Reopening reads the file back; the list must match the typed names in order, the empty one
  // included, and the current text keeps its spaces.
  OpenWindow();
  QStringList listed;
  for (int i = 0; i < Form->edSerwer->count(); ++i)
    listed << Form->edSerwer->itemText(i);
  EXPECT_EQ(listed, servers);
  EXPECT_EQ(Form->edSerwer->currentText(), " [x] ");
}

// The .ini and the connection carry the server name in Windows-1250: a name outside it is refused
// before anything is sent, and on closing it leaves the last server the file held.
TEST_F(MainFormOfflineTest, ServerNameOutsideWindows1250IsRefusedAndClosingKeepsTheRest) {
  // Two names given as UTF-8 bytes that the test expects to be refused; each one runs through the
  // whole cycle of opening, refusing and closing.
  for (const char *typed : {"\xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80", "srv\xE2\x86\x92"
                                                                                "1"}) {
    SCOPED_TRACE(typed);
    const QString server = QString::fromUtf8(typed);
    // The file is written again on each pass, so both names start from the same settings.
    WriteIni("[LAST_SERVER]\r\nSERVER=stary\r\n[SERVERS]\r\nalpha\r\n[GROUPS]\r\nDefault=Kadry\r\n");
    OpenWindow();
    Form->edSerwer->setEditText(server);
    Form->edUserName->setText("SYSDBA");
    Form->edAdminPswd->setText("x");
    const QString refusal = QString::fromUtf8("Nie można użyć serwera \"%1\".\nNazwa serwera może zawierać "
                                              "tylko znaki strony kodowej Windows-1250 (w niej zapisuje ją "
                                              "plik meridox_sec.ini i połączenie z bazą).")
                                .arg(server);
    // Each of the two buttons must show the same refusal once, and an answer is queued before each
    // click.
    Dialogs.AnswerMessage(mrOk);
    Form->Button1->click();
    Dialogs.AnswerMessage(mrOk);
    Guarded(nullptr, [this] { Form->SpeedButton5->Click(); });
    ASSERT_EQ(Dialogs.Messages().size(), 2u);
    for (const TMessageRequest &message : Dialogs.Messages()) {
      EXPECT_EQ(message.Text, refusal);
      EXPECT_EQ(message.Caption, QString::fromUtf8("Błąd"));
      EXPECT_EQ(message.Icon, mtError);
    }
    // The refused name was neither connected to nor added, so the list still holds only alpha.
    EXPECT_FALSE(Form->DM()->Database->Connected());
    EXPECT_EQ(Form->edSerwer->count(), 1);

    Dialogs.AnswerMessage(mrOk);
    // Closing adds a third message, a warning that names the server and the file; the file keeps
    // SERVER=stary and rewrites the rest.
    Form.reset();
    ASSERT_EQ(Dialogs.Messages().size(), 3u);
    EXPECT_EQ(
        Dialogs.Messages()[2].Text,
        QString::fromUtf8("Nie zapisano serwera \"%1\" jako ostatniego w pliku:\n%2\nNazwa serwera może "
                          "zawierać tylko znaki strony kodowej Windows-1250 (w niej zapisuje ją plik "
                          "meridox_sec.ini i połączenie z bazą). Pozostałe ustawienia zostały zapisane.")
            .arg(server, IniPath()));
    EXPECT_EQ(Dialogs.Messages()[2].Icon, mtWarning);
    EXPECT_EQ(ReadIni(), QByteArray("[LAST_SERVER]\r\nSERVER=stary\r\n\r\n[SERVERS]\r\nalpha\r\n\r\n"
                                    "[GROUPS]\r\nDefault=Kadry\r\nChangeEnabled=1\r\n\r\n"));
    // Clearing the messages makes the next pass count from zero.
    Dialogs.Clear();
  }
}

} // namespace
