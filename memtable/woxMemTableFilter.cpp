// TwoxCustomMemTable: which records the table shows (update statuses, range, master/detail, filter).
#include "woxMemTable.h"

#include "DataSource.h"
#include "FilterExpr.h"
#include "woxMemFilter.h"
#include "woxMemFilterProgram.h"
#include "woxMemTableError.h"
#include "woxMemTablePrivate.h"

// ---------------------------------------------------------------- the acceptance test

bool TwoxCustomMemTable::MasterDetailRestricts() const {
  // A master link counts only when it is active and a master key with at least one field has been
  // built.
  return FMasterDetailActive && FMasterLink && FMasterLink->Active() && FMasterKey && FMasterKeyCount > 0;
}

bool TwoxCustomMemTable::RestrictionsActive() const {
  // Deleted records in the store make the test necessary even when no filter, range or master link
  // is set.
  return FUpdateStatusFilter != 0 || FCommon->DeletedCount() > 0 ||
         (Filtered() && (FFilterExpr || OnFilterRecord)) || MasterDetailRestricts() || FRangeActive;
}

// Accepts a record that lies between the start and end keys, both bounds included, over the range
// fields.
bool TwoxCustomMemTable::PassesRange(TwoxRecord &record) {
  return FCurrentIndex->CompareRecords(*FRangeStart, record, &FRangeFields, false, true) <= 0 &&
         FCurrentIndex->CompareRecords(*FRangeEnd, record, &FRangeFields, false, true) >= 0;
}

// With no detail fields named, the current index's fields are used. A named field that does not
// exist or has no store field information raises.
TwoxFieldList TwoxCustomMemTable::DetailKeyFields() const {
  TwoxFieldList fields;
  if (FDetailFields.isEmpty()) {
    fields.Assign(FIndexFieldList);
    return fields;
  }
  for (const QString &name : SplitFieldNames(FDetailFields)) {
    TField *field = FindField(name);
    if (!field || !FCommon->FieldInfo(field->FieldNo()))
      MemTableError(QStringLiteral("Can't index on field %1").arg(name));
    fields.Add(field, {});
  }
  return fields;
}

bool TwoxCustomMemTable::PassesMasterDetail(TwoxRecord &record) {
  const TwoxFieldList all = DetailKeyFields();
  TwoxFieldList paired;
  // Only the first FMasterKeyCount fields take part, with the descending flag dropped, because
  // only equality is tested.
  for (int i = 0; i < all.Count() && i < FMasterKeyCount; ++i)
    paired.Add(all.Fields(i), all.Options(i) & ~TwoxMemTableCompareOptions(mtcoDescending));
  return paired.Count() == 0 || FCurrentIndex->CompareRecords(*FMasterKey, record, &paired) == 0;
}

bool TwoxCustomMemTable::PassesFilter() {
  bool accept = true;
  if (OnFilterRecord) {
    const TwoxHandlerScope running(*this, "OnFilterRecord");
    OnFilterRecord(this, accept);
  }
  // The expression is evaluated only for records that OnFilterRecord accepted.
  if (accept && FFilterExpr)
    accept = FilterResultAccepts(EvaluateFilter(FFilterExpr->Root()));
  return accept;
}

bool TwoxCustomMemTable::AcceptRecord(TwoxRecord &record, bool force) {
  // force runs the test even when no restriction is set and applies the filter even when Filtered
  // is false.
  if (!force && !RestrictionsActive())
    return true;
  // A non-zero status filter has one bit per update status and accepts only statuses whose bit is
  // set. A zero filter only hides deleted records.
  if (FUpdateStatusFilter != 0 ? !(FUpdateStatusFilter & (1u << record.UpdateStatus))
                               : record.UpdateStatus == mtusDeleted)
    return false;
  const bool filtering = Filtered() || force;
  // A compiled program is used only while it was built for the store's current layout serial.
  const bool programUsable = FFilterProgram && FFilterProgram->LayoutSerial() == FCommon->LayoutSerial();
  if (!FRecalcOnIndex && !(filtering && (OnFilterRecord || (FFilterExpr && !programUsable))))
    // Nothing reads the record through the fields: no state to switch.
    return (!FRangeActive || PassesRange(record)) &&
           (!MasterDetailRestricts() || PassesMasterDetail(record)) &&
           (!filtering || !FFilterExpr || FFilterProgram->Accepts(record));
  // This path needs the record readable through the fields, so the scratch buffer is pointed at
  // it, with calculated fields computed when FRecalcOnIndex is set.
  const TwoxRecordAccess access(*this, record, FRecalcOnIndex);
  return (!FRangeActive || PassesRange(record)) && (!MasterDetailRestricts() || PassesMasterDetail(record)) &&
         (!filtering || PassesFilter());
}

TwoxCustomMemTable::TwoxRecordAccess::TwoxRecordAccess(TwoxCustomMemTable &table, TwoxRecord &record,
                                                       bool calculate)
    : FTable(table), FPreviousView(Buf(table.FFilterScratch)->View), FPreviousBuffer(table.FilterBuffer()) {
  TwoxBuffer *scratch = Buf(table.FFilterScratch);
  // The scratch buffer may already be viewing a record for an outer access; its calculated values
  // are saved so that nested accesses restore each other.
  if (FPreviousView)
    FPreviousCalc = scratch->Calc;
  scratch->View = &record;
  scratch->Calc.fill('\0');
  table.SetFilterBuffer(table.FFilterScratch);
  FPreviousState = table.SetTempState(dsFilter);
  if (!calculate)
    return;
  // If computing calculated fields throws, the destructor does not run for a constructor that
  // failed, so Restore is called here.
  try {
    table.GetCalcFields(table.FFilterScratch);
  } catch (...) {
    Restore();
    throw;
  }
}

