// A filter pass through an index: a filter that bounds a Date or DateTime
// field ("SJJDate >= '2013-03-01' AND SJJDate < '2013-04-01' AND ...") reads
// and tests only the records the field's index (either direction) places
// within the bounds, instead of every record of the list. Each of those is tested with the whole filter, so the
// records kept, and their order (the dataset's list order), are exactly what
// a scan of every record keeps.
#include <algorithm>
#include <cstring>
#include <limits>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/internal/KelpTableFilter.h"
#include "dbengine/table/FieldBuffers.h"
#include "platform/text/DateTime.h"

namespace quillo {

namespace {
// Bounds keeping more than this share of the list: reading every record in
// file order costs less than reading these one by one.
constexpr int32_t kMostOfList = 4;
}  // namespace

int TKelpTableFilter::IndexLedBy(int fieldNo, bool ascendingOnly) const {
  const auto& defs = table_.tableIO_->IndexDefs();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].FieldNos.empty() || defs[i].FieldNos[0] != fieldNo) continue;
    if (ascendingOnly && (defs[i].Options & tiDescending)) continue;
    return int(i);
  }
  return -1;
}

TFieldBuffers TKelpTableFilter::OneFieldKey(int fieldNo, uint8_t* slot, int size) const {
  const auto& defs = table_.tableIO_->FieldDefs();
  TFieldBuffers key;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (int(i) == fieldNo) key.Add(slot, defs[i].FieldType, size);
    else key.Add(nullptr, defs[i].FieldType, 0).Active = false;
  }
  return key;
}

bool TKelpTableFilter::DateRangePass(TFieldBuffers& used, TKelpIndexList& kept) {
  TFilterField field;
  int64_t firstDay = 0, lastDay = 0;
  if (!hasText_ || !parser_.DateBounds(field, firstDay, lastDay)) return false;
  TField& f = table_.Fields()[field.FieldNo];
  if (f.Calculated() || f.FieldNo() <= 0) return false;
  TKelpTableIO* io = table_.tableIO_;
  const int fieldNo = f.FieldNo() - 1;
  if (std::size_t(fieldNo) >= io->FieldDefs().size()) return false;
  const int fieldType = io->FieldDefs()[std::size_t(fieldNo)].FieldType;
  if (fieldType != ftDate && fieldType != ftDateTime) return false;
  // A date-time index is taken only between two bounds: a value no calendar
  // day holds (NaN) reads as day 0 in the test but sorts past every day.
  constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max() / 4;
  if (fieldType == ftDateTime && (firstDay < -kUnbounded || lastDay > kUnbounded)) return false;
  const int indexNo = IndexLedBy(fieldNo, false);
  if (indexNo < 0) return false;
  const TKelpIndexList& list = table_.recordList_;
  if (firstDay > lastDay) return true;  // no day passes: nothing is kept

  // The stored day is an int32: bounds beyond it hold every record on that side.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  if (firstDay > kMax || lastDay < kMin) return true;
  firstDay = std::max(firstDay, kMin);
  lastDay = std::min(lastDay, kMax);
  // The key: a day number, or a date-time's milliseconds (from the start of
  // the first day to the start of the day after the last).
  int32_t day = 0;
  double stamp = 0;
  const bool days = fieldType == ftDate;
  TFieldBuffers key = days ? OneFieldKey(fieldNo, reinterpret_cast<uint8_t*>(&day), int(sizeof day))
                           : OneFieldKey(fieldNo, reinterpret_cast<uint8_t*>(&stamp), int(sizeof stamp));
  auto setKey = [&](int64_t d) {
    day = int32_t(d);
    stamp = double(d) * double(MSecsPerDay);
  };
  // A descending index holds the last day first.
  const bool descending = (io->IndexDefs()[std::size_t(indexNo)].Options & tiDescending) != 0;
  const int64_t lowDay = descending ? (days ? lastDay : lastDay + 1) : firstDay;
  const int64_t highDay = descending ? firstDay : (days ? lastDay : lastDay + 1);
  const TKelpIndexList& byDay = io->IndexList(indexNo + 1);
  int compare = -2;
  setKey(lowDay);
  int32_t pos = io->SearchIndexBound(key, byDay, false, 1, compare, true, indexNo);
  if (compare == -2) return true;  // an empty table
  const int32_t start = compare == 1 ? pos + 1 : pos;  // no equal key: just after a smaller last probe
  setKey(highDay);
  pos = io->SearchIndexBound(key, byDay, false, 1, compare, false, indexNo);
  const int32_t end = compare == -1 ? pos - 1 : pos;  // no equal key: just before a larger last probe
  if (int64_t(end) - start + 1 > list.Count() / kMostOfList) return false;

  TestIndexRange(byDay, start, end, used, kept);
  return true;
}

void TKelpTableFilter::TestIndexRange(const TKelpIndexList& byIndex, int32_t start, int32_t end, TFieldBuffers& used,
                                      TKelpIndexList& kept) {
  // The dataset's positions of those records, in its order.
  const TKelpIndexList& list = table_.recordList_;
  std::vector<int32_t> positions;
  positions.reserve(std::size_t(std::max(end - start + 1, 0)));
  for (int32_t p = start; p <= end; ++p) {
    const int32_t at = list.PosOfRecord(byIndex[p].RecordNo);
    if (at >= 0) positions.push_back(at);
  }
  std::sort(positions.begin(), positions.end());
  std::vector<TKelpListItem> items;
  items.reserve(positions.size());
  for (int32_t at : positions) items.push_back(list[at]);
  TKelpIndexList candidates;
  candidates.Assign(items);
  const auto count = int32_t(positions.size());
  table_.tableIO_->ReadRecords(used, candidates, 0, count, [&](int32_t i) {
    table_.cursor_ = positions[std::size_t(i)];
    if (Accepts()) kept.Add(items[std::size_t(i)]);
    if (table_.OnFilterProgress) table_.OnFilterProgress(table_, int(int64_t(i) * 100 / count));
  });
}

}  // namespace quillo
