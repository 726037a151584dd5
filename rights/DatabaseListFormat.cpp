/*
 * A CSV format for the database list that turns each read that would lose data into an
 * EDatabaseListError, plus the functions that read the list file. Its checks hook into the CSV
 * reader as each field's text loads, as each header column is matched, on the header as a whole
 * before any row, and after each row, with a last look for data left after the reader stops.
 * Readable and ColumnList only build message text, and ReadingList puts the reader's own Exception
 * errors into the Polish reading sentence.
 */
#include "DatabaseListFormat.h"

#include "Field.h"
#include "woxMemTable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A text read from the file as a message can show it: junk is cut, its control characters shown
// as "?".
QString Readable(const QString &name) {
  // Example: a 50-character name shows its first 40 characters and an ellipsis; only that shown
  // part is scanned for control characters.
  constexpr qsizetype kShown = 40;
  QString shown = name.left(kShown);
  for (QChar &c : shown)
    if (c.category() == QChar::Other_Control)
      c = u'?';
  return name.size() > kShown ? shown + QString::fromUtf8("…") : shown;
}

// The list's columns as the messages name them.
QString ColumnList(TwoxCustomMemTable &table) {
  QStringList columns;
  for (int i = 0; i < table.FieldCount(); ++i)
    columns.append(table.Fields(i)->DisplayLabel());
  return columns.join(QStringLiteral(", "));
}

// Null, empty and whitespace-only values are blank, and LoadRecord drops a row of nothing else.
bool IsBlank(const TField &field) { return field.IsNull() || field.AsString().trimmed().isEmpty(); }

} // namespace

TDatabaseListFormat::TDatabaseListFormat(QObject *owner) : TwoxCSVStreamFormat(owner) {
  // Every loaded field's raw text passes the length check as the reader loads it.
  OnFormatLoadField = [this](TwoxCustomStreamFormat *, TField *field, bool &null, QString &data) {
    RefuseOverlongValue(*field, null, data);
  };
}

void TDatabaseListFormat::FindColumnField(TwoxCustomMemTable &table, const QString &name, int pass,
                                          int &fieldIndex) {
  TwoxCSVStreamFormat::FindColumnField(table, name, pass, fieldIndex);
  // Only a header name that no field matched on pass 1 is refused; other passes and matched
  // columns keep the base behaviour.
  if (pass != 1 || fieldIndex >= 0)
    return;
  throw EDatabaseListError(
      QString::fromUtf8("Kolumna „%1” w pliku %2 nie należy do listy baz (%3); zapis listy "
                        "by ją pominął.")
          .arg(Readable(name), FFileName, ColumnList(table)));
}

void TDatabaseListFormat::LoadRecords(TwoxCustomMemTable &table) {
  // Missing columns are refused before any row is read, so this load takes no rows.
  RefuseMissingColumn(table);
  TwoxCSVStreamFormat::LoadRecords(table);
  // The reader stops at an empty line, which only a file that starts with one gives it.
  if (DataLeft())
    throw EDatabaseListError(QString::fromUtf8("Plik %1 ma pusty wiersz %2 przed dalszymi wierszami: lista "
                                               "została odczytana tylko do niego, a jej zapis pominąłby "
                                               "resztę pliku.")
                                 .arg(FFileName, QString::number(LineNumber())));
}

bool TDatabaseListFormat::LoadRecord(TwoxCustomMemTable &table) {
  TwoxCSVStreamFormat::LoadRecord(table);
  RefuseValuesPastColumns(table);
  const std::vector<TField *> &fields = table.FieldList();
  // False when every field is blank.
  return !std::all_of(fields.begin(), fields.end(), [](const TField *field) { return IsBlank(*field); });
}

void TDatabaseListFormat::RefuseOverlongValue(const TField &field, bool null, const QString &data) const {
  if (null || field.DataType() != ftString)
    return;
  // The length is that of UnescapeCSVText's result, not of the raw data; e.g. a field of Size 30
  // refuses a 31-character value.
  const qsizetype length = UnescapeCSVText(data).size();
  if (length > field.Size())
    throw EDatabaseListError(
        QString::fromUtf8("Wartość pola „%1” w pliku %2 ma %3 znaków, a pole mieści najwyżej %4.")
            .arg(field.FieldName(), FFileName, QString::number(length), QString::number(field.Size())));
}

void TDatabaseListFormat::RefuseMissingColumn(TwoxCustomMemTable &table) const {
  // LoadFields holds the indexes of the fields the header matched; e.g. with four fields and {0,
  // 1, 3}, field 2 is refused.
  const std::vector<int> &columns = LoadFields();
  for (int i = 0; i < table.FieldCount(); ++i)
    if (std::find(columns.begin(), columns.end(), i) == columns.end())
      throw EDatabaseListError(
          QString::fromUtf8("W nagłówku pliku %1 brak kolumny „%2” listy baz (%3); zapis "
                            "listy zostawiłby ją pustą w każdym wierszu.")
              .arg(FFileName, table.Fields(i)->DisplayLabel(), ColumnList(table)));
}

// Values past the header's columns are not read into the row; blanks lose nothing.
void TDatabaseListFormat::RefuseValuesPastColumns(TwoxCustomMemTable &table) {
  QString value;
  bool null;
  // The tokens left on the line after the row's columns are read one by one; blanks, such as
  // trailing separators, pass.
  while (LineHasText()) {
    ReadToken(value, null);
    if (!null && !value.trimmed().isEmpty())
      throw EDatabaseListError(
          QString::fromUtf8("Wiersz %1 pliku %2 ma więcej wartości niż kolumn listy baz "
                            "(%3); zapis listy pominąłby wartość „%4”.")
              .arg(QString::number(LineNumber()), FFileName, ColumnList(table), Readable(value)));
  }
}

namespace {

// The reader's errors in the list's sentence.
template <class Read> auto ReadingList(const QString &fileName, Read &&read) {
  try {
    return read();
  } catch (const EDatabaseListError &) {
    throw;
  } catch (const Exception &error) {
    throw EDatabaseListError(
        QString::fromUtf8("Odczyt listy baz z pliku %1 przerwał błąd: %2").arg(fileName, error.Message()));
  }
}

} // namespace

void LoadDatabaseList(TwoxMemTable &table, const QString &fileName) {
  RefuseBrokenLink(fileName);
  ReadingList(fileName, [&] { table.LoadFromFile(fileName); });
}

void LoadDatabaseList(TwoxMemTable &table, const QString &fileName, const QByteArray &bytes) {
  ReadingList(fileName, [&] {
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    table.LoadFromStream(&stream, table.DefaultFormat());
  });
}

std::optional<QByteArray> ListFileBytes(const QString &fileName) {
  // QFileInfo::exists follows symbolic links, so a link leading nowhere also gives no bytes.
  if (!QFileInfo::exists(fileName))
    return std::nullopt;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
                      file.errorString());
  QByteArray bytes = file.readAll();
  // readAll hands back what it could without raising, so the device's error is checked after it.
  if (file.error() != QFileDevice::NoError)
    throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()),
                      file.errorString());
  return bytes;
}

std::optional<QByteArray> ReadListFile(const QString &fileName) {
  return ReadingList(fileName, [&] { return ListFileBytes(fileName); });
}

void RefuseBrokenLink(const QString &fileName) {
  const QFileInfo name(fileName);
  if (name.isSymLink() && !name.exists())
    throw EDatabaseListError(
        QString::fromUtf8("Plik %1 jest dowiązaniem symbolicznym do pliku %2, którego nie ma.")
            .arg(fileName, name.symLinkTarget()));
}
