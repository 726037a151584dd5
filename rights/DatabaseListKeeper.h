#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TwoxMemTable;

// How "Matryca uprawnień" keeps "bazy.txt": it reads the file into the table when there is one and
// writes the table over it. It remembers what it read, and before it writes it looks again: a file
// that could not be read (or that the list format refused), or that someone else wrote, made or
// removed since, is replaced only when the person agrees, and a copy of its bytes is kept beside it
// first under a name no other file has: "bazy.txt.bak", else "bazy.txt.2.bak", "bazy.txt.3.bak", ...
class TDatabaseListKeeper {
public:
  TDatabaseListKeeper(QString path, TwoxMemTable &table);

  // Reads the file into the table through its default format when there is a file. One that cannot
  // be read whole, or a symbolic link to no file, raises (the table stays as it was) and is from then
  // on marked unread.
  void Load();
  // Whether the table may be written over the file as it was read: yes when it was read or was not
  // there; otherwise the person is asked, and a yes holds until the next save.
  bool AgreeToReplace();
  // Writes the table over the file whole. A file other than the one read whole (unread, or changed
  // since) needs the person's yes (asked here until the yes is about what the file holds; a no aborts
  // silently) and is kept beside it before it is replaced; a failed write leaves the old file as it
  // was and keeps no copy. Bytes another program puts there while the new file is being written are
  // kept beside it too, and told. What goes with the list (the matrix page) is written by along,
  // once the questions are answered and before the list is.
  void Save(const std::function<void()> &along = {});

  bool Unread() const { return !FReadError.isEmpty(); }
  // Where the bytes of a replaced file are kept when the person agrees.
  QString BackupPath() const;

private:
  // What a file held when it was looked at: nothing, or bytes of that size and hash.
  struct TStamp {
    bool Exists = false;
    qint64 Size = 0;
    QByteArray Hash;
    static TStamp Of(const std::optional<QByteArray> &bytes);
    bool operator==(const TStamp &) const = default;
  };

  // What the file holds now, once the person has agreed to replace it where that is needed.
  std::optional<QByteArray> ReplaceableBytes();
  // Asks whether the file as it now is may be replaced; a yes is remembered for these bytes.
  bool Ask(const TStamp &stamp);
  // The table in the list's layout, written over the file; what another program put there meanwhile
  // is kept beside it and told.
  void Replace(const QByteArray &bytes, const std::optional<QByteArray> &expected);

  QString FPath;
  TwoxMemTable &FTable;
  QString FReadError;
  // What the file held when it was read; none when even that could not be told.
  std::optional<TStamp> FRead;
  // The file the person agreed to replace.
  std::optional<TStamp> FAgreed;
};
