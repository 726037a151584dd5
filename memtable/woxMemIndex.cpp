/*
 * Keeps, for one store, a list of record pointers in the order of an index, built by Collect and
 * Sort and kept in step as records come, change and go. The row-order index may hold no list at
 * all while it mirrors the store (FMirrored): position and record id are then the same until a
 * record is missing, and Materialise turns the mirror into a real list. A maintained, sorted index
 * puts new records in a sorted tail (FPending) with their places already found, and Settle merges
 * that tail into the list before anything reads a position. Searches use binary search where the
 * index order matches the search, else a scan through TwoxKeyMatcher. TwoxIndexes holds the
 * row-order index first and then the indexes made from definitions.
 */
#include "woxMemIndex.h"

#include "DB.h"
#include "woxMemCommon.h"
#include "woxMemCompare.h"
#include "woxMemKeyMatcher.h"
#include "woxMemSortKeys.h"
#include "woxMemTableError.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QStringList>

namespace {

// Lists of at most this many records are scanned; only longer ones are binary-searched, in Search
// and PositionOf.
constexpr int BinarySearchThreshold = 20;

// The error both Sort and CheckUnique raise when a unique index would hold two equal keys.
[[noreturn]] void DuplicateError() {
  MemTableError(QStringLiteral("Duplicate index value. Operation aborted."));
}

} // namespace

// Splits on ';', trims each part and drops the empty ones, so " A; ;B " gives ["A", "B"].
QStringList SplitFieldNames(const QString &fieldNames) {
  QStringList names;
  for (const QString &part : fieldNames.split(QLatin1Char(';')))
    if (!part.trimmed().isEmpty())
      names << part.trimmed();
  return names;
}

// Raises for a name that finds no field, a blob, a field with no place in the store's layout, or a
// field that is neither data nor internal calculated.
TwoxIndex::TwoxIndex(const QString &name, TwoxIndexHost &host, const QString &fields,
                     TwoxMemTableCompareOptions options, int indexType, bool enabled)
    : FName(name), FHost(host), FFieldNames(fields), FOptions(options), FIndexType(indexType),
      FRowOrder(name == QLatin1String(RowOrderIndexName)), FEnabled(enabled),
      FMaintained(!options.testFlag(mtcoNonMaintained)) {
  TDataSet *dataSet = host.IndexDataSet();
  for (const QString &fieldName : SplitFieldNames(fields)) {
    TField *field = dataSet->FindField(fieldName);
    if (!field || field->IsBlob() || !host.IndexStore().FieldInfo(field->FieldNo()) ||
        (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc))
      MemTableError(QStringLiteral("Can't index on field %1").arg(fieldName));
    // Each field gets the index's own options, so every key part compares the same way.
    FFieldList.Add(field, options);
  }
  // An empty store gives a list that is sorted by definition; any other store's records must pass
  // through Sort first.
  FOrdered = host.IndexStore().RecordCount() == 0;
  const TwoxCommon &store = host.IndexStore();
  // The slot key is kept only when every key field is fixed-size and stored in its slot. One text,
  // byte or outside field clears it, and every comparison then goes through CompareRecords.
  for (int i = 0; i < FFieldList.Count(); ++i) {
    TField *field = FFieldList.Fields(i);
    const TwoxFieldInfo &info = *store.FieldInfo(field->FieldNo());
    if (info.VarIndex >= 0 || info.Offset < 0) {
      FSlotKey.clear();
      break;
    }
    FSlotKey.push_back({field->DataType(), FFieldList.Options(i), info.Offset, info.DataSize});
  }
  // The slot offsets hold only for this layout; SlotKeyUsable drops the slot key once a new
  // ComputeLayout changes the serial.
  FSlotKeyLayout = store.LayoutSerial();
}

// Also refused while OnCompareFields is in use, because the event must see every comparison.
bool TwoxIndex::SlotKeyUsable() const {
  return !FSlotKey.empty() && FSlotKeyLayout == FHost.IndexStore().LayoutSerial() &&
         !FHost.UsesCompareFieldsEvent();
}

int TwoxIndex::CompareKeys(const TwoxRecord &key, const TwoxRecord &record, bool totalOrder,
                           bool bySlots) const {
  return bySlots ? CompareSlotKeys(key, record, totalOrder)
                 : CompareRecords(key, record, nullptr, totalOrder);
}

