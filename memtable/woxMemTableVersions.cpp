// TwoxCustomMemTable: attached tables, record versions, transactions and deltas.
#include "woxMemTable.h"

#include "woxMemDeltaHandler.h"
#include "woxMemTableError.h"
#include "woxMemTablePrivate.h"

// ---------------------------------------------------------------- attaching

void TwoxCustomMemTable::SetAttachedTo(TwoxCustomMemTable *value) {
  if (value == FAttachedTo)
    return;
  if (value == this)
    MemTableError(QStringLiteral("Cant attach memorytable to it self."));
  if (Active())
    MemTableError(QStringLiteral("Table must be closed for this operation."));
  // Leaving an attachment gives the table a new store of its own and drops the indexes built over
  // the shared records, before any new attach is tried.
  if (FAttachedTo) {
    FCommon->Detach(this);
    FOwnCommon = std::make_unique<TwoxCommon>(this);
    FCommon = FOwnCommon.get();
    FCommon->Attach(this);
    FAttachedTo = nullptr;
    FIndexes.Clear();
  }
  if (!value)
    return;
  if (value->FAttachedTo)
    MemTableError(QStringLiteral("Cant attach to another table which itself is an attachment."));
  // Only a successful attach gives up the own store.
  value->Common().Attach(this);
  // The own store is left only after the target's store has accepted the table, so an Attach that
  // raises leaves it where it was.
  FCommon->Detach(this);
  FCommon = &value->Common();
  FOwnCommon.reset();
  FAttachedTo = value;
  FIndexes.Clear();
  // The cursor goes to the row-order index, and the field definitions are copied so that the
  // fields read the shared records alike.
  FCurrentIndex = &FIndexes.RowOrderIndex();
  FieldDefs().Assign(value->FieldDefs());
}

void TwoxCustomMemTable::SetStandalone(bool value) {
  if (Active())
    MemTableError(QStringLiteral("Table must be closed for this operation."));
  if (FAttachedTo)
    MemTableError(QStringLiteral("Table is attached to another table."));
  FCommon->SetStandalone(value);
}

void TwoxCustomMemTable::RepositionAfterChange() {
  // The active record is looked up again in the current index, its fetch-time number as a hint; if
  // it is gone, the cursor keeps its place clamped to the new count, e.g. cursor 10 over an index
  // now 7 long becomes 7.
  TwoxRecord *current = IsEmpty() ? nullptr : StoredRecord(ActiveBuffer());
  const int position = current ? FCurrentIndex->PositionOf(*current, Buf(ActiveBuffer())->RecordNumber) : -1;
  FCursor = position >= 0 ? position : std::min(FCursor, FCurrentIndex->Count());
  CursorPosChanged();
  Resync({});
}

void TwoxCustomMemTable::RefreshAttached() {
  if (!FAttachedAutoRefresh)
    return;
  // Only other open tables of the store that are browsing are moved; one in edit or insert keeps
  // its pending buffer.
  for (TDataSet *dataSet : FCommon->AttachedTables())
    if (dataSet && dataSet != this && dataSet->Active() && dataSet->State() == dsBrowse)
      static_cast<TwoxCustomMemTable *>(dataSet)->RepositionAfterChange();
}

void TwoxCustomMemTable::SetDeltaHandler(TwoxCustomDeltaHandler *value) {
  if (value == FDeltaHandler)
    return;
  if (FDeltaHandler)
    FDeltaHandler->SetMemTable(nullptr);
  FDeltaHandler = value;
  // A handler serves one table: it is first taken from any table that had it, whose
  // SetDeltaHandler(nullptr) lets it go.
  if (value) {
    if (value->MemTable())
      value->MemTable()->SetDeltaHandler(nullptr);
    value->SetMemTable(this);
  }
}

// ---------------------------------------------------------------- transactions

void TwoxCustomMemTable::StartTransaction() {
  if (!Active() || !FCommon->EnableVersioning() || FCommon->VersioningMode() != mtvmAllSinceCheckPoint)
    MemTableError(QStringLiteral("Transactioning requires multiversion versioning."));
  // Rollback and Commit work on this level, innermost first.
  FCommon->IncTransactionLevel();
}

void TwoxCustomMemTable::RenumberAttached() {
  for (TDataSet *dataSet : FCommon->AttachedTables()) {
    auto *table = static_cast<TwoxCustomMemTable *>(dataSet);
    if (!table || !table->FCursorOpen)
      continue;
    // Records under every open cursor were deleted or changed, so each index is built again and
    // active tables find their record anew.
    table->RebuildIndexes();
    if (table->Active())
      table->RepositionAfterChange();
  }
}

