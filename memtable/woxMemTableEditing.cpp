// TwoxCustomMemTable: posting and deleting, index upkeep and selection, searching.
#include "woxMemTable.h"

#include "Fields.h"
#include "woxMemBlobStream.h"
#include "woxMemTableError.h"
#include "woxMemTablePrivate.h"

#include <cstring>
#include <optional>

// ---------------------------------------------------------------- index upkeep

TwoxCustomMemTable::TwoxIndexList TwoxCustomMemTable::MaintainedIndexes() const {
  // Collects, for every table attached to the shared store whose cursor is open, that table's
  // row-order index followed by its other indexes. Each posted change has to update all of them.
  TwoxIndexList indexes;
  for (TDataSet *dataSet : FCommon->AttachedTables()) {
    auto *table = static_cast<TwoxCustomMemTable *>(dataSet);
    if (!table || !table->FCursorOpen)
      continue;
    indexes.push_back(&table->FIndexes.RowOrderIndex());
    for (int i = 0; i < table->FIndexes.Count(); ++i)
      indexes.push_back(table->FIndexes.Items(i));
  }
  return indexes;
}

// Runs under the store lock. When indexes are disabled they are suspended before the rebuild. The
// cursor is clamped to the current index's count; for example, a cursor of 12 over 10 records
// becomes 10.
void TwoxCustomMemTable::RebuildIndexes() {
  TwoxStoreLock lock(*FCommon);
  const std::vector<TwoxIndex *> indexes = FIndexes.All();
  for (TwoxIndex *index : indexes)
    index->SetSuspended(!FEnableIndexes);
  TwoxIndex::RebuildTogether(indexes);
  FCursor = std::min(FCursor, FCurrentIndex->Count());
}

// Only changes the flag and each index's suspension; it does not rebuild, so callers rebuild
// themselves when lists must be filled.
void TwoxCustomMemTable::SwitchEnableIndexes(bool value) {
  FEnableIndexes = value;
  for (TwoxIndex *index : FIndexes.All())
    index->SetSuspended(!value);
}

// Turning indexes on while the cursor is open needs no running handler, because the rebuild may
// call OnFilterIndex and OnCompareFields.
void TwoxCustomMemTable::SetEnableIndexes(bool value) {
  if (value == FEnableIndexes)
    return;
  if (value && FCursorOpen)
    CheckChangeAllowed();
  SwitchEnableIndexes(value);
  if (value && FCursorOpen) {
    try {
      RebuildIndexes();
    } catch (...) {
      // The indexes kept their lists: they stay as they were, not maintained.
      SwitchEnableIndexes(false);
      throw;
    }
    // The rebuilt current index may order records differently, so the cursor is placed on the
    // current record again.
    if (Active())
      SwitchToIndex(FCurrentIndex);
  }
}

// With no OnFilterIndex handler every record is accepted by every index.
bool TwoxCustomMemTable::IndexAccepts(TwoxIndex &index, TwoxRecord &record) {
  bool accept = true;
  if (!OnFilterIndex)
    return accept;
  // The handler reads the record being decided on through the fields, whatever the cursor is on: a
  // rebuild walks every stored record, and a post by an attached table hands over its own. Records
  // keep no calculated values, so they are computed for it. A closed table has no fields to point.
  const TwoxHandlerScope running(*this, "OnFilterIndex");
  // TwoxRecordAccess is created only when the scratch buffer exists; its true argument asks for
  // calculated fields to be computed.
  std::optional<TwoxRecordAccess> access;
  if (FFilterScratch)
    access.emplace(*this, record, true);
  OnFilterIndex(this, &index, accept);
  return accept;
}

bool TwoxCustomMemTable::UsesCompareFieldsEvent() const { return bool(OnCompareFields); }

// Returns false when no OnCompareFields handler is assigned, so the caller uses its own
// comparison. True means the handler has set result and fullCompare.
bool TwoxCustomMemTable::CompareFieldsEvent(TField *field, const char *key, const char *value,
                                            TwoxMemTableCompareOptions options, bool &fullCompare,
                                            int &result) {
  if (!OnCompareFields)
    return false;
  OnCompareFields(this, key, value, field->DataType(), options, fullCompare, result);
  return true;
}

