#include "InstallLock.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int OpenFolder(const QString &folder) {
  return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool LockWithoutWaiting(int handle) { return ::flock(handle, LOCK_EX | LOCK_NB) == 0; }

} // namespace

TInstallLock::TInstallLock(const QString &folder) {
  FHandle = OpenFolder(folder);
  const int error = FHandle < 0 ? errno : LockWithoutWaiting(FHandle) ? 0 : errno;
  if (error == 0)
    return;
  if (FHandle >= 0)
    ::close(FHandle);
  const QString shown = QDir::cleanPath(folder);
  if (error == EWOULDBLOCK)
    throw Exception(
        QStringLiteral("Upgrade programu w folderze %1 jest już przeprowadzany. Spróbuj ponownie, "
                       "gdy się zakończy.")
            .arg(shown));
  throw EInOutError(WithSystemReason(QStringLiteral("Nie można otworzyć folderu programu: ") + shown,
                                     SystemErrorText(error)));
}

TInstallLock::~TInstallLock() {
  if (FHandle >= 0)
    ::close(FHandle);
}

void TInstallLock::WhenIdle(const QString &folder, const std::function<void()> &work) {
  TInstallLock lock;
  lock.FHandle = OpenFolder(folder);
  if (lock.FHandle >= 0 && LockWithoutWaiting(lock.FHandle))
    work();
}
