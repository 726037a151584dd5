// TwoxCustomMemTable: copying records between datasets.
#include "woxMemTable.h"

#include "Fields.h"
#include "woxMemFieldTypes.h"
#include "woxMemTableError.h"
#include "woxMemTablePrivate.h"

#include <typeinfo>

namespace {

// Wide strings are accepted here in addition to every type that MemFieldTypes::IsLoadableType
// accepts.
bool IsCopyableType(TFieldType type) { return type == ftWideString || MemFieldTypes::IsLoadableType(type); }

// A null source clears the destination. Fields of different classes, and large-integer sources,
// are copied as text. For example, an integer source into a string destination goes through
// AsString and SetAsString. Only same-class fields copy Value() directly.
void CopyValue(TField *destination, const TField *source) {
  if (source->IsNull())
    destination->Clear();
  else if (typeid(*destination) != typeid(*source) || dynamic_cast<const TLargeintField *>(source))
    destination->SetAsString(source->AsString());
  else
    destination->SetValue(source->Value());
}

// Runs the clean-up when the scope ends, also on an exception.
template <class F> class TwoxFinally {
public:
  // Holds the clean-up callable by value and runs it from the destructor, so it runs whether the
  // scope ends normally or by a throw.
  explicit TwoxFinally(F cleanUp) : FCleanUp(std::move(cleanUp)) {}
  ~TwoxFinally() { FCleanUp(); }
  // Copying is deleted so that no second object can run the same clean-up again.
  TwoxFinally(const TwoxFinally &) = delete;
  TwoxFinally &operator=(const TwoxFinally &) = delete;

private:
  F FCleanUp;
};

} // namespace

// Destination fields paired with the source fields of the same name.
TwoxCustomMemTable::TwoxCopyMapping TwoxCustomMemTable::CopyMapping(TDataSet *source, TDataSet *destination,
                                                                    bool destinationEmpty) {
  // Walks the destination's fields, so the pairs follow the destination's field order. A
  // destination field with no same-named source field is left out and keeps whatever Append put in
  // it.
  TwoxCopyMapping mapping;
  for (TField *field : destination->FieldList()) {
    // Only data, calculated and internal-calc fields receive values; every other kind is skipped.
    const TFieldKind kind = field->FieldKind();
    if ((kind != fkData && kind != fkCalculated && kind != fkInternalCalc) ||
        !IsCopyableType(field->DataType()))
      continue;
    // A non-empty destination numbers its own auto-increment fields, so the source's values are
    // not copied into it.
    if (field->DataType() == ftAutoInc && !destinationEmpty)
      continue;
    if (TField *from = source->FindField(field->FieldName()))
      mapping.emplace_back(field, from);
  }
  return mapping;
}

// Copies the source's current record; false when an event refused it.
bool TwoxCustomMemTable::CopyCurrentRecord(TDataSet *source, TDataSet *destination,
                                           const TwoxCopyMapping &mapping) {
  // accept starts true, and only the OnSaveRecord or OnLoadRecord handlers can turn it false.
  bool accept = true;
  // The save events run only when this table is the source, before anything is appended. A refusal
  // therefore leaves the destination untouched.
  if (source == this) {
    if (OnSaveRecord)
      OnSaveRecord(this, accept);
    if (!accept)
      return false;
    if (OnSaveField)
      for (TField *field : FieldList())
        OnSaveField(this, field->Index(), field);
  }
  // Append puts the destination in insert state. The try block makes sure a failure in any copy or
  // handler cancels that insert and does not leave it pending.
  destination->Append();
  try {
    for (const auto &[to, from] : mapping)
      CopyValue(to, from);
    // The load events run only when this table is the destination, after all mapped values are in
    // place, so OnLoadField sees the copied value of each mapped field.
    if (destination == this) {
      if (OnLoadField)
        for (const auto &[to, from] : mapping)
          OnLoadField(this, to->Index(), to);
      if (OnLoadRecord)
        OnLoadRecord(this, accept);
    }
    // A record refused by OnLoadRecord is cancelled, not posted, and the caller does not count it.
    if (accept)
      destination->Post();
    else
      destination->Cancel();
  } catch (...) {
    destination->Cancel();
    throw;
  }
  return accept;
}

