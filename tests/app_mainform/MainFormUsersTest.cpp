/*
 * Drives the main form's user management against a live server: new user, cancelled dialog, group
 * defaults, synchronisation on connect, password change, deletion, grid guards, group filter,
 * import from a sibling database, ordering and admin grants. Each test queues its answers in
 * Dialogs before running an action, because the action opens its dialogs and message boxes
 * synchronously and takes the queued answers in order. Dialogs.Messages() then holds every message
 * shown, for the text checks that follow. Results are checked three ways: on the server through
 * Db, in the USERS table by query, and in the form's users dataset through ListedUsers and
 * SelectUser.
 */
#include "Actions.h"
#include "DB.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "GridInput.h"
#include "IBDatabase.h"
#include "IBError.h"
#include "IBQuery.h"
#include "MainFormFixture.h"
#include "MxDBCtrl.h"
#include "MxToolEdit.h"
#include "StdCtrls.h"
#include "TestServer.h"
#include "UAdminRights.h"
#include "UDMSecurity.h"
#include "UGrupy.h"
#include "UNowyUzytkownikF.h"
#include "UPobierzUzytkownikowF.h"
#include "UZmianaHaslaF.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

namespace {

TEST_F(UsersTest, NewUserRoadRefusesThenAdds) {
  // The millisecond clock modulo 100000000 gives up to eight digits, so reruns do not collide. For
  // example, a clock ending in …0012345678 gives "nowy12345678".
  const QString name =
      QStringLiteral("nowy") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
  // Removes any leftover server user under the upper-case name that the later server check looks
  // for.
  Db->ForgetServerUser(name.toUpper());
  // Already listed (compared ignoring case).
  Dialogs.AnswerModalAs<TNowyUzytkownikF>(
      Fill({"sysdba", "Jan", "Kowalski", "80010112345", "Ab1!x#yz", "Ab1!x#yz"}));
  // Each dialog answer is followed by the OK for the error its refusal raises; the action reopens
  // the dialog after each refusal, so the queue alternates dialog, message.
  Dialogs.AnswerMessage(mrOk);
  // Wrong repetition; the dialog comes back with the values kept.
  Dialogs.AnswerModalAs<TNowyUzytkownikF>([](TNowyUzytkownikF &f) {
    // The second opening still shows the values typed into the first, checked before they are
    // overwritten.
    EXPECT_EQ(f.edFirstName->text(), "Jan");
    EXPECT_EQ(f.edPesel->text(), "80010112345");
    return Fill({"", "Jan", "Kowalski", "80010112345", "Ab1!x#yz", "Ab1!x#yZ"})(f);
  });
  Dialogs.AnswerMessage(mrOk);
  // Fails the policy (two special characters are required by default).
  Dialogs.AnswerModalAs<TNowyUzytkownikF>(
      Fill({"", "Jan", "Kowalski", "80010112345", "Abcdefg1", "Abcdefg1"}));
  // A policy failure shows two messages: the specific rule first, then the general refusal, hence
  // two OKs.
  Dialogs.AnswerMessage(mrOk);
  Dialogs.AnswerMessage(mrOk);
  // Only this fourth round is valid: the name is new, the repetition matches and there are two
  // special characters.
  Dialogs.AnswerModalAs<TNowyUzytkownikF>([&](TNowyUzytkownikF &f) {
    f.edUser->setText(name);
    return Fill({name, QString::fromUtf8("Jan"), QString::fromUtf8("Kowalski-Żak"), "80010112345", "Ab1!x#yz",
                 "Ab1!x#yz"})(f);
  });
  // One Execute consumes all seven queued answers.
  Form->NowyUzytkownikA->Execute();

  // Four messages: one each for the duplicate and the repetition, and two for the policy.
  ASSERT_EQ(Dialogs.Messages().size(), 4u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, QString::fromUtf8("Dany użytkownik istnieje juz na liście"));
  EXPECT_EQ(Dialogs.Messages()[0].Caption, QString::fromUtf8("Błąd"));
  EXPECT_EQ(Dialogs.Messages()[1].Text, QString::fromUtf8("Błędnie powtórzone hasło"));
  EXPECT_EQ(Dialogs.Messages()[2].Text, QString::fromUtf8("Wymagana liczba znaków specjalnych to 2."));
  EXPECT_EQ(Dialogs.Messages()[3].Text, QString::fromUtf8("Hasło nie spełnia zasad bezpieczeństwa"));
  EXPECT_TRUE(Dialogs.Exhausted());

  // The server stores the name in upper case, as typed names are upper-cased.
  EXPECT_TRUE(ServerHasUser(*Db, name.toUpper()));
  ASSERT_TRUE(SelectUser(name));
  TDataSet *users = Form->DM()->users;
  EXPECT_EQ(users->FieldByName("USER_NAME")->AsString(), name.toUpper());
  EXPECT_EQ(users->FieldByName("SECOND_NAME")->AsString(), QString::fromUtf8("Kowalski-Żak"));
  EXPECT_EQ(users->FieldByName("PSWD_VALID")->AsInteger(), 0)
      << "must change the password at the first login";
  // The password date is set even though the password is marked as needing a change.
  EXPECT_FALSE(users->FieldByName("PSWD_DATE")->IsNull());
  // Checked straight in the table as well, apart from the dataset's cached row.
  EXPECT_EQ(Db->QueryValue(QStringLiteral(
                               "select count(*) from USERS where USER_NAME = '%1' and PSWD_DATE is not null")
                               .arg(name.toUpper()))
                .toInt(),
            1);
}

TEST_F(UsersTest, NewUserCancelChangesNothing) {
  const int before = ListedUsers().size();
  // Any modal form answers Cancel, so no user is added and no message appears.
  Dialogs.AnswerModal([](TForm &) { return int(mrCancel); });
  Form->NowyUzytkownikA->Execute();
  EXPECT_EQ(ListedUsers().size(), before);
  EXPECT_TRUE(Dialogs.Messages().empty());
}

TEST_F(UsersTest, NewUserGetsTheVisibleGroup) {
  const QString name =
      QStringLiteral("GRP") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
  Db->ForgetServerUser(name);
  // The visible group typed here becomes the new row's GRUPA.
  Form->edGrupa->SetText("Kadry");
  // Names and PESEL left empty are accepted; only the user name and password are needed.
  Dialogs.AnswerModalAs<TNowyUzytkownikF>(Fill({name, "", "", "", "Ab1!x#yz", "Ab1!x#yz"}));
  Form->NowyUzytkownikA->Execute();
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select GRUPA from USERS where USER_NAME = '%1'").arg(name)).toString(),
      "Kadry");
}

