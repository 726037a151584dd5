/*
 * Drives the upgrade window through its buttons against a temporary install: a copy of the version
 * probe in an `inst` folder, registry values that name that folder and a loopback update server,
 * and scripted dialogs that record every message box and hand back queued answers. Each test sets
 * server routes, queues answers, clicks a button and then checks the recorded boxes, the server's
 * request count, a before-and-after folder snapshot and what the installed program prints.
 * Parameterized suites send cut-short transfers and download limits through the same path. The
 * session-end tests run the application's event loop or separate processes.
 */
#include "UpgrWnd.h"

#include "Application.h"
#include "Exceptions.h"
#include "InstallLock.h"
#include "LoopbackServer.h"
#include "ProgramProcess.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "StdCtrls.h"
#include "UpdaterTestHelpers.h"
#include "UpgWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// The confirmation that a finished download shows; box 0 must carry this text before anything is
// installed.
const QString DownloadDone = QStringLiteral("Pobieranie pliku zakończyło się. Dokonać upgrade'u ?");

// The probe program (a build carrying the version block) installed in a folder that the registry
// names, an update server on the loopback, and the window built over both.
class UpgrWndTest : public testing::Test {
protected:
  // XDG_CONFIG_HOME is pointed into the temporary folder so that the registry values written below
  // land there. The test that wants no registry value points it at a fresh folder instead.
  void SetUp() override {
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(Installed()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VERSION_PROBE), Program()));
    // Constructed and destroyed at once. The lock file it leaves is why the final listing in
    // SessionEndDuringAnInstallLetsItFinishWhole contains .upgrade.lock.
    const TInstallLock lock(Installed()); // the lock file an earlier install left
    TRegIniFile registry(InstallRegistryKey);
    registry.WriteString(InstallRegistrySection, InstallFolderValue, Installed());
    // Stored without a trailing slash; the first test expects UpdateServer() to report it with
    // one.
    registry.WriteString(InstallRegistrySection, UpdateServerValue, server.Url(QStringLiteral("/upd")));
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }

  QString Installed() const { return dir.filePath(QStringLiteral("inst")); }
  QString Program() const { return Installed() + QStringLiteral("/meridox_sec"); }
  std::unique_ptr<TMainWindow> MakeWindow() {
    auto window = std::make_unique<TMainWindow>();
    // The descriptor is kept outside `inst`, so downloading it never shows up in
    // FolderState(Installed()).
    window->DescriptorPath = dir.filePath(QStringLiteral("meridox_sec.ver"));
    return window;
  }
  void Descriptor(const QByteArray &text) {
    server.Route(QStringLiteral("/upd/meridox_sec.ver"), {200, text});
  }
  // A descriptor line offering `version` from the package route.
  QByteArray Offer(const QString &version) const {
    // A line for another letter comes first, so the window has to skip it and find the "P" line.
    // For example, Offer("2.6") gives "X\tnot for us\r\nP\t2.6\t<package url>\r\n".
    return "X\tnot for us\r\nP\t" + version.toLatin1() + "\t" +
           server.Url(QStringLiteral("/upd/pkg.upg")).toLatin1() + "\r\n";
  }
  static QByteArray PackageBytes(std::uint16_t major, std::uint16_t minor) {
    // The last two version fields are 0 and 9, which is why an upgraded program prints the offered
    // version followed by ".0.9".
    const QByteArray image = WithVersion(ReadFile(QStringLiteral(VERSION_PROBE)), major, minor, 0, 9);
    // The member name uses a backslash, and the tests expect it installed as doc/zmiany.txt.
    return BuildPackage(
        {{QStringLiteral("meridox_sec"), image, true}, {QStringLiteral("doc\\zmiany.txt"), "zmiany", true}});
  }
  void Package(std::uint16_t major, std::uint16_t minor) {
    server.Route(QStringLiteral("/upd/pkg.upg"), {200, PackageBytes(major, minor)});
  }
  // A downloaded package is saved beside the program under this name.
  QString DownloadedPackage() const { return Installed() + QStringLiteral("/meridox_sec.upg"); }
  // The ASSERT leaves only this helper, so the calling test goes on. Every box is expected to have
  // an empty caption.
  void ExpectBox(size_t index, const QString &text, TMsgDlgType icon) const {
    ASSERT_LT(index, dialogs.Messages().size());
    const TMessageRequest &box = dialogs.Messages()[index];
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Caption, QString());
    EXPECT_EQ(box.Icon, icon);
  }
  QString DownloadError() const {
    return QStringLiteral("Błąd podczas ściągania pliku. Spróbuj pobrać upgrade ponownie, jeżeli się to nie "
                          "powiedzie połącz się z serwerem: ") +
           server.Url(QStringLiteral("/upd/")) +
           QStringLiteral(" i pobierz upgrade bezpośrednio przy użyciu przeglądarki WWW");
  }
  // Searches the top-level widgets, so it returns null once the download window has been freed.
  static TURLGetFileWnd *DownloadWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (auto *download = qobject_cast<TURLGetFileWnd *>(widget))
        return download;
    return nullptr;
  }
  // Applies a local package of that version with those further files, which fails; returns the one
  // message shown.
  QString RefusedLocalUpgrade(std::uint16_t major, std::uint16_t minor,
                              std::vector<TPackageMember> further = {}) {
    // The package is written outside `inst`, so it does not appear in the snapshots. The program
    // image always comes first, with version fields 0 and 0, and `further` follows it in order.
    const QString package = dir.filePath(QStringLiteral("local.upg"));
    further.insert(further.begin(),
                   TPackageMember{QStringLiteral("meridox_sec"),
                                  WithVersion(ReadFile(QStringLiteral(VERSION_PROBE)), major, minor, 0, 0),
                                  true});
    WritePackage(package, further);
    auto window = MakeWindow();
    window->UpgradePath->setText(package);
    // Only one answer is queued: the test expects exactly one box, the refusal.
    dialogs.AnswerMessage(mrOk);
    window->MakeUpgradeBtn->click();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    // The guard keeps a failed count check from turning into an out-of-range read.
    return dialogs.Messages().empty() ? QString() : dialogs.Messages().back().Text;
  }
  static void ExpectUsable(TMainWindow &window) {
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(DownloadWindow(), nullptr) << "the download window is freed";
  }

  QTemporaryDir dir;
  QByteArray savedConfig;
  TLoopbackServer server;
  ScriptedDialogs dialogs;
  // The probe's own version text, which an untouched or restored program prints.
  const QString built = QStringLiteral(PROJECT_VERSION_TEXT);
  // The same major with the minor raised by one, for example "2.6" when the project is 2.5.
  const QString newer = QStringLiteral("%1.%2").arg(PROJECT_MAJOR).arg(PROJECT_MINOR + 1);
};

