/*
 * Keeps an ini file in memory as an ordered list of sections, each an ordered list of lines.
 * SetStrings parses the lines, and GetStrings lays them out again for UpdateFile to write. Readers
 * find a section by its name regardless of case and an entry through the string list's name
 * lookup. Writers add a missing section at the end. TIniFile calls UpdateFile after each virtual
 * change, so WriteInteger and WriteBool write too, since they go through WriteString. IniLineOf
 * and IniValueOf run a text through a throwaway TMemIniFile to test whether the parse keeps it
 * whole; if not, they percent-escape it inside quotes, and TextOfIni undoes that.
 */
#include "IniFiles.h"

#include "TextFile.h"

#include <algorithm>
#include <iterator>
#include <utility>

int StrToIntDef(const QString &text, int defaultValue) {
  const QString t = text.trimmed();
  const bool negative = t.startsWith(u'-');
  const QString digits = negative ? t.mid(1) : t;
  QString hex;
  if (digits.startsWith(u'$'))
    hex = digits.mid(1);
  else if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    hex = digits.mid(2);
  else {
    // Decimal reads the whole trimmed text, sign included, so "--5" gives the default.
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    return ok ? value : defaultValue;
  }
  // Hexadecimal takes all 32 bits ("$FFFFFFFF" is -1); the sign applies to those bits, in 64 bits so
  // that "-$80000000" is the smallest int rather than an overflow.
  bool ok = false;
  const qint64 value = hex.toUInt(&ok, 16);
  // A sign after "$" or "0x" gives the default, whatever toUInt would make of it.
  if (!ok || hex.startsWith(u'-') || hex.startsWith(u'+'))
    return defaultValue;
  // Worked: "-$1" gives value 1, which is negated to -1, taken as quint32 0xFFFFFFFF, and read as
  // int -1. "$80000000" becomes the smallest int.
  return static_cast<int>(static_cast<quint32>(negative ? -value : value));
}

namespace {

// The section and entry names of the one-section probe file that ReadsBack builds.
const QString kProbeSection = QStringLiteral("P");
const QString kProbeIdent = QStringLiteral("V");
// "%" is escaped too, so a text holding "%3D" comes back as itself: it is written "%253D", and
// TextOfIni turns "%25" into "%" and leaves "3D".
const std::pair<QChar, QStringView> kEscapes[] = {
    {u'%', u"%25"}, {u'=', u"%3D"}, {u'\r', u"%0D"}, {u'\n', u"%0A"}};

bool IsQuoted(const QString &text) {
  return text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
}

// Whether the reader gives the text back as it is from this line of a section (ident "" for a plain line).
bool ReadsBack(const QString &text, const QString &ident) {
  // A line break ends the line in the file.
  if (IsQuoted(text) || text.contains(u'\r') || text.contains(u'\n'))
    return false;
  // The probe goes through the same SetStrings parse as a file load, so its trimming, comment and
  // header rules decide the answer: "  a" reads back as "a", and ";a" and "[a]" do not read back
  // at all.
  TStringList lines;
  lines.Add(u'[' + kProbeSection + u']');
  lines.Add(ident.isEmpty() ? text : ident + u'=' + text);
  TMemIniFile probe{QString()};
  probe.SetStrings(lines);
  if (!ident.isEmpty())
    return probe.ValueExists(kProbeSection, ident) && probe.ReadString(kProbeSection, ident, {}) == text;
  // A plain line must come back as the section's one and only line, unchanged. "a = b" comes back
  // as "a=b", so it gets quoted.
  TStringList back;
  probe.ReadSectionValues(kProbeSection, back);
  return back.Count() == 1 && back[0] == text;
}

QString Quoted(const QString &text) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    const auto escape =
        std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const auto &e) { return e.first == c; });
    if (escape != std::end(kEscapes))
      quoted += escape->second;
    else
      quoted += c;
  }
  return quoted + u'"';
}

} // namespace

QString IniLineOf(const QString &text) { return ReadsBack(text, QString()) ? text : Quoted(text); }

QString IniValueOf(const QString &text) { return ReadsBack(text, kProbeIdent) ? text : Quoted(text); }

// A text counts as quoted only with quotes at both ends and at least two characters, so a lone '"'
// is returned as it stands.
QString TextOfIni(const QString &stored) {
  if (!IsQuoted(stored))
    return stored;
  const QStringView inner = QStringView(stored).mid(1, stored.size() - 2);
  QString text;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const auto &e) { return inner.mid(i).startsWith(e.second); });
    // Escapes are matched at each position; a "%" that starts none of them, as in "%41", is copied
    // as it is.
    if (escape != std::end(kEscapes)) {
      text += escape->first;
      // Skips the rest of the three-character escape; the loop's own increment takes the last
      // step.
      i += escape->second.size() - 1;
    } else {
      text += inner[i];
    }
  }
  return text;
}

// A missing file leaves the object with no sections.
TMemIniFile::TMemIniFile(QString fileName) : FFileName(std::move(fileName)) {
  if (TextFile::Exists(FFileName)) {
    TStringList lines;
    lines.LoadFromFile(FFileName);
    SetStrings(lines);
  }
}