TEST_F(MainFormTest, SynchronisationTakesOverServerUsersAndDropsRowsWithoutOne) {
  // This fixture starts unconnected, so the security database is created first and the connection
  // is made at the end.
  CreateSecurityDatabase();
  const QString a = Db->CreateServerUser("SYNA", "secret1");
  const QString b = Db->CreateServerUser("SYNB", "secret1");
  // c reuses a's suffix after the four-letter prefix, so the name is unique but has no server
  // user.
  const QString c = QStringLiteral("SYNC") + a.mid(4);
  Db->Execute(
      {QStringLiteral("insert into USERS (USER_NAME, FIRST_NAME, PSWD_VALID) values ('%1', 'Anna', 0)")
           .arg(a),
       QStringLiteral("insert into USERS (USER_NAME, PSWD_VALID) values ('%1', 0)").arg(c)});
  // Connecting runs the synchronisation that these expectations check.
  ConnectAsSysdba();
  const QStringList listed = ListedUsers();
  EXPECT_TRUE(listed.contains(a));
  EXPECT_TRUE(listed.contains(b));
  EXPECT_FALSE(listed.contains(c));
  EXPECT_EQ(Db->QueryValue(
                  QStringLiteral("select FIRST_NAME || PSWD_VALID from USERS where USER_NAME = '%1'").arg(a))
                .toString(),
            "Anna0")
      << "a listed user keeps its row";
  // b had no row, so the synchronisation inserted one with PSWD_VALID 1.
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select PSWD_VALID from USERS where USER_NAME = '%1'").arg(b)).toInt(),
      1);
  // c's row is deleted, not just hidden, because its server user does not exist.
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select count(*) from USERS where USER_NAME = '%1'").arg(c)).toInt(), 0);
}

