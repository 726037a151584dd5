#pragma once

#include "UpgWriter.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// A program image with junk around its version block.
QByteArray FakeImage(std::uint16_t major, std::uint16_t minor, const QByteArray &filler = "image body");
// Bytes of the given length that deflate does not shrink much.
QByteArray NoiseBytes(qsizetype length, unsigned seed = 1);

// The package of these members, its last member lengthened until the package ends in 3 bytes after its
// last whole dword: bytes the checksum does not add, so that a package cut by 1 to 3 bytes keeps a
// checksum that matches.
QByteArray PackageWithALooseEnd(std::vector<TPackageMember> members);

// Writes the file whole; false when it cannot.
bool WriteTestFile(const QString &path, const QByteArray &bytes);
// The file's bytes, or "(missing)".
QByteArray ReadFile(const QString &path);
// A staging folder as an install killed half-way leaves it in `folder`, under `name`: made and filled by
// a real run under the folder's install lock, and kept by a copy before the run ends. Returns its path.
QString KilledInstallLeftover(const QString &folder, const QString &name);
// Runs a program and returns what it printed, trimmed.
QString RunProgram(const QString &path);

// Every file and folder below the folder with its bytes and permissions, to show that nothing changed.
struct TFileState {
  QByteArray Bytes;
  int Permissions = 0;
  bool operator==(const TFileState &) const = default;
};
std::map<QString, TFileState> FolderState(const QString &folder);
