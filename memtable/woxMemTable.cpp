// TwoxCustomMemTable: opening and closing, record buffers, field access, bookmarks and the cursor.
#include "woxMemTable.h"

#include "FilterExpr.h"
#include "woxMemDeltaHandler.h"
#include "woxMemFilterProgram.h"
#include "woxMemTableError.h"
#include "woxMemTablePrivate.h"

#include <cstring>

namespace {

// A bookmark is the raw bytes of this struct, which is why the constructor sets the bookmark size
// to its size. RecordID names the store slot, UniqueRecordID confirms the slot still holds the
// same record, and TableID confirms the bookmark came from this store.
struct TwoxBookmarkData {
  qint32 RecordID;
  qint32 UniqueRecordID;
  quint32 TableID;
};

// Any byte array of another size is refused rather than read. The copy goes through memcpy, so the
// array's data needs no particular alignment.
bool DecodeBookmark(const TBookmark &bookmark, TwoxBookmarkData &data) {
  if (bookmark.size() != int(sizeof(TwoxBookmarkData)))
    return false;
  std::memcpy(&data, bookmark.constData(), sizeof data);
  return true;
}

// The records of a shared store are laid out by its owner's definitions: an attached table must
// read them through the same ones.
bool SameLayout(const TFieldDefs &mine, const TFieldDefs &owner) {
  // Definitions must match position by position: the same count, then for each index the same name
  // (case-insensitively), data type and size. Two tables with the same fields in a different order
  // do not match.
  if (mine.Count() != owner.Count())
    return false;
  for (int i = 0; i < mine.Count(); ++i) {
    const TFieldDef &a = *mine.Items(i), &b = *owner.Items(i);
    if (a.Name().compare(b.Name(), Qt::CaseInsensitive) != 0 || a.DataType() != b.DataType() ||
        a.Size() != b.Size())
      return false;
  }
  return true;
}

} // namespace

// A new table owns its store, registers itself with it and starts on the row-order index. Progress
// reporting is on for load, save and copy.
TwoxCustomMemTable::TwoxCustomMemTable(QObject *owner)
    : TDataSet(owner), FOwnCommon(std::make_unique<TwoxCommon>(this)), FCommon(FOwnCommon.get()),
      FIndexes(*this), FCurrentIndex(&FIndexes.RowOrderIndex()),
      FProgressFlags(ProgressBit(mtpcLoad) | ProgressBit(mtpcSave) | ProgressBit(mtpcCopy)) {
  SetBookmarkSize(int(sizeof(TwoxBookmarkData)));
  FCommon->Attach(this);
}

TwoxCustomMemTable::~TwoxCustomMemTable() {
  // An active table is saved to its persistent file also when it is freed (a destructor cannot report).
  try {
    // Any exception from saving is swallowed, so destruction always goes on to close and detach.
    SavePersistentFile();
  } catch (...) {
  }
  CloseOnDestroy();
  // The delta handler loses its pointer to this table before the table is gone.
  if (FDeltaHandler)
    FDeltaHandler->SetMemTable(nullptr);
  // Tables sharing this store go back to stores of their own.
  if (FCommon->Owner() == this)
    for (TDataSet *table : std::vector<TDataSet *>(FCommon->AttachedTables()))
      if (table && table != this)
        static_cast<TwoxCustomMemTable *>(table)->SetAttachedTo(nullptr);
  // Detaching comes last, after the close and after any tables that shared this store have been
  // sent back to stores of their own.
  FCommon->Detach(this);
}

// ---------------------------------------------------------------- opening and closing

void TwoxCustomMemTable::InternalInitFieldDefs() {
  // Persistent fields describe the table when no definitions were given.
  if (FieldDefs().Count() > 0)
    return;
  // Only data and internal-calc fields become definitions; calculated, lookup and aggregate fields
  // occupy no space in the stored record.
  for (TField *field : FieldList())
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
      FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
}

