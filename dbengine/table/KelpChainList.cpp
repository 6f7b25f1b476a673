/*
 * Keeps the blocks and their start positions in step: an insertion finds its block by binary
 * search over the starts, shifts every later start by one, and splits a block that grows past
 * kMaxBlock.
 */
#include "dbengine/table/KelpChainList.h"

#include <algorithm>

namespace quillo {

// The last block whose start is at or below pos; starts_[0] is 0. Example: starts {0, 256, 512}
// and pos 300 give block 1.
std::size_t TKelpChainList::BlockAt(int32_t pos) const {
  return std::size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
}

void TKelpChainList::Insert(int32_t pos, int32_t recordNo) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
  }
  // An append (pos at or past the end) goes to the last block.
  const std::size_t b = pos >= count_ ? blocks_.size() - 1 : BlockAt(pos);
  std::vector<int32_t>& block = blocks_[b];
  block.insert(block.begin() + (pos - starts_[b]), recordNo);
  for (std::size_t k = b + 1; k < starts_.size(); ++k) ++starts_[k];
  ++count_;
  // With kMaxBlock 512, a block of 513 keeps 256 and the next block takes 257, starting at
  // starts_[b] + 256.
  if (block.size() > kMaxBlock) {
    // Split in halves: the second half becomes the next block.
    std::vector<int32_t> upper(block.begin() + std::ptrdiff_t(kMaxBlock / 2), block.end());
    block.resize(kMaxBlock / 2);
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(b) + 1, std::move(upper));
    starts_.insert(starts_.begin() + std::ptrdiff_t(b) + 1, starts_[b] + int32_t(kMaxBlock / 2));
  }
}

std::vector<int32_t> TKelpChainList::ToVector() const {
  std::vector<int32_t> all;
  all.reserve(std::size_t(count_));
  for (const std::vector<int32_t>& block : blocks_) all.insert(all.end(), block.begin(), block.end());
  return all;
}

void TKelpChainList::Clear() {
  blocks_ = {};
  starts_ = {};
  count_ = 0;
}

}  // namespace quillo