// Pairs with EndSorting. Only one previous operation is saved, so a second BeginSorting before
// EndSorting overwrites it.
void TwoxCustomMemTable::BeginSorting() {
  FOperationBeforeSort = FOperation;
  FOperation = mtoSorting;
}

void TwoxCustomMemTable::EndSorting() { FOperation = FOperationBeforeSort; }

// ---------------------------------------------------------------- handlers running

void TwoxCustomMemTable::CheckChangeAllowed() const {
  // Reads the running handler from the shared store, so a handler running on any attached table
  // blocks changes to this one.
  if (const char *handler = FCommon->RunningHandler())
    MemTableError(
        QStringLiteral("Table cannot be changed while an %1 handler runs.").arg(QLatin1String(handler)));
}

// Unlike CheckChangeAllowed, this reads only this table's own running handler.
void TwoxCustomMemTable::CheckMoveAllowed() const {
  if (FRunningHandler)
    MemTableError(QStringLiteral("Table cannot move to another record while its %1 handler runs.")
                      .arg(QLatin1String(FRunningHandler)));
}

void TwoxCustomMemTable::DoBeforeEdit() {
  // Each Before hook checks first, so an edit, post, cancel, delete, scroll or refresh raises
  // before the inherited hook fires its events.
  CheckChangeAllowed();
  TDataSet::DoBeforeEdit();
}

void TwoxCustomMemTable::DoBeforePost() {
  CheckChangeAllowed();
  TDataSet::DoBeforePost();
}

void TwoxCustomMemTable::DoBeforeCancel() {
  CheckChangeAllowed();
  TDataSet::DoBeforeCancel();
}

void TwoxCustomMemTable::DoBeforeDelete() {
  CheckChangeAllowed();
  TDataSet::DoBeforeDelete();
}

void TwoxCustomMemTable::DoBeforeScroll() {
  CheckMoveAllowed();
  TDataSet::DoBeforeScroll();
}

void TwoxCustomMemTable::DoBeforeRefresh() {
  CheckMoveAllowed();
  TDataSet::DoBeforeRefresh();
}

// ---------------------------------------------------------------- posting

void TwoxCustomMemTable::DoBeforeInsert() {
  CheckChangeAllowed();
  // -1 means the new record goes to the end of the row order. Otherwise it goes at the cursor of
  // the record that the insert starts from.
  FInsertPosition = -1;
  if (!IsEmpty()) {
    UpdateCursorPos();
    if (CursorRecord())
      FInsertPosition = FCursor;
  }
  TDataSet::DoBeforeInsert();
}

// Auto-increment data fields are numbered after the store's highest value. When keepValues is set
// and the record already holds a value, that value is kept and only raises the highest. For
// example, with highest 7 and a kept 12, the highest becomes 12 and the next new record gets 13.
void TwoxCustomMemTable::AssignAutoInc(TwoxRecord &record, bool keepValues) {
  for (TField *field : FieldList()) {
    if (field->DataType() != ftAutoInc || field->FieldKind() != fkData)
      continue;
    qint32 value = 0;
    if (keepValues && FCommon->ReadField(record, field, &value)) {
      FCommon->SetHighestAutoInc(std::max(FCommon->HighestAutoInc(), int(value)));
      continue;
    }
    value = FCommon->HighestAutoInc() + 1;
    FCommon->SetHighestAutoInc(value);
    FCommon->WriteField(record, field, &value);
  }
}

void TwoxCustomMemTable::InternalAddRecord(TRecordBuffer buffer, bool append) {
  TwoxStoreLock lock(*FCommon);
  InsertPosted(buffer, append);
}

