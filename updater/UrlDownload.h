#pragma once

#include <QString>
#include <QtGlobal>

// The URL download of the platform, on libcurl: one call that returns when the transfer ends and
// reports to a status callback on the calling thread while it runs.
using HRESULT = long;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004L);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005L);
// The server sent nothing for the limit's time, while connecting or in the middle of the body.
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = HRESULT(0x800C000BL);
// The body is longer than the limit allows, by its declared length or by what arrived.
inline constexpr HRESULT E_FILE_TOO_LARGE = HRESULT(0x800700DFL); // HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)
// The server redirected more often than MaxRedirects.
inline constexpr HRESULT INET_E_REDIRECT_FAILED = HRESULT(0x800C0014L);
// The file could not be made or put in place on this side.
inline constexpr HRESULT E_CANNOT_WRITE_FILE = HRESULT(0x8007001DL); // HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)

// The most redirects a download follows.
inline constexpr int MaxRedirects = 10;

enum TBindStatus : unsigned {
  BINDSTATUS_FINDINGRESOURCE = 1,
  BINDSTATUS_CONNECTING = 2,
  BINDSTATUS_BEGINDOWNLOADDATA = 4,
  BINDSTATUS_DOWNLOADINGDATA = 5,
  BINDSTATUS_ENDDOWNLOADDATA = 6,
  BINDSTATUS_USINGCACHEDCOPY = 10,
  BINDSTATUS_SENDINGREQUEST = 11,
  BINDSTATUS_CACHEFILENAMEAVAILABLE = 14,
};

class IBindStatusCallback {
public:
  virtual ~IBindStatusCallback() = default;
  virtual HRESULT OnStartBinding() = 0;
  // Any result but S_OK stops the transfer.
  virtual HRESULT OnProgress(qint64 progress, qint64 progressMax, unsigned statusCode,
                             const QString &statusText) = 0;
  virtual HRESULT OnStopBinding(HRESULT result) = 0;
};

// What one transfer may take: a server cannot fill the disk, nor keep the program waiting for ever.
struct TDownloadLimits {
  qint64 MaxBytes = 0;
  int StallSeconds = 30;
};

// Whether downloads can run at all (the transfer library initialised).
bool URLDownloadAvailable();

// Fetches the address into the file: S_OK once the whole body of a 200 answer is in place; E_ABORT when
// the callback stopped it; INET_E_CONNECTION_TIMEOUT, E_FILE_TOO_LARGE and INET_E_REDIRECT_FAILED past
// the limits; E_CANNOT_WRITE_FILE when the file cannot be made or put in place, with why (in Polish, with
// the system's reason) in `failure`; E_FAIL for every other failure, an HTTP error status and an answer
// without a body (204, 304) included. The file is written under a temporary name and renamed into place
// only when complete, so a failure leaves it as it was; a link at the name is replaced by the file,
// never written through.
HRESULT URLDownloadToFile(const QString &url, const QString &fileName, IBindStatusCallback &callback,
                          const TDownloadLimits &limits, QString *failure = nullptr);
