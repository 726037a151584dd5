#pragma once

#include <QByteArray>
#include <QString>

// What a file's name held at the instant a new file took its place.
struct TReplacedFile {
  // False where the file system cannot swap two names in one step: the new file was renamed over
  // the old one, unseen. Also false when the file swapped out could not be read; it then stays
  // under the temporary name.
  bool Seen = false;
  bool Existed = false;
  QByteArray Bytes;
};

// Writes the bytes to a temporary file beside the file (beside the file a symbolic link leads to),
// then swaps the two names in one step, so that whatever the name held at that instant, also a file
// that another program put there after the caller last looked, is handed back instead of lost
// unseen. The new file keeps the old one's permissions. A failure before the swap raises
// EInOutError (the system's reason in Reason()) and leaves the old file and no temporary file.
TReplacedFile ReplaceWhole(const QString &fileName, const QByteArray &bytes);
