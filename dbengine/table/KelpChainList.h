#pragma once
// Record numbers in an order that grows by insertions at given positions,
// for replaying appends' searches: blocks of a few hundred numbers and the
// position where each block starts, so reading a position is a binary search
// over the starts and an insertion moves at most a block's numbers and the
// starts after it. Nothing else is kept (no map from record to position).
#include <cstdint>
#include <vector>

namespace quillo {

class TKelpChainList {
 public:
  int32_t Count() const { return count_; }
  int32_t operator[](int32_t pos) const {
    const std::size_t b = BlockAt(pos);
    return blocks_[b][std::size_t(pos - starts_[b])];
  }
  // Inserts before pos (pos = Count appends).
  void Insert(int32_t pos, int32_t recordNo);
  std::vector<int32_t> ToVector() const;
  void Clear();

 private:
  static constexpr std::size_t kMaxBlock = 512;
  std::size_t BlockAt(int32_t pos) const;

  std::vector<std::vector<int32_t>> blocks_;
  std::vector<int32_t> starts_;  // by block: the position of its first number
  int32_t count_ = 0;
};

}  // namespace quillo