TEST_F(UpgrWndTest, StartsWithTheInstalledProgramFromTheRegistry) {
  auto window = MakeWindow();
  EXPECT_EQ(window->Caption(), QStringLiteral("Uaktualnienie programu Meridox_sec"));
  EXPECT_EQ(window->Lab->text(), QStringLiteral("Ścieżka do programu Meridox_sec:"));
  EXPECT_EQ(window->Path->text(), Program());
  // The default package path is a bare file name, not a path inside the install folder.
  EXPECT_EQ(window->UpgradePath->text(), QStringLiteral("meridox_sec.upg"));
  EXPECT_EQ(window->UpdateServer(), server.Url(QStringLiteral("/upd/")));
  EXPECT_TRUE(window->GetUpgrade->isEnabled());
  EXPECT_EQ(window->MakeUpgradeBtn->text(), QStringLiteral("Przeprowadź upgrade"));
}

// An install killed half-way left its staging folder beside the program: the next start removes it, and
// only it. A person's folder by such a name stays, and so does a leftover that a person put a file into.
TEST_F(UpgrWndTest, StartRemovesOnlyTheStagingFolderOfAKilledInstall) {
  // Two leftovers are made. The second gets a person's file below, so only the first counts as a
  // pure leftover.
  KilledInstallLeftover(Installed(), QStringLiteral(".upgrade-Xy12Ab"));
  const QString added = KilledInstallLeftover(Installed(), QStringLiteral(".upgrade-Zz34Cd"));
  ASSERT_TRUE(WriteTestFile(added + QStringLiteral("/notatki.txt"), "a person's notes"));
  // A folder whose name also starts with ".upgrade-" but that holds a subfolder is a person's
  // folder and must survive.
  ASSERT_TRUE(QDir().mkpath(Installed() + QStringLiteral("/.upgrade-backup/stare")));
  ASSERT_TRUE(WriteTestFile(Installed() + QStringLiteral("/.upgrade-backup/stare/meridox_sec"), "kept"));
  auto expected = FolderState(Installed());
  // The expected state is the present one minus every entry of the first leftover.
  std::erase_if(expected,
                [](const auto &file) { return file.first.startsWith(QStringLiteral("/.upgrade-Xy12Ab")); });
  // Fails the test early if the leftover was never made, since the removal check below would then
  // pass without showing anything.
  ASSERT_NE(expected, FolderState(Installed()));
  const auto window = MakeWindow();
  EXPECT_EQ(FolderState(Installed()), expected);
  // The program itself still runs and prints the built version.
  EXPECT_EQ(RunProgram(Program()), QStringLiteral(PROJECT_VERSION_TEXT));
}