// The owner is opened first so that its definitions exist for the layout check. The store lock is
// held for the whole open. The key and filter buffers are allocated only after the layout is
// known, so they get the right data size. Indexes are rebuilt before the selection, filter and
// master link are applied, because those work on the built indexes.
void TwoxCustomMemTable::InternalOpen() {
  if (FAttachedTo && !FAttachedTo->Active())
    FAttachedTo->Open();
  TwoxStoreLock lock(*FCommon);
  InternalInitFieldDefs();
  MemCheckFieldDefs(FieldDefs());
  if (FAttachedTo && !SameLayout(FieldDefs(), FAttachedTo->FieldDefs()))
    MemTableError(
        QStringLiteral("The field definitions differ from those of the table this table is attached to"));
  if (DefaultFields())
    CreateFields();
  BindFields(true);
  // With no handler installed, the bytes pass through unchanged; a handler receives the original
  // bytes and may replace the result.
  FCommon->CompressField = [this](TField *field, const QByteArray &bytes) {
    QByteArray result = bytes;
    if (OnCompressField)
      OnCompressField(this, field, bytes, result);
    return result;
  };
  FCommon->DecompressField = [this](TField *field, const QByteArray &bytes) {
    QByteArray result = bytes;
    if (OnDecompressField)
      OnDecompressField(this, field, bytes, result);
    return result;
  };
  // Only the owner computes the layout; an attached table reads records through the owner's
  // layout, which SameLayout has already checked against its own definitions.
  if (FCommon->Owner() == this)
    FCommon->ComputeLayout(FieldDefs(), [this](int fieldNo, quint8 &flags) {
      if (OnSetupField)
        if (TField *field = FieldByNumber(fieldNo))
          OnSetupField(this, field, flags);
    });
  FIndexes.BuildFromIndexDefs(IndexDefs());
  FCurrentIndex = &FIndexes.RowOrderIndex();
  FIndexFieldList.Clear();
  FKeyBuffer = AllocRecordBuffer();
  FFilterScratch = AllocRecordBuffer();
  FCursor = -1;
  FCursorOpen = true;
  RebuildIndexes();
  ApplyIndexSelection();
  ParseFilter();
  MasterChanged();
}

// Form data and then the persistent file are loaded before the base class's after-open step runs.
void TwoxCustomMemTable::DoAfterOpen() {
  LoadFormData();
  LoadPersistentFile();
  TDataSet::DoAfterOpen();
}

// CheckChangeAllowed runs first and may raise, which aborts the close before anything is saved.
void TwoxCustomMemTable::DoBeforeClose() {
  CheckChangeAllowed();
  TDataSet::DoBeforeClose();
  SavePersistentFile();
}

// The cursor is marked closed before anything is torn down. The filter, range and master keys are
// dropped because they refer to fields and a layout that are about to go.
void TwoxCustomMemTable::InternalClose() {
  FCursorOpen = false;
  // The parse tree and the key records refer to fields and a layout that go now.
  TakeFilter(nullptr);
  FRangeActive = false;
  FRangeStart.reset();
  FRangeEnd.reset();
  FMasterKey.reset();
  FMasterKeyCount = 0;
  // Only the owner closes the tables sharing its store and disposes of the records. A table that
  // is only attached leaves the shared store's content where it is.
  if (FCommon->Owner() == this) {
    for (TDataSet *table : std::vector<TDataSet *>(FCommon->AttachedTables()))
      if (table && table != this)
        table->Close();
    // CloseKeepingRecords sets this flag, and the store's content is then handed over instead of
    // being emptied.
    if (FTakeRecordsOnClose)
      FTakenRecords = FCommon->TakeContent();
    else
      FCommon->Empty();
  }
  FIndexes.Clear();
  FCurrentIndex = &FIndexes.RowOrderIndex();
  FIndexFieldList.Clear();
  if (FKeyBuffer)
    FreeRecordBuffer(FKeyBuffer);
  if (FFilterScratch)
    FreeRecordBuffer(FFilterScratch);
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
}