// Reads the slot's first byte as the null flag (0 = null) and the value right after it. A null key
// part with mtcoIgnoreNullKey matches anything, and null sorts before any value in either
// direction. For example, a null key against a stored 5 gives -1.
int TwoxIndex::CompareSlotKeys(const TwoxRecord &key, const TwoxRecord &record, bool totalOrder) const {
  const char *keyData = key.Data(), *recordData = record.Data();
  for (const TwoxSlotKeyPart &part : FSlotKey) {
    const char *x = keyData + part.Offset, *y = recordData + part.Offset;
    const bool xNull = x[0] == 0, yNull = y[0] == 0;
    if (xNull && part.Options.testFlag(mtcoIgnoreNullKey))
      continue;
    if (xNull || yNull) {
      if (xNull != yNull)
        return xNull ? -1 : 1;
      continue;
    }
    if (const int result = CompareFixedValues(part.Type, x + 1, y + 1); result != 0)
      return part.Options.testFlag(mtcoDescending) ? -result : result;
  }
  // With totalOrder, equal keys are ordered by record id, so that two distinct records never
  // compare equal while sorting or inserting.
  if (totalOrder && key.RecordID != record.RecordID)
    return key.RecordID < record.RecordID ? -1 : 1;
  return 0;
}

int TwoxIndex::CompareRecords(const TwoxRecord &key, const TwoxRecord &record, const TwoxFieldList *fields,
                              bool totalOrder, bool withoutDescending) const {
  // A null fields means the index's own list. Only that list, with its directions intact, may take
  // the slot-key shortcut.
  const TwoxFieldList &list = fields ? *fields : FFieldList;
  const TwoxCommon &store = FHost.IndexStore();
  const bool event = FHost.UsesCompareFieldsEvent();
  if (&list == &FFieldList && !withoutDescending && SlotKeyUsable())
    return CompareSlotKeys(key, record, totalOrder);
  QByteArray keyScratch, recordScratch;
  for (int i = 0; i < list.Count(); ++i) {
    TField *field = list.Fields(i);
    TwoxMemTableCompareOptions options = list.Options(i);
    if (withoutDescending)
      options &= ~TwoxMemTableCompareOptions(mtcoDescending);
    const TwoxFieldInfo &info = *store.FieldInfo(field->FieldNo());
    TwoxValueView a, b;
    if (info.VarIndex < 0 && info.Offset >= 0) {
      // A fixed-size value sits in its slot: the common key, read without detours.
      const char *keySlot = key.Data() + info.Offset, *recordSlot = record.Data() + info.Offset;
      a = {keySlot[0] == 0, keySlot + 1, info.DataSize};
      b = {recordSlot[0] == 0, recordSlot + 1, info.DataSize};
    } else {
      // Text, byte and outside values come as views of their stored bytes, decompressed into the
      // scratch arrays when needed.
      a = store.View(key, field, info, keyScratch);
      b = store.View(record, field, info, recordScratch);
    }
    if (a.Null && options.testFlag(mtcoIgnoreNullKey))
      continue;
    int result = 0;
    bool fullMatch = true;
    if (a.Null || b.Null)
      result = a.Null == b.Null ? 0 : (a.Null ? -1 : 1);
    else if (!event || !CompareByEvent(key, record, field, info, options, fullMatch, result))
      result = CompareValues(field->DataType(), a, b, options, store.LocaleID(), fullMatch);
    if (result != 0)
      return result < 0 ? -1 : 1;
    // A match the comparison reports as not full ends the comparison: the remaining fields are not
    // compared and the records count as equal.
    if (!fullMatch)
      return 0;
  }
  if (totalOrder && key.RecordID != record.RecordID)
    return key.RecordID < record.RecordID ? -1 : 1;
  return 0;
}

// OnCompareFields sees the two values in the field's native format.
bool TwoxIndex::CompareByEvent(const TwoxRecord &key, const TwoxRecord &record, TField *field,
                               const TwoxFieldInfo &info, TwoxMemTableCompareOptions options, bool &fullMatch,
                               int &result) const {
  const TwoxCommon &store = FHost.IndexStore();
  // Each buffer is zero-filled and one byte longer than the native value, and ReadField writes
  // that value into it.
  QByteArray a(info.DataSize + 1, '\0'), b(info.DataSize + 1, '\0');
  store.ReadField(key, field, a.data());
  store.ReadField(record, field, b.data());
  return FHost.CompareFieldsEvent(field, a.constData(), b.constData(), options, fullMatch, result);
}

// ---------------------------------------------------------------- sorting