TEST_F(UsersTest, ChangePasswordChecksTheRepetitionAndThePolicy) {
  const QString user = Db->CreateServerUser("PWD", "Old1!pass");
  // The new server user appears in the list only after synchronisation.
  Form->SynchroA->Execute();
  ASSERT_TRUE(SelectUser(user));
  // In the dialog: a wrong repetition keeps it open.
  Dialogs.AnswerModalAs<TZmianaHaslaF>([&](TZmianaHaslaF &f) {
    // The old-password panel stays hidden in this case, so only the two new-password fields are
    // filled.
    EXPECT_TRUE(f.pnlOldPassword->isHidden());
    f.edPSWD1->setText("New1!p#ss");
    f.edPSWD2->setText("other");
    f.BitBtn1->click();
    // A mismatched repetition leaves ModalResult at mrNone, so the dialog stays open; its message
    // takes the OK queued below.
    EXPECT_EQ(f.ModalResult(), mrNone);
    f.edPSWD2->setText("New1!p#ss");
    f.BitBtn1->click();
    return f.ModalResult();
  });
  Dialogs.AnswerMessage(mrOk);
  Form->ZmienHasloA->Execute();
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text, QString::fromUtf8("Błędnie powtórzone hasło"));

  // A separate connection with the new password proves the server changed it, not just the form.
  TIBDatabase login;
  login.SetDatabaseName(Db->DatabaseName());
  login.Params().SetText(QStringLiteral("user_name=%1\npassword=New1!p#ss").arg(user));
  EXPECT_NO_THROW(login.Open()) << "the server took the new password";
  login.Close();

  Dialogs.AnswerModalAs<TZmianaHaslaF>([](TZmianaHaslaF &f) {
    // "short" matches its repetition but fails the policy, giving two messages and an EAbort from
    // the action.
    f.edPSWD1->setText("short");
    f.edPSWD2->setText("short");
    f.BitBtn1->click();
    return f.ModalResult();
  });
  Dialogs.AnswerMessage(mrOk);
  Dialogs.AnswerMessage(mrOk);
  EXPECT_THROW(Form->ZmienHasloA->Execute(), EAbort);
  EXPECT_EQ(Dialogs.Messages().back().Text, QString::fromUtf8("Hasło nie spełnia zasad bezpieczeństwa"));
}

TEST_F(UsersTest, DeleteAsksThenRemovesTheRowAndTheServerUser) {
  const QString user = Db->CreateServerUser("DEL", "secret1");
  Form->SynchroA->Execute();
  ASSERT_TRUE(SelectUser(user));
  // Answering No to the confirmation leaves both the server user and the row in place.
  Dialogs.AnswerMessage(mrNo);
  Form->UsunUzytkownikaA->Execute();
  EXPECT_EQ(Dialogs.Messages().back().Text,
            QString::fromUtf8("Czy napewno chcesz usunąć użytkownika ") + user + " ?");
  EXPECT_EQ(Dialogs.Messages().back().Icon, mtConfirmation);
  EXPECT_TRUE(ServerHasUser(*Db, user));

  // The user is selected again before the second attempt, as the action's first run may have moved
  // the cursor.
  ASSERT_TRUE(SelectUser(user));
  Dialogs.AnswerMessage(mrYes);
  Form->UsunUzytkownikaA->Execute();
  EXPECT_FALSE(ServerHasUser(*Db, user));
  EXPECT_FALSE(ListedUsers().contains(user));

  // SYSDBA is refused outright with one message and an EAbort, before any confirmation.
  ASSERT_TRUE(SelectUser("SYSDBA"));
  Dialogs.AnswerMessage(mrOk);
  EXPECT_THROW(Form->UsunUzytkownikaA->Execute(), EAbort);
  EXPECT_EQ(Dialogs.Messages().back().Text, QString::fromUtf8("Nie można usunąć uzytkownika SYSDBA"));
}

