// A filter pass that repeats the last one: the same text and options over
// the same records of a table nobody has changed since keeps the same
// records. The program re-sorts its order list by reopening it under
// another index with its filter; the records kept are then taken from the
// last pass, in the new list's order, instead of reading every record again.
#include <algorithm>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/internal/KelpTableFilter.h"

namespace quillo {

bool TKelpTableFilter::Reusable(TKelpReadStamp& stamp) const {
  // Handlers and calculated fields may answer otherwise for the same
  // records; a range narrows the list to other records than the last. (A
  // text that reads the clock counts as the same only when the clock gave
  // its tree the same values: TakeLastPass.)
  if (!hasText_ || NeedsWholeRecord() || table_.rangeActive_) return false;
  bool known = false;
  stamp = table_.tableIO_->ReadStamp(known);
  return known;
}

bool TKelpTableFilter::TakeLastPass(const TKelpReadStamp& stamp, TKelpIndexList& kept) const {
  const TKelpIndexList& list = table_.recordList_;
  if (!lastPass_ || !preparedText_ || lastPass_->Text != *preparedText_ ||
      lastPass_->ClockValues != parser_.ClockValues() || lastPass_->Options != table_.FilterOptions() || lastPass_->TableIO != table_.tableIO_ ||
      lastPass_->Database != table_.DatabaseName() || !(lastPass_->Stamp == stamp) ||
      lastPass_->Tested != list.Count())
    return false;
  // Unchanged since: every whole list of the load holds the same records.
  std::vector<TKelpListItem> items;
  const std::vector<int32_t>& records = lastPass_->KeptRecords;
  if (records.size() * 16 < std::size_t(list.Count())) {
    // Few kept (an order's lines among all lines): each found by its record
    // number and put in the list's order, without a pass over the list.
    std::vector<int32_t> positions;
    positions.reserve(records.size());
    for (int32_t recordNo : records)
      if (const int32_t pos = list.PosOfRecord(recordNo); pos >= 0) positions.push_back(pos);
    std::sort(positions.begin(), positions.end());
    TKelpIndexList::Reader reader(list);
    items.reserve(positions.size());
    for (int32_t pos : positions) items.push_back(reader[pos]);
  } else {
    const std::vector<bool>& passed = lastPass_->Kept;
    items = list.ToVector();
    std::erase_if(items, [&](const TKelpListItem& item) {
      return item.RecordNo < 0 || std::size_t(item.RecordNo) >= passed.size() || !passed[std::size_t(item.RecordNo)];
    });
  }
  kept.Assign(items);
  return true;
}

void TKelpTableFilter::KeepLastPass(const TKelpReadStamp& stamp, const TKelpIndexList& kept) {
  PassOutcome outcome;
  outcome.Text = preparedText_ ? *preparedText_ : std::string();
  outcome.ClockValues = parser_.ClockValues();
  outcome.Options = table_.FilterOptions();
  outcome.Database = table_.DatabaseName();
  outcome.TableIO = table_.tableIO_;
  outcome.Stamp = stamp;
  outcome.Tested = table_.recordList_.Count();
  const std::vector<TKelpListItem> items = kept.ToVector();
  int32_t most = -1;
  for (const TKelpListItem& item : items) most = std::max(most, item.RecordNo);
  outcome.Kept.assign(std::size_t(most + 1), false);
  for (const TKelpListItem& item : items) {
    if (item.RecordNo < 0) continue;
    outcome.Kept[std::size_t(item.RecordNo)] = true;
    outcome.KeptRecords.push_back(item.RecordNo);
  }
  lastPass_ = std::move(outcome);
}

}  // namespace quillo