void TwoxIndex::QuickSort(int low, int high) {
  // Only ranges of more than four records are partitioned here. The short runs left over are
  // ordered by InsertionSortPass, which Sort runs next.
  while (high - low + 1 > 4) {
    auto less = [this](TwoxRecord *x, TwoxRecord *y) { return CompareRecords(*x, *y, nullptr, true) < 0; };
    // Median of three: low, mid and high are put in order so that the pivot at mid is their
    // median.
    const int mid = low + (high - low) / 2;
    if (less(FRecords[std::size_t(mid)], FRecords[std::size_t(low)]))
      std::swap(FRecords[std::size_t(mid)], FRecords[std::size_t(low)]);
    if (less(FRecords[std::size_t(high)], FRecords[std::size_t(low)]))
      std::swap(FRecords[std::size_t(high)], FRecords[std::size_t(low)]);
    if (less(FRecords[std::size_t(high)], FRecords[std::size_t(mid)]))
      std::swap(FRecords[std::size_t(high)], FRecords[std::size_t(mid)]);
    TwoxRecord *pivot = FRecords[std::size_t(mid)];
    int i = low, j = high;
    // Hoare partition. Afterwards, every record at or before j sorts no later than the pivot and
    // every record at or after i sorts no earlier.
    while (i <= j) {
      while (less(FRecords[std::size_t(i)], pivot))
        ++i;
      while (less(pivot, FRecords[std::size_t(j)]))
        --j;
      if (i <= j)
        std::swap(FRecords[std::size_t(i++)], FRecords[std::size_t(j--)]);
    }
    // Recurse into the smaller part, loop over the larger one.
    if (j - low < high - i) {
      // Recursing only into the smaller part keeps the stack depth within log2 of the count.
      QuickSort(low, j);
      low = i;
    } else {
      QuickSort(i, high);
      high = j;
    }
  }
}

void TwoxIndex::Sort() {
  // The row-order index keeps insertion order and is never sorted.
  if (FRowOrder)
    return;
  // The tail must first join the list, so that every record is sorted.
  Settle();
  if (MainCount() < 2) { // nothing to order, no two keys to be equal
    FOrdered = true;
    return;
  }
  TwoxStoreLock lock(FHost.IndexStore());
  // BeginSorting and EndSorting stay paired even when sorting or the duplicate check raises.
  FHost.BeginSorting();
  try {
    bool duplicates = false;
    // SortByExtractedKeys is not used while OnCompareFields decides comparisons; when it cannot
    // sort this list it returns false and the comparison sort runs instead.
    if (FHost.UsesCompareFieldsEvent() ||
        !SortByExtractedKeys(FRecords, FFieldList, FHost.IndexStore(), duplicates)) {
      QuickSort(0, MainCount() - 1);
      InsertionSortPass();
      for (int i = 1; i < MainCount() && !duplicates; ++i)
        duplicates = CompareRecords(*FRecords[std::size_t(i - 1)], *FRecords[std::size_t(i)]) == 0;
    }
    // The list is sorted before any duplicate error, so the index stays usable after that error.
    FOrdered = true;
    if (duplicates && FOptions.testFlag(mtcoUnique))
      DuplicateError();
  } catch (...) {
    FHost.EndSorting();
    throw;
  }
  FHost.EndSorting();
}

// After QuickSort no record lies outside its run of at most four, so each record moves only a few
// places.
void TwoxIndex::InsertionSortPass() {
  for (int i = 1; i < MainCount(); ++i) {
    TwoxRecord *item = FRecords[std::size_t(i)];
    int j = i - 1;
    while (j >= 0 && CompareRecords(*item, *FRecords[std::size_t(j)], nullptr, true) < 0) {
      FRecords[std::size_t(j + 1)] = FRecords[std::size_t(j)];
      --j;
    }
    FRecords[std::size_t(j + 1)] = item;
  }
}

void TwoxIndex::Clear() {
  // Swapping with an empty vector also frees the capacity, which clear would keep.
  std::vector<TwoxRecord *>().swap(FRecords);
  FPending.clear();
  FMirrored = nullptr;
  FOrdered = true;
}

// Replaces the mirror with a real list of the store's records in id order. leaveOut is a record
// the store holds that this index must not hold. Does nothing when the index does not mirror.
void TwoxIndex::Materialise(const TwoxRecord *leaveOut) {
  if (!FMirrored)
    return;
  const TwoxCommon &store = *FMirrored;
  FMirrored = nullptr;
  FRecords.reserve(std::size_t(store.RecordCount()));
  for (int id = 0; id < store.RecordSlotCount(); ++id)
    if (TwoxRecord *record = store.Record(id); record && record != leaveOut)
      FRecords.push_back(record);
}

