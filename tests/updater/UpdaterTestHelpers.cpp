/*
 * Builds inputs for the updater tests and reads back what the tests leave: program images with a
 * version block inside, noise data, a package grown to a chosen length, a recursive snapshot of a
 * folder, whole-file writes and reads, a staging folder caught half-way through an install, and
 * the output of a run program. The helpers keep no shared state, so each call stands on its own.
 * Tests compare two FolderState snapshots to show that a refused or failed upgrade changed
 * nothing.
 */
#include "UpdaterTestHelpers.h"

#include "ArchDef.h"
#include "InstallLock.h"
#include "StagedFiles.h"
#include "VersionBlock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <random>

QByteArray FakeImage(std::uint16_t major, std::uint16_t minor, const QByteArray &filler) {
  // The block's last two fields are fixed at 0 and 7, and the filler on both sides keeps the block
  // away from either end of the image.
  const VersionBlock::TBlockBytes block = VersionBlock::Make(major, minor, 0, 7);
  // The block struct is copied byte for byte as it lies in memory, so the image holds exactly what
  // VersionBlock::Make built.
  return filler + QByteArray(reinterpret_cast<const char *>(&block), sizeof block) + filler;
}

QByteArray NoiseBytes(qsizetype length, unsigned seed) {
  // A fixed seed gives the same bytes for the same seed and length on every run, so package sizes
  // and results repeat.
  std::mt19937 random(seed);
  // Leaving the bytes uninitialized is fine because the loop below overwrites every one of them.
  QByteArray bytes(length, Qt::Uninitialized);
  for (char &c : bytes)
    c = char(random() % 7); // a small alphabet: some compression, many chunks for large members
  return bytes;
}

QByteArray PackageWithALooseEnd(std::vector<TPackageMember> members) {
  // Each round rebuilds the whole package, so the checksum always covers the current data. For
  // example, 101 bytes after the header leaves a remainder of 1, so one 'x' is added and the
  // package is built again. The caller's vector is copied, and it must not be empty because back()
  // is used.
  for (;;) {
    const QByteArray package = BuildPackage(members);
    if ((package.size() - ArchiveHeaderSize) % 4 == 3)
      return package;
    members.back().Data += 'x';
  }
}

// Keys are paths relative to the folder and keep their leading slash: for folder "/t/inst", the
// entry "/t/inst/doc/a" becomes "/doc/a". Hidden and system entries are listed too, so dot-folders
// such as staging leftovers take part in every comparison.
std::map<QString, TFileState> FolderState(const QString &folder) {
  std::map<QString, TFileState> state;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    QByteArray bytes("(folder)");
    // Folders get the marker "(folder)" and files that cannot be opened get "(unreadable)", so a
    // file that turns into a folder, or loses read access, still makes the snapshots differ.
    if (!it.fileInfo().isDir())
      bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    state[path.mid(folder.size())] = {bytes, int(file.permissions())};
  }
  return state;
}

bool WriteTestFile(const QString &path, const QByteArray &bytes) {
  // Returns true only when the open, the full-length write and the flush all succeed. Truncate
  // replaces any earlier content.
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
         file.flush();
}

QByteArray ReadFile(const QString &path) {
  QFile file(path);
  // The marker lets a missing file compare unequal to an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString KilledInstallLeftover(const QString &folder, const QString &name) {
  const QDir dir(folder);
  // Matches every hidden directory named like a staging folder, without following links.
  const auto staging = [&dir] {
    return dir.entryList({QStringLiteral(".upgrade-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
  };
  const QStringList before = staging();
  // The lock is held until the function returns, so the run below happens as it would under a real
  // install.
  const TInstallLock lock(folder);
  // The staged run is driven by hand and its callback does nothing; the copy below is made while
  // `files` is still alive, before its destructor can tidy up.
  TStagedFiles files(folder, [](const QString &, const QString &) {});
  files.Write(dir.filePath(QStringLiteral("half.txt")), QByteArray("half a file"));
  const QString copy = dir.filePath(name);
  // The target is created before the second listing, so it shows up there too; the `made != name`
  // check keeps it from being copied into itself.
  dir.mkdir(name);
  for (const QString &made : staging())
    if (!before.contains(made) && made != name)
      for (const QString &file : QDir(dir.filePath(made)).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(dir.filePath(made) + u'/' + file, copy + u'/' + file);
  return copy;
}

QString RunProgram(const QString &path) {
  QProcess process;
  process.start(path, {});
  // Waits at most 20 s, then takes whatever the program has printed so far.
  process.waitForFinished(20000);
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}