void TwoxCustomMemTable::InternalPost() {
  TwoxStoreLock lock(*FCommon);
  if (State() == dsInsert)
    InsertPosted(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
  else
    EditPosted(ActiveBuffer());
}

// All or nothing: when an index refuses the record by raising (OnFilterIndex, OnCompareFields), it
// leaves the indexes and the store again, so that the insert can be posted once more.
void TwoxCustomMemTable::InsertPosted(TRecordBuffer buffer, bool append) {
  std::unique_ptr<TwoxRecord> record = FCommon->AllocRecordFor(DataRecord(buffer));
  record->TransactionLevel = FCommon->TransactionLevel();
  // Saved so that a refused insert gives back the auto-increment numbers it took.
  const int highestBefore = FCommon->HighestAutoInc();
  AssignAutoInc(*record, FKeepAutoInc);
  const TwoxIndexList indexes = MaintainedIndexes();
  // An explicit insert position matters only when the current index is the row order and the
  // record is not being appended; every other case appends at the end.
  const int rowOrderPosition = append || !FCurrentIndex->RowOrder() ? -1 : FInsertPosition;
  TwoxRecord *stored = nullptr;
  int position = -1;
  try {
    // Uniqueness is checked in every maintained index before the record is stored, so most
    // refusals happen with nothing to undo.
    for (TwoxIndex *index : indexes)
      index->CheckUnique(*record, nullptr);
    stored = FCommon->AppendRecord(std::move(record));
    for (TwoxIndex *index : indexes) {
      // Only the row-order index gets the insert position. The position returned by the current
      // index is kept for the cursor.
      const int at = index->RecordInserted(stored, index == &FIndexes.RowOrderIndex() ? rowOrderPosition : -1,
                                           index == FCurrentIndex);
      if (index == FCurrentIndex)
        position = at;
    }
  } catch (...) {
    // A record already stored is removed from every index and withdrawn from the store before the
    // exception goes on.
    if (stored) {
      for (TwoxIndex *index : indexes)
        index->Forget(stored);
      FCommon->WithdrawAppended(stored);
    }
    FCommon->SetHighestAutoInc(highestBefore);
    throw;
  }
  // Looks the record up in the current index when that index reported no position.
  FCursor = position >= 0 ? position : FCurrentIndex->PositionOf(*stored);
  RefreshAttached();
}

// All or nothing too: every comparison (OnCompareFields) is made before the record changes.
void TwoxCustomMemTable::EditPosted(TRecordBuffer buffer) {
  TwoxRecord *stored = StoredRecord(buffer);
  if (!stored)
    MemTableError(QStringLiteral("Invalid record "));
  // The candidate carries the stored record's ID, and uniqueness is checked with the stored record
  // excluded, so a record is not reported as a duplicate of itself.
  const std::unique_ptr<TwoxRecord> candidate = DataRecord(buffer).Copy();
  candidate->RecordID = stored->RecordID;
  const TwoxIndexList indexes = MaintainedIndexes();
  QVarLengthArray<TwoxIndex::TwoxMove, 8> moves;
  for (TwoxIndex *index : indexes) {
    index->CheckUnique(*candidate, stored);
    moves.push_back(index->PlanChange(*stored, *candidate));
  }
  // In mtvmAllSinceCheckPoint mode every edit keeps a version; otherwise only the first change of
  // an unmodified record does. An inserted record stays marked as inserted.
  if (FCommon->EnableVersioning() &&
      (FCommon->VersioningMode() == mtvmAllSinceCheckPoint || stored->UpdateStatus == mtusUnmodified))
    stored->KeepVersion();
  if (FCommon->EnableVersioning() && stored->UpdateStatus != mtusInserted)
    stored->UpdateStatus = mtusModified;
  stored->CopyDataFrom(*candidate);
  stored->TransactionLevel = FCommon->TransactionLevel();
  // Kept values stay as they are, and auto-increment fields left without a value get a new number.
  AssignAutoInc(*stored, true);
  FCommon->SetDataModified(true);
  // The moves planned before the change are applied in the same order as the indexes.
  for (qsizetype i = 0; i < indexes.size(); ++i)
    indexes[i]->ApplyChange(stored, moves[i]);
  FCursor = FCurrentIndex->PositionOf(*stored);
  RefreshAttached();
}

// The positions are all found (comparing, so OnCompareFields may raise) before any index changes.
void TwoxCustomMemTable::InternalDelete() {
  TwoxStoreLock lock(*FCommon);
  TwoxRecord *stored = CursorRecord();
  if (!stored)
    MemTableError(QStringLiteral("Invalid record "));
  const TwoxIndexList indexes = MaintainedIndexes();
  QVarLengthArray<int, 8> positions;
  for (TwoxIndex *index : indexes)
    positions.push_back(index->PositionOf(*stored));
  for (qsizetype i = 0; i < indexes.size(); ++i)
    indexes[i]->RecordDeleted(positions[i]);
  // With versioning on, the record stays in the store marked as deleted and is counted. The count
  // makes RestrictionsActive true, so AcceptRecord hides the record. Without versioning the record
  // is removed from the store.
  if (FCommon->EnableVersioning()) {
    stored->KeepVersion();
    stored->UpdateStatus = mtusDeleted;
    stored->TransactionLevel = FCommon->TransactionLevel();
    FCommon->SetDeletedCount(FCommon->DeletedCount() + 1);
    FCommon->SetDataModified(true);
  } else {
    FCommon->DeleteRecord(stored->RecordID);
  }
  FCursor = std::min(FCursor, FCurrentIndex->Count());
  RefreshAttached();
}

// ---------------------------------------------------------------- index selection

void TwoxCustomMemTable::ApplyIndexSelection() {
  // Field names take priority over an index name. A name that matches no index leaves the current
  // index unchanged.
  TwoxIndex *index = nullptr;
  if (!FIndexFieldNames.isEmpty())
    index = FIndexes.FindByFields(FIndexFieldNames);
  else if (!FIndexName.isEmpty())
    index = FIndexes.FindByName(FIndexName);
  if (!index)
    return;
  FCurrentIndex = index;
  FIndexFieldList.Assign(index->FieldList());
}

void TwoxCustomMemTable::SetIndexName(const QString &value) {
  FIndexName = value;
  FIndexFieldNames.clear();
  // Setting the name clears the field names, and the field-name setter clears the name. An empty
  // value selects the row order.
  SelectIndex(value.isEmpty() || !Active() ? nullptr : FIndexes.FindByName(value), value.isEmpty());
}

void TwoxCustomMemTable::SetIndexFieldNames(const QString &value) {
  FIndexFieldNames = value;
  FIndexName.clear();
  SelectIndex(value.isEmpty() || !Active() ? nullptr : FIndexes.FindByFields(value), value.isEmpty());
}

// While closed the choice is only stored; a name that matches nothing leaves the current index.
void TwoxCustomMemTable::SelectIndex(TwoxIndex *index, bool rowOrder) {
  if (!Active())
    return;
  if (rowOrder)
    index = &FIndexes.RowOrderIndex();
  if (index)
    SwitchToIndex(index);
}

void TwoxCustomMemTable::SwitchToIndex(TwoxIndex *index) {
  CheckMoveAllowed();
  CheckBrowseMode();
  // The current record is looked up in the new index. If there is none, or the new index does not
  // hold it, the cursor goes to the first record.
  TwoxRecord *current = IsEmpty() ? nullptr : StoredRecord(ActiveBuffer());
  FCurrentIndex = index;
  FIndexFieldList.Assign(index->FieldList());
  const int position = current ? index->PositionOf(*current) : -1;
  if (position < 0) {
    First();
    return;
  }
  FCursor = position;
  CursorPosChanged();
  Resync({});
}

// ---------------------------------------------------------------- searching

int TwoxCustomMemTable::FindKey(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) {
  // A list value gives one value per key field, and a nested list raises. A single non-list value
  // is allowed only with one key field. Values beyond the field count are ignored when the key
  // record is built.
  const bool isArray = keyValues.typeId() == QMetaType::QVariantList;
  const QVariantList array = isArray ? keyValues.toList() : QVariantList();
  for (const QVariant &element : array)
    if (element.typeId() == QMetaType::QVariantList)
      MemTableError(QStringLiteral("Values variant array has invalid dimension count"));
  TwoxMemTableCompareOptions compare;
  compare.setFlag(mtcoCaseInsensitive, options.testFlag(loCaseInsensitive));
  compare.setFlag(mtcoPartialKey, options.testFlag(loPartialKey));
  TwoxFieldList fields;
  for (const QString &name : SplitFieldNames(keyFields)) {
    TField *field = FindField(name);
    // A key field must exist, be neither a blob nor calculated, and have field information in the
    // shared store.
    if (!field || field->IsBlob() || field->Calculated() || !FCommon->FieldInfo(field->FieldNo()))
      MemTableError(QStringLiteral("Can't index on field %1").arg(name));
    fields.Add(field, compare);
  }
  if (!isArray && fields.Count() > 1)
    MemTableError(QStringLiteral("More fields than values"));
  if (fields.Count() == 0)
    MemTableError(QStringLiteral("There must be at least one field"));
  if (isArray && array.size() < fields.Count())
    MemTableError(QStringLiteral("More fields than values"));
  const std::unique_ptr<TwoxRecord> key = MakeKeyRecord(fields, isArray ? array : QVariantList{keyValues});
  // The operation is mtoSearching only for the search and is put back on both the normal and the
  // exception path.
  const TwoxOperation previous = FOperation;
  FOperation = mtoSearching;
  try {
    const int position = FCurrentIndex->Search(*key, fields, true, false);
    FOperation = previous;
    return position;
  } catch (...) {
    FOperation = previous;
    throw;
  }
}

bool TwoxCustomMemTable::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) {
  CheckBrowseMode();
  // DoBeforeScroll raises while this table's handler runs, before the search. The cursor moves
  // only when the key is found.
  DoBeforeScroll();
  CursorPosChanged();
  TwoxStoreLock lock(*FCommon);
  const int position = FindKey(keyFields, keyValues, options);
  SetFound(position >= 0);
  if (position >= 0) {
    FCursor = position;
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  }
  return position >= 0;
}