TEST_F(UsersTest, TheGridNeitherInsertsNorDeletesRowsOnItsOwn) {
  const QString user = Db->CreateServerUser("GRID", "secret1");
  Form->SynchroA->Execute();
  const int before = ListedUsers().size();
  // Insert on the dataset is aborted, and the dataset is left browsing rather than inserting.
  EXPECT_THROW(Form->DM()->users->Insert(), EAbort);
  EXPECT_EQ(Form->DM()->users->State(), dsBrowse);
  EXPECT_EQ(ListedUsers().size(), before);

  // A delete from the grid goes through "Usuń użytkownika" and its question.
  ASSERT_TRUE(SelectUser(user));
  Dialogs.AnswerMessage(mrNo);
  // A dataset Delete goes through the delete action's confirmation; No aborts and keeps the user.
  EXPECT_THROW(Form->DM()->users->Delete(), EAbort);
  EXPECT_TRUE(ListedUsers().contains(user));
  // Ctrl+Del in the grid asks "Usuń użytkownika"'s question only, and deletes the server user too.
  ASSERT_TRUE(SelectUser(user));
  Dialogs.AnswerMessage(mrYes);
  // Ctrl+Del in the grid adds exactly one message, the "Uwaga" confirmation, for two in all, and
  // removes both the row and the server user.
  QKeyEvent ctrlDel(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
  QApplication::sendEvent(Form->UsrGrid, &ctrlDel);
  ASSERT_EQ(Dialogs.Messages().size(), 2u);
  EXPECT_EQ(Dialogs.Messages().back().Caption, "Uwaga");
  EXPECT_FALSE(ListedUsers().contains(user));
  EXPECT_FALSE(ServerHasUser(*Db, user));
}

TEST_F(UsersTest, VisibleGroupFiltersTheList) {
  const QString a = Db->CreateServerUser("GRA", "secret1");
  const QString b = Db->CreateServerUser("GRB", "secret1");
  Form->SynchroA->Execute();
  Db->Execute({QStringLiteral("update USERS set GRUPA = 'Kadry' where USER_NAME = '%1'").arg(a)});
  // Reopened so the dataset reads the GRUPA written behind its back.
  Form->DM()->users->Close();
  Form->DM()->users->Open();
  Dialogs.AnswerModal([](TForm &f) {
    auto &groups = dynamic_cast<TGrupyForm &>(f);
    EXPECT_EQ(groups.ChosenGroup(), "Wszystkie") << "the visible-group picker offers all first";
    // Moving one row past "Wszystkie" chooses "Kadry", the only other group, so only a stays
    // listed.
    groups.grupy->Next();
    return int(mrOk);
  });
  Form->edGrupaButtonClick(nullptr);
  EXPECT_EQ(Form->edGrupa->Text(), "Kadry");
  EXPECT_EQ(ListedUsers(), QStringList{a});
  // With the text back at all groups, even a cancelled picker leaves b listed.
  Form->edGrupa->SetText("Wszystkie");
  Dialogs.AnswerModal([](TForm &) { return int(mrCancel); });
  Form->edGrupaButtonClick(nullptr);
  EXPECT_TRUE(ListedUsers().contains(b));
}

} // namespace