// Copies from the source's current position to its end. It does not call First, so callers
// position the source first. It returns the number of records actually posted; null or identical
// datasets give 0.
int TwoxCustomMemTable::CopyRecords(TDataSet *source, TDataSet *destination, int limit) {
  if (!source || !destination || source == destination)
    return 0;
  // Read once before copying, because the first appended record would make the destination
  // non-empty and change both the mapping and the auto-increment rule.
  const bool destinationEmpty = destination->IsEmpty();
  const TwoxCopyMapping mapping = CopyMapping(source, destination, destinationEmpty);
  Progress(0, mtpcCopy);
  int total = 0;
  // The record count is read only when someone listens for progress. A count of zero or less
  // reports 50 once, because no fraction can be computed from it.
  if (OnProgress) {
    total = source->RecordCount();
    if (total <= 0)
      Progress(50, mtpcCopy);
  }
  // Set on this table even when it is the source; it becomes false only when the limit stops the
  // copy with records left.
  FLoadedCompletely = true;
  // Auto-increment values copied into an empty memory table are kept, not renumbered.
  auto *memoryDestination = dynamic_cast<TwoxCustomMemTable *>(destination);
  // The previous flag is saved so that the clean-up below restores it even if the copy throws.
  const bool keepAutoInc = memoryDestination && memoryDestination->FKeepAutoInc;
  if (memoryDestination && destinationEmpty)
    memoryDestination->FKeepAutoInc = true;
  TwoxFinally restore([&] {
    if (memoryDestination)
      memoryDestination->FKeepAutoInc = keepAutoInc;
  });
  int count = 0;
  for (int n = 0; !source->Eof(); ++n) {
    // Reports every 100 records. The product is widened to 64 bits so that n * 100 cannot
    // overflow; for example, n = 200 and total = 800 give 25.
    if (n % 100 == 0 && total > 0)
      Progress(int(qint64(n) * 100 / total), mtpcCopy);
    const bool copied = CopyCurrentRecord(source, destination, mapping);
    // The source advances whether or not the record was accepted, so refused records are skipped
    // rather than retried.
    source->Next();
    if (copied)
      ++count;
    // A limit below 1 means no limit. With limit 10, the copy stops after the tenth posted record
    // and marks the load incomplete only if the source still has records left; if the tenth was
    // the last, the load stays complete.
    if (limit >= 1 && count >= limit && !source->Eof()) {
      FLoadedCompletely = false;
      break;
    }
  }
  Progress(100, mtpcCopy);
  return count;
}

// Replaces all field definitions with one per data field of the source, keeping its name, size and
// required flag. Calculated and lookup fields of the source are not copied.
void TwoxCustomMemTable::CopyStructureFrom(TDataSet *source) {
  FieldDefs().Clear();
  for (TField *field : source->FieldList()) {
    if (field->FieldKind() != fkData)
      continue;
    // Wide text is held as Windows-1250 text like any other string.
    const TFieldType type = field->DataType() == ftWideString ? ftString : field->DataType();
    FieldDefs().Add(field->FieldName(), type, field->Size(), field->Required());
  }
}

// Every field of this table gets OnSetupFieldProperties, including fields that have no same-named
// source field to take display properties from.
void TwoxCustomMemTable::CopyDisplayProperties(TDataSet *source) {
  for (TField *field : FieldList()) {
    if (const TField *from = source->FindField(field->FieldName()))
      field->AssignDisplayProperties(*from);
    if (OnSetupFieldProperties)
      OnSetupFieldProperties(this, field);
  }
}

