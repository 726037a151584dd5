/*
 * Tests the download window, its bind-status callback, the progress bar's range rules and
 * URLDownloadToFile against a TLoopbackServer on 127.0.0.1. DownloadTest gives each test a fresh
 * temporary folder, server and window. DownloadFrom points the window at a URL and the target
 * file, then runs Download with URLDownloadToFile under the given limits. Parameterized suites
 * cover statuses that bring no file, write failures with their system reason, and limits on size,
 * stalls and redirects. Stall tests use OnStall to queue a click or a close on the window, which
 * runs while the download waits.
 */
#include "GetFile.h"

#include "Exceptions.h"
#include "LoopbackServer.h"
#include "NewCtrls.h"
#include "StdCtrls.h"
#include "UpdaterTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(NewProgressBar, RangeBelowItsMinimumIsRefusedAndKept) {
  TNewProgressBar bar;
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  bar.SetMin(10);
  try {
    // A maximum of 5 below the minimum of 10 must throw EInvalidOperation; the ADD_FAILURE after
    // it only runs when nothing is thrown.
    bar.SetMax(5);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TNewProgressBar property out of range"));
  }
  // After the refused call both bounds keep their values, so position 500 below is clamped to the
  // old maximum of 100.
  EXPECT_EQ(bar.Min(), 10);
  EXPECT_EQ(bar.Max(), 100);
  bar.SetPosition(500);
  EXPECT_EQ(bar.Position(), 100) << "kept within the range";
}

TEST(BindCallback, ShowsThePhaseAndProgress) {
  TURLGetFileWnd window(nullptr, QString(), QString());
  TBindCallback callback(window);
  // Progress 10 of 200 in the downloading-data phase sets the bar to range 0..200 at position 10
  // and the phase label to its text. The status text stays empty until SetShowStatusText(true).
  EXPECT_EQ(callback.OnProgress(10, 200, BINDSTATUS_DOWNLOADINGDATA, QStringLiteral("text")), S_OK);
  EXPECT_EQ(window.MainStatus->text(), QStringLiteral("Pobieranie danych..."));
  EXPECT_EQ(window.Status->text(), QString()) << "status text only when asked";
  EXPECT_EQ(window.ProgressBar->Max(), 200);
  EXPECT_EQ(window.ProgressBar->Position(), 10);

  window.SetShowStatusText(true);
  // no total reported: range 0..0 without an error; an unknown code empties the phase
  EXPECT_EQ(callback.OnProgress(0, 0, 3, QStringLiteral("text")), S_OK);
  EXPECT_EQ(window.MainStatus->text(), QString());
  EXPECT_EQ(window.Status->text(), QStringLiteral("text"));
  EXPECT_EQ(window.ProgressBar->Max(), 0);

  // Once the abort button is clicked, the next progress report returns E_ABORT, yet the phase
  // label is still updated for that report.
  window.AbortBtn->click();
  EXPECT_EQ(callback.OnProgress(0, 0, BINDSTATUS_CONNECTING, QString()), E_ABORT);
  EXPECT_EQ(window.MainStatus->text(), QStringLiteral("Łączenie..."));
}

TEST(BindCallback, StopClosesTheWindowOnlyWhenAsked) {
  TURLGetFileWnd window(nullptr, QString(), QString());
  TBindCallback callback(window);
  // OnStartBinding shows the window; OnStopBinding hides it only after SetCloseOnStop(true), so
  // the first stop below leaves it visible.
  callback.OnStartBinding();
  ASSERT_TRUE(window.isVisible());
  callback.OnStopBinding(S_OK);
  EXPECT_TRUE(window.isVisible());
  window.SetCloseOnStop(true);
  callback.OnStopBinding(S_OK);
  EXPECT_FALSE(window.isVisible());
}

TEST(BindCallback, StatusTexts) {
  // Codes 3 and 99 have no label, so BindStatusText gives an empty string for both.
  const std::pair<unsigned, const char *> table[] = {{1, "Przeszukiwanie zasobów..."},
                                                     {2, "Łączenie..."},
                                                     {4, "Rozpoczęcie pobierania danych..."},
                                                     {5, "Pobieranie danych..."},
                                                     {6, "Zakończenie pobierania danych..."},
                                                     {10, "Pobierania danych z cache'u..."},
                                                     {11, "Wysłanie żądania..."},
                                                     {14, "Plik dostępny w cache'u..."},
                                                     {3, ""},
                                                     {99, ""}};
  // Each check streams its code, so a failure names the status code it came from.
  for (const auto &[code, text] : table)
    EXPECT_EQ(BindStatusText(code), QString::fromUtf8(text)) << code;
}

