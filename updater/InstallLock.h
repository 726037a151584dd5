#pragma once

#include <QString>
#include <functional>

// The lock that an install holds on its program folder from its start to its end: flock on the folder
// itself, so that a second install into the folder is refused while the first runs, nothing is made in
// the folder for it, no file of a package can take its place, and it goes with the process however
// the process ends.
class TInstallLock {
public:
  // Takes the lock. Raises in Polish when another install holds it, or with the system's reason when
  // the folder cannot be opened.
  explicit TInstallLock(const QString &folder);
  ~TInstallLock();
  TInstallLock(const TInstallLock &) = delete;
  TInstallLock &operator=(const TInstallLock &) = delete;

  // Runs `work` under the lock when no install holds it; else does nothing.
  static void WhenIdle(const QString &folder, const std::function<void()> &work);

private:
  TInstallLock() = default;

  int FHandle = -1;
};