// Without the value the program is looked for in the current folder, which is nobody's program folder
// for sure: nothing there is removed at the start.
TEST_F(UpgrWndTest, WithoutARegistryValueTheProgramIsLookedForInTheCurrentFolder) {
  // A config folder with no values, so the registry lookup finds nothing.
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("empty-config")).toLocal8Bit());
  const QString current = QDir::currentPath();
  // The guard restores the working folder even when an ASSERT below ends the test.
  const auto back = qScopeGuard([&current] { QDir::setCurrent(current); });
  ASSERT_TRUE(QDir::setCurrent(Installed()));
  KilledInstallLeftover(Installed(), QStringLiteral(".upgrade-Xy12Ab"));
  const auto before = FolderState(Installed());
  auto window = MakeWindow();
  // The program is then a bare relative name, resolved against the working folder set above.
  EXPECT_EQ(window->Path->text(), QStringLiteral("meridox_sec"));
  EXPECT_EQ(window->UpdateServer(), DefaultUpdateServer);
  // The leftover made above is still there: nothing is removed when the folder comes from the
  // working folder.
  EXPECT_EQ(FolderState(Installed()), before);
}

TEST_F(UpgrWndTest, ChangeButtonsChooseFilesThroughTheDialogs) {
  auto window = MakeWindow();
  // Answers are used in order: the path for PathBtn first, then an empty string, which
  // UpgradePathBtn treats as a cancel.
  dialogs.AnswerFile(QStringLiteral("/elsewhere/meridox_sec"));
  dialogs.AnswerFile(QString());
  window->PathBtn->click();
  window->UpgradePathBtn->click();
  ASSERT_EQ(dialogs.FileDialogs().size(), 2u);
  EXPECT_EQ(dialogs.FileDialogs()[0].Title, QStringLiteral("Wskaż plik wykonywalny z programem"));
  EXPECT_EQ(dialogs.FileDialogs()[0].FileName, Program()) << "preset with the edit's text";
  EXPECT_EQ(dialogs.FileDialogs()[1].Title, QStringLiteral("Wskaż plik z upgrade'm"));
  EXPECT_EQ(window->Path->text(), QStringLiteral("/elsewhere/meridox_sec"));
  EXPECT_EQ(window->UpgradePath->text(), QStringLiteral("meridox_sec.upg")) << "cancelled";
}

