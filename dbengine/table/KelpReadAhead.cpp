#include "dbengine/table/KelpReadAhead.h"

namespace quillo {

const uint8_t* TKelpReadAhead::Find(const TKelpListItem& item, int32_t recordSize) {
  const std::size_t n = items_.size();
  if (n == 0) return nullptr;
  // Navigation asks for the neighbour of the record found last: look there first.
  for (std::size_t probe : {hint_ + 1, hint_, hint_ - 1})
    if (probe < n && items_[probe] == item) return reads_.Image[hint_ = probe];
  for (std::size_t i = 0; i < n; ++i)
    if (items_[i] == item) return reads_.Image[hint_ = i];
  const int64_t at = int64_t(item.RecordOffset) - followingStart_;
  if (at >= 0 && at + recordSize <= int64_t(following_.size())) return following_.data() + at;
  return nullptr;
}

void TKelpReadAhead::Clear() {
  items_.clear();
  reads_.Image.clear();
  following_.clear();
  Stamp = {};
  LastPos = -1;
  hint_ = 0;
}

}  // namespace quillo
