/*
 * Keeps record images in one byte vector, each found by its file offset, for as long as the read
 * stamp checked under the lock stays the same.
 */
#include "dbengine/table/KelpPassCache.h"

#include <cstring>

namespace quillo {

void TKelpPassCache::Check(const TKelpReadStamp& now, bool known) {
  // Kept images survive only a known stamp equal to the one they were read under; any other case
  // drops them all.
  if (known && usable_ && now == stamp_) return;
  Clear();
  usable_ = known;
  stamp_ = now;
}

const uint8_t* TKelpPassCache::Find(int64_t recordOffset) const {
  if (!usable_) return nullptr;
  const auto it = at_.find(recordOffset);
  return it == at_.end() ? nullptr : bytes_.data() + it->second;
}

bool TKelpPassCache::MakeRoom(std::size_t records, int32_t recordSize) {
  if (!usable_ || recordSize <= 0) return false;
  const std::size_t wanted = records * std::size_t(recordSize);
  if (wanted > kBudgetBytes) return false;
  // Nothing is evicted one by one: when the new pass does not fit beside what is kept, everything
  // kept is dropped.
  if (bytes_.size() + wanted > kBudgetBytes) {
    at_.clear();
    bytes_.clear();
  }
  return true;
}

void TKelpPassCache::Keep(int64_t recordOffset, const uint8_t* image, int32_t recordSize) {
  if (!usable_ || bytes_.size() + std::size_t(recordSize) > kBudgetBytes) return;
  const auto [it, added] = at_.emplace(recordOffset, bytes_.size());
  // A duplicate offset leaves the first image in place and adds no bytes.
  if (!added) return;
  bytes_.insert(bytes_.end(), image, image + recordSize);
}

void TKelpPassCache::Clear() {
  at_.clear();
  bytes_.clear();
  usable_ = false;
}

}  // namespace quillo
