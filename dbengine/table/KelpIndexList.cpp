#include "dbengine/table/KelpIndexList.h"

#include <algorithm>

#include "platform/DatabaseError.h"

namespace quillo {

namespace {
constexpr int32_t kFillBlock = 256;  // blocks built in one go are half full
}

TKelpListItem TKelpIndexList::operator[](int32_t pos) const {
  if (pos < 0 || pos >= count_) DatabaseError("List index out of bounds");
  int32_t ord = BlockAt(pos);
  return pool_[std::size_t(order_[std::size_t(ord)])].Items[std::size_t(pos - starts_[std::size_t(ord)])];
}

int32_t TKelpIndexList::BlockAt(int32_t pos) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return int32_t(it - starts_.begin()) - 1;
}

int32_t TKelpIndexList::NewBlock() {
  if (!freeIds_.empty()) {
    int32_t id = freeIds_.back();
    freeIds_.pop_back();
    pool_[std::size_t(id)].Items.clear();
    return id;
  }
  pool_.emplace_back();
  ordinal_.push_back(-1);
  return int32_t(pool_.size()) - 1;
}

void TKelpIndexList::MapRecord(int32_t recordNo, int32_t blockId) {
  if (recordNo < 0) DatabaseError("General error");
  if (std::size_t(recordNo) >= blockOf_.size())
    blockOf_.resize(std::max<std::size_t>(std::size_t(recordNo) + 1, blockOf_.size() * 3 / 2), -1);
  blockOf_[std::size_t(recordNo)] = blockId;
}

void TKelpIndexList::Renumber(int32_t fromOrdinal) {
  starts_.resize(order_.size());
  for (std::size_t o = std::size_t(fromOrdinal); o < order_.size(); ++o) {
    ordinal_[std::size_t(order_[o])] = int32_t(o);
    starts_[o] = o == 0 ? 0 : starts_[o - 1] + int32_t(pool_[std::size_t(order_[o - 1])].Items.size());
  }
}

void TKelpIndexList::Insert(int32_t pos, const TKelpListItem& item) {
  if (pos < 0 || pos > count_) DatabaseError("List index out of bounds");
  if (order_.empty()) {
    order_.push_back(NewBlock());
    Renumber(0);
  }
  int32_t ord = pos == count_ ? int32_t(order_.size()) - 1 : BlockAt(pos);
  int32_t id = order_[std::size_t(ord)];
  auto& items = pool_[std::size_t(id)].Items;
  items.insert(items.begin() + (pos - starts_[std::size_t(ord)]), item);
  MapRecord(item.RecordNo, id);
  ++count_;
  for (std::size_t o = std::size_t(ord) + 1; o < order_.size(); ++o) ++starts_[o];
  if (int32_t(items.size()) <= kMaxBlock) return;

  // Split the full block; the second half moves to a new block after it.
  int32_t newId = NewBlock();
  auto& full = pool_[std::size_t(id)].Items;  // NewBlock may have grown the pool
  auto& half = pool_[std::size_t(newId)].Items;
  half.assign(full.begin() + std::ptrdiff_t(full.size() / 2), full.end());
  full.resize(full.size() / 2);
  for (const auto& moved : half) blockOf_[std::size_t(moved.RecordNo)] = newId;
  order_.insert(order_.begin() + ord + 1, newId);
  Renumber(ord + 1);
}

void TKelpIndexList::Delete(int32_t pos) {
  if (pos < 0 || pos >= count_) DatabaseError("List index out of bounds");
  int32_t ord = BlockAt(pos);
  int32_t id = order_[std::size_t(ord)];
  auto& items = pool_[std::size_t(id)].Items;
  auto it = items.begin() + (pos - starts_[std::size_t(ord)]);
  blockOf_[std::size_t(it->RecordNo)] = -1;
  items.erase(it);
  --count_;
  if (count_ == 0) {
    Clear();
    return;
  }
  for (std::size_t o = std::size_t(ord) + 1; o < order_.size(); ++o) --starts_[o];
  if (items.empty()) {
    order_.erase(order_.begin() + ord);
    ordinal_[std::size_t(id)] = -1;
    freeIds_.push_back(id);
    Renumber(ord);
  }
}

void TKelpIndexList::Move(int32_t from, int32_t to) {
  if (from == to) return;
  TKelpListItem item = (*this)[from];
  Delete(from);
  Insert(to, item);
}

void TKelpIndexList::Clear() {
  // Unmap only the records held: a short list of high record numbers (a
  // range) is cleared and refilled without touching the whole map.
  for (const Block& block : pool_)
    for (const TKelpListItem& item : block.Items)
      if (item.RecordNo >= 0 && std::size_t(item.RecordNo) < blockOf_.size()) blockOf_[std::size_t(item.RecordNo)] = -1;
  pool_.clear();
  freeIds_.clear();
  order_.clear();
  ordinal_.clear();
  starts_.clear();
  count_ = 0;
}

void TKelpIndexList::Assign(const std::vector<TKelpListItem>& items) {
  Clear();
  for (std::size_t i = 0; i < items.size(); i += kFillBlock) {
    int32_t id = NewBlock();
    auto& block = pool_[std::size_t(id)].Items;
    block.assign(items.begin() + std::ptrdiff_t(i),
                 items.begin() + std::ptrdiff_t(std::min(items.size(), i + kFillBlock)));
    for (const auto& item : block) MapRecord(item.RecordNo, id);
    order_.push_back(id);
  }
  count_ = int32_t(items.size());
  Renumber(0);
}

int32_t TKelpIndexList::PosOfRecord(int32_t recordNo) const {
  if (recordNo < 0 || std::size_t(recordNo) >= blockOf_.size()) return -1;
  int32_t id = blockOf_[std::size_t(recordNo)];
  if (id < 0) return -1;
  int32_t ord = ordinal_[std::size_t(id)];
  const auto& items = pool_[std::size_t(id)].Items;
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k].RecordNo == recordNo) return starts_[std::size_t(ord)] + int32_t(k);
  return -1;
}

std::vector<TKelpListItem> TKelpIndexList::ToVector() const {
  std::vector<TKelpListItem> out;
  out.reserve(std::size_t(count_));
  for (int32_t id : order_) {
    const auto& items = pool_[std::size_t(id)].Items;
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

}  // namespace quillo
