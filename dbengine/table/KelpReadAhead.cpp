/*
 * Answers reads from record images kept by the last fill: runs read as spans, images read alone,
 * and up to kFollowing windows of the bytes that follow them. Find looks a record up by list item,
 * Bytes by file range, and Overwrite copies a write of ours into every kept copy of those bytes.
 * Clear empties the items and windows but keeps the vectors for reuse.
 */
#include "dbengine/table/KelpReadAhead.h"

#include <algorithm>
#include <cstring>

namespace quillo {

const uint8_t* TKelpReadAhead::Find(const TKelpListItem& item, int32_t recordSize) {
  const std::size_t n = items_.size();
  if (n == 0) return nullptr;
  // Navigation asks for the neighbour of the record found last: look there first.
  for (std::size_t probe : {hint_ + 1, hint_, hint_ - 1})
    if (probe < n && items_[probe] == item) return reads_.Image[hint_ = probe];
  for (std::size_t i = 0; i < n; ++i)
    if (items_[i] == item) return reads_.Image[hint_ = i];
  for (std::size_t w = 0; w < followingCount_; ++w) {
    const int64_t at = int64_t(item.RecordOffset) - following_[w].Start;
    if (at >= 0 && at + recordSize <= int64_t(following_[w].Bytes.size())) return following_[w].Bytes.data() + at;
  }
  return nullptr;
}

bool TKelpReadAhead::Holds(int64_t offset, int32_t size) const {
  for (std::size_t w = 0; w < followingCount_; ++w)
    if (offset >= following_[w].Start && offset + size <= following_[w].Start + int64_t(following_[w].Bytes.size()))
      return true;
  return false;
}

const uint8_t* TKelpReadAhead::Bytes(int64_t offset, int64_t size, int32_t recordSize) const {
  // After Clear the span vectors still hold bytes, but an empty item list keeps them from being
  // returned.
  if (items_.empty() || offset < 0 || size < 0) return nullptr;  // nothing kept
  auto within = [&](int64_t start, std::size_t length) {
    return offset >= start && offset + size <= start + int64_t(length);
  };
  for (std::size_t s = 0; s < reads_.SpanCount; ++s)
    if (within(reads_.SpanStart[s], reads_.Spans[s].size()))
      return reads_.Spans[s].data() + (offset - reads_.SpanStart[s]);
  for (std::size_t i = 0; i < items_.size() && i < reads_.Image.size(); ++i)
    if (within(items_[i].RecordOffset, std::size_t(recordSize)))
      return reads_.Image[i] + (offset - items_[i].RecordOffset);
  for (std::size_t w = 0; w < followingCount_; ++w)
    if (within(following_[w].Start, following_[w].Bytes.size()))
      return following_[w].Bytes.data() + (offset - following_[w].Start);
  return nullptr;
}

void TKelpReadAhead::Overwrite(int64_t offset, const uint8_t* bytes, int64_t size, int32_t recordSize) {
  auto patch = [&](uint8_t* kept, int64_t start, int64_t length) {
    // Only the overlap is copied: a write at 100 of 8 bytes into a span starting at 96 of 16
    // copies 8 bytes to kept + 4.
    const int64_t from = std::max(offset, start), to = std::min(offset + size, start + length);
    if (from < to) std::memcpy(kept + (from - start), bytes + (from - offset), std::size_t(to - from));
  };
  for (std::size_t s = 0; s < reads_.SpanCount; ++s)
    patch(reads_.Spans[s].data(), reads_.SpanStart[s], int64_t(reads_.Spans[s].size()));
  // Images read alone (those in spans were patched with their span).
  const uint8_t* single = reads_.Single.data();
  for (std::size_t i = 0; i < items_.size() && i < reads_.Image.size(); ++i) {
    const uint8_t* image = reads_.Image[i];
    // An image lying in a span points into that span's bytes, so only pointers inside Single are
    // patched here.
    if (image >= single && image < single + reads_.Single.size())
      patch(reads_.Single.data() + (image - single), items_[i].RecordOffset, recordSize);
  }
  for (std::size_t w = 0; w < followingCount_; ++w)
    patch(following_[w].Bytes.data(), following_[w].Start, int64_t(following_[w].Bytes.size()));
}

std::vector<uint8_t>* TKelpReadAhead::NewFollowing(int64_t start) {
  if (followingCount_ == kFollowing) return nullptr;
  // A window vector grows only when no earlier one can be reused, so its bytes' capacity is kept
  // across fills.
  if (following_.size() == followingCount_) following_.emplace_back();
  Window& w = following_[followingCount_++];
  w.Start = start;
  return &w.Bytes;
}

void TKelpReadAhead::Clear() {
  items_.clear();
  reads_.Image.clear();
  followingCount_ = 0;
  Stamp = {};
  LastPos = -1;
  hint_ = 0;
}

}  // namespace quillo