// FTakenRecords is reset first, so a close that takes nothing does not return content left from an
// earlier call. The flag is cleared on both the success path and the exception path.
TwoxStoreContent TwoxCustomMemTable::CloseKeepingRecords() {
  FTakeRecordsOnClose = true;
  FTakenRecords = TwoxStoreContent();
  try {
    Close();
  } catch (...) {
    FTakeRecordsOnClose = false;
    throw;
  }
  FTakeRecordsOnClose = false;
  return std::move(FTakenRecords);
}

// The table must be active. After the store takes the content back, attached tables are renumbered
// and the cursor moves to the first record.
void TwoxCustomMemTable::RestoreRecords(TwoxStoreContent &&content) {
  CheckActive();
  FCommon->RestoreContent(std::move(content));
  RenumberAttached();
  First();
}

void TwoxCustomMemTable::DiscardRecordsFrom(int firstUniqueRecordID) {
  TwoxStoreLock lock(*FCommon);
  bool discarded = false;
  // Every slot is visited, and the slot count is read again on each pass. A record is discarded
  // when its UniqueRecordID is at least firstUniqueRecordID: with 10, records 10 and 11 go and
  // record 9 stays.
  for (int id = 0; id < FCommon->RecordSlotCount(); ++id)
    if (const TwoxRecord *record = FCommon->Record(id);
        record && record->UniqueRecordID >= firstUniqueRecordID) {
      FCommon->DeleteRecord(id);
      discarded = true;
    }
  // Attached tables are renumbered only when something was actually removed.
  if (discarded)
    RenumberAttached();
}

// Raises while the table is open; the performance setting can only change when the table is
// closed.
void TwoxCustomMemTable::SetPerformance(TwoxMemTablePerformance value) {
  if (Active())
    MemTableError(QStringLiteral("Table must be closed for this operation."));
  FCommon->SetPerformance(value);
}

// ---------------------------------------------------------------- record buffers

TRecordBuffer TwoxCustomMemTable::AllocRecordBuffer() {
  // A buffer pairs a record from the store's allocator with a zeroed area of CalcFieldsSize bytes
  // for calculated fields. The handle given to the base class is the TwoxBuffer pointer itself,
  // which FreeRecordBuffer deletes through Buf.
  auto *buffer = new TwoxBuffer;
  buffer->Record = FCommon->AllocRecord();
  buffer->Calc = QByteArray(CalcFieldsSize(), '\0');
  return reinterpret_cast<TRecordBuffer>(buffer);
}

void TwoxCustomMemTable::FreeRecordBuffer(TRecordBuffer &buffer) {
  delete Buf(buffer);
  buffer = nullptr;
}

// A View, when one is set, is read in place of the buffer's own copy.
const TwoxRecord &TwoxCustomMemTable::DataRecord(TRecordBuffer buffer) {
  const TwoxBuffer *b = Buf(buffer);
  return b->View ? *b->View : *b->Record;
}

// Answers nullptr when the buffer came from another store, when its slot is empty, or when the
// slot now holds a different record. For example, a buffer of record 5 with unique id 12 finds
// nothing if slot 5 holds unique id 40.
TwoxRecord *TwoxCustomMemTable::StoredRecord(TRecordBuffer buffer) const {
  const TwoxBuffer *b = Buf(buffer);
  if (b->TableID != FCommon->TableID())
    return nullptr;
  TwoxRecord *record = FCommon->Record(b->Record->RecordID);
  return record && record->UniqueRecordID == b->Record->UniqueRecordID ? record : nullptr;
}