QVariant TwoxCustomMemTable::Lookup(const QString &keyFields, const QVariant &keyValues,
                                    const QString &resultFields) {
  CheckBrowseMode();
  TwoxStoreLock lock(*FCommon);
  const int position = FindKey(keyFields, keyValues, {});
  if (position < 0)
    return QVariant();
  // Only the work buffer receives the found record. The cursor is set to the found position just
  // for FillBuffer and then restored, so the table does not move.
  const int cursor = FCursor;
  FCursor = position;
  FillBuffer(WorkBuffer(), *FCurrentIndex->Records(position));
  FCursor = cursor;
  // Calculated fields are computed in dsCalcFields state, and the state is restored on both paths.
  const TDataSetState saved = SetTempState(dsCalcFields);
  QVariant result;
  try {
    CalculateFields(WorkBuffer());
    result = FieldValues(resultFields);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return result;
}

std::unique_ptr<TwoxRecord> TwoxCustomMemTable::MakeKeyRecord(const TwoxFieldList &fields,
                                                              const QVariantList &values) {
  // The key values are written through the fields in dsSetKey state into the shared key buffer.
  // Fields with no value keep their initial content. The copy returned leaves the buffer free for
  // the next key, as SetRange builds two in a row.
  InternalInitRecord(FKeyBuffer);
  const TDataSetState saved = SetTempState(dsSetKey);
  try {
    for (int i = 0; i < fields.Count() && i < values.size(); ++i)
      fields.Fields(i)->SetValue(values[i]);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return DataRecord(FKeyBuffer).Copy();
}

// ---------------------------------------------------------------- updates and progress

void TwoxCustomMemTable::BeginUpdate() {
  // Holds the store lock until EndUpdate, so each BeginUpdate needs a matching EndUpdate.
  FCommon->Lock();
  FCommon->SetUpdating(true);
}

void TwoxCustomMemTable::EndUpdate() {
  FCommon->SetUpdating(false);
  FCommon->Unlock();
}

void TwoxCustomMemTable::Progress(int percentage, TwoxProgressCode code) {
  // Reports only when a handler is assigned and the code's bit is set in FProgressFlags.
  if (OnProgress && (FProgressFlags & ProgressBit(code)))
    OnProgress(this, percentage, code);
}

std::unique_ptr<QIODevice> TwoxCustomMemTable::CreateBlobStream(TField *field, TBlobStreamMode mode) {
  return std::make_unique<TwoxBlobStream>(this, field, mode);
}