void TwoxCustomMemTable::LoadFromDataSet(TDataSet *source, TwoxCopyOptions options) {
  if (source == this || !source)
    return;
  // Raises while any handler runs on the shared store, before anything has changed.
  CheckChangeAllowed();
  const bool structure = options.testFlag(mtcpoStructure), append = options.testFlag(mtcpoAppend);
  // Appending keeps the existing fields and records, so replacing the structure or display
  // properties at the same time is refused.
  if (append && (structure || options.testFlag(mtcpoProperties)))
    MemTableError(
        QStringLiteral("Appending cannot be combined with copying the structure or field properties."));
  const TwoxOperation previousOperation = FOperation;
  FOperation = mtoLoading;
  TwoxFinally operationBack([&] { FOperation = previousOperation; });
  if (OnLoad)
    OnLoad(this, 0, nullptr);
  // Copying the structure closes the table so that the field definitions can be replaced. A plain
  // reload of an open table instead empties the shared store and rebuilds the indexes before
  // copying.
  if (structure) {
    Close();
  } else if (!append && Active()) {
    Progress(0, mtpcEmpty);
    CheckBrowseMode();
    FCommon->Empty();
    RebuildIndexes();
    First();
    Progress(100, mtpcEmpty);
  }
  // The state of both datasets is saved here and restored by the clean-up scope below. A source
  // that was closed is closed again, even when the load throws.
  const bool sourceWasActive = source->Active();
  const bool savedFiltered = Filtered();
  TDataSource *const savedMasterSource = MasterSource();
  const bool savedEnableIndexes = FEnableIndexes;
  // Indexes stay unmaintained during the copy and are rebuilt once at the end, instead of being
  // updated for each appended record.
  SetEnableIndexes(false);
  FReadOnlyOverride = true;
  DisableControls();
  source->DisableControls();
  TBookmark sourcePosition;
  TwoxFinally restore([&] {
    FReadOnlyOverride = false;
    // The bookmark is empty if Open or GetBookmark failed, and it may be invalid after the copy;
    // only a valid one is restored.
    if (sourceWasActive && !sourcePosition.isEmpty() && source->BookmarkValid(sourcePosition))
      source->GotoBookmark(sourcePosition);
    source->EnableControls();
    if (!sourceWasActive)
      source->Close();
    EnableControls();
    if (Active() && Filtered() != savedFiltered)
      SetFiltered(savedFiltered);
    if (MasterSource() != savedMasterSource)
      SetMasterSource(savedMasterSource);
    if (FEnableIndexes != savedEnableIndexes)
      SetEnableIndexes(savedEnableIndexes);
  });
  source->Open();
  sourcePosition = source->GetBookmark();
  // This table's filter and master link are switched off for the load, and the clean-up puts back
  // their saved values.
  if (Active() && Filtered())
    SetFiltered(false);
  SetMasterSource(nullptr);
  source->CheckBrowseMode();
  source->First();
  if (structure)
    CopyStructureFrom(source);
  if (!Active())
    Open();
  if (!append && options.testFlag(mtcpoProperties))
    CopyDisplayProperties(source);
  // FLoadLimit caps the records taken; CopyRecords sets FLoadedCompletely to say whether the
  // source was exhausted.
  FLoadedCount = CopyRecords(source, this, FLoadLimit);
  // Sets the flag without a rebuild, so the single RebuildIndexes call below does the work. The
  // clean-up's SetEnableIndexes then finds the flag unchanged and does nothing.
  SwitchEnableIndexes(savedEnableIndexes);
  RebuildIndexes();
  First();
}

void TwoxCustomMemTable::SaveToDataSet(TDataSet *destination) {
  if (!destination || destination == this)
    return;
  // Only an open table can be saved. The destination is opened if needed but is not closed again
  // afterwards.
  CheckActive();
  const TwoxOperation previousOperation = FOperation;
  FOperation = mtoSaving;
  TwoxFinally operationBack([&] { FOperation = previousOperation; });
  if (OnSave)
    OnSave(this, 0, nullptr);
  CheckBrowseMode();
  if (!destination->Active())
    destination->Open();
  DisableControls();
  destination->DisableControls();
  // This table's position is restored by the clean-up after the save walks all of its records.
  const TBookmark position = GetBookmark();
  TwoxFinally restore([&] {
    if (!position.isEmpty() && BookmarkValid(position))
      GotoBookmark(position);
    destination->EnableControls();
    EnableControls();
  });
  // Every record is saved, not only those after the current one.
  First();
  // CopyRecords overwrites FLoadedCompletely on this table, the source. Its result is moved into
  // FSavedCompletely and the load's flag is put back.
  const bool loadedCompletely = FLoadedCompletely;
  FSavedCount = CopyRecords(this, destination, FSaveLimit);
  FSavedCompletely = FLoadedCompletely;
  FLoadedCompletely = loadedCompletely;
}
