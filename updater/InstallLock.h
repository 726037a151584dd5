#pragma once

#include <QString>
#include <functional>

// The lock that an install holds on its program folder from its start to its end: flock on a file in
// that folder that nothing removes, so that a second install into the folder is refused while the first
// runs, and the lock goes with the process however the process ends. A file opened for writing, rather
// than the folder itself, so that the lock holds on network file systems too.
class TInstallLock {
public:
  // Takes the lock, making its file when it is missing. Raises in Polish when another install holds
  // it, or with the system's reason when the file cannot be opened.
  explicit TInstallLock(const QString &folder);
  ~TInstallLock();
  TInstallLock(const TInstallLock &) = delete;
  TInstallLock &operator=(const TInstallLock &) = delete;

  // Runs `work` under the lock when its file is there and no install holds it; else does nothing. A
  // folder without the file has seen no install, and nothing is made in it.
  static void WhenIdle(const QString &folder, const std::function<void()> &work);

  // The lock file of the folder.
  static QString FilePath(const QString &folder);

private:
  TInstallLock() = default;

  int FHandle = -1;
};
