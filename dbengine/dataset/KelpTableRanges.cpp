// Ranges of a table on its current index: the master range that makes a
// detail table follow its master's current record, re-applying a range after
// a refresh, and cancelling it when the master closes.
#include <algorithm>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/table/FieldBuffers.h"
#include "platform/data/DataSource.h"

namespace quillo {

namespace {
// Key buffers of the range in force (the first two serve the key state).
constexpr std::size_t kRangeStartBuffer = 2;
constexpr std::size_t kRangeEndBuffer = 3;
}  // namespace

TField* TKelpTable::DetailField(int i) const {
  if (currentIndex_ < 0) return nullptr;
  const auto& nos = tableIO_->IndexDefs()[std::size_t(currentIndex_)].FieldNos;
  if (i < 0 || std::size_t(i) >= nos.size()) return nullptr;
  const int32_t no = nos[std::size_t(i)];
  // By field number, so persistent fields in another order still match.
  return no >= 0 && std::size_t(no) < tableFields_.size() ? tableFields_[std::size_t(no)] : nullptr;
}

void TKelpTable::FillRangeKeys(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  const auto& masters = masterLink_->Fields();
  TFilterBufferScope keys(*this, buffer);
  for (int i = 0; i < rangeFieldCount_; ++i)
    if (TField* detail = DetailField(i)) detail->SetValue(masters[std::size_t(i)]->Value());
}

void TKelpTable::RangeBounds(const TKelpIndexList& list, int32_t& start, int32_t& end) {
  start = 0;
  end = -1;
  if (list.Count() == 0 || keyBuffers_.size() <= kRangeEndBuffer) return;
  TFieldBuffers low, high;
  RecordToFieldBuffers(keyBuffers_[kRangeStartBuffer], low);
  RecordToFieldBuffers(keyBuffers_[kRangeEndBuffer], high);
  tableIO_->SearchRangeBounds(low, high, list, rangeFieldCount_, currentIndex_, start, end);
}

void TKelpTable::NarrowToRange(const TKelpIndexList& list) {
  if (rangeFieldCount_ == 0) {  // no range keys: the whole index
    recordList_ = list;
    return;
  }
  int32_t start = 0, end = -1;
  RangeBounds(list, start, end);
  std::vector<TKelpListItem> slice;
  if (end >= start) {
    slice.reserve(std::size_t(end - start + 1));
    for (int32_t p = start; p <= end; ++p) slice.push_back(list[p]);
  }
  recordList_.Assign(slice);
}

void TKelpTable::ApplyMasterRange() {
  if (currentIndex_ < 0) return;
  if (Filtered()) SetFiltered(false);
  CheckBrowseMode();
  const int indexFields = int(tableIO_->IndexDefs()[std::size_t(currentIndex_)].FieldNos.size());
  rangeFieldCount_ = std::min(int(masterLink_->Fields().size()), indexFields);
  FillRangeKeys(keyBuffers_.at(kRangeStartBuffer));
  FillRangeKeys(keyBuffers_.at(kRangeEndBuffer));
  CheckBrowseMode();
  NarrowToRange(tableIO_->IndexList(currentIndex_ + 1));
  rangeActive_ = true;
  canModify_ = true;
  cursor_ = -1;
  First();
}

void TKelpTable::CheckMasterRange() {
  if (Active() && masterLink_->Active() && !masterLink_->Fields().empty()) ApplyMasterRange();
}

void TKelpTable::MasterChanged() {
  if (Active()) ApplyMasterRange();
}

void TKelpTable::MasterDisabled() {
  if (Active()) CancelRange();
}

void TKelpTable::CancelRange() {
  CheckBrowseMode();
  UpdateCursorPos();
  rangeActive_ = false;
  rangeFieldCount_ = 0;
  InitCurrentIndex();
  canModify_ = true;
  if (Filtered()) ActivateFilters();
  cursor_ = -1;
  First();
}

void TKelpTable::ReapplyRange() {
  if (!rangeActive_) return;
  if (currentIndex_ < 0) Error("No index currently active");
  if (recordList_.Count() == 0) return;
  const TKelpIndexList fresh = recordList_;
  NarrowToRange(fresh);
}

void TKelpTable::ApplyRange() {
  CheckBrowseMode();
  if (currentIndex_ < 0) Error("No index currently active");
  rangeActive_ = true;
  canModify_ = true;
  ReloadVisibleList();
  cursor_ = -1;
  First();
}

}  // namespace quillo
