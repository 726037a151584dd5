/*
 * Tests TMemIniFile, which reads an ini file into memory when constructed and writes it back only
 * on UpdateFile. It also tests the StrToIntDef parser and the IniLineOf, IniValueOf and TextOfIni
 * helpers, which keep any text intact as a plain line or a value. Files are written and read as
 * raw bytes, so encoding, line ends and quoting are checked exactly.
 */
#include "IniFiles.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString &fileName) {
  QFile file(fileName);
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value; a failed open gives empty bytes.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void WriteRaw(const QString &fileName, const QByteArray &bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class IniFilesTest : public testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(IniFilesTest, PolishTextRoundTripsAsWindows1250WithCrLf) {
  const QString file = Path("meridox_sec.ini");
  {
    TMemIniFile ini(file);
    ini.WriteString("GROUPS", "Default", QString::fromUtf8("Księgowość"));
    ini.WriteInteger("GROUPS", "ChangeEnabled", 0);
    // The expected bytes show every line ending in CR LF and a blank line closing the section.
    ini.UpdateFile();
  }
  // "Księgowość" in Windows-1250: ę = 0xEA, ś = 0x9C, ć = 0xE6.
  EXPECT_EQ(ReadBytes(file),
            QByteArray("[GROUPS]\r\nDefault=Ksi\xEAgowo\x9C\xE6\r\nChangeEnabled=0\r\n\r\n"));
  TMemIniFile again(file);
  // Section and key names match regardless of case.
  EXPECT_EQ(again.ReadString("groups", "default", ""), QString::fromUtf8("Księgowość"));
  EXPECT_EQ(again.ReadInteger("GROUPS", "ChangeEnabled", 1), 0);
}

TEST_F(IniFilesTest, MissingFileAndMissingKeysGiveTheDefaults) {
  TMemIniFile ini(Path("absent.ini"));
  EXPECT_EQ(ini.ReadString("LAST_SERVER", "SERVER", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ini.ReadInteger("GROUPS", "ChangeEnabled", 1), 1);
  TStringList servers;
  ini.ReadSectionValues("SERVERS", servers);
  EXPECT_EQ(servers.Count(), 0);
  EXPECT_FALSE(QFile::exists(Path("absent.ini")));
}

TEST_F(IniFilesTest, NumbersThatDoNotParseGiveTheDefault) {
  // A $ prefix means hexadecimal, so $1F reads as 31; a stray letter or an empty value gives the
  // default.
  WriteRaw(Path("n.ini"), "[G]\r\nA=12\r\nB=x1\r\nC=$1F\r\nD=\r\n");
  TMemIniFile ini(Path("n.ini"));
  EXPECT_EQ(ini.ReadInteger("G", "A", 7), 12);
  EXPECT_EQ(ini.ReadInteger("G", "B", 7), 7);
  EXPECT_EQ(ini.ReadInteger("G", "C", 7), 31);
  EXPECT_EQ(ini.ReadInteger("G", "D", 7), 7);
}

struct IntCase {
  const char *Text;
  int Expected;
};

TEST(StrToIntDefTest, EdgesOfTheIntRange) {
  // Hex is read as a 32-bit pattern: $80000000 gives the lowest int, $FFFFFFFF gives -1 and its
  // negation 1, while $100000000 needs 33 bits and falls back to 7.
  const IntCase cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 7},
      {"-$80000000", -2147483647 - 1},
      {"$80000000", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"$100000000", 7},
      {"0x7fffffff", 2147483647},
      {"-0x1", -1},
      {"$", 7},
      {"-", 7},
      {"$-1", 7},
      {"  42 ", 42},
      {"4 2", 7},
  };
  for (const IntCase &c : cases)
    EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.Text), 7), c.Expected) << c.Text;
}

TEST_F(IniFilesTest, SectionValuesKeepPlainLinesWhole) {
  WriteRaw(Path("s.ini"), "; comment\r\n[SERVERS]\r\nalpha\r\n  10.1.2.3/3050  "
                          "\r\n\r\nbeta=1\r\n[LAST_SERVER]\nSERVER = gamma\n");
  TMemIniFile ini(Path("s.ini"));
  TStringList lines;
  ini.ReadSectionValues("SERVERS", lines);
  // Lines without '=' come back whole but trimmed; the blank line, the comment and the next
  // section's lines are left out.
  EXPECT_EQ(lines.ToStringList(), QStringList({"alpha", "10.1.2.3/3050", "beta=1"}));
  TStringList names;
  ini.ReadSection("SERVERS", names);
  // Each plain line gets an empty name, so the positions stay aligned with ReadSectionValues.
  EXPECT_EQ(names.ToStringList(), QStringList({"", "", "beta"}));
  // LF-only line ends are accepted and spaces around '=' are dropped.
  EXPECT_EQ(ini.ReadString("LAST_SERVER", "SERVER", ""), "gamma");
}