TEST_F(UpgrWndTest, DownloadsVerifiesAndReplacesEndToEnd) {
  Descriptor(Offer(newer));
  Package(PROJECT_MAJOR, PROJECT_MINOR + 1);
  auto window = MakeWindow();
  // Yes answers the download question and Ok closes the success box.
  dialogs.AnswerMessage(mrYes);
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  ExpectBox(0, DownloadDone, mtConfirmation);
  EXPECT_EQ(dialogs.Messages()[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  ExpectBox(1, QStringLiteral("Upgrade został przeprowadzony poprawnie"), mtInformation);
  // After the download, the package path points at the saved package beside the program.
  EXPECT_EQ(window->UpgradePath->text(), Installed() + QStringLiteral("/meridox_sec.upg"));
  EXPECT_EQ(RunProgram(Program()), newer + QStringLiteral(".0.9"));
  // The old program is kept as the .bak file and still prints the built version.
  EXPECT_EQ(RunProgram(Installed() + QStringLiteral("/meridox_sec.bak")), built);
  EXPECT_EQ(ReadFile(Installed() + QStringLiteral("/doc/zmiany.txt")), QByteArray("zmiany"));
  // Two requests were made: one for the descriptor and one for the package.
  EXPECT_EQ(server.Requests(), 2);
  ExpectUsable(*window);
}

TEST_F(UpgrWndTest, DeclinedUpgradeAfterTheDownloadKeepsThePackageOnly) {
  Descriptor(Offer(newer));
  Package(PROJECT_MAJOR, PROJECT_MINOR + 1);
  auto window = MakeWindow();
  const QByteArray before = ReadFile(Program());
  // Only No is queued, so any second box would find no scripted answer; exactly one box is
  // expected.
  dialogs.AnswerMessage(mrNo);
  window->GetUpgrade->click();
  EXPECT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(ReadFile(Program()), before);
  // Declining keeps the downloaded package on disk while the program stays unchanged.
  EXPECT_TRUE(QFile::exists(Installed() + QStringLiteral("/meridox_sec.upg")));
  ExpectUsable(*window);
}

// A package over plain HTTP whose image claims 2 GiB + 16 bytes and whose one chunk inflates past that:
// refused as a failed download, before the question, and deleted.
TEST_F(UpgrWndTest, CraftedPackageFromTheServerIsRefusedWithNothingChanged) {
  Descriptor(Offer(newer));
  TPackageDamage crafted;
  // The comma operator sets two fields on one line. The claim is 2^31 + 16 = 2147483664 bytes.
  crafted.ClaimEntry = 0, crafted.ClaimedLength = (1u << 31) + 16;
  // 2^31 + 2^20 = 2148532224 bytes, 1 MiB beyond 2 GiB and past the claimed length.
  crafted.ZeroChunkEntry = 0, crafted.ZeroChunkLength = (qint64(1) << 31) + (1 << 20);
  // The image member carries no data; its size comes only from the crafted fields.
  server.Route(QStringLiteral("/upd/pkg.upg"), {200, BuildPackage({{QStringLiteral("meridox_sec"), {}, true},
                                                                   {QStringLiteral("x.txt"), "x", true}},
                                                                  crafted)});
  auto window = MakeWindow();
  // Taken after the window is built, so only the download's effect is compared.
  const auto before = FolderState(Installed());
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  // The reason names a limit of 256 MiB per member, so the claim is refused long before its 2 GiB
  // is reached.
  ExpectBox(0, DownloadError() + QStringLiteral(" (Plik w archiwum jest większy niż 256 MiB: meridox_sec)"),
            mtError);
  EXPECT_EQ(FolderState(Installed()), before);
  ExpectUsable(*window);
}

TEST_F(UpgrWndTest, OlderOfferIsAskedAndNoStopsSilently) {
  // Offers exactly the built major and minor, so no newer version is found.
  Descriptor(Offer(QStringLiteral("%1.%2").arg(PROJECT_MAJOR).arg(PROJECT_MINOR)));
  auto window = MakeWindow();
  dialogs.AnswerMessage(mrNo);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  ExpectBox(0, QStringLiteral("Nie znaleziono nowszej wersji programu. Kontynuować pobieranie ?"),
            mtConfirmation);
  // Only the descriptor was requested; answering No stops before the package.
  EXPECT_EQ(server.Requests(), 1) << "no package fetched";
  ExpectUsable(*window);
}

TEST_F(UpgrWndTest, RefusalsShowTheirMessageAndLeaveTheWindowUsable) {
  const QByteArray before = ReadFile(Program());
  // Each case rewrites the descriptor route, clears the recorded dialogs and builds a fresh
  // window. Every case expects exactly one error box.
  const struct {
    const char *Label;
    int Status;
    QByteArray Text;
    QString Message;
  } cases[] = {
      {"descriptor missing on the server", 404, {}, DownloadError()},
      {"descriptor answered with no content", 204, {}, DownloadError()},
      {"descriptor not modified", 304, {}, DownloadError()},
      {"major change refused", 200, Offer(QStringLiteral("%1.0").arg(PROJECT_MAJOR + 1)),
       QStringLiteral("Nie znaleziono odpowiedniego upgrade'u")},
      {"package missing on the server", 200, Offer(newer), DownloadError()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Label);
    server.Route(QStringLiteral("/upd/meridox_sec.ver"), {c.Status, c.Text});
    dialogs.Clear();
    dialogs.AnswerMessage(mrOk);
    auto window = MakeWindow();
    window->GetUpgrade->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    ExpectBox(0, c.Message, mtError);
    ExpectUsable(*window);
  }
  // Checked once after all cases: none of them touched the program.
  EXPECT_EQ(ReadFile(Program()), before);
  EXPECT_FALSE(QFile::exists(Installed() + QStringLiteral("/meridox_sec.upg")))
      << "a failed package is deleted";
}

TEST_F(UpgrWndTest, LineWithOnlyTheLetterEndsTheCheckSilently) {
  // A "P" line with no fields: the check ends without any box or change.
  Descriptor("P\r\n");
  auto window = MakeWindow();
  window->GetUpgrade->click();
  EXPECT_TRUE(dialogs.Messages().empty());
  ExpectUsable(*window);
}

TEST_F(UpgrWndTest, VersionThatIsNotANumberIsReportedAndTheWindowStaysUsable) {
  // A minor that is not a number; the box quotes the offending text.
  Descriptor(Offer(QStringLiteral("%1.x").arg(PROJECT_MAJOR)));
  auto window = MakeWindow();
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].Text,
            QStringLiteral("Błędny numer wersji w pliku meridox_sec.ver: %1.x.").arg(PROJECT_MAJOR));
  EXPECT_EQ(dialogs.Messages()[0].Icon, mtError);
  ExpectUsable(*window);
}