// The buffer gets a copy of the record, so later changes in the store do not show in it.
// RecordNumber keeps the cursor position as a hint for PositionOf. Calculated fields are cleared,
// and they are recomputed only when FRecalcOnFetch is set.
void TwoxCustomMemTable::FillBuffer(TRecordBuffer buffer, TwoxRecord &record) {
  TwoxBuffer *b = Buf(buffer);
  TwoxRecord &copy = *b->Record;
  b->RecordNumber = FCursor;
  copy.RecordID = record.RecordID;
  copy.UniqueRecordID = record.UniqueRecordID;
  copy.Flags = record.Flags;
  copy.UpdateStatus = record.UpdateStatus;
  copy.TransactionLevel = record.TransactionLevel;
  copy.CopyDataFrom(record);
  b->View = nullptr;
  b->Flag = bfCurrent;
  b->TableID = FCommon->TableID();
  ClearCalcFields(buffer);
  if (FRecalcOnFetch)
    GetCalcFields(buffer);
}

void TwoxCustomMemTable::InternalInitRecord(TRecordBuffer buffer) {
  TwoxBuffer *b = Buf(buffer);
  // The buffer's record keeps its memory: a new record costs no allocation.
  TwoxRecord &record = *b->Record;
  // An id of -1 marks a record that is not in the store, so StoredRecord and GetRecNo find nothing
  // for it.
  record.RecordID = record.UniqueRecordID = record.TransactionLevel = -1;
  b->RecordNumber = -1;
  record.Flags = 0;
  record.UpdateStatus = mtusUnmodified;
  record.SetPreviousVersion(nullptr);
  record.ResizeData(FCommon->DataSize());
  std::memset(record.Data(), 0, std::size_t(FCommon->DataSize()));
  for (int i = 0; i < record.OutsideCount(); ++i)
    record.Outside(i) = TwoxOutsideValue();
  b->View = nullptr;
  b->TableID = FCommon->TableID();
  b->Calc.fill('\0');
}

void TwoxCustomMemTable::ClearCalcFields(TRecordBuffer buffer) { Buf(buffer)->Calc.fill('\0'); }

TRecordBuffer TwoxCustomMemTable::GetActiveRecBuf() const {
  // In the set-key state, all field reads and writes go to the key buffer.
  return State() == dsSetKey ? FKeyBuffer : TDataSet::GetActiveRecBuf();
}

// ---------------------------------------------------------------- the cursor

TwoxRecord *TwoxCustomMemTable::CursorRecord() const {
  // Answers nullptr while the cursor is before the first record (-1) or after the last (Count).
  return FCursor >= 0 && FCursor < FCurrentIndex->Count() ? FCurrentIndex->Records(FCursor) : nullptr;
}

bool TwoxCustomMemTable::MoveNextAccepted() {
  const int count = FCurrentIndex->Count();
  // A cursor of -1 starts the scan at 0. With Count 3 and the cursor at 1, only position 2 is
  // tried; if it is refused, the cursor goes after the last record.
  for (int i = std::max(FCursor + 1, 0); i < count; ++i)
    if (AcceptRecord(*FCurrentIndex->Records(i), false)) {
      FCursor = i;
      return true;
    }
  SetCursorAfterLast();
  return false;
}

bool TwoxCustomMemTable::MovePriorAccepted() {
  // Starting from Count-1 at most keeps the scan inside the index when the cursor sits after the
  // end or the index has shrunk.
  for (int i = std::min(FCursor - 1, FCurrentIndex->Count() - 1); i >= 0; --i)
    if (AcceptRecord(*FCurrentIndex->Records(i), false)) {
      FCursor = i;
      return true;
    }
  SetCursorBeforeFirst();
  return false;
}

TGetResult TwoxCustomMemTable::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool) {
  TwoxStoreLock lock(*FCommon);
  switch (getMode) {
  case gmCurrent: {
    TwoxRecord *record = CursorRecord();
    // The current record is an error when the cursor is off the list or the record no longer
    // passes the table's acceptance test.
    if (!record || !AcceptRecord(*record, false))
      return grError;
    break;
  }
  case gmNext:
    if (!MoveNextAccepted())
      return grEOF;
    break;
  case gmPrior:
    if (!MovePriorAccepted())
      return grBOF;
    break;
  }
  FillBuffer(buffer, *CursorRecord());
  return grOK;
}