// Names compare without case and the first match wins, so "[Main]" is found as "MAIN".
const TMemIniFile::Section *TMemIniFile::FindSection(const QString &name) const {
  for (const auto &section : FSections)
    if (QString::compare(section->Name, name, Qt::CaseInsensitive) == 0)
      return section.get();
  return nullptr;
}

// Appends without looking for a section of the same name; writers reach it only through
// SectionFor.
TMemIniFile::Section &TMemIniFile::AddSection(const QString &name) {
  FSections.push_back(std::make_unique<Section>());
  FSections.back()->Name = name;
  return *FSections.back();
}

TMemIniFile::Section &TMemIniFile::SectionFor(const QString &name) {
  // FindSection returns a pointer into FSections, which this object owns through non-const
  // unique_ptrs, so the cast lets writers reuse the const lookup.
  if (const Section *found = FindSection(name))
    return const_cast<Section &>(*found);
  return AddSection(name);
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident,
                                const QString &defaultValue) const {
  const Section *s = FindSection(section);
  if (!s)
    return defaultValue;
  const int index = s->Lines.IndexOfName(ident);
  return index >= 0 ? s->Lines.ValueFromIndex(index) : defaultValue;
}

int TMemIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue) const {
  const QString text = ReadString(section, ident, QString());
  // A missing entry, an empty value and a value StrToIntDef cannot read all give the default.
  return text.isEmpty() ? defaultValue : StrToIntDef(text, defaultValue);
}

bool TMemIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const {
  // The default goes in as 1 or 0, and any non-zero number reads true: "$10" is true, and "yes"
  // gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

// The value is stored as given, with no quoting. An existing entry is replaced in place; a missing
// one goes to the end of its section.
void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
  TStringList &lines = SectionFor(section).Lines;
  const QString line = ident + u'=' + value;
  const int index = lines.IndexOfName(ident);
  if (index >= 0)
    lines.SetStrings(index, line);
  else
    lines.Add(line);
}

void TMemIniFile::WriteInteger(const QString &section, const QString &ident, int value) {
  WriteString(section, ident, QString::number(value));
}

void TMemIniFile::WriteBool(const QString &section, const QString &ident, bool value) {
  // 1 and 0, which ReadBool reads back as true and false.
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::ReadSection(const QString &section, TStringList &names) const {
  names.Clear();
  if (const Section *s = FindSection(section))
    for (int i = 0; i < s->Lines.Count(); ++i)
      names.Add(s->Lines.Names(i));
}

void TMemIniFile::ReadSectionValues(const QString &section, TStringList &lines) const {
  lines.Clear();
  if (const Section *s = FindSection(section))
    lines.AddStrings(s->Lines);
}

void TMemIniFile::ReadSections(TStringList &sections) const {
  sections.Clear();
  for (const auto &section : FSections)
    sections.Add(section->Name);
}

bool TMemIniFile::SectionExists(const QString &section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) const {
  const Section *s = FindSection(section);
  return s && s->Lines.IndexOfName(ident) >= 0;
}

// Removes every section whose name matches without case, not only the first.
void TMemIniFile::EraseSection(const QString &section) {
  std::erase_if(FSections,
                [&](const auto &s) { return QString::compare(s->Name, section, Qt::CaseInsensitive) == 0; });
}

// Only the first line with that name is removed.
void TMemIniFile::DeleteKey(const QString &section, const QString &ident) {
  if (const Section *s = FindSection(section)) {
    TStringList &lines = const_cast<Section *>(s)->Lines;
    const int index = lines.IndexOfName(ident);
    if (index >= 0)
      lines.Delete(index);
  }
}

void TMemIniFile::Clear() { FSections.clear(); }

void TMemIniFile::GetStrings(TStringList &lines) const {
  lines.Clear();
  for (const auto &section : FSections) {
    lines.Add(u'[' + section->Name + u']');
    lines.AddStrings(section->Lines);
    lines.Add(QString());
  }
}

void TMemIniFile::SetStrings(const TStringList &lines) {
  Clear();
  Section *current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    // Lines are trimmed before parsing, so indented headers and comments still count as such.
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(u';'))
      continue;
    // A header needs both brackets; "[a" under a section becomes one of its lines.
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      current = &AddSection(line.mid(1, line.size() - 2).trimmed());
    } else if (current) {
      const qsizetype eq = line.indexOf(u'=');
      // Name and value are trimmed around the first "=", so "a = b" becomes "a=b". A line with no
      // "=", or one starting with it such as "=x", is kept whole.
      current->Lines.Add(eq > 0 ? line.left(eq).trimmed() + u'=' + line.mid(eq + 1).trimmed() : line);
    }
  }
}

void TMemIniFile::UpdateFile() const {
  TStringList lines;
  GetStrings(lines);
  lines.SaveToFile(FFileName);
}

// Each change writes the whole file. WriteInteger and WriteBool reach this through the virtual
// WriteString, while Clear and SetStrings write nothing.
void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
  TMemIniFile::WriteString(section, ident, value);
  UpdateFile();
}

void TIniFile::EraseSection(const QString &section) {
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident) {
  TMemIniFile::DeleteKey(section, ident);
  UpdateFile();
}