namespace {

TEST_F(UsersTest, SiblingImportFillsNamesOfListedUsersOnly) {
  const QString listed = Db->CreateServerUser("SIB", "secret1");
  Form->SynchroA->Execute();
  ScratchDatabase sibling(QStringLiteral("sibling"));
  {
    TIBDatabase create;
    create.SetDatabaseName(sibling.DatabaseName());
    // The sibling database uses WIN1250 so the Polish letters in the surname survive the round
    // trip.
    create.Params().SetText(QStringLiteral(" USER 'SYSDBA' PASSWORD '%1' DEFAULT CHARACTER SET WIN1250")
                                .arg(TestServer::SysdbaPassword()));
    create.CreateDatabase();
    create.Close();
  }
  sibling.Execute(QStringLiteral("create table USERS (USR_NAME varchar(50), IMIE varchar(50), NAZWISKO "
                                 "varchar(50), PESEL varchar(11))"));
  // The listed name is stored in lower case, so the import must match names ignoring case;
  // NOBODY_THERE has no listed row and must not be inserted.
  sibling.Execute({QStringLiteral("insert into USERS values ('%1', 'Zofia', 'Łęcka', '90020212345')")
                       .arg(listed.toLower()),
                   QStringLiteral("insert into USERS values ('NOBODY_THERE', 'X', 'Y', '1')")});
  const int before = ListedUsers().size();
  Dialogs.AnswerModal([&](TForm &f) {
    auto &dialog = dynamic_cast<TPobierzUzytkownikowF &>(f);
    EXPECT_EQ(dialog.Caption(), QString::fromUtf8("Pobierz użytkowników"));
    dialog.edFileName->SetFileName(sibling.DatabaseName());
    // The dialog's OK button sets its ModalResult, which is returned as the answer.
    dialog.BitBtn1->click();
    return dialog.ModalResult();
  });
  Form->PobierzZVeldarAExecute(nullptr);
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select FIRST_NAME || ' ' || SECOND_NAME || ' ' || USER_ID from USERS "
                                    "where USER_NAME = '%1'")
                         .arg(listed))
          .toString(),
      QString::fromUtf8("Zofia Łęcka 90020212345"));
  // The list size is unchanged: the import fills in existing rows only.
  EXPECT_EQ(ListedUsers().size(), before) << "nothing is inserted";
  Form->Database->Close();
}

} // namespace

namespace {

TEST_F(UsersTest, OrderingFollowsTheRadioGroup) {
  const QString a = Db->CreateServerUser("ORDA", "secret1");
  const QString b = Db->CreateServerUser("ORDB", "secret1");
  Form->SynchroA->Execute();
  Db->Execute({QStringLiteral("update USERS set SECOND_NAME = 'Zaremba' where USER_NAME = '%1'").arg(a),
               QStringLiteral("update USERS set SECOND_NAME = 'Adamczyk' where USER_NAME = '%1'").arg(b)});
  // Index 1 rewrites the third SQL line to order by surname, then first name, so Adamczyk (b)
  // comes before Zaremba (a).
  Form->SetRadioGroup1ItemIndex(1);
  EXPECT_EQ(Form->DM()->users->SQL().Strings(2), "order by u.SECOND_NAME, u.FIRST_NAME");
  QStringList byName = ListedUsers();
  EXPECT_LT(byName.indexOf(b), byName.indexOf(a)) << "Adamczyk before Zaremba";
  // Index 0 orders by user name, so ORDA comes before ORDB whatever the surnames.
  Form->SetRadioGroup1ItemIndex(0);
  EXPECT_EQ(Form->DM()->users->SQL().Strings(2), "order by u.USER_NAME");
  byName = ListedUsers();
  EXPECT_LT(byName.indexOf(a), byName.indexOf(b));
}

} // namespace

