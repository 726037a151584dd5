#pragma once

#include "Exceptions.h"
#include "woxMemCSVStreamFormat.h"

#include <QByteArray>
#include <QString>
#include <optional>

class TwoxMemTable;

// Why "bazy.txt" was not taken, in Polish and naming the file.
class EDatabaseListError : public EInOutError {
public:
  using EInOutError::EInOutError;
};

// The CSV format of "bazy.txt" as both rights windows read it. A list read with a loss is refused
// as if it could not be read, since the list window would then write the loss back over the file:
// a value longer than its field would be cut, a column the list does not have (junk read as a
// header among them) or a value past the header's columns would be dropped, a column the header
// lacks would be written empty in every row, and rows after a blank first line would be left out.
// A row of nothing but blanks is no row.
class TDatabaseListFormat : public TwoxCSVStreamFormat {
public:
  explicit TDatabaseListFormat(QObject *owner = nullptr);

  // The file the messages name.
  void SetFileName(const QString &fileName) { FFileName = fileName; }

protected:
  void FindColumnField(TwoxCustomMemTable &table, const QString &name, int pass, int &fieldIndex) override;
  void LoadRecords(TwoxCustomMemTable &table) override;
  bool LoadRecord(TwoxCustomMemTable &table) override;

private:
  void RefuseOverlongValue(const TField &field, bool null, const QString &data) const;
  void RefuseMissingColumn(TwoxCustomMemTable &table) const;
  void RefuseValuesPastColumns(TwoxCustomMemTable &table);

  QString FFileName;
};

// Reads "bazy.txt" into the table through its default format. The reader's own messages are
// English: they reach the person inside a Polish sentence that names the file. A name that is a
// symbolic link leading to no file is refused as well.
void LoadDatabaseList(TwoxMemTable &table, const QString &fileName);
// The same from the bytes the caller read from the file.
void LoadDatabaseList(TwoxMemTable &table, const QString &fileName, const QByteArray &bytes);
// The bytes the file holds now; none when no file is there, nor where a symbolic link leads.
// Raises EInOutError with the system's reason when it cannot be read.
std::optional<QByteArray> ListFileBytes(const QString &fileName);
// The same, its errors in the list's reading sentence.
std::optional<QByteArray> ReadListFile(const QString &fileName);
// Raises EDatabaseListError when the name is a symbolic link that leads to no file: the list
// window would show it as an empty list and its save would make a file where the link points.
void RefuseBrokenLink(const QString &fileName);