TEST_F(UpgrWndTest, StalledPackageIsAbortedFromTheDownloadWindow) {
  Descriptor(Offer(newer));
  // A 200000-byte body with a third route field of 5000, under which the server calls OnStall, as
  // this test relies on.
  server.Route(QStringLiteral("/upd/pkg.upg"), {200, QByteArray(200000, 'x'), 5000});
  auto window = MakeWindow();
  bool abortable = false;
  // OnStall is called from the server's side. The lambda is queued to the window's thread, so it
  // runs inside the event loop that the click below keeps running.
  server.OnStall = [&window, &abortable] {
    QMetaObject::invokeMethod(
        window.get(),
        [&window, &abortable] {
          TURLGetFileWnd *download = DownloadWindow();
          ASSERT_NE(download, nullptr);
          // The state is recorded rather than asserted here, so the abort still happens and the
          // checks after the click report it.
          abortable = download->isVisible() && download->AbortBtn->isEnabled() && !window->isEnabled();
          download->AbortBtn->click();
        },
        Qt::QueuedConnection);
  };
  const QByteArray before = ReadFile(Program());
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  ExpectBox(0, DownloadError(), mtError);
  EXPECT_TRUE(abortable) << "the main window is disabled, the abort button is not";
  // The server counts one stall that the client left, showing that the button stopped the
  // transfer.
  EXPECT_EQ(server.StallsLeftByClient(), 1) << "the transfer was stopped by the button";
  EXPECT_EQ(ReadFile(Program()), before);
  // The partly downloaded package is removed.
  EXPECT_FALSE(QFile::exists(Installed() + QStringLiteral("/meridox_sec.upg")));
  ExpectUsable(*window);
}

// The window has no cancel button: Escape leaves it open. In the download window Escape is
// "Przerwij".
TEST_F(UpgrWndTest, EscapeKeepsTheWindowAndStopsADownload) {
  Descriptor(Offer(newer));
  server.Route(QStringLiteral("/upd/pkg.upg"), {200, QByteArray(200000, 'x'), 5000});
  auto window = MakeWindow();
  window->show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Escape is sent to the main window before any download and must not close it.
  QApplication::sendEvent(window.get(), &escape);
  EXPECT_TRUE(window->isVisible());

  server.OnStall = [&window] {
    QMetaObject::invokeMethod(
        window.get(),
        [] {
          QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          // Here Escape goes to the download window, where it acts as the abort button.
          QApplication::sendEvent(DownloadWindow(), &key);
        },
        Qt::QueuedConnection);
  };
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ExpectBox(0, DownloadError(), mtError);
  EXPECT_EQ(server.StallsLeftByClient(), 1) << "Escape stopped the transfer";
  EXPECT_TRUE(window->isVisible());
  ExpectUsable(*window);
}

// A failure of the operating system is told in the program's words first, with the system's reason.
TEST_F(UpgrWndTest, AFolderInThePlaceOfTheBackupIsReportedAndNothingChanges) {
  const QString backup = Installed() + QStringLiteral("/meridox_sec.bak");
  // A folder with content sits where the backup file must go, so making the backup fails in the
  // operating system.
  ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/stare wersje")));
  const auto before = FolderState(Installed());
  EXPECT_EQ(RefusedLocalUpgrade(PROJECT_MAJOR, PROJECT_MINOR + 1),
            QStringLiteral("Nie można utworzyć pliku: %1 (Jest katalogiem)").arg(backup));
  EXPECT_EQ(FolderState(Installed()), before);
}

// A rollback made by hand: "meridox_sec" names the old build kept as "meridox_sec.bak". Replacing it would
// make the backup and the program one file and lose the old build; it is refused with nothing changed.
TEST_F(UpgrWndTest, ProgramThatLinksToItsBackupIsRefused) {
  const QString backup = Installed() + QStringLiteral("/meridox_sec.bak");
  // The real program moves to the backup name, and a relative link takes its place.
  ASSERT_TRUE(QFile::rename(Program(), backup));
  ASSERT_TRUE(QFile::link(QStringLiteral("meridox_sec.bak"), Program()));
  const auto before = FolderState(Installed());
  // shown by the application's exception box
  EXPECT_EQ(
      RefusedLocalUpgrade(PROJECT_MAJOR, PROJECT_MINOR + 1),
      QStringLiteral("Upgrade nie może zostać przeprowadzony. Wskazany program jest kopią zapasową: %1.")
          .arg(backup));
  EXPECT_EQ(FolderState(Installed()), before);
  // The old build kept as the backup still runs.
  EXPECT_EQ(RunProgram(backup), built);
}

// The descriptor's file cannot be made where it is kept: the download error says why, with the system's
// reason.
TEST_F(UpgrWndTest, DescriptorThatCannotBeWrittenIsReportedWithTheReason) {
  Descriptor(Offer(newer));
  auto window = MakeWindow();
  // This folder is never created, so writing the descriptor fails with ENOENT.
  const QString absent = dir.filePath(QStringLiteral("absent"));
  window->DescriptorPath = absent + QStringLiteral("/meridox_sec.ver");
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  ExpectBox(0,
            DownloadError() + QStringLiteral(" (nie można utworzyć pliku w folderze %1: %2)")
                                  .arg(absent, SystemErrorText(ENOENT)),
            mtError);
  // No request is made: the failed file stops the download before it starts.
  EXPECT_EQ(server.Requests(), 0);
  ExpectUsable(*window);
}