void TwoxCustomMemTable::Rollback() {
  const int level = FCommon->TransactionLevel();
  if (level <= 0 || !Active())
    return;
  CheckChangeAllowed();
  CheckBrowseMode();
  TwoxStoreLock lock(*FCommon);
  for (int id = FCommon->RecordSlotCount() - 1; id >= 0; --id) {
    TwoxRecord *record = FCommon->Record(id);
    // Unwinding goes on while the version put back still carries this level, so several changes in
    // one transaction all go back.
    while (record && record->TransactionLevel == level) {
      if (!record->PreviousVersion()) {
        // Inserted at this level, it goes (the indexes are built again below); changed while
        // versioning was off, there is nothing to go back to and it stays as it is.
        if (record->UpdateStatus == mtusInserted)
          FCommon->DeleteRecord(id);
        else
          record->TransactionLevel = level - 1;
        break;
      }
      std::unique_ptr<TwoxRecord> previous = record->TakePreviousVersion();
      // A delete undone by a version that was not deleted lowers the deleted count by one.
      if (record->UpdateStatus == mtusDeleted && previous->UpdateStatus != mtusDeleted)
        FCommon->SetDeletedCount(FCommon->DeletedCount() - 1);
      record->CopyDataFrom(*previous);
      record->UpdateStatus = previous->UpdateStatus;
      record->TransactionLevel = previous->TransactionLevel;
      record->SetPreviousVersion(previous->TakePreviousVersion());
    }
  }
  FCommon->DecTransactionLevel();
  bool changed = false;
  // The table counts as modified while any record is not mtusUnmodified; the scan stops at the
  // first such record.
  for (int id = 0; id < FCommon->RecordSlotCount() && !changed; ++id)
    if (const TwoxRecord *record = FCommon->Record(id))
      changed = record->UpdateStatus != mtusUnmodified;
  FCommon->SetDataModified(changed);
  RenumberAttached();
}

void TwoxCustomMemTable::Commit() {
  const int level = FCommon->TransactionLevel();
  if (level <= 0)
    return;
  CheckChangeAllowed();
  TwoxStoreLock lock(*FCommon);
  for (int id = 0; id < FCommon->RecordSlotCount(); ++id) {
    TwoxRecord *record = FCommon->Record(id);
    if (!record || record->TransactionLevel != level)
      continue;
    // Versions made inside the level are dropped, keeping the one from before it: current(2),
    // a(2), b(1) becomes current, b(1), and the record moves to the outer level, whose Rollback
    // would restore b.
    while (record->PreviousVersion() && record->PreviousVersion()->TransactionLevel == level)
      record->SetPreviousVersion(record->PreviousVersion()->TakePreviousVersion());
    record->TransactionLevel = level - 1;
  }
  FCommon->DecTransactionLevel();
  RenumberAttached();
}

// ---------------------------------------------------------------- deltas

TwoxUpdateStatus TwoxCustomMemTable::DeltaStatus(const TwoxRecord &record, const TwoxRecord *&oldest) {
  // The oldest version is the state at the check point: inserted then deleted sends nothing,
  // inserted then edited is an insert, otherwise the current status stands.
  oldest = &record;
  while (oldest->PreviousVersion())
    oldest = oldest->PreviousVersion();
  if (record.UpdateStatus == mtusDeleted)
    return oldest->UpdateStatus == mtusInserted ? mtusUnmodified : mtusDeleted;
  if (oldest->UpdateStatus == mtusInserted)
    return mtusInserted;
  return TwoxUpdateStatus(record.UpdateStatus);
}

QVariant TwoxCustomMemTable::ValueOf(TwoxRecord &record, TField *field) {
  const TwoxRecordAccess access(*this, record, false);
  return field->Value();
}

void TwoxCustomMemTable::UpdateToDataSet(TDataSet *destination, const QString &keyFields,
                                         TwoxUpdateFlags flags) {
  if (!destination || destination == this)
    return;
  CheckActive();
  CheckBrowseMode();
  const std::vector<TField *> keys = GetFieldList(keyFields);
  const TwoxOperation previousOperation = FOperation;
  // FOperation and the destination's controls are restored on success and on failure alike.
  FOperation = mtoUpdating;
  destination->DisableControls();
  try {
    if (!destination->Active())
      destination->Open();
    TwoxStoreLock lock(*FCommon);
    const int slotCount = FCommon->RecordSlotCount();
    for (int id = 0; id < slotCount; ++id) {
      // Every 100 slots the share done is reported, e.g. slot 300 of 1200 gives 25.
      if (id % 100 == 0)
        Progress(slotCount ? id * 100 / slotCount : 0, mtpcUpdate);
      TwoxRecord *record = FCommon->Record(id);
      if (!record)
        continue;
      const TwoxRecord *oldest = nullptr;
      const TwoxUpdateStatus status = DeltaStatus(*record, oldest);
      if (status == mtusUnmodified)
        continue;
      // The record is found by the key it had before the delta.
      QVariantList key;
      for (TField *field : keys)
        key << ValueOf(const_cast<TwoxRecord &>(*oldest), field);
      const QVariant keyValues = key.size() == 1 ? key.first() : QVariant(key);
      // An insert is never looked up, so it can only be appended.
      const bool found = status != mtusInserted && destination->Locate(keyFields, keyValues, {});
      if (status == mtusDeleted) {
        if (found && flags.testFlag(mtufDelete))
          destination->Delete();
        continue;
      }
      if (found && flags.testFlag(mtufEdit))
        destination->Edit();
      else if (!found && flags.testFlag(mtufAppend))
        destination->Append();
      else
        continue;
      // Only data fields are copied, each into the destination's data field of the same name, from
      // the record's current version.
      for (TField *field : FieldList())
        if (field->FieldKind() == fkData)
          if (TField *target = destination->FindField(field->FieldName());
              target && target->FieldKind() == fkData)
            target->SetValue(ValueOf(*record, field));
      destination->Post();
    }
  } catch (...) {
    // A record the failure left in edit or insert is cancelled before the error goes on.
    if (destination->State() == dsEdit || destination->State() == dsInsert)
      destination->Cancel();
    destination->EnableControls();
    FOperation = previousOperation;
    throw;
  }
  destination->EnableControls();
  FOperation = previousOperation;
  Progress(100, mtpcUpdate);
}
