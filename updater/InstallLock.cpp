/*
 * Holds an exclusive flock on the folder's lock file for as long as the object lives. The
 * constructor raises when it cannot take the lock, while WhenIdle runs its work only when the file
 * exists and is free.
 */
#include "InstallLock.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A link at the name is refused, so that the lock is always on the one file in the folder.
int OpenLockFile(const QString &path, int create) {
  // `create` is O_CREAT from the constructor and 0 from WhenIdle, so WhenIdle never makes the
  // file.
  return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | create, 0644);
}

bool LockWithoutWaiting(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0; }

} // namespace

QString TInstallLock::FilePath(const QString &folder) {
  return QDir(folder).filePath(QStringLiteral(".upgrade.lock"));
}

TInstallLock::TInstallLock(const QString &folder) {
  const QString path = FilePath(folder);
  FHandle = OpenLockFile(path, O_CREAT);
  // errno is read before close can overwrite it; a lock held elsewhere fails at once with
  // EWOULDBLOCK.
  const int error = FHandle < 0 ? errno : LockWithoutWaiting(FHandle) ? 0 : errno;
  if (error == 0)
    return;
  // A constructor that throws runs no destructor, so the handle is closed here.
  if (FHandle >= 0)
    ::close(FHandle);
  if (error == EWOULDBLOCK)
    throw Exception(
        QStringLiteral("Upgrade programu w folderze %1 jest już przeprowadzany. Spróbuj ponownie, "
                       "gdy się zakończy.")
            .arg(QDir::cleanPath(folder)));
  throw EInOutError(
      WithSystemReason(QStringLiteral("Nie można utworzyć pliku: ") + path, SystemErrorText(error)));
}

TInstallLock::~TInstallLock() {
  if (FHandle >= 0)
    ::close(FHandle);
}

void TInstallLock::WhenIdle(const QString &folder, const std::function<void()> &work) {
  TInstallLock lock;
  lock.FHandle = OpenLockFile(FilePath(folder), 0);
  if (lock.FHandle >= 0 && LockWithoutWaiting(lock.FHandle))
    work();
}