namespace {

TEST_F(UsersTest, DeletedUserKeepsNoAdminGrant) {
  const QString user = Db->CreateServerUser("ADM", "secret1");
  const QString other = Db->CreateServerUser("GRANTOR", "secret1");
  // Granted by two administrators: both grants must go.
  Db->Execute({QStringLiteral("grant RDB$ADMIN to %1").arg(user),
               QStringLiteral("grant RDB$ADMIN to %1 granted by %2").arg(user, other)});
  ASSERT_EQ(AdminGrantRows(*Db, user), 2);
  Form->SynchroA->Execute();
  ASSERT_TRUE(SelectUser(user));
  Dialogs.AnswerMessage(mrYes);
  Form->UsunUzytkownikaA->Execute();
  EXPECT_FALSE(ServerHasUser(*Db, user));
  EXPECT_FALSE(RowListed(*Db, user));
  EXPECT_EQ(AdminGrantRows(*Db, user), 0);

  // A later user of the same name starts without administrator rights.
  Dialogs.AnswerModalAs<TNowyUzytkownikF>(Fill({user, "", "", "", "Ab1!x#yz", "Ab1!x#yz"}));
  Form->NowyUzytkownikA->Execute();
  ASSERT_TRUE(ServerHasUser(*Db, user));
  EXPECT_FALSE(HasAdminRole(Form->DM()->Database, user));
}

TEST_F(UsersTest, DeleteRefusedByTheServerKeepsTheRow) {
  // A row whose server user is already gone: nothing is deleted, and the person is told in Polish.
  const QString ghost = QStringLiteral("GHOST") + UniqueToken();
  Db->Execute(QStringLiteral("insert into USERS (USER_NAME, FIRST_NAME, USER_ID, GRUPA, PSWD_VALID) "
                             "values ('%1', 'Anna', '80010112345', 'Kadry', 0)")
                  .arg(ghost));
  // Reopened so the directly inserted row shows up and can be selected.
  Form->DM()->users->Close();
  Form->DM()->users->Open();
  ASSERT_TRUE(SelectUser(ghost));
  Dialogs.AnswerMessage(mrOk);
  EXPECT_THROW(Form->UsunUzytkownikaA->Execute(), EAbort);
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  EXPECT_EQ(Dialogs.Messages()[0].Text,
            QString::fromUtf8("Użytkownika nie usunięto: na serwerze nie ma już użytkownika %1 (usunięto go "
                              "w innym oknie albo poza programem). Przy następnym „Połącz” zniknie on z "
                              "listy.")
                .arg(ghost));
  // The refused delete leaves every column of the row untouched.
  EXPECT_EQ(
      Db->QueryValue(QStringLiteral("select FIRST_NAME || USER_ID || GRUPA from USERS where USER_NAME = '%1'")
                         .arg(ghost))
          .toString(),
      "Anna80010112345Kadry")
      << "the row keeps the user's data";
  EXPECT_TRUE(ListedUsers().contains(ghost));
}

TEST_F(UsersTest, NewUserWhoseRowCannotBeSavedLeavesNoServerUser) {
  // A row of another group, hidden by the visible group: the name passes the list's check and the
  // post hits the primary key.
  const QString hidden = QStringLiteral("HID") + UniqueToken();
  Db->ForgetServerUser(hidden);
  Db->Execute(
      QStringLiteral(
          "insert into USERS (USER_NAME, FIRST_NAME, GRUPA, PSWD_VALID) values ('%1', 'Ewa', 'Kadry', 1)")
          .arg(hidden));
  Form->DM()->users->Close();
  Form->DM()->users->Open();
  // Filtering on another group hides the Kadry row, so the list's duplicate check passes and only
  // the table's key catches it.
  Form->edGrupa->SetText(QString::fromUtf8("Płace"));
  Form->DM()->users->SetFiltered(true);
  ASSERT_FALSE(ListedUsers().contains(hidden));

  Dialogs.AnswerModalAs<TNowyUzytkownikF>(Fill({hidden, "Jan", "", "", "Ab1!x#yz", "Ab1!x#yz"}));
  Dialogs.AnswerMessage(mrOk);
  // The failed post aborts the action and shows one message, the prefix plus the server's own
  // error text.
  EXPECT_THROW(Form->NowyUzytkownikA->Execute(), EAbort) << "the duplicate row was saved";
  ASSERT_EQ(Dialogs.Messages().size(), 1u);
  const QString text = Dialogs.Messages().front().Text;
  EXPECT_TRUE(
      text.startsWith(QString::fromUtf8("Użytkownika %1 nie dodano: jego wiersza nie udało się zapisać "
                                        "na liście: lista ma już wiersz tej nazwy")
                          .arg(hidden)))
      << text.toStdString();
  EXPECT_TRUE(text.contains("PRIMARY or UNIQUE KEY")) << "the server's text below";
  // The server user created before the post is not left behind without a row.
  EXPECT_FALSE(ServerHasUser(*Db, hidden)) << "the server user stays without a row";
  EXPECT_EQ(Db->QueryValue(
                  QStringLiteral("select FIRST_NAME || GRUPA || PSWD_VALID from USERS where USER_NAME = '%1'")
                      .arg(hidden))
                .toString(),
            "EwaKadry1");
  // After the failed post, the dataset is back in browse, not stuck in insert.
  EXPECT_EQ(Form->DM()->users->State(), dsBrowse);
}

TEST_F(UsersTest, UserNameCannotBeTypedOverInTheGrid) {
  const QString user = Db->CreateServerUser("KEEP", "secret1");
  Form->SynchroA->Execute();
  ASSERT_TRUE(SelectUser(user));
  // Typing goes to the focused grid, so the form is shown and the grid focused first.
  GridInput::ShowFocused(*Form, *Form->UsrGrid);
  Form->UsrGrid->SetSelectedIndex(0);
  ASSERT_EQ(Form->UsrGrid->SelectedField()->FieldName(), "USER_NAME");
  GridInput::Type(QStringLiteral("Z"));
  GridInput::Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(Form->DM()->users->State(), dsBrowse);
  // If the grid did enter editing, posting makes the row checks below show what the typing would
  // have saved.
  if (Form->DM()->users->State() == dsEdit)
    Form->DM()->users->Post();
  EXPECT_TRUE(RowListed(*Db, user));
  EXPECT_FALSE(RowListed(*Db, QStringLiteral("Z")));

  // The other columns still take typing.
  Form->UsrGrid->SetSelectedIndex(1);
  GridInput::Type(QStringLiteral("A"));
  EXPECT_EQ(Form->DM()->users->State(), dsEdit);
  Form->DM()->users->Cancel();
}

TEST_F(UsersTest, UserGrantedTheRoleTwiceIsListedOnce) {
  const QString user = Db->CreateServerUser("TWICE", "secret1");
  const QString other = Db->CreateServerUser("GRANTOR", "secret1");
  const QString plain = Db->CreateServerUser("PLAIN", "secret1");
  Db->Execute({QStringLiteral("grant RDB$ADMIN to %1").arg(user),
               QStringLiteral("grant RDB$ADMIN to %1 granted by %2").arg(user, other)});
  Form->SynchroA->Execute();
  // Both orderings are checked, since the role join could repeat a user under either; no name may
  // appear twice.
  for (int ordering : {1, 0}) {
    Form->SetRadioGroup1ItemIndex(ordering);
    const QStringList listed = ListedUsers();
    EXPECT_EQ(listed.count(user), 1) << "ordering " << ordering;
    EXPECT_EQ(listed.count(QStringLiteral("SYSDBA")), 1);
    EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());
  }
  // Only the user holding RDB$ADMIN is drawn in red.
  EXPECT_TRUE(ShownRed(user));
  EXPECT_FALSE(ShownRed(plain));
  // The current row carries no role name, trimmed in case the field is blank-padded; after
  // selecting the admin it reads RDB$ADMIN.
  EXPECT_EQ(Form->DM()->users->FieldByName("RDB$RELATION_NAME")->AsString().trimmed(), "");
  ASSERT_TRUE(SelectUser(user));
  EXPECT_EQ(Form->DM()->users->FieldByName("RDB$RELATION_NAME")->AsString().trimmed(), "RDB$ADMIN");
}

} // namespace
