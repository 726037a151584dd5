/*
 * Guards the database list file against being replaced without the user's say. Load keeps a stamp
 * of the bytes it read (whether the file existed, their size and SHA-256 hash) or the reason it
 * failed. Save serializes the table first; ReplaceableBytes then compares the file's current stamp
 * with the read one or the one last agreed to, asking whenever neither matches, and Replace swaps
 * the file, keeping backups of content the window had not read. FRead, FReadError and FAgreed
 * carry this state between the calls.
 */
#include "DatabaseListKeeper.h"

#include "DatabaseListFormat.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileReplace.h"
#include "TextFile.h"
#include "woxMemTable.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

QString ReasonOf(const Exception &error) {
  const auto *io = dynamic_cast<const EInOutError *>(&error);
  // An EInOutError's system reason is preferred to its whole message.
  return io && !io->Reason().isEmpty() ? io->Reason() : error.Message();
}

// A step of the save whose failure leaves the file as it was, told in the list's words.
template <class Step> auto Saving(const QString &path, Step &&step) {
  try {
    return step();
  } catch (const EAbort &) {
    throw;
  } catch (const Exception &error) {
    throw EInOutError(WithSystemReason(
        QString::fromUtf8("Nie udało się zapisać listy baz do pliku %1; plik pozostał bez zmian.").arg(path),
        ReasonOf(error)));
  }
}

// A copy of the old bytes, written whole or not at all; the system's reason when it fails. A second
// name would not do where "bazy.txt" is a symbolic link: the save writes into the file the link
// names, which the second name shows.
QString KeepBeside(const QByteArray &bytes, const QString &backup) {
  try {
    TextFile::WriteBytes(backup, bytes);
  } catch (const EInOutError &error) {
    return ReasonOf(error);
  }
  return QString();
}

// What the question says that the save does to the file as it now is.
QString WhatTheSaveDoes(const QString &path, bool exists, const QString &backup) {
  if (!exists)
    return QString::fromUtf8("Zapisanie listy utworzy ten plik.\n\nCzy utworzyć plik %1?").arg(path);
  return QString::fromUtf8("Zapisanie listy zastąpi ten plik. Jego dotychczasowa zawartość zostanie "
                           "zachowana w pliku %2.\n\nCzy zastąpić plik %1?")
      .arg(path, backup);
}

} // namespace