// The first field is the size bound, 1 << 20 = 1048576 bytes. The stall cases lower the second
// field from 30 to 1 to reach INET_E_CONNECTION_TIMEOUT.
constexpr TDownloadLimits OneMiB{1 << 20, 30};
constexpr qint64 NoLength = TLoopbackServer::NoLength;
constexpr qint64 BodyLength = TLoopbackServer::BodyLength;

class DownloadTest : public testing::Test {
protected:
  QString Target() const { return dir.filePath(QStringLiteral("meridox_sec.upg")); }
  // The lambda holds limits by reference; it is only called inside Download, while the argument
  // still lives.
  HRESULT DownloadFrom(const QString &url, const TDownloadLimits &limits = OneMiB) {
    window.SetURL(url);
    window.SetFileName(Target());
    return window.Download([&limits](const QString &from, const QString &to, IBindStatusCallback &callback) {
      return URLDownloadToFile(from, to, callback, limits);
    });
  }
  HRESULT Download(const QString &path, const TDownloadLimits &limits = OneMiB) {
    return DownloadFrom(server.Url(path), limits);
  }
  // The whole folder must hold no files, hidden ones included, so a temporary file left beside the
  // target also fails the check.
  void ExpectNoFile() const {
    EXPECT_FALSE(QFile::exists(Target())) << "no partial file";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  QTemporaryDir dir;
  TLoopbackServer server;
  // Members are built in declaration order: folder, then server (whose constructor waits for its
  // port), then window. They are destroyed in reverse, so the window goes before the server stops.
  TURLGetFileWnd window{nullptr, QString(), QString()};
};

TEST_F(DownloadTest, CompleteTransferWritesTheFile) {
  const QByteArray body(300000, 'p');
  server.Route(QStringLiteral("/pkg.upg"), {200, body});
  EXPECT_EQ(Download(QStringLiteral("/pkg.upg")), S_OK);
  EXPECT_EQ(ReadFile(Target()), body);
  EXPECT_TRUE(window.isVisible()) << "shown when the transfer starts, left to its owner";
  EXPECT_EQ(window.MainStatus->text(), QStringLiteral("Zakończenie pobierania danych..."));
  // The bar ends at the body's size, 300000, showing that progress reached the full length.
  EXPECT_EQ(window.ProgressBar->Position(), body.size());
  EXPECT_FALSE(window.Aborted());
}

class DownloadWithoutAFile : public DownloadTest, public testing::WithParamInterface<int> {};

// An error status brings no file, and neither do "no content" and "not modified": each is a failure that
// leaves the file as it was, with no error page and no empty file saved.
TEST_P(DownloadWithoutAFile, IsAFailureAndLeavesTheFile) {
  ASSERT_TRUE(WriteTestFile(Target(), "previous"));
  // Only 404 carries a body. For 204 and 304 the body is empty, so an empty answer must not be
  // saved as an empty file either.
  server.Route(QStringLiteral("/f"),
               {GetParam(), GetParam() == 404 ? QByteArray("not found") : QByteArray()});
  EXPECT_EQ(Download(QStringLiteral("/f")), E_FAIL);
  EXPECT_EQ(ReadFile(Target()), QByteArray("previous"));
  // A single request: none of these statuses is retried or followed.
  EXPECT_EQ(server.Requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, DownloadWithoutAFile, testing::Values(404, 204, 304));

TEST_F(DownloadTest, RedirectIsFollowed) {
  // Route fields in order: status, body, StallAfter (-1, no stall), ContentLength, Endless and
  // Location. The 301 with Location "/pkg.upg" sends the client back to the same server.
  server.Route(QStringLiteral("/old.upg"), {301, {}, -1, BodyLength, false, "/pkg.upg"});
  server.Route(QStringLiteral("/pkg.upg"), {200, QByteArray("package")});
  EXPECT_EQ(Download(QStringLiteral("/old.upg")), S_OK);
  EXPECT_EQ(ReadFile(Target()), QByteArray("package"));
}

struct CannotWriteCase {
  const char *Label;
  const char *Target; // below the test folder
  std::function<void(const QString &target)> Prepare;
  std::function<QString(const QString &target)> Failure;
};

void PrintTo(const CannotWriteCase &c, std::ostream *os) { *os << c.Label; }

class DownloadCannotWrite : public DownloadTest, public testing::WithParamInterface<CannotWriteCase> {};

// Where the file cannot be made or put in place, the failure says so with the system's reason.
TEST_P(DownloadCannotWrite, SaysWhy) {
  const CannotWriteCase &c = GetParam();
  // The case's target is relative to the test folder. Prepare shapes the folder first, and Failure
  // builds the expected message from the full target path.
  const QString target = dir.filePath(QString::fromUtf8(c.Target));
  c.Prepare(target);
  server.Route(QStringLiteral("/pkg.upg"), {200, QByteArray("package")});
  window.SetURL(server.Url(QStringLiteral("/pkg.upg")));
  window.SetFileName(target);
  QString failure;
  EXPECT_EQ(
      window.Download([&failure](const QString &from, const QString &to, IBindStatusCallback &callback) {
        return URLDownloadToFile(from, to, callback, OneMiB, &failure);
      }),
      E_CANNOT_WRITE_FILE);
  EXPECT_EQ(failure, c.Failure(target));
  // Comparing with an empty list proves that neither the target nor any hidden temporary file was
  // left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
      << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadCannotWrite,
    testing::Values(
        CannotWriteCase{"FolderMissing", "absent/meridox_sec.upg", [](const QString &) {},
                        [](const QString &target) {
                          // A missing parent folder is reported with the folder's absolute path
                          // and the system text for ENOENT.
                          return QStringLiteral("nie można utworzyć pliku w folderze %1: %2")
                              .arg(QFileInfo(target).absolutePath(), SystemErrorText(ENOENT));
                        }},
        CannotWriteCase{
            "FolderAtTheName", "meridox_sec.upg",
            [](const QString &target) { ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside"))); },
            [](const QString &target) {
              return QStringLiteral("nie można zapisać pliku %1: %2").arg(target, SystemErrorText(EISDIR));
            }}),
    [](const testing::TestParamInfo<CannotWriteCase> &info) { return std::string(info.param.Label); });

// A link at the package's name (to the program, say) is replaced by the package, never written
// through; a failed download leaves the link as it was.
TEST_F(DownloadTest, LinkAtTheFileNameIsReplacedNotWrittenThrough) {
  const QString program = dir.filePath(QStringLiteral("meridox_sec"));
  QFile file(program);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old program");
  file.close();
  // Target() becomes a symbolic link to the program file, so writing through it would change the
  // program.
  ASSERT_TRUE(QFile::link(program, Target()));

  // "/missing.upg" has no route, so the server answers 404 and the link must stay pointing at the
  // program.
  EXPECT_EQ(Download(QStringLiteral("/missing.upg")), E_FAIL);
  EXPECT_EQ(QFileInfo(Target()).symLinkTarget(), program);

  server.Route(QStringLiteral("/pkg.upg"), {200, QByteArray("package")});
  EXPECT_EQ(Download(QStringLiteral("/pkg.upg")), S_OK);
  // After a successful download the target is a regular file, while the program the link pointed
  // to keeps its old bytes.
  EXPECT_FALSE(QFileInfo(Target()).isSymLink());
  EXPECT_EQ(ReadFile(Target()), QByteArray("package"));
  EXPECT_EQ(ReadFile(program), QByteArray("old program"));
}

TEST_F(DownloadTest, UnreachableServerIsAFailure) {
  // Nothing is expected to listen on port 1 of the loopback address, so the connection fails and
  // the download returns E_FAIL with no file.
  EXPECT_EQ(DownloadFrom(QStringLiteral("http://127.0.0.1:1/x")), E_FAIL);
  EXPECT_FALSE(QFile::exists(Target()));
}

TEST_F(DownloadTest, StalledTransferStopsOnTheAbortButton) {
  // StallAfter 1000: the server sends the head and the first 1000 of 100000 bytes, then calls
  // OnStall and waits for the client to leave.
  server.Route(QStringLiteral("/slow.upg"), {200, QByteArray(100000, 's'), 1000});
  // The click arrives through the event queue, which the download lets run while it waits.
  server.OnStall = [this] {
    // OnStall runs on the server's thread, so the click is posted to the window's event queue
    // instead of being made directly.
    QMetaObject::invokeMethod(window.AbortBtn, &QAbstractButton::click, Qt::QueuedConnection);
  };
  EXPECT_EQ(Download(QStringLiteral("/slow.upg")), E_ABORT);
  EXPECT_TRUE(window.Aborted());
  // StallsLeftByClient first waits until the server is done with the connection, then reports one
  // stall ended by the client dropping it.
  EXPECT_EQ(server.StallsLeftByClient(), 1);
  ExpectNoFile();
}

TEST_F(DownloadTest, ClosingTheWindowDuringADownloadStopsIt) {
  server.Route(QStringLiteral("/slow.upg"), {200, QByteArray(100000, 's'), 1000});
  // Closing the window, queued the same way, ends the download with E_ABORT just as the abort
  // button does.
  server.OnStall = [this] { QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection); };
  EXPECT_EQ(Download(QStringLiteral("/slow.upg")), E_ABORT);
  EXPECT_FALSE(QFile::exists(Target()));
}

struct LimitCase {
  const char *Label;
  TLoopbackServer::TRoute Route;
  TDownloadLimits Limits;
  HRESULT Result;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.Label; }

class DownloadLimits : public DownloadTest, public testing::WithParamInterface<LimitCase> {};

// A server can neither fill the disk nor keep the download waiting: past a limit the transfer fails
// and leaves no file; a body of exactly the bound still arrives.
TEST_P(DownloadLimits, EndTheTransfer) {
  const LimitCase &c = GetParam();
  server.Route(QStringLiteral("/f"), c.Route);
  // A success compares the saved bytes with the route's body. Any failure must leave no file, plus
  // the request or stall checks below.
  EXPECT_EQ(Download(QStringLiteral("/f"), c.Limits), c.Result);
  if (c.Result == S_OK) {
    EXPECT_EQ(ReadFile(Target()), c.Route.Body);
    return;
  }
  ExpectNoFile();
  if (c.Result == INET_E_REDIRECT_FAILED) {
    // RedirectLoop's route sends /f back to /f, so the client keeps asking until it gives up with
    // INET_E_REDIRECT_FAILED.
    EXPECT_EQ(server.Requests(), MaxRedirects + 1) << "the first request and ten redirects";
  }
  if (c.Result == INET_E_CONNECTION_TIMEOUT) {
    EXPECT_EQ(server.StallsLeftByClient(), 1) << "the client gave up, not the server";
  }
}

// 1 << 20 = 1048576, the same bound as OneMiB's first field.
constexpr qsizetype Mib = 1 << 20;

// The endless body repeats 65536 bytes with no length. Sixteen copies reach exactly 1048576, so
// the seventeenth copy crosses the bound. Without a declared length, Mib + 1 bytes fail by one
// byte while exactly Mib bytes succeed. A declared length of 2 MiB fails even though only "short"
// follows. Silent sends nothing at all, not even the status line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadLimits,
    testing::Values(
        LimitCase{
            "EndlessBody", {200, QByteArray(64 << 10, 'e'), -1, BodyLength, true}, OneMiB, E_FILE_TOO_LARGE},
        LimitCase{"BodyPastTheBoundWithoutALength",
                  {200, QByteArray(Mib + 1, 'b'), -1, NoLength},
                  OneMiB,
                  E_FILE_TOO_LARGE},
        LimitCase{"BodyOfTheBoundWithoutALength", {200, QByteArray(Mib, 'b'), -1, NoLength}, OneMiB, S_OK},
        LimitCase{"DeclaredLengthPastTheBound", {200, "short", -1, 2 * Mib}, OneMiB, E_FILE_TOO_LARGE},
        LimitCase{
            "StallInTheBody", {200, QByteArray(100000, 's'), 1000}, {Mib, 1}, INET_E_CONNECTION_TIMEOUT},
        LimitCase{"RedirectLoop", {302, {}, -1, BodyLength, false, "/f"}, OneMiB, INET_E_REDIRECT_FAILED},
        LimitCase{"ServerThatNeverAnswers",
                  {200, {}, TLoopbackServer::Silent},
                  {Mib, 1},
                  INET_E_CONNECTION_TIMEOUT}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.Label); });

} // namespace