TEST_F(IniFilesTest, SetStringsReplacesEveryOtherSection) {
  WriteRaw(Path("r.ini"), "[OTHER]\r\nX=1\r\n[GROUPS]\r\nDefault=A\r\n");
  TMemIniFile ini(Path("r.ini"));
  TStringList text;
  text.Add("[LAST_SERVER]");
  text.Add("SERVER=host");
  text.Add("[SERVERS]");
  text.Add("host");
  // SetStrings drops everything held so far, OTHER and GROUPS alike; the later WriteString creates
  // GROUPS again after the sections that were set.
  ini.SetStrings(text);
  ini.WriteString("GROUPS", "Default", "B");
  ini.UpdateFile();
  EXPECT_EQ(
      ReadBytes(Path("r.ini")),
      QByteArray(
          "[LAST_SERVER]\r\nSERVER=host\r\n\r\n[SERVERS]\r\nhost\r\n\r\n[GROUPS]\r\nDefault=B\r\n\r\n"));
  TMemIniFile reread(Path("r.ini"));
  EXPECT_FALSE(reread.SectionExists("OTHER"));
}

TEST_F(IniFilesTest, AFailedWriteLeavesTheOldFileIntact) {
  const QString file = Path("keep.ini");
  WriteRaw(file, "[A]\r\nB=old\r\n");
  TMemIniFile ini(file);
  ini.WriteString("A", "B", QString::fromUtf8("→ cannot be Windows-1250"));
  // A value Windows-1250 cannot encode makes UpdateFile throw EConvertError, and the file keeps
  // its old bytes.
  EXPECT_THROW(ini.UpdateFile(), EConvertError);
  EXPECT_EQ(ReadBytes(file), QByteArray("[A]\r\nB=old\r\n"));

  TMemIniFile unwritable(dir.filePath("missing-folder/x.ini"));
  unwritable.WriteString("A", "B", "c");
  // With no folder to write into, the write throws EInOutError; the listing then shows no stray
  // file was left in the test folder.
  EXPECT_THROW(unwritable.UpdateFile(), EInOutError);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"keep.ini"}));
}

// A text that the reader would take for something else goes in quoted and comes back as it was; an
// ordinary one goes in byte for byte as it is.
TEST_F(IniFilesTest, TextsKeptWholeAsLinesAndValues) {
  struct KeptCase {
    const char *Text, *Line, *Value;
  };
  const KeptCase cases[] = {
      {"alpha", "alpha", "alpha"},
      {"beta/3051", "beta/3051", "beta/3051"},
      {"[::1]/3050", "[::1]/3050", "[::1]/3050"},
      {"a=b", "a=b", "a=b"},
      {"=a", "=a", "=a"},
      {"50%", "50%", "50%"},
      {"[::1]", "\"[::1]\"", "[::1]"},
      {"[SERVERS]", "\"[SERVERS]\"", "[SERVERS]"},
      {";host", "\";host\"", ";host"},
      {" host ", "\" host \"", "\" host \""},
      {"\thost", "\"\thost\"", "\"\thost\""},
      {"a = b", "\"a %3D b\"", "a = b"},
      {"", "\"\"", ""},
      {"\"quoted\"", "\"\"quoted\"\"", "\"\"quoted\"\""},
      {"\"", "\"", "\""},
      {"two\r\nlines", "\"two%0D%0Alines\"", "\"two%0D%0Alines\""},
      {" 100% = all", "\" 100%25 %3D all\"", "\" 100%25 %3D all\""},
      {"Łódź ", "\"Łódź \"", "\"Łódź \""},
  };
  const QString file = Path("kept.ini");
  {
    TMemIniFile ini(file);
    TStringList text;
    text.Add("[LINES]");
    for (const KeptCase &c : cases) {
      // As the table shows, a text is wrapped in quotes only where the reader would take it
      // otherwise, and inside quotes '%', '=', CR and LF appear as %XX escapes.
      const QString line = IniLineOf(QString::fromUtf8(c.Text));
      EXPECT_EQ(line, QString::fromUtf8(c.Line)) << c.Text;
      EXPECT_EQ(IniValueOf(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Value)) << c.Text;
      text.Add(line);
    }
    text.Add("after");
    ini.SetStrings(text);
    for (int i = 0; i < int(std::size(cases)); ++i)
      ini.WriteString("VALUES", QString::number(i), IniValueOf(QString::fromUtf8(cases[i].Text)));
    ini.UpdateFile();
  }
  TMemIniFile reread(file);
  TStringList lines;
  reread.ReadSectionValues("LINES", lines);
  ASSERT_EQ(lines.Count(), int(std::size(cases)) + 1);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // TextOfIni undoes either form, so each case reads back as its original text.
    EXPECT_EQ(TextOfIni(lines[i]), QString::fromUtf8(cases[i].Text)) << cases[i].Text;
    EXPECT_EQ(TextOfIni(reread.ReadString("VALUES", QString::number(i), "?")),
              QString::fromUtf8(cases[i].Text))
        << cases[i].Text;
  }
  // The plain line after the cases still comes back on its own, so no quoted line swallowed it.
  EXPECT_EQ(lines[lines.Count() - 1], "after");
  // Only the escapes the writer makes are read as escapes.
  EXPECT_EQ(TextOfIni("\"%41%3d%3D%\""), "%41%3d=%");
}

} // namespace