// A link in the program's folder that leads back into it is one more road to the program: the package
// is refused and the old program still runs.
TEST_F(UpgrWndTest, MemberReachingTheProgramThroughALinkIsRefused) {
  // "self" links to the folder itself, so "self/meridox_sec" is the program again.
  ASSERT_EQ(::symlink(".", QFile::encodeName(Installed() + QStringLiteral("/self")).constData()), 0);
  const auto before = FolderState(Installed());
  // shown by the application's exception box
  EXPECT_EQ(RefusedLocalUpgrade(PROJECT_MAJOR, PROJECT_MINOR + 1,
                                {{QStringLiteral("self\\meridox_sec"), "junk", true}}),
            QStringLiteral("Niedozwolona nazwa pliku w archiwum: self\\meridox_sec."));
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().Icon, mtError);
  EXPECT_EQ(FolderState(Installed()), before);
  EXPECT_EQ(RunProgram(Program()), built);
}

// Route turns the whole, valid package into a server route that delivers it cut short. A Reason
// that starts with a blank follows the package's path; any other Reason stands alone.
struct CutShortCase {
  const char *Label;
  std::function<TLoopbackServer::TRoute(const QByteArray &package)> Route;
  const char *Reason; // after the package's path when it starts with a blank
};

// Lets gtest print a case by its label instead of dumping its fields.
void PrintTo(const CutShortCase &c, std::ostream *os) { *os << c.Label; }

class UpgrWndCutShort : public UpgrWndTest, public testing::WithParamInterface<CutShortCase> {};

// A transfer that ends early looks finished to the transfer itself; the package tells, by its checksum
// or, for the last 1 to 3 bytes that the checksum does not add, by its last member, and the person is
// told of a failed download before any question.
TEST_P(UpgrWndCutShort, DownloadIsAFailureAndNothingIsAsked) {
  Descriptor(Offer(newer));
  const QByteArray image =
      WithVersion(ReadFile(QStringLiteral(VERSION_PROBE)), PROJECT_MAJOR, PROJECT_MINOR + 1, 0, 9);
  // The loose end lets the 1-byte and 3-byte cuts fall only on bytes that the checksum does not
  // add, so those cases must be caught by the last member instead.
  server.Route(QStringLiteral("/upd/pkg.upg"),
               GetParam().Route(PackageWithALooseEnd({{QStringLiteral("meridox_sec"), image, true},
                                                      {QStringLiteral("doc\\zmiany.txt"), "zmiany", true}})));
  const auto before = FolderState(Installed());
  auto window = MakeWindow();
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  // For example, " jest uszkodzony" becomes "(Plik:<inst>/meridox_sec.upg jest uszkodzony)", while
  // a reason without a leading blank appears as is.
  const QString reason = QString::fromUtf8(GetParam().Reason);
  ExpectBox(0,
            DownloadError() +
                QStringLiteral(" (%1)").arg(reason.startsWith(u' ')
                                                ? QStringLiteral("Plik:") + DownloadedPackage() + reason
                                                : reason),
            mtError);
  EXPECT_EQ(FolderState(Installed()), before) << "the damaged package is deleted";
  EXPECT_EQ(RunProgram(Program()), built);
  ExpectUsable(*window);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, UpgrWndCutShort,
    testing::Values(
        CutShortCase{"WithoutALength",
                     [](const QByteArray &package) {
                       // Half the body is sent and no length is declared, so the transfer ends
                       // looking complete.
                       return TLoopbackServer::TRoute{200, package.left(package.size() / 2), -1,
                                                      TLoopbackServer::NoLength};
                     },
                     " jest uszkodzony"},
        CutShortCase{"WithAShorterLength",
                     [](const QByteArray &package) {
                       // The declared length is half the body, so the transfer stops at half.
                       return TLoopbackServer::TRoute{200, package, -1, package.size() / 2};
                     },
                     " jest uszkodzony"},
        CutShortCase{"ByOneByte",
                     [](const QByteArray &package) {
                       // The declared length is one byte short, which drops one loose byte that
                       // the checksum does not cover.
                       return TLoopbackServer::TRoute{200, package, -1, package.size() - 1};
                     },
                     "Błąd podczas odczytu z archiwum"},
        CutShortCase{"ByThreeBytes",
                     [](const QByteArray &package) {
                       // Three bytes are dropped with no length declared, which is all of the
                       // loose bytes.
                       return TLoopbackServer::TRoute{200, package.chopped(3), -1, TLoopbackServer::NoLength};
                     },
                     "Błąd podczas odczytu z archiwum"}),
    [](const testing::TestParamInfo<CutShortCase> &info) { return std::string(info.param.Label); });