// Builds a new list without touching the current one. Empty slots, records deleted under
// versioning and records the host refuses are left out.
TwoxIndex::TwoxList TwoxIndex::Collect() {
  TwoxCommon &store = FHost.IndexStore();
  TwoxList list;
  // The row-order index mirrors the store until a record is missing from it.
  bool mirror = FRowOrder;
  if (!mirror)
    list.Records.reserve(std::size_t(store.RecordCount()));
  for (int id = 0; id < store.RecordSlotCount(); ++id) {
    TwoxRecord *record = store.Record(id);
    const bool take = record && !(store.EnableVersioning() && record->UpdateStatus == mtusDeleted) &&
                      FHost.IndexAccepts(*this, *record);
    if (mirror && !take) {
      // The records before this one were all taken.
      mirror = false;
      // Every slot before id was taken, so Record(before) is never null here.
      list.Records.reserve(std::size_t(store.RecordCount()));
      for (int before = 0; before < id; ++before)
        list.Records.push_back(store.Record(before));
    } else if (take && !mirror) {
      list.Records.push_back(record);
    }
  }
  // Every slot was taken: the list stays empty and the index mirrors the store.
  if (mirror)
    list.Mirrored = &store;
  return list;
}

TwoxIndex::TwoxList TwoxIndex::Exchange(TwoxList list) {
  // Pending records join first, so that the old list handed back is whole.
  Settle();
  TwoxList previous{std::move(FRecords), FMirrored, FOrdered};
  FRecords = std::move(list.Records);
  FMirrored = list.Mirrored;
  FOrdered = list.Ordered;
  // The position CheckUnique found belongs to the old list.
  FCheckedRecord = nullptr;
  return previous;
}

// Puts back a list taken out by Exchange. The store may have lost records since then, so a mirror
// becomes a real list once any slot is empty, and a real list drops every pointer the store no
// longer holds.
void TwoxIndex::GiveBack(TwoxList list) {
  Exchange(std::move(list));
  const TwoxCommon &store = FHost.IndexStore();
  if (FMirrored) {
    if (store.RecordCount() != store.RecordSlotCount())
      Materialise();
    return;
  }
  std::unordered_set<const TwoxRecord *> held;
  held.reserve(std::size_t(store.RecordCount()));
  for (int id = 0; id < store.RecordSlotCount(); ++id)
    if (const TwoxRecord *record = store.Record(id))
      held.insert(record);
  std::erase_if(FRecords, [&](const TwoxRecord *record) { return !held.contains(record); });
}

void TwoxIndex::RebuildTogether(const std::vector<TwoxIndex *> &indexes) {
  if (indexes.empty())
    return;
  // All the indexes share one host and store, so the first index's store lock covers them all.
  TwoxStoreLock lock(indexes.front()->FHost.IndexStore());
  // The new lists are made aside, while the old ones still serve whatever the handler reads.
  std::vector<TwoxList> lists;
  lists.reserve(indexes.size());
  for (TwoxIndex *index : indexes)
    lists.push_back(index->Collect());
  std::size_t installed = 0;
  try {
    for (; installed < indexes.size(); ++installed) {
      TwoxIndex &index = *indexes[installed];
      // After the exchange, lists[installed] holds that index's old list, which is what a failure
      // gives back.
      lists[installed] = index.Exchange(std::move(lists[installed]));
      if (index.FHost.IndexActive())
        index.Sort();
    }
  } catch (...) {
    // Includes the index whose Sort raised. For example, when the second of three indexes fails,
    // the first two get their old lists back and the third was never touched.
    for (std::size_t i = 0; i <= installed && i < indexes.size(); ++i)
      indexes[i]->GiveBack(std::move(lists[i]));
    throw;
  }
}

// ---------------------------------------------------------------- searching

bool TwoxIndex::SameOrdering(const TwoxFieldList &searchFields) const {
  // Descending is not compared here, because InIndexDirection gives the search the index's own
  // directions.
  if (FRowOrder || !FOrdered || searchFields.Count() != FFieldList.Count())
    return false;
  // The index order only guides the search when it compares the way the search does, and when the
  // records that match form one run in that order.
  const auto ordering = TwoxMemTableCompareOptions(mtcoCaseInsensitive | mtcoIgnoreLocale);
  for (int i = 0; i < FFieldList.Count(); ++i) {
    TField *field = searchFields.Fields(i);
    const TwoxMemTableCompareOptions options = searchFields.Options(i);
    // mtcoIgnoreNullKey on either side rules out the shortcut, because a null key part then
    // matches records that lie in different places.
    if (field != FFieldList.Fields(i) || (options & ordering) != (FFieldList.Options(i) & ordering) ||
        (options | FFieldList.Options(i)).testFlag(mtcoIgnoreNullKey) ||
        !MatchesAreContiguous(field->DataType(), options))
      return false;
  }
  return true;
}

