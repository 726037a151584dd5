// What OnFilterIndex and OnFilterRecord handlers may do to the table they decide for: a raise fails the
// step that asked them and leaves the records, their order and every save whole; changing the records
// or moving the table from inside a handler is refused with a clear error.
#include "MemTableFixture.h"
#include "StreamBytes.h"

#include "woxMemCSVStreamFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <utility>

namespace {

enum class THandlerAction { Raise, Delete, Append, Move, Edit };
// Where the handler runs: a rebuild of the indexes, a post of a new record, a post of the owner seen by
// the handler of a table attached to it, a step through the filtered table.
enum class TSituation { Rebuild, Post, AttachedPost, FilteredView };

struct THandlerCase {
  TSituation Situation;
  THandlerAction Action;
};

const char *SituationName(TSituation situation) {
  switch (situation) {
  case TSituation::Rebuild: return "Rebuild";
  case TSituation::Post: return "Post";
  case TSituation::AttachedPost: return "AttachedPost";
  case TSituation::FilteredView: return "FilteredView";
  }
  return "";
}

const char *ActionName(THandlerAction action) {
  switch (action) {
  case THandlerAction::Raise: return "Raise";
  case THandlerAction::Delete: return "Delete";
  case THandlerAction::Append: return "Append";
  case THandlerAction::Move: return "Move";
  case THandlerAction::Edit: return "Edit";
  }
  return "";
}

void PrintTo(const THandlerCase &c, std::ostream *out) {
  *out << SituationName(c.Situation) << ActionName(c.Action);
}

void Act(TDataSet *dataSet, THandlerAction action) {
  switch (action) {
  case THandlerAction::Raise: MemTableError(QStringLiteral("refused"));
  case THandlerAction::Delete: dataSet->Delete(); break;
  case THandlerAction::Append:
    dataSet->AppendRecord({QStringLiteral("extra"), QString(), QString(), 99});
    break;
  case THandlerAction::Move: dataSet->Next(); break;
  case THandlerAction::Edit:
    dataSet->Edit();
    dataSet->FieldByName(QStringLiteral("N"))->SetAsInteger(-1);
    dataSet->Post();
    break;
  }
}

// Six records, N = 1..6, shown by the name index in the order 6..1.
class HandlerTest : public MemTableFixture, public ::testing::WithParamInterface<THandlerCase> {
protected:
  void SetUp() override {
    MemTableFixture::SetUp();
    Table.IndexDefs().Add(QStringLiteral("ByName"), QStringLiteral("Nazwa"), {});
    Table.SetAttachMaxCount(2);
    for (int n = 1; n <= 6; ++n)
      Fill({{QStringLiteral("r%1").arg(7 - n), QString(), QString(), n}});
    Table.SetIndexName(QStringLiteral("ByName"));
    Table.First();
  }
  // The values of N that a CSV save of the table writes, read back by another table.
  QStringList SavedColumn() {
    TwoxCSVStreamFormat format;
    const QByteArray bytes = SavedBytes(Table, format);
    TwoxMemTable reader;
    LoadBytes(reader, format, bytes);
    QStringList values;
    for (reader.First(); !reader.Eof(); reader.Next())
      values << reader.FieldByName(QStringLiteral("N"))->AsString();
    return values;
  }
  // The handler acts once, on the first record it is asked about.
  std::function<void(TDataSet *)> Once(THandlerAction action) {
    return [this, action](TDataSet *dataSet) {
      if (std::exchange(Acted, true))
        return;
      Act(dataSet, action);
    };
  }

