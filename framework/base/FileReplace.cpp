/*
 * Replaces a file's whole content atomically on Linux. The bytes are written and synced to a
 * uniquely named file beside the target, which then takes the target's place with renameat2. When
 * a file already stood there, the two are exchanged, so the old content can be read back from the
 * temporary name and returned before that file is removed. Symbolic links are followed to the file
 * they end at.
 */
#include "FileReplace.h"

#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a chain of symbolic links ends at, also when it does not exist; a chain that never ends
// is replaced itself.
QString FinalName(const QString &fileName) {
  QFileInfo info(fileName);
  for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
    info.setFile(info.symLinkTarget());
  return info.isSymLink() ? fileName : info.filePath();
}

[[noreturn]] void Fail(const char *what, const QByteArray &name, int error) {
  const QString reason = SystemErrorText(error);
  throw EInOutError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), QFile::decodeName(name), reason),
                    reason);
}

bool WriteAll(int fd, const QByteArray &bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    // An interrupted write is retried; a write of zero bytes counts as failure, so the loop cannot
    // spin.
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += written;
  }
  return true;
}

// The new file, complete on disk under a name of its own in the target's folder.
QByteArray WriteTemporary(const QByteArray &target, const QByteArray &bytes) {
  QByteArray name;
  int fd = -1;
  // Up to 100 random names are tried; O_EXCL makes a taken name fail with EEXIST, and any other
  // error stops the search at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    Fail("Cannot create file", name, errno);
  struct stat old {};
  bool written = WriteAll(fd, bytes);
  // The replacement keeps the permission bits of the file it replaces, so a 0640 file stays 0640
  // rather than 0666 less the umask.
  if (written && ::stat(target.constData(), &old) == 0)
    written = ::fchmod(fd, old.st_mode & 07777) == 0;
  written = written && ::fsync(fd) == 0;
  // errno is saved before close can overwrite it; when it is zero, EIO is reported instead.
  const int error = errno;
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(name.constData());
    Fail("Cannot write file", target, error ? error : EIO);
  }
  return name;
}

// What the swapped-out file held; it goes once it has been read.
TReplacedFile TakeSwappedOut(const QByteArray &name) {
  QFile file(QFile::decodeName(name));
  // If the old content cannot be read, an empty result comes back and the swapped-out file stays
  // under the temporary name.
  if (!file.open(QIODevice::ReadOnly))
    return {};
  TReplacedFile replaced{true, true, file.readAll()};
  if (file.error() != QFileDevice::NoError)
    return {};
  file.close();
  ::unlink(name.constData());
  return replaced;
}

} // namespace

TReplacedFile ReplaceWhole(const QString &fileName, const QByteArray &bytes) {
  const QByteArray target = QFile::encodeName(FinalName(fileName));
  struct stat old {};
  // A directory or other non-regular target is refused before anything is written.
  if (::stat(target.constData(), &old) == 0 && !S_ISREG(old.st_mode))
    Fail("Cannot write file", target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  const QByteArray temporary = WriteTemporary(target, bytes);
  // A file that came or went since the look above swaps the other way.
  unsigned flags = QFile::exists(QFile::decodeName(target)) ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  // A rename that finds the target has appeared (EEXIST) or vanished (ENOENT) switches mode and
  // tries again, at most four times in all.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), flags) == 0)
      return flags == RENAME_EXCHANGE ? TakeSwappedOut(temporary) : TReplacedFile{true, false, {}};
    if (flags == RENAME_NOREPLACE && errno == EEXIST)
      flags = RENAME_EXCHANGE;
    else if (flags == RENAME_EXCHANGE && errno == ENOENT)
      flags = RENAME_NOREPLACE;
    else
      break;
  }
  const int error = errno;
  // Where the file system lacks renameat2 or its flags, a plain rename replaces the target and no
  // old content is returned.
  if ((error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) &&
      ::rename(temporary.constData(), target.constData()) == 0)
    return {};
  ::unlink(temporary.constData());
  Fail("Cannot write file", target, error);
}