TwoxCustomMemTable::TwoxRecordAccess::~TwoxRecordAccess() { Restore(); }

// Undoes the constructor's steps in reverse order: state, filter buffer, then the scratch buffer's
// calculated values and view.
void TwoxCustomMemTable::TwoxRecordAccess::Restore() {
  FTable.RestoreState(FPreviousState);
  FTable.SetFilterBuffer(FPreviousBuffer);
  TwoxBuffer *scratch = Buf(FTable.FFilterScratch);
  if (FPreviousView)
    scratch->Calc = FPreviousCalc;
  scratch->View = FPreviousView;
}

// ---------------------------------------------------------------- the filter

void TwoxCustomMemTable::ParseFilter() { TakeFilter(ParsedFilter(Filter(), FilterOptions())); }

void TwoxCustomMemTable::TakeFilter(std::unique_ptr<TFilterExpr> expr) {
  // The expression is compiled against the shared store; a null expression clears both the program
  // and the tree.
  FFilterProgram = expr ? TwoxFilterProgram::Compile(expr->Root(), *FCommon) : nullptr;
  FFilterExpr = std::move(expr);
}

std::unique_ptr<TFilterExpr> TwoxCustomMemTable::ParsedFilter(const QString &text, TFilterOptions options) {
  const QString trimmed = text.trimmed();
  // Blank text gives no expression.
  return trimmed.isEmpty() ? nullptr : std::make_unique<TFilterExpr>(this, trimmed, options);
}

// The new tree is in place before the inherited setter refilters; a text that does not parse
// leaves the filter as it was.
void TwoxCustomMemTable::SetFilterText(const QString &value) {
  if (value == Filter())
    return;
  // While the cursor is closed only the text is stored. SetFiltered parses it later when the
  // cursor is open and no tree exists.
  if (FCursorOpen)
    TakeFilter(ParsedFilter(value, FilterOptions()));
  TDataSet::SetFilterText(value);
}

void TwoxCustomMemTable::SetFilterOptions(TFilterOptions value) {
  if (value == FilterOptions())
    return;
  if (FCursorOpen)
    TakeFilter(ParsedFilter(Filter(), value));
  TDataSet::SetFilterOptions(value);
}

void TwoxCustomMemTable::SetFiltered(bool value) {
  if (value && FCursorOpen && !FFilterExpr)
    ParseFilter();
  TDataSet::SetFiltered(value);
}

void TwoxCustomMemTable::SetUpdateStatusFilter(quint8 value) {
  FUpdateStatusFilter = value;
  // The visible records change, so an open table goes back to its first record.
  if (Active())
    First();
}

// ---------------------------------------------------------------- ranges

void TwoxCustomMemTable::SetRange(const QVariantList &startValues, const QVariantList &endValues) {
  CheckBrowseMode();
  FRangeFields.Clear();
  // The range uses as many leading index fields as the longer value list has values. For example,
  // an index on three fields with one start value and two end values gives two range fields.
  const int count = int(std::max(startValues.size(), endValues.size()));
  for (int i = 0; i < FIndexFieldList.Count() && i < count; ++i)
    FRangeFields.Add(FIndexFieldList.Fields(i), FIndexFieldList.Options(i) | mtcoIgnoreNullKey);
  if (FRangeFields.Count() == 0)
    MemTableError(QStringLiteral("There must be at least one field"));
  FRangeStart = MakeKeyRecord(FRangeFields, startValues);
  FRangeEnd = MakeKeyRecord(FRangeFields, endValues);
  FRangeActive = true;
  First();
}

void TwoxCustomMemTable::CancelRange() {
  if (!FRangeActive)
    return;
  FRangeActive = false;
  // Switching to the same index puts the cursor back on the current record now that the range is
  // gone.
  if (Active())
    SwitchToIndex(FCurrentIndex);
}

// ---------------------------------------------------------------- master/detail

TDataSource *TwoxCustomMemTable::MasterSource() const {
  return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

void TwoxCustomMemTable::SetMasterSource(TDataSource *value) {
  // Walks from the new source up through each dataset's own master source, and raises if any step
  // leads back to this table.
  for (TDataSource *source = value; source;
       source = source->DataSet() ? source->DataSet()->DataSource() : nullptr)
    if (source->DataSet() == this)
      DatabaseError(QStringLiteral("Selfreferencing master/detail relations not allowed."), this);
  if (!FMasterLink)
    FMasterLink = std::make_unique<TwoxMasterDataLink>(*this);
  FMasterLink->SetDataSource(value);
  // Removing the master source resets the key count, so MasterDetailRestricts no longer applies.
  if (!value)
    FMasterKeyCount = 0;
}

void TwoxCustomMemTable::SetMasterFields(const QString &value) {
  FMasterFields = value;
  MasterChanged();
}

void TwoxCustomMemTable::SetDetailFields(const QString &value) {
  FDetailFields = value;
  MasterChanged();
}

void TwoxCustomMemTable::MasterChanged() {
  // Nothing is built until the cursor is open and the master link is active.
  if (!FCursorOpen || !FMasterLink || !FMasterLink->Active())
    return;
  const QStringList names = SplitFieldNames(FMasterFields);
  const TwoxFieldList detail = DetailKeyFields();
  // Master fields and detail fields are paired by position, up to the shorter list; a count of
  // zero means the master link does not restrict.
  const int count = std::min<int>(int(names.size()), detail.Count());
  QVariantList values;
  for (int i = 0; i < count; ++i)
    values << FMasterLink->DataSet()->FieldByName(names[i])->Value();
  FMasterKey = MakeKeyRecord(detail, values);
  FMasterKeyCount = count;
  if (Active()) {
    CheckBrowseMode();
    First();
  }
}