  bool Acted = false;
};

QString Expected(const THandlerCase &c) {
  const char *handler = c.Situation == TSituation::FilteredView ? "OnFilterRecord" : "OnFilterIndex";
  switch (c.Action) {
  case THandlerAction::Raise: return QStringLiteral("refused");
  case THandlerAction::Move:
    return QStringLiteral("Table cannot move to another record while its %1 handler runs.").arg(handler);
  default: return QStringLiteral("Table cannot be changed while an %1 handler runs.").arg(handler);
  }
}

const QStringList SixInNameOrder{"6", "5", "4", "3", "2", "1"};

TEST_P(HandlerTest, FailsTheStepAndKeepsEveryRecord) {
  const THandlerCase c = GetParam();
  const auto act = Once(c.Action);
  TwoxMemTable view;
  view.SetAttachedTo(&Table);
  view.Open();
  switch (c.Situation) {
  case TSituation::Rebuild:
    Table.OnFilterIndex = [&](TDataSet *dataSet, TwoxIndex *, bool &) { act(dataSet); };
    Table.SetEnableIndexes(false);
    EXPECT_EQ(MessageOf([&] { Table.SetEnableIndexes(true); }), Expected(c));
    EXPECT_FALSE(Table.EnableIndexes());
    Table.OnFilterIndex = nullptr;
    Table.SetEnableIndexes(true);
    break;
  case TSituation::Post:
  case TSituation::AttachedPost: {
    TwoxMemTable &decider = c.Situation == TSituation::Post ? Table : view;
    decider.OnFilterIndex = [&](TDataSet *dataSet, TwoxIndex *, bool &) { act(dataSet); };
    Table.Append();
    Table.FieldByName("Nazwa")->SetAsString("r0");
    Table.FieldByName("N")->SetAsInteger(7);
    EXPECT_EQ(MessageOf([&] { Table.Post(); }), Expected(c));
    // Not stored, still typed: the same post goes through once the handler lets it.
    EXPECT_EQ(Table.State(), dsInsert);
    EXPECT_EQ(Table.FieldByName("N")->AsInteger(), 7);
    EXPECT_EQ(view.RecordCount(), 6);
    decider.OnFilterIndex = nullptr;
    Table.Post();
    EXPECT_EQ(Column("N"), QStringList({"7", "6", "5", "4", "3", "2", "1"}));
    Table.Locate("N", 7, {});
    Table.Delete();
    break;
  }
  case TSituation::FilteredView:
    Table.SetFiltered(true);
    Table.OnFilterRecord = [&](TDataSet *dataSet, bool &) { act(dataSet); };
    EXPECT_EQ(MessageOf([&] { Table.Next(); }), Expected(c));
    Table.OnFilterRecord = nullptr;
    Table.SetFiltered(false);
    break;
  }
  EXPECT_TRUE(Acted);
  EXPECT_EQ(Table.State(), dsBrowse);
  EXPECT_EQ(Table.RecordCount(), 6);
  EXPECT_EQ(view.RecordCount(), 6);
  EXPECT_EQ(Column("N"), SixInNameOrder);
  EXPECT_EQ(SavedColumn(), SixInNameOrder);
  // Every record shown can be gone to again.
  for (Table.First(); !Table.Eof(); Table.Next()) {
    const TBookmark mark = Table.GetBookmark();
    EXPECT_TRUE(Table.BookmarkValid(mark));
  }
  view.Close();
}

std::vector<THandlerCase> AllCases() {
  std::vector<THandlerCase> cases;
  for (TSituation situation :
       {TSituation::Rebuild, TSituation::Post, TSituation::AttachedPost, TSituation::FilteredView})
    for (THandlerAction action : {THandlerAction::Raise, THandlerAction::Delete, THandlerAction::Append,
                                  THandlerAction::Move, THandlerAction::Edit})
      cases.push_back({situation, action});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<THandlerCase> &info) {
                           return std::string(SituationName(info.param.Situation)) +
                                  ActionName(info.param.Action);
                         });

class TableHandlerTest : public MemTableFixture {};

// A table attached to the one posting refuses, in its handler, to change the poster's records too.
TEST_F(TableHandlerTest, AttachedHandlerCannotChangeThePostingTable) {
  Table.SetAttachMaxCount(2);
  Fill({{"a", "", "", 1}, {"b", "", "", 2}});
  TwoxMemTable view;
  view.SetAttachedTo(&Table);
  view.Open();
  view.OnFilterIndex = [&](TDataSet *, TwoxIndex *, bool &) { Table.Delete(); };
  Table.Append();
  Table.FieldByName("N")->SetAsInteger(3);
  EXPECT_EQ(MessageOf([&] { Table.Post(); }), "Table cannot be changed while an OnFilterIndex handler runs.");
  EXPECT_EQ(Table.State(), dsInsert);
  view.OnFilterIndex = nullptr;
  Table.Post();
  EXPECT_EQ(Column("N"), QStringList({"1", "2", "3"}));
  view.Close();
}

// A persistent table whose rebuild failed still writes every record when it is closed.
TEST_F(TableHandlerTest, PersistentTableWritesEveryRecordAfterAFailedRebuild) {
  QTemporaryDir folder;
  TwoxCSVStreamFormat format;
  Fill({{"a", "", "", 1}, {"b", "", "", 2}, {"c", "", "", 3}});
  Table.SetPersistentFormat(&format);
  Table.SetPersistentFile(folder.filePath("data.csv"));
  Table.SetPersistent(true);
  Table.OnFilterIndex = [](TDataSet *, TwoxIndex *, bool &) { MemTableError(QStringLiteral("refused")); };
  Table.SetEnableIndexes(false);
  EXPECT_EQ(MessageOf([&] { Table.SetEnableIndexes(true); }), "refused");
  Table.Close();
  TwoxMemTable reader;
  reader.SetDefaultFormat(&format);
  reader.LoadFromFile(folder.filePath("data.csv"));
  EXPECT_EQ(reader.RecordCount(), 3);
}

// An edit's post whose index update raises (OnCompareFields) leaves the record with its old values
// and in its old place in every index.
TEST_F(TableHandlerTest, EditPostThatRaisesKeepsTheOldValues) {
  Table.IndexDefs().Add(QStringLiteral("ByName"), QStringLiteral("Nazwa"), {});
  Fill({{"a", "", "", 1}, {"c", "", "", 2}, {"e", "", "", 3}});
  Table.SetIndexName(QStringLiteral("ByName"));
  Table.Locate("N", 1, {});
  Table.Edit();
  Table.FieldByName("Nazwa")->SetAsString("z");
  Table.OnCompareFields = [](TDataSet *, const void *, const void *, TFieldType, TwoxMemTableCompareOptions,
                             bool &, int &) { MemTableError(QStringLiteral("refused")); };
  EXPECT_EQ(MessageOf([&] { Table.Post(); }), "refused");
  EXPECT_EQ(Table.State(), dsEdit);
  Table.OnCompareFields = nullptr;
  Table.Cancel();
  EXPECT_EQ(Column("Nazwa"), QStringList({"a", "c", "e"}));
  Table.SetIndexName(QString());
  EXPECT_EQ(Column("Nazwa"), QStringList({"a", "c", "e"}));
  EXPECT_EQ(Table.RecordCount(), 3);
}

} // namespace