struct LimitCase {
  const char *Label;
  // Without a descriptor route, the fixture's Offer(newer) is served instead.
  std::optional<TLoopbackServer::TRoute> Descriptor; // none: one that offers the package route
  TLoopbackServer::TRoute Package;
  const char *Reason;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.Label; }

class UpgrWndLimits : public UpgrWndTest, public testing::WithParamInterface<LimitCase> {};

// An endless or oversized file and a server that stops sending end the download with a reason, and the
// window is usable again.
TEST_P(UpgrWndLimits, EndTheDownloadWithTheirReason) {
  const LimitCase &c = GetParam();
  // Only cases about the descriptor set its route; the package cases use the ordinary offer.
  if (c.Descriptor)
    server.Route(QStringLiteral("/upd/meridox_sec.ver"), *c.Descriptor);
  else
    Descriptor(Offer(newer));
  server.Route(QStringLiteral("/upd/pkg.upg"), c.Package);
  const auto before = FolderState(Installed());
  auto window = MakeWindow();
  // One second, which the "1 s" reasons below quote.
  window->StallSeconds = 1;
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  ExpectBox(0, DownloadError() + QStringLiteral(" (%1)").arg(QString::fromUtf8(c.Reason)), mtError);
  // Neither the descriptor, which is kept outside `inst`, nor any partly downloaded package may be
  // left in the program folder.
  EXPECT_EQ(FolderState(Installed()), before) << "no part of a package is left";
  ExpectUsable(*window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgrWndLimits,
    testing::Values(LimitCase{"EndlessDescriptor",
                              TLoopbackServer::TRoute{200, QByteArray(64 << 10, 'P'), -1,
                                                      TLoopbackServer::BodyLength, true},
                              {},
                              "plik na serwerze jest większy niż 1 MiB"},
                    LimitCase{"PackageDeclaringMoreThanAPackageMayHold",
                              std::nullopt,
                              {200, "AGZ1", -1, TMainWindow::MaxPackageBytes + 1},
                              "plik na serwerze jest większy niż 1024 MiB"},
                    LimitCase{"DescriptorRedirectedInALoop",
                              TLoopbackServer::TRoute{
                                  302, {}, -1, TLoopbackServer::BodyLength, false, "/upd/meridox_sec.ver"},
                              {},
                              "serwer przekierował pobieranie więcej niż 10 razy"},
                    LimitCase{"SilentDescriptorServer",
                              TLoopbackServer::TRoute{200, {}, TLoopbackServer::Silent},
                              {},
                              "serwer nie przysłał danych przez 1 s"},
                    LimitCase{"PackageStalledHalfWay",
                              std::nullopt,
                              {200, QByteArray(200000, 'x'), 5000},
                              "serwer nie przysłał danych przez 1 s"}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.Label); });

TEST_F(UpgrWndTest, ProgramWithoutAVersionBlockMakesTheCheckDoNothing) {
  // Replaced by a plain file so that no version block can be found.
  QFile::remove(Program());
  QFile plain(Program());
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("no version here");
  plain.close();
  auto window = MakeWindow();
  window->GetUpgrade->click();
  EXPECT_TRUE(dialogs.Messages().empty());
  // No box is shown and no request is made: without a version the check does nothing.
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpgrWndTest, WrongProgramPathIsRefused) {
  auto window = MakeWindow();
  window->Path->setText(dir.filePath(QStringLiteral("absent/meridox_sec")));
  dialogs.AnswerMessage(mrOk);
  // Two Oks are queued: one for the error from GetUpgrade and one for the error from
  // MakeUpgradeBtn.
  dialogs.AnswerMessage(mrOk);
  window->GetUpgrade->click();
  window->MakeUpgradeBtn->click();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  ExpectBox(0, QStringLiteral("Podano błędną ścieżkę do programu"), mtError);
  // The install path reports the file it cannot open, using the edit's text as entered.
  ExpectBox(1, QStringLiteral("Nie można otworzyć pliku: ") + window->Path->text(), mtError);
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpgrWndTest, LocalPackageOfANewerMajorIsRefusedWithNothingChanged) {
  const auto before = FolderState(Installed());
  // A package of the next major with minor 0 is refused because the installed version is too old.
  EXPECT_EQ(
      RefusedLocalUpgrade(PROJECT_MAJOR + 1, 0),
      QStringLiteral("Upgrade nie może zostać przeprowadzony. Dotychczasowa wersja programu jest za stara."));
  EXPECT_EQ(FolderState(Installed()), before);
}