TDatabaseListKeeper::TStamp TDatabaseListKeeper::TStamp::Of(const std::optional<QByteArray> &bytes) {
  if (!bytes)
    return {};
  return {true, bytes->size(), QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
}

TDatabaseListKeeper::TDatabaseListKeeper(QString path, TwoxMemTable &table)
    : FPath(std::move(path)), FTable(table) {}

void TDatabaseListKeeper::Load() {
  // FRead is a stamp of no file while the link is checked, empty while the file is read, then the
  // stamp of the bytes read: a read error leaves it empty, a refused list leaves the stamp of its
  // bytes, and Ask compares against these.
  FRead = TStamp{};
  FReadError.clear();
  FAgreed.reset();
  try {
    RefuseBrokenLink(FPath);
    FRead.reset();
    const std::optional<QByteArray> bytes = ReadListFile(FPath);
    FRead = TStamp::Of(bytes);
    if (bytes)
      LoadDatabaseList(FTable, FPath, *bytes);
  } catch (const Exception &error) {
    // An empty message is stored as "?" so the failure still leaves a text to show.
    FReadError = error.Message().isEmpty() ? QStringLiteral("?") : error.Message();
    throw;
  } catch (const std::exception &error) {
    FReadError = QString::fromLocal8Bit(error.what());
    throw;
  }
}

bool TDatabaseListKeeper::AgreeToReplace() {
  if (!Unread() || FAgreed)
    return true;
  const std::optional<QByteArray> now = Saving(FPath, [this] { return ListFileBytes(FPath); });
  return Ask(TStamp::Of(now));
}

bool TDatabaseListKeeper::Ask(const TStamp &stamp) {
  const QString consequence = WhatTheSaveDoes(FPath, stamp.Exists, BackupPath());
  QString text;
  // The read failure is told while the file is still what failed to read, or nothing was read;
  // otherwise the file was deleted, created or changed since.
  if (Unread() && (!FRead || *FRead == stamp)) {
    text = QString::fromUtf8("Nie udało się odczytać pliku %1:\n%2\n\n").arg(FPath, FReadError) + consequence;
  } else {
    if (FRead && FRead->Exists && !stamp.Exists)
      text = QString::fromUtf8("Plik %1 został usunięty po otwarciu tego okna.");
    else if (FRead && !FRead->Exists)
      text =
          QString::fromUtf8("Plik %1 powstał po otwarciu tego okna: zapisał go ktoś inny albo inny program.");
    else
      text = QString::fromUtf8("Plik %1 zmienił się, odkąd to okno go odczytało: zapisał go ktoś inny albo "
                               "inny program.");
    text = text.arg(FPath) + QStringLiteral("\n\n") + consequence +
           QString::fromUtf8(" „Nie” zostawi plik bez zmian, a to okno otwarte z wpisanymi wierszami.");
  }
  const int answer = MessageBox(text, QStringLiteral("Uwaga"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (answer != mrYes)
    return false;
  // The yes holds only for this stamp; other bytes ask again.
  FAgreed = stamp;
  return true;
}

std::optional<QByteArray> TDatabaseListKeeper::ReplaceableBytes() {
  // Looked at again after each answer: the yes must be about what the file holds when it is replaced.
  for (;;) {
    std::optional<QByteArray> now = Saving(FPath, [this] { return ListFileBytes(FPath); });
    const TStamp stamp = TStamp::Of(now);
    // Example: the user agreed while the file held A, then another program wrote B; B's stamp
    // matches neither, so the question comes again about B.
    if ((!Unread() && FRead == stamp) || FAgreed == stamp)
      return now;
    if (!Ask(stamp))
      Abort();
  }
}

void TDatabaseListKeeper::Save(const std::function<void()> &along) {
  // The table is written to memory first, so a format failure comes before the user is asked or
  // the file touched.
  const QByteArray bytes = Saving(FPath, [this] {
    QByteArray written;
    QBuffer stream(&written);
    stream.open(QIODevice::WriteOnly);
    FTable.SaveToStreamViaFormat(&stream, FTable.DefaultFormat());
    return written;
  });
  const std::optional<QByteArray> expected = ReplaceableBytes();
  if (along)
    along();
  Replace(bytes, expected);
}

void TDatabaseListKeeper::Replace(const QByteArray &bytes, const std::optional<QByteArray> &expected) {
  const TStamp stamp = TStamp::Of(expected);
  // A backup is kept only of an existing file whose bytes the window did not read as they are; if
  // it cannot be written, the save stops before the file is touched.
  const bool keep = expected && (Unread() || FRead != stamp);
  const QString backup = keep ? BackupPath() : QString();
  if (keep)
    if (const QString reason = KeepBeside(*expected, backup); !reason.isEmpty())
      throw EInOutError(
          WithSystemReason(QString::fromUtf8("Nie udało się zachować pliku %1 jako %2; lista nie "
                                             "została zapisana.")
                               .arg(FPath, backup),
                           reason));
  TReplacedFile replaced;
  try {
    // If the swap fails, the backup just made is removed again.
    replaced = Saving(FPath, [&] { return ReplaceWhole(FPath, bytes); });
  } catch (...) {
    // The old file is still in its place.
    if (keep)
      QFile::remove(backup);
    throw;
  }
  // The written bytes become the new read stamp, so the next save goes on without a question.
  FRead = TStamp::Of(bytes);
  FReadError.clear();
  FAgreed.reset();
  // Written by someone else between the last look and the swap.
  if (!replaced.Seen || !replaced.Existed || TStamp::Of(replaced.Bytes) == stamp)
    return;
  // BackupPath now skips the first backup, which exists, so the bytes met at the swap go under the
  // next free name.
  const QString other = BackupPath();
  const QString reason = KeepBeside(replaced.Bytes, other);
  const QString told =
      reason.isEmpty()
          ? QString::fromUtf8(
                "Plik %1 zmienił się w chwili zapisu listy: lista została zapisana, a to, co plik "
                "wtedy zawierał, zachowano w pliku %2.")
                .arg(FPath, other)
          : WithSystemReason(QString::fromUtf8("Plik %1 zmienił się w chwili zapisu listy: lista została "
                                               "zapisana, ale tego, co plik wtedy zawierał, nie udało się "
                                               "zachować w pliku %2.")
                                 .arg(FPath, other),
                             reason);
  MessageBox(told, QStringLiteral("Uwaga"), MB_OK | MB_ICONWARNING);
}

QString TDatabaseListKeeper::BackupPath() const {
  QString path = FPath + QStringLiteral(".bak");
  // Example: with FPath.bak taken the name is FPath.2.bak; a broken link counts as taken, though
  // exists is false for it.
  for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
    path = FPath + QStringLiteral(".%1.bak").arg(n);
  return path;
}
