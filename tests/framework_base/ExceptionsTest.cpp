/*
 * Checks that WithSystemReason appends a failure's reason to a message in parentheses, in Polish
 * for the reasons it knows and in the toolkit's own text otherwise. Each case causes one real
 * failure in a temporary folder and passes on the QFile's errorString(), so the test follows what
 * the toolkit actually reports.
 */
#include "Exceptions.h"
#include "FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The reason of a real failure as the toolkit reports it, given to the message as the programs do.
struct ReasonCase {
  const char *Label;
  std::function<QString(const QTemporaryDir &dir)> Fail; // returns the file's errorString()
  QString Shown;
};

QString OpenForWriting(const QString &path) {
  QFile file(path);
  // A success returns a marker instead of an empty text, so it shows up as a mismatch and not as
  // the no-reason case.
  return file.open(QIODevice::WriteOnly) ? QStringLiteral("(opened)") : file.errorString();
}

// The kernel cuts writes off past 16 bytes, as a full disk would.
QString WritePastTheSizeLimit(const QString &path) {
  const FileSizeLimit limit(16);
  QFile file(path);
  // Unbuffered makes each write() reach the kernel at once, so the limit acts on exactly these two
  // calls.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return file.errorString();
  // The first 64 bytes are cut to 16; only the second write fails, with EFBIG.
  file.write(QByteArray(64, 'x'));
  return file.write(QByteArray(64, 'x')) < 0 ? file.errorString() : QStringLiteral("(written)");
}

TEST(WithSystemReason, TellsTheReasonInPolishWhereTheToolkitLeavesItEnglish) {
  QTemporaryDir dir;
  const ReasonCase cases[] = {
      {"a folder in the file's place", [](const QTemporaryDir &d) { return OpenForWriting(d.path()); },
       QStringLiteral("Zapis (Jest katalogiem)")},
      {"a file in a folder's place",
       [](const QTemporaryDir &d) {
         // A plain file named "file" makes "file/f" a path through something that is not a folder.
         QFile(d.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
         return OpenForWriting(d.filePath(QStringLiteral("file/f")));
       },
       QStringLiteral("Zapis (Nie jest katalogiem)")},
      {"a file past the size limit",
       [](const QTemporaryDir &d) { return WritePastTheSizeLimit(d.filePath(QStringLiteral("f"))); },
       QStringLiteral("Zapis (Plik jest za duży)")},
      {"a missing folder keeps the toolkit's text",
       [](const QTemporaryDir &d) { return OpenForWriting(d.filePath(QStringLiteral("no/f"))); },
       QStringLiteral("Zapis (%1)").arg(SystemErrorText(ENOENT))},
      {"no reason", [](const QTemporaryDir &) { return QString(); }, QStringLiteral("Zapis")},
  };
  for (const ReasonCase &c : cases)
    EXPECT_EQ(WithSystemReason(QStringLiteral("Zapis"), c.Fail(dir)), c.Shown) << c.Label;
}

} // namespace