TEST_F(UpgrWndTest, LocalPackageOfTheSameVersionAsksFirst) {
  const QByteArray image = ReadFile(QStringLiteral(VERSION_PROBE));
  const QString package = dir.filePath(QStringLiteral("same.upg"));
  WritePackage(package, {{QStringLiteral("meridox_sec"),
                          WithVersion(image, PROJECT_MAJOR, PROJECT_MINOR, 5, 5), false}});
  auto window = MakeWindow();
  window->UpgradePath->setText(package);
  // Yes goes to the same-or-newer question and Ok to the success box that follows.
  dialogs.AnswerMessage(mrYes);
  dialogs.AnswerMessage(mrOk);
  window->MakeUpgradeBtn->click();
  ASSERT_EQ(dialogs.Messages().size(), 2u);
  ExpectBox(
      0,
      QStringLiteral("Dotychczasowa wersja programu jest taka sama lub nowsza od upgrade'u. Kontynuować ?"),
      mtConfirmation);
  ExpectBox(1, QStringLiteral("Upgrade został przeprowadzony poprawnie"), mtInformation);
  EXPECT_EQ(RunProgram(Program()), QStringLiteral("%1.%2.5.5").arg(PROJECT_MAJOR).arg(PROJECT_MINOR));
}

// The end of the desktop session: the program ends by itself with exit code 0 and never leaves a
// file half-written.
TEST_F(UpgrWndTest, SessionEndDuringADownloadStopsItAndLeavesNoPartOfThePackage) {
  Descriptor(Offer(newer));
  server.Route(QStringLiteral("/upd/pkg.upg"), {200, QByteArray(200000, 'x'), 5000});
  auto window = MakeWindow();
  window->show();
  // The window becomes the main form so that ending the session ends Run(). The guard below clears
  // this even when the test fails.
  Application()->SetMainForm(window.get());
  const auto notMain = qScopeGuard([] { Application()->SetMainForm(nullptr); });
  // The session is ended from the event loop at the moment the package stalls mid-transfer.
  server.OnStall = [&window] {
    QMetaObject::invokeMethod(
        window.get(), [] { Application()->EndSession(); }, Qt::QueuedConnection);
  };
  const auto before = FolderState(Installed());
  // The click is queued so that it runs inside Run() rather than before the loop starts.
  QTimer::singleShot(0, window.get(), [&window] { window->GetUpgrade->click(); });
  QTimer watchdog;
  // After 30 s the watchdog makes Run() return 7, so a hang fails the exit-code check instead of
  // blocking the suite.
  QObject::connect(&watchdog, &QTimer::timeout, [] { Application()->exit(7); });
  watchdog.start(30000);
  // 0 means the session end finished the program by itself.
  EXPECT_EQ(Application()->Run(), 0);
  EXPECT_EQ(server.StallsLeftByClient(), 1) << "the transfer was stopped";
  EXPECT_TRUE(dialogs.Messages().empty()) << "a stop by the session's end is no failure to report";
  EXPECT_EQ(FolderState(Installed()), before);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(DownloadWindow(), nullptr);
}

TEST_F(UpgrWndTest, SessionEndDuringAnInstallLetsItFinishWhole) {
  const QString package = dir.filePath(QStringLiteral("nowy.upg"));
  WritePackage(
      package,
      {{QStringLiteral("meridox_sec"),
        WithVersion(ReadFile(QStringLiteral(VERSION_PROBE)), PROJECT_MAJOR, PROJECT_MINOR + 1, 0, 9), true},
       {QStringLiteral("doc\\zmiany.txt"), "zmiany", true}});
  QProcess probe;
  // A separate offscreen process installs the package into Program() using the same config folder,
  // and the session end happens inside that process.
  ProgramProcess::StartOffscreen(probe, QStringLiteral(UPGRADE_SESSION_PROBE), {Program(), package},
                                 dir.filePath(QStringLiteral("config")));
  ASSERT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  EXPECT_EQ(RunProgram(Program()), newer + QStringLiteral(".0.9"));
  EXPECT_EQ(RunProgram(Installed() + QStringLiteral("/meridox_sec.bak")), built);
  EXPECT_EQ(ReadFile(Installed() + QStringLiteral("/doc/zmiany.txt")), QByteArray("zmiany"));
  // Exactly these four entries: no staging folder and no package remain, and the lock file comes
  // from SetUp.
  EXPECT_EQ(QDir(Installed()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral(".upgrade.lock"), QStringLiteral("doc"),
                         QStringLiteral("meridox_sec"), QStringLiteral("meridox_sec.bak")}));
}

TEST_F(UpgrWndTest, SessionEndOfTheIdleProgramEndsItCleanly) {
  QProcess process;
  ProgramProcess::StartOffscreen(process, QStringLiteral(UPGRADE_PROGRAM), {},
                                 dir.filePath(QStringLiteral("config")));
  // The guard kills the process and waits for it, so it cannot outlive the test even when
  // EndSession returns early.
  const auto stop = qScopeGuard([&] {
    process.kill();
    process.waitForFinished();
  });
  ProgramProcess::EndSession(process);
}

} // namespace