TwoxFieldList TwoxIndex::InIndexDirection(const TwoxFieldList &fields) const {
  // The index's own direction decides, the search's options the equality.
  TwoxFieldList ordered;
  // Assumes SameOrdering has already checked that the lists are equally long and list the same
  // fields.
  for (int i = 0; i < fields.Count(); ++i)
    ordered.Add(fields.Fields(i), fields.Options(i) | (FFieldList.Options(i) & mtcoDescending));
  return ordered;
}

// goesRight must hold for a prefix of the list and fail for the rest; the result is the first
// position where it fails, or MainCount when it never does.
template <class TGoesRight> int TwoxIndex::Partition(TGoesRight goesRight) const {
  int low = 0, high = MainCount();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (goesRight(*FRecords[std::size_t(mid)]))
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// Returns the first position whose record does not sort before the key. A key beyond the last
// record takes a single comparison.
int TwoxIndex::LowerBound(const TwoxRecord &key, const TwoxFieldList &fields) {
  const bool bySlots = &fields == &FFieldList && SlotKeyUsable();
  const auto compare = [&](const TwoxRecord &record) {
    return bySlots ? CompareSlotKeys(key, record, false) : CompareRecords(key, record, &fields);
  };
  if (MainCount() > 0 && compare(*FRecords.back()) > 0)
    return MainCount();
  return Partition([&](const TwoxRecord &record) { return compare(record) > 0; });
}

// Returns the first record with an equal key, or -1 when there is none.
int TwoxIndex::BinarySearch(const TwoxRecord &key, const TwoxFieldList &fields) {
  const TwoxFieldList ordered = InIndexDirection(fields);
  const int position = LowerBound(key, ordered);
  return position < MainCount() && CompareRecords(key, *FRecords[std::size_t(position)], &ordered) == 0
             ? position
             : -1;
}

int TwoxIndex::Search(const TwoxRecord &key, const TwoxFieldList &searchFields, bool filtering,
                      bool nearest) {
  TwoxStoreLock lock(FHost.IndexStore());
  Settle();
  // When the binary search finds no accepted match, a nearest search falls through to the scan
  // below.
  if (MainCount() > BinarySearchThreshold && SameOrdering(searchFields)) {
    // Every match is in the run that starts at the first one: its first accepted record is the
    // one a scan from the start would find.
    int position = BinarySearch(key, searchFields);
    for (; position >= 0 && position < MainCount() &&
           CompareRecords(key, *FRecords[std::size_t(position)], &searchFields) == 0;
         ++position)
      if (!filtering || FHost.RecordAccepted(*FRecords[std::size_t(position)]))
        return position;
    if (!nearest)
      return -1;
  }
  const bool compareEvent = FHost.UsesCompareFieldsEvent();
  TwoxKeyMatcher matcher(key, searchFields, *this, compareEvent);
  const TwoxCommon &store = FHost.IndexStore();
  // Reading the store in slot order is used only when the index holds at least half its records.
  // For example, 600 of 1000 records gives 1200 >= 1000.
  if (!nearest && !FRowOrder && !compareEvent && 2 * qint64(MainCount()) >= store.RecordCount()) {
    // The store is read in the order its records were made, which is mostly the order they lie in
    // memory; a sorted index would send every step elsewhere. (The row-order index keeps that order
    // and stops at the first match; OnCompareFields sees the comparisons in the index's order.)
    const int slotCount = store.RecordSlotCount();
    std::vector<TwoxRecord *> matches;
    for (int id = 0; id < slotCount; ++id) {
      // Reports progress as a percentage every 100 slots.
      if (id % 100 == 0)
        FHost.SearchProgress(int(qint64(id) * 100 / slotCount));
      TwoxRecord *record = store.Record(id);
      if (record && matcher.Compare(*record) == 0)
        matches.push_back(record);
    }
    // The matches are in store order; FirstInOrder returns the one the index puts first.
    return FirstInOrder(matches, filtering);
  }
  for (int i = 0; i < MainCount(); ++i) {
    if (i % 100 == 0)
      FHost.SearchProgress(MainCount() ? int(qint64(i) * 100 / MainCount()) : 0);
    TwoxRecord &record = *At(i);
    const int c = matcher.Compare(record);
    if (c == 0 && (!filtering || FHost.RecordAccepted(record)))
      return i;
    // A nearest search stops at the first record that sorts after the key.
    if (nearest && c < 0)
      return i;
  }
  return -1;
}

int TwoxIndex::FirstInOrder(std::vector<TwoxRecord *> &matches, bool filtering) {
  // With no matches the loop below never runs and the result is -1.
  if (matches.size() == 1) {
    // Records the index leaves out (refused by OnFilterIndex, deleted under versioning) have no place.
    const int position = PositionOf(*matches.front());
    return position >= 0 && (!filtering || FHost.RecordAccepted(*matches.front())) ? position : -1;
  }
  // Sorting the pointers lets binary_search test each index entry against the matches.
  std::sort(matches.begin(), matches.end());
  for (int i = 0; i < MainCount() && !matches.empty(); ++i) {
    TwoxRecord *record = At(i);
    if (std::binary_search(matches.begin(), matches.end(), record) &&
        (!filtering || FHost.RecordAccepted(*record)))
      return i;
  }
  return -1;
}

int TwoxIndex::PositionOf(const TwoxRecord &record, int hint) {
  Settle();
  // A mirror holds every slot in id order, so a record's position is its id.
  if (FMirrored)
    return At(record.RecordID) == &record ? record.RecordID : -1;
  if (hint >= 0 && hint < MainCount() && FRecords[std::size_t(hint)] == &record)
    return hint;
  int start = 0;
  if (MainCount() > BinarySearchThreshold) {
    // Appended records keep the row order by id, so the lower bound by id lands on the record or
    // near it.
    if (FRowOrder) {
      // Appended records keep the row order by id; inserted ones are found near that place.
      start = int(std::lower_bound(FRecords.begin(), FRecords.end(), record.RecordID,
                                   [](const TwoxRecord *r, int id) { return r->RecordID < id; }) -
                  FRecords.begin());
    } else if (FOrdered && FFieldList.Count() > 0) {
      // The record's own key leads to the first record with an equal key, and the record lies in
      // that run.
      start = std::max(BinarySearch(record, FFieldList), 0);
    }
  }
  // Outwards from the start, one step each way in turn.
  for (int distance = 0; start + distance < MainCount() || start - distance - 1 >= 0; ++distance) {
    if (start + distance < MainCount() && FRecords[std::size_t(start + distance)] == &record)
      return start + distance;
    if (start - distance - 1 >= 0 && FRecords[std::size_t(start - distance - 1)] == &record)
      return start - distance - 1;
  }
  return -1;
}

// ---------------------------------------------------------------- maintenance

int TwoxIndex::InsertPosition(const TwoxRecord &record) {
  // The record is compared with totalOrder, so it goes after every record that sorts no later than
  // it.
  const bool bySlots = SlotKeyUsable();
  // Records often come in key order: their place is at the end.
  if (MainCount() > 0 && CompareKeys(record, *FRecords.back(), true, bySlots) > 0)
    return MainCount();
  return Partition([&](const TwoxRecord &other) { return CompareKeys(record, other, true, bySlots) >= 0; });
}

int TwoxIndex::MainInsertPosition(const TwoxRecord &record) {
  // A position CheckUnique found for this record is used only once. It is checked against its
  // neighbours because the list may have changed since the check.
  if (&record == FCheckedRecord) {
    const int p = FCheckedPosition;
    FCheckedRecord = nullptr;
    if (p >= 0 && p <= MainCount() &&
        (p == 0 || CompareRecords(record, *FRecords[std::size_t(p - 1)], nullptr, true) > 0) &&
        (p == MainCount() || CompareRecords(record, *FRecords[std::size_t(p)], nullptr, true) < 0))
      return p;
  }
  return InsertPosition(record);
}

// Returns the record's position in the list, or -1 when the host refuses the record or when it
// waits in the tail.
int TwoxIndex::RecordInserted(TwoxRecord *record, int rowOrderPosition, bool positionWanted) {
  if (!FHost.IndexAccepts(*this, *record)) {
    // The store already holds the refused record, so a mirror would show it; Materialise leaves it
    // out.
    Materialise(record);
    return -1;
  }
  if (FMirrored) {
    // The store took the record already: at its end, it keeps the mirror.
    const int last = MainCount() - 1;
    // The record went into the last slot and no other place was asked for, so the mirror still
    // holds.
    if (record->RecordID == last && At(last) == record && (rowOrderPosition < 0 || rowOrderPosition >= last))
      return last;
    Materialise(record);
  }
  int position = MainCount();
  if (FRowOrder) {
    if (rowOrderPosition >= 0 && rowOrderPosition < MainCount())
      position = rowOrderPosition;
  } else if (Maintained() && FOrdered) {
    if (positionWanted)
      Settle();
    position = MainInsertPosition(*record);
    // A record joins the end of the list directly only while the tail is empty; otherwise it would
    // come before tail records that sort earlier.
    if (!positionWanted && (position < MainCount() || !FPending.empty())) {
      // A record that does not simply go at the end waits in the tail; the search above found its
      // place, so joining the list later compares nothing.
      const TwoxPendingRecord pending{position, record};
      // The tail stays ordered by list position and, at the same position, by key, which is the
      // order Settle needs.
      const auto at = std::upper_bound(FPending.begin(), FPending.end(), pending,
                                       [this](const TwoxPendingRecord &x, const TwoxPendingRecord &y) {
                                         if (x.MainPosition != y.MainPosition)
                                           return x.MainPosition < y.MainPosition;
                                         return CompareRecords(*x.Record, *y.Record, nullptr, true) < 0;
                                       });
      FPending.insert(at, pending);
      // Bounds how far the tail can grow before it must join the list.
      if (FPending.size() > PendingLimit())
        Settle();
      return -1;
    }
  } else {
    FOrdered = false;
  }
  FRecords.insert(FRecords.begin() + position, record);
  return position;
}

std::size_t TwoxIndex::PendingLimit() const {
  // For example, 1,000,000 records allow 1000 pending ones, and 10,000 records allow the minimum
  // of 256.
  return std::max<std::size_t>(256, std::size_t(std::sqrt(double(FRecords.size()))));
}

// The tail joins the list in one pass: the runs between the places of its records move once.
void TwoxIndex::Settle() const {
  if (FPending.empty())
    return;
  std::vector<TwoxRecord *> merged;
  merged.reserve(FRecords.size() + FPending.size());
  auto from = FRecords.begin();
  for (const TwoxPendingRecord &pending : FPending) {
    const auto at = FRecords.begin() + pending.MainPosition;
    merged.insert(merged.end(), from, at);
    merged.push_back(pending.Record);
    from = at;
  }
  merged.insert(merged.end(), from, FRecords.end());
  FRecords.swap(merged);
  FPending.clear();
}

void TwoxIndex::RecordDeleted(int position) {
  // position refers to the settled, real list, so the tail joins and any mirror becomes a list
  // first.
  Settle();
  Materialise();
  if (position >= 0)
    FRecords.erase(FRecords.begin() + position);
}

// Finds the record by pointer rather than by key, so it can be removed even after its key has
// changed.
void TwoxIndex::Forget(const TwoxRecord *record) {
  Settle();
  if (FCheckedRecord == record)
    FCheckedRecord = nullptr;
  if (FMirrored) {
    Materialise(record);
    return;
  }
  if (const auto at = std::find(FRecords.begin(), FRecords.end(), record); at != FRecords.end())
    FRecords.erase(at);
}

// Plans the move of record, whose new values are in candidate, as {from, to}. An index that keeps
// no order returns the default, which ApplyChange skips.
TwoxIndex::TwoxMove TwoxIndex::PlanChange(const TwoxRecord &record, const TwoxRecord &candidate) {
  if (FRowOrder || !Maintained())
    return {};
  Settle();
  const int from = PositionOf(record);
  if (from < 0 || !FOrdered)
    return {from, from};
  // The list still holds the record under its old key, which sorts on the same side of the new key
  // as its neighbours do: the search passes over it as if it were not there.
  const int at = InsertPosition(candidate);
  // Removing the record first shifts later positions down by one. For example, from 2 and an
  // insert place of 5 give To = 4.
  return {from, at > from ? at - 1 : at};
}

void TwoxIndex::ApplyChange(TwoxRecord *record, TwoxMove move) {
  if (FRowOrder)
    return;
  if (!Maintained()) {
    // An index that is not maintained does not keep its order on changes; it is marked unsorted
    // instead.
    FOrdered = false;
    return;
  }
  if (move.From < 0 || move.From == move.To)
    return;
  FRecords.erase(FRecords.begin() + move.From);
  FRecords.insert(FRecords.begin() + move.To, record);
}

// self is the record whose key is changing (null for a new record), so that it does not clash with
// itself.
void TwoxIndex::CheckUnique(const TwoxRecord &candidate, const TwoxRecord *self) {
  if (!FOptions.testFlag(mtcoUnique) || !Maintained() || FRowOrder)
    return;
  if (SameOrdering(FFieldList)) {
    // Equal keys sit together in a sorted index; in its tail, they wait for the places of that run.
    const int first = LowerBound(candidate, FFieldList);
    int end = first;
    // Every record in the run of equal keys that is not self is a duplicate.
    for (; end < MainCount() && CompareRecords(candidate, *FRecords[std::size_t(end)]) == 0; ++end)
      if (FRecords[std::size_t(end)] != self)
        DuplicateError();
    const auto from = std::lower_bound(FPending.begin(), FPending.end(), first,
                                       [](const TwoxPendingRecord &x, int p) { return x.MainPosition < p; });
    // Pending records whose place lies anywhere from first to end may carry the same key.
    for (auto p = from; p != FPending.end() && p->MainPosition <= end; ++p)
      if (p->Record != self && CompareRecords(candidate, *p->Record) == 0)
        DuplicateError();
    // A new record with no equal key in the list goes where the search ended.
    FCheckedRecord = end == first && !self ? &candidate : nullptr;
    // MainInsertPosition later uses this place, after checking its neighbours again.
    FCheckedPosition = first;
    return;
  }
  // Without a usable ordering, every record is compared.
  Settle();
  for (TwoxRecord *record : FRecords)
    if (record != self && CompareRecords(candidate, *record) == 0)
      DuplicateError();
}

// ---------------------------------------------------------------- the list

TwoxIndexes::TwoxIndexes(TwoxIndexHost &host)
    : FHost(host), FRowOrder(std::make_unique<TwoxIndex>(QLatin1String(RowOrderIndexName), host, QString(),
                                                         TwoxMemTableCompareOptions(), 0, true)) {}

// Names compare case-insensitively, and the row-order name is checked before the indexes made from
// definitions.
TwoxIndex *TwoxIndexes::FindByName(const QString &name) const {
  if (name.compare(QLatin1String(RowOrderIndexName), Qt::CaseInsensitive) == 0)
    return FRowOrder.get();
  for (const auto &index : FIndexes)
    if (index->Name().compare(name, Qt::CaseInsensitive) == 0)
      return index.get();
  return nullptr;
}

// The field names compare as whole text, case-insensitively, so "A;B" and "A; B" differ. When
// several indexes match, the last one is returned.
TwoxIndex *TwoxIndexes::FindByFields(const QString &fieldNames) const {
  TwoxIndex *found = nullptr;
  for (const auto &index : FIndexes)
    if (index->FieldNames().compare(fieldNames, Qt::CaseInsensitive) == 0)
      found = index.get();
  return found;
}

TwoxIndex *TwoxIndexes::Add(std::unique_ptr<TwoxIndex> index) {
  // The index's position is its place among the indexes made from definitions, counted before it
  // is added.
  index->SetPosition(Count());
  FIndexes.push_back(std::move(index));
  return FIndexes.back().get();
}

TwoxIndex *TwoxIndexes::AddFromIndexDef(const TIndexDef &def) {
  // Raises for a definition whose field list is empty or only spaces.
  if (def.Fields().trimmed().isEmpty())
    MemTableError(QStringLiteral("Missing Name or FieldNames in IndexDef!"));
  return Add(std::make_unique<TwoxIndex>(def.Name(), FHost, def.Fields(),
                                         IndexOptionsToCompareOptions(def.Options()), 0, true));
}

void TwoxIndexes::Clear() {
  // The row-order index is never removed; it is only emptied.
  FIndexes.clear();
  FRowOrder->Clear();
}

void TwoxIndexes::BuildFromIndexDefs(const TIndexDefs &defs) {
  // Replaces every index made from definitions; the row-order index stays.
  FIndexes.clear();
  for (int i = 0; i < defs.Count(); ++i)
    AddFromIndexDef(*defs.Items(i));
}

std::vector<TwoxIndex *> TwoxIndexes::All() const {
  // The row-order index always comes first.
  std::vector<TwoxIndex *> all{FRowOrder.get()};
  for (const auto &index : FIndexes)
    all.push_back(index.get());
  return all;
}

// Every index, the row-order one included, is rebuilt in one pass, so that a failure puts back the
// old lists of all of them.
void TwoxIndexes::RebuildAll() { TwoxIndex::RebuildTogether(All()); }