int TwoxCustomMemTable::GetRecordCount() const {
  CheckActive();
  auto *self = const_cast<TwoxCustomMemTable *>(this);
  TwoxStoreLock lock(*FCommon);
  // With no restriction active, the index count is the answer. Otherwise each record is tested, so
  // the cost grows linearly with the index.
  if (!RestrictionsActive())
    return FCurrentIndex->Count();
  int count = 0;
  for (int i = 0; i < FCurrentIndex->Count(); ++i)
    if (self->AcceptRecord(*FCurrentIndex->Records(i), false))
      ++count;
  return count;
}

int TwoxCustomMemTable::GetRecNo() const {
  // RecNo is 1-based. It is -1 while inserting, and -1 when the buffer's record has left the store
  // or the current index.
  if (!Active() || State() == dsInsert)
    return -1;
  const TRecordBuffer buffer = GetActiveRecBuf();
  TwoxRecord *record = buffer ? StoredRecord(buffer) : nullptr;
  return record ? FCurrentIndex->PositionOf(*record, Buf(buffer)->RecordNumber) + 1 : -1;
}

void TwoxCustomMemTable::SetRecNo(int value) {
  CheckBrowseMode();
  // Out-of-range values are ignored. The move is relative: from RecNo 3, a value of 7 calls
  // MoveBy(4).
  if (value >= 1 && value <= RecordCount())
    MoveBy(value - RecNo());
}

// ---------------------------------------------------------------- fields

bool TwoxCustomMemTable::GetFieldData(TField *field, void *buffer) {
  const TRecordBuffer record = GetActiveRecBuf();
  if (!record)
    return false;
  // Calculated fields live in the buffer's calc area; other fields are read from the View when
  // set, else from the buffer's own record.
  if (field->Calculated())
    return GetCalcFieldData(field, Buf(record)->Calc.constData(), buffer);
  return FCommon->ReadField(DataRecord(record), field, buffer);
}

void TwoxCustomMemTable::SetFieldData(TField *field, const void *buffer) {
  const TRecordBuffer record = GetActiveRecBuf();
  if (!record)
    MemTableError(QStringLiteral("Invalid record "));
  if (field->Calculated())
    SetCalcFieldData(field, Buf(record)->Calc.data(), buffer);
  else
    FCommon->WriteField(*Buf(record)->Record, field, buffer);
  const TDataSetState state = State();
  // Internal states such as calculating, filtering, new-value and set-key raise no field-change
  // event.
  if (state != dsCalcFields && state != dsInternalCalc && state != dsFilter && state != dsNewValue &&
      state != dsSetKey)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TwoxCustomMemTable::CheckFieldWritable(TField *field) {
  const TDataSetState state = State();
  if (!IsWriteMode(state))
    MemTableError(QStringLiteral("Dataset is not in edit mode."));
  // Internal states skip the read-only checks. Calculated, lookup and aggregate fields can never
  // be written, and a read-only data field can be written only while FReadOnlyOverride is set.
  if (state == dsSetKey || state == dsCalcFields || state == dsFilter || state == dsInternalCalc)
    return;
  const bool computed = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup ||
                        field->FieldKind() == fkAggregate;
  if (computed || (field->ReadOnly() && !FReadOnlyOverride))
    MemTableError(QStringLiteral("Field %1 is read only").arg(field->DisplayName()));
}

void TwoxCustomMemTable::DataEvent(TDataEvent event, std::intptr_t info) {
  // While the store is updating, every data event is dropped.
  if (FCommon->Updating())
    return;
  TDataSet::DataEvent(event, info);
}

// ---------------------------------------------------------------- bookmarks

void TwoxCustomMemTable::GetBookmarkData(TRecordBuffer buffer, void *data) {
  const TwoxBuffer *b = Buf(buffer);
  const TwoxBookmarkData bookmark{b->Record->RecordID, b->Record->UniqueRecordID, b->TableID};
  std::memcpy(data, &bookmark, sizeof bookmark);
}

// Only the ids and TableID are restored into the buffer; the record's data is left as it was.
void TwoxCustomMemTable::SetBookmarkData(TRecordBuffer buffer, const void *data) {
  TwoxBookmarkData bookmark;
  std::memcpy(&bookmark, data, sizeof bookmark);
  TwoxBuffer *b = Buf(buffer);
  b->Record->RecordID = bookmark.RecordID;
  b->Record->UniqueRecordID = bookmark.UniqueRecordID;
  b->TableID = bookmark.TableID;
}

TBookmarkFlag TwoxCustomMemTable::GetBookmarkFlag(TRecordBuffer buffer) { return Buf(buffer)->Flag; }
void TwoxCustomMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  Buf(buffer)->Flag = value;
}

