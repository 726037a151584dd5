/*
 * Tests ReplaceWhole, which puts new bytes under a name and returns in a TReplacedFile what the
 * name held just before the swap (Seen, Existed, Bytes). Each test works in its own temporary
 * folder and then checks through Entries that only the expected names are left, so whatever the
 * swap creates along the way must be gone whether it succeeds or fails.
 */
#include "FileReplace.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString &path) {
  QFile file(path);
  // A file that cannot be opened reads as "(none)", which keeps a missing file apart from an empty
  // one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

class ReplaceWholeTest : public testing::Test {
protected:
  QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
  QStringList Entries() const {
    // System also lists entries such as broken links, so a leftover of any kind shows up.
    return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  }
  QTemporaryDir Dir;
};

// Whatever the name holds at the swap is handed back, also what another program put there after
// the caller last looked; the new file keeps the old one's permissions and nothing else stays.
TEST_F(ReplaceWholeTest, HandsBackWhatTheNameHeldAtTheSwap) {
  Write(Path("lista.txt"), "looked at");
  Write(Path("other.txt"), "written meanwhile");
  ASSERT_TRUE(QFile::setPermissions(Path("other.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup));
  // Removing and renaming puts a different file, with its own permissions, under the name, as
  // another program would.
  ASSERT_TRUE(QFile::remove(Path("lista.txt")));
  ASSERT_TRUE(QFile::rename(Path("other.txt"), Path("lista.txt")));
  const TReplacedFile replaced = ReplaceWhole(Path("lista.txt"), "new");
  EXPECT_TRUE(replaced.Seen);
  EXPECT_TRUE(replaced.Existed);
  EXPECT_EQ(replaced.Bytes, "written meanwhile");
  EXPECT_EQ(Bytes(Path("lista.txt")), "new");
  // The mask keeps only the permission bits; the User bits appear as well because Qt reports them
  // for the current user, who owns the file.
  EXPECT_EQ(QFileInfo(Path("lista.txt")).permissions() & 0x7777,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser | QFileDevice::ReadGroup);
  EXPECT_EQ(Entries(), QStringList{"lista.txt"});
}

TEST_F(ReplaceWholeTest, MakesAMissingFileAndSaysThatNothingWasThere) {
  const TReplacedFile replaced = ReplaceWhole(Path("lista.txt"), "new");
  EXPECT_TRUE(replaced.Seen);
  EXPECT_FALSE(replaced.Existed);
  EXPECT_EQ(Bytes(Path("lista.txt")), "new");
  EXPECT_EQ(Entries(), QStringList{"lista.txt"});
}

// A symbolic link stays one: the file it leads to is replaced, or made when it is not there.
TEST_F(ReplaceWholeTest, ReplacesTheFileALinkLeadsTo) {
  ASSERT_TRUE(QDir(Dir.path()).mkdir("inna"));
  // The link leads to a file that does not exist yet, so the first round must create it through
  // the link and the second must replace it.
  ASSERT_TRUE(QFile::link(Path("inna/lista.txt"), Path("lista.txt")));
  for (const bool there : {false, true}) {
    const TReplacedFile replaced = ReplaceWhole(Path("lista.txt"), there ? "second" : "first");
    EXPECT_EQ(replaced.Existed, there);
    EXPECT_EQ(replaced.Bytes, there ? "first" : "");
    EXPECT_TRUE(QFileInfo(Path("lista.txt")).isSymLink());
    EXPECT_EQ(Bytes(Path("inna/lista.txt")), there ? "second" : "first");
    EXPECT_EQ(QDir(Path("inna")).entryList(QDir::Files | QDir::System), QStringList{"lista.txt"});
  }
}

TEST_F(ReplaceWholeTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  Write(Path("lista.txt"), "old");
  // The limit lasts to the end of the test; 64 bytes are past its 16, so the write inside
  // ReplaceWhole fails with EFBIG.
  const FileSizeLimit limit(16);
  try {
    ReplaceWhole(Path("lista.txt"), QByteArray(64, 'x'));
    ADD_FAILURE() << "a cut write was taken";
  } catch (const EInOutError &error) {
    EXPECT_EQ(error.Reason(), SystemErrorText(EFBIG));
  }
  EXPECT_EQ(Bytes(Path("lista.txt")), "old");
  EXPECT_EQ(Entries(), QStringList{"lista.txt"});
}

TEST_F(ReplaceWholeTest, AFolderInTheFilesPlaceIsLeftAlone) {
  // A folder under the name must make ReplaceWhole fail with EISDIR rather than be swapped aside.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("lista.txt"));
  try {
    ReplaceWhole(Path("lista.txt"), "new");
    ADD_FAILURE() << "the folder was replaced";
  } catch (const EInOutError &error) {
    EXPECT_EQ(error.Reason(), SystemErrorText(EISDIR));
  }
  EXPECT_TRUE(QFileInfo(Path("lista.txt")).isDir());
  EXPECT_EQ(Entries(), QStringList{"lista.txt"});
}

} // namespace
