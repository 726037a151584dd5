/*
 * Downloads an address into a file with libcurl. The body is written to a hidden temporary file in
 * the target's folder. The write and progress callbacks share one TTransfer and set flags there,
 * which Perform turns into an HRESULT after curl_easy_perform returns. Only on S_OK is the
 * temporary file renamed over the target. The status callback hears the start, finding,
 * connecting, each progress step, the end and the stop.
 */
#include "UrlDownload.h"

#include "Exceptions.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <unistd.h>

namespace {

// State shared by WriteBody, Progress and Perform. The flags record why a callback stopped curl,
// because curl itself only reports a write error or an abort.
struct TTransfer {
  QTemporaryFile File;
  IBindStatusCallback &Callback;
  QString Url;
  TDownloadLimits Limits;
  bool Begun = false;
  bool WriteFailed = false;
  bool TooLarge = false;
  bool Stalled = false;
  curl_off_t Received = 0;
  QElapsedTimer SinceLastByte{};
};

// Returning fewer bytes than were given makes curl stop with a write error. Example: with MaxBytes
// 1000 and 900 bytes already written, a 200-byte chunk gives 1100, so TooLarge is set.
size_t WriteBody(char *data, size_t size, size_t count, void *user) {
  auto *transfer = static_cast<TTransfer *>(user);
  const qint64 length = qint64(size * count);
  // A body without a declared length is bounded by what arrives.
  if (transfer->File.size() + length > transfer->Limits.MaxBytes) {
    transfer->TooLarge = true;
    return 0;
  }
  if (transfer->File.write(data, length) != length) {
    transfer->WriteFailed = true;
    return 0;
  }
  return size_t(length);
}

// Returning nonzero aborts the transfer. Stalled tells a stall apart from a refusal by the
// callback.
int Progress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto *transfer = static_cast<TTransfer *>(user);
  // A server that sends nothing for the limit's time, before its answer or in the middle, is given up.
  if (now != transfer->Received) {
    transfer->Received = now;
    transfer->SinceLastByte.start();
  } else if (transfer->SinceLastByte.hasExpired(qint64(transfer->Limits.StallSeconds) * 1000)) {
    transfer->Stalled = true;
    return 1;
  }
  // The status is SENDINGREQUEST until the first byte, then BEGINDOWNLOADDATA once, then
  // DOWNLOADINGDATA.
  unsigned status = BINDSTATUS_SENDINGREQUEST;
  if (now > 0) {
    status = transfer->Begun ? BINDSTATUS_DOWNLOADINGDATA : BINDSTATUS_BEGINDOWNLOADDATA;
    transfer->Begun = true;
  }
  return transfer->Callback.OnProgress(now, total, status, transfer->Url) == S_OK ? 0 : 1;
}

// The order of the checks matters. A stall also ends as CURLE_ABORTED_BY_CALLBACK, and going over
// the limit in WriteBody also sets no WriteFailed but ends as a write error, so those flags are
// tested before the generic codes.
HRESULT Perform(TTransfer &transfer) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl)
    return E_FAIL;
  const QByteArray url = transfer.Url.toUtf8();
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // An HTTP status of 400 or above ends the transfer as an error and reaches E_FAIL below.
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, long(MaxRedirects));
  // Keeps libcurl from using signals for its timeouts.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(transfer.Limits.StallSeconds));
  curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.Limits.MaxBytes));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
  // Started before the request so that a server silent from the start is measured from here.
  transfer.SinceLastByte.start();
  const CURLcode code = curl_easy_perform(curl.get());
  if (code == CURLE_OPERATION_TIMEDOUT || transfer.Stalled)
    return INET_E_CONNECTION_TIMEOUT;
  if (code == CURLE_ABORTED_BY_CALLBACK)
    return E_ABORT;
  if (code == CURLE_FILESIZE_EXCEEDED || transfer.TooLarge)
    return E_FILE_TOO_LARGE;
  if (code == CURLE_TOO_MANY_REDIRECTS)
    return INET_E_REDIRECT_FAILED;
  // Only a 200 answer brings the file; 204 and 304 bring none, and an empty file is no download.
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (transfer.WriteFailed)
    return E_CANNOT_WRITE_FILE;
  if (code != CURLE_OK || status != 200)
    return E_FAIL;
  const qint64 size = transfer.File.size();
  if (transfer.Callback.OnProgress(size, size, BINDSTATUS_ENDDOWNLOADDATA, transfer.Url) != S_OK)
    return E_ABORT;
  // Flushing and fsync put the data on disk before the rename makes it visible under the target
  // name.
  return transfer.File.flush() && ::fsync(transfer.File.handle()) == 0 ? S_OK : E_CANNOT_WRITE_FILE;
}

// rename() replaces a link at the name by the file, where a save file would write through the link
// onto whatever it names (the program itself, say). `reason` takes the system's reason of a failure.
bool MoveIntoPlace(QTemporaryFile &file, const QString &fileName, QString &reason) {
  if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(fileName).constData()) !=
      0) {
    reason = SystemErrorText(errno);
    return false;
  }
  // The file now lives under the target name, so the temporary object must not remove it.
  file.setAutoRemove(false);
  return true;
}

// Why the file could not be made or put in place, the system's reason after a colon.
HRESULT CannotWrite(QString *failure, const QString &text, const QString &reason) {
  if (failure)
    *failure = reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
  return E_CANNOT_WRITE_FILE;
}

} // namespace

bool URLDownloadAvailable() {
  // Initialised once, on the first call; a failure stays for the life of the process.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

HRESULT URLDownloadToFile(const QString &url, const QString &fileName, IBindStatusCallback &callback,
                          const TDownloadLimits &limits, QString *failure) {
  if (!URLDownloadAvailable())
    return E_FAIL;
  const QFileInfo target(fileName);
  // The temporary file sits in the target's folder, so the later rename stays on one filesystem.
  // Example: /a/pkg.zip is written as /a/.pkg.zip.XXXXXX, with the X's filled in by
  // QTemporaryFile.
  TTransfer transfer{QTemporaryFile(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                    QStringLiteral(".XXXXXX")),
                     callback, url, limits};
  if (!transfer.File.open())
    return CannotWrite(failure,
                       QStringLiteral("nie można utworzyć pliku w folderze ") + target.absolutePath(),
                       transfer.File.errorString());
  callback.OnStartBinding();
  const QString host = QUrl(url).host();
  HRESULT result = callback.OnProgress(0, 0, BINDSTATUS_FINDINGRESOURCE, host);
  if (result == S_OK)
    result = callback.OnProgress(0, 0, BINDSTATUS_CONNECTING, host);
  // If the callback refuses either status, Perform is skipped and the result is E_ABORT.
  result = result == S_OK ? Perform(transfer) : E_ABORT;
  QString reason;
  if (result == E_CANNOT_WRITE_FILE)
    reason = transfer.File.errorString();
  else if (result == S_OK && !MoveIntoPlace(transfer.File, fileName, reason))
    result = E_CANNOT_WRITE_FILE;
  if (result == E_CANNOT_WRITE_FILE)
    CannotWrite(failure, QStringLiteral("nie można zapisać pliku ") + fileName, reason);
  // Every call that reached OnStartBinding ends here with the final result; the callback's return
  // is ignored.
  callback.OnStopBinding(result);
  return result;
}