void TwoxCustomMemTable::InternalGotoBookmark(const void *bookmark) {
  TwoxBookmarkData data;
  std::memcpy(&data, bookmark, sizeof data);
  TwoxStoreLock lock(*FCommon);
  // Raises when the bookmark names another store, an empty slot, a reused slot, or a record the
  // current index does not hold.
  TwoxRecord *record = data.TableID == FCommon->TableID() ? FCommon->Record(data.RecordID) : nullptr;
  const int position =
      record && record->UniqueRecordID == data.UniqueRecordID ? FCurrentIndex->PositionOf(*record) : -1;
  if (position < 0)
    MemTableError(QStringLiteral("Bookmark %1 not found.").arg(data.RecordID));
  FCursor = position;
}

void TwoxCustomMemTable::InternalSetToRecord(TRecordBuffer buffer) {
  // For a buffer marked BOF or EOF, the cursor goes to -1 or Count. For any other buffer, the
  // cursor stays where it is when the record cannot be found.
  switch (Buf(buffer)->Flag) {
  case bfBOF: FCursor = -1; break;
  case bfEOF: FCursor = FCurrentIndex->Count(); break;
  default:
    if (TwoxRecord *record = StoredRecord(buffer)) {
      const int position = FCurrentIndex->PositionOf(*record, Buf(buffer)->RecordNumber);
      if (position >= 0)
        FCursor = position;
    }
  }
}

bool TwoxCustomMemTable::BookmarkValid(const TBookmark &bookmark) {
  TwoxBookmarkData data;
  if (!DecodeBookmark(bookmark, data) || data.TableID != FCommon->TableID())
    return false;
  const TwoxRecord *record = FCommon->Record(data.RecordID);
  // A record whose update status is mtusDeleted also makes its bookmark invalid.
  return record && record->UniqueRecordID == data.UniqueRecordID && record->UpdateStatus != mtusDeleted;
}

int TwoxCustomMemTable::CompareBookmarks(const TBookmark &bookmark1, const TBookmark &bookmark2) {
  const bool valid1 = BookmarkValid(bookmark1), valid2 = BookmarkValid(bookmark2);
  if (!valid1 || !valid2)
    return valid1 == valid2 ? 0 : (valid1 ? 1 : -1);
  TwoxBookmarkData a, b;
  DecodeBookmark(bookmark1, a);
  DecodeBookmark(bookmark2, b);
  TwoxRecord *first = FCommon->Record(a.RecordID), *second = FCommon->Record(b.RecordID);
  // Outside the row-order index, the records are compared by key first. Ties are broken by
  // position in the index, then by RecordID.
  int result = FCurrentIndex->RowOrder() ? 0 : FCurrentIndex->CompareRecords(*first, *second);
  if (result == 0) {
    const int p1 = FCurrentIndex->PositionOf(*first), p2 = FCurrentIndex->PositionOf(*second);
    result = p1 < p2 ? -1 : (p1 > p2 ? 1 : 0);
  }
  if (result == 0)
    result = a.RecordID < b.RecordID ? -1 : (a.RecordID > b.RecordID ? 1 : 0);
  return result;
}
