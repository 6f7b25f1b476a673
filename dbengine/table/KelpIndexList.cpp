#include "dbengine/table/KelpIndexList.h"

#include <algorithm>

#include "platform/DatabaseError.h"

namespace quillo {

namespace {
constexpr int32_t kFillBlock = 256;  // blocks built in one go are half full
}

TKelpListItem TKelpIndexList::operator[](int32_t pos) const {
  if (pos >= count_ && tail_) Fill(pos + 1);
  if (pos < 0 || pos >= count_) DatabaseError("List index out of bounds");
  int32_t ord = BlockAt(pos);
  return (*pool_[std::size_t(order_[std::size_t(ord)])])[std::size_t(pos - starts_[std::size_t(ord)])];
}

int32_t TKelpIndexList::BlockAt(int32_t pos) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return int32_t(it - starts_.begin()) - 1;
}

TKelpIndexList::Block& TKelpIndexList::WritableBlock(int32_t blockId) {
  auto& block = pool_[std::size_t(blockId)];
  if (block.use_count() > 1) block = std::make_shared<Block>(*block);
  return *block;
}

int32_t TKelpIndexList::NewBlock() {
  if (!freeIds_.empty()) {
    int32_t id = freeIds_.back();
    freeIds_.pop_back();
    pool_[std::size_t(id)] = std::make_shared<Block>();
    return id;
  }
  pool_.push_back(std::make_shared<Block>());
  ordinal_.push_back(-1);
  return int32_t(pool_.size()) - 1;
}

void TKelpIndexList::MapRecord(int32_t recordNo, int32_t blockId) const {
  if (recordNo < 0) DatabaseError("General error");
  if (!mapped_) return;  // built whole on the first lookup
  const std::size_t page = std::size_t(recordNo) >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  auto& p = pages_[page];
  if (!p) {
    if (blockId < 0) return;
    p = std::make_shared<MapPage>(std::size_t(1) << kPageBits, -1);
  } else if (p.use_count() > 1) {
    p = std::make_shared<MapPage>(*p);
  }
  (*p)[std::size_t(recordNo) & ((std::size_t(1) << kPageBits) - 1)] = blockId;
}

int32_t TKelpIndexList::MappedBlock(int32_t recordNo) const {
  if (recordNo < 0) return -1;
  if (!mapped_) BuildMap();
  const std::size_t page = std::size_t(recordNo) >> kPageBits;
  if (page >= pages_.size() || !pages_[page]) return -1;
  return (*pages_[page])[std::size_t(recordNo) & ((std::size_t(1) << kPageBits) - 1)];
}

// One pass over a list filled in one go (100 000 items when a table opens):
// the page table is sized once and each fresh page is this list's alone, so
// no item needs MapRecord's checks. Record numbers were checked on entry.
void TKelpIndexList::BuildMap() const {
  pages_.clear();
  mapped_ = true;
  int32_t top = -1;
  for (int32_t id : order_)
    for (const auto& item : *pool_[std::size_t(id)]) top = std::max(top, item.RecordNo);
  if (top < 0) return;
  pages_.resize((std::size_t(top) >> kPageBits) + 1);
  constexpr std::size_t kSlotMask = (std::size_t(1) << kPageBits) - 1;
  for (int32_t id : order_) {
    for (const auto& item : *pool_[std::size_t(id)]) {
      auto& page = pages_[std::size_t(item.RecordNo) >> kPageBits];
      if (!page) page = std::make_shared<MapPage>(std::size_t(1) << kPageBits, -1);
      (*page)[std::size_t(item.RecordNo) & kSlotMask] = id;
    }
  }
}

void TKelpIndexList::Renumber(int32_t fromOrdinal) {
  starts_.resize(order_.size());
  for (std::size_t o = std::size_t(fromOrdinal); o < order_.size(); ++o) {
    ordinal_[std::size_t(order_[o])] = int32_t(o);
    starts_[o] = o == 0 ? 0 : starts_[o - 1] + int32_t(pool_[std::size_t(order_[o - 1])]->size());
  }
}

void TKelpIndexList::Insert(int32_t pos, const TKelpListItem& item) {
  FillAll();
  if (pos < 0 || pos > count_) DatabaseError("List index out of bounds");
  if (item.RecordNo < 0) DatabaseError("General error");
  if (order_.empty()) {
    order_.push_back(NewBlock());
    Renumber(0);
  }
  int32_t ord = pos == count_ ? int32_t(order_.size()) - 1 : BlockAt(pos);
  int32_t id = order_[std::size_t(ord)];
  Block& items = WritableBlock(id);
  items.insert(items.begin() + (pos - starts_[std::size_t(ord)]), item);
  MapRecord(item.RecordNo, id);
  ++count_;
  for (std::size_t o = std::size_t(ord) + 1; o < order_.size(); ++o) ++starts_[o];
  if (int32_t(items.size()) <= kMaxBlock) return;

  // Split the full block; the second half moves to a new block after it.
  int32_t newId = NewBlock();
  Block& full = *pool_[std::size_t(id)];  // ours alone since WritableBlock
  Block& half = *pool_[std::size_t(newId)];
  half.assign(full.begin() + std::ptrdiff_t(full.size() / 2), full.end());
  full.resize(full.size() / 2);
  for (const auto& moved : half) MapRecord(moved.RecordNo, newId);
  order_.insert(order_.begin() + ord + 1, newId);
  Renumber(ord + 1);
}

void TKelpIndexList::Delete(int32_t pos) {
  FillAll();
  if (pos < 0 || pos >= count_) DatabaseError("List index out of bounds");
  int32_t ord = BlockAt(pos);
  int32_t id = order_[std::size_t(ord)];
  Block& items = WritableBlock(id);
  auto it = items.begin() + (pos - starts_[std::size_t(ord)]);
  MapRecord(it->RecordNo, -1);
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
    pool_[std::size_t(id)].reset();
    freeIds_.push_back(id);
    Renumber(ord);
  }
}

void TKelpIndexList::Move(int32_t from, int32_t to) {
  FillAll();
  if (from == to) return;
  TKelpListItem item = (*this)[from];
  Delete(from);
  Insert(to, item);
}

void TKelpIndexList::Clear() {
  pool_.clear();
  freeIds_.clear();
  order_.clear();
  ordinal_.clear();
  starts_.clear();
  pages_.clear();
  mapped_ = true;
  count_ = 0;
  tail_.reset();
  promised_ = 0;
}

void TKelpIndexList::Promise(std::shared_ptr<TKelpListSource> source, int32_t count) {
  Clear();
  if (count <= 0 || !source) return;
  tail_ = std::move(source);
  promised_ = count;
}

void TKelpIndexList::Fill(int32_t wanted) const {
  auto* self = const_cast<TKelpIndexList*>(this);  // filled in place (see the header)
  const std::shared_ptr<TKelpListSource> source = tail_;
  // A run at a time: reading down a screen takes one walk step per row.
  wanted = std::min(promised_, std::max(wanted, count_ + kFillBlock));
  source->Produce(wanted);
  const auto& items = source->Items();
  const int32_t ready = std::min(int32_t(items.size()), promised_);
  if (ready > count_) self->AppendItems(items.data() + count_, std::size_t(ready - count_));
  if (count_ >= promised_ || source->Ended()) {
    self->tail_.reset();
    self->promised_ = 0;
  }
}

void TKelpIndexList::Assign(const std::vector<TKelpListItem>& items) {
  Clear();
  for (const auto& item : items) Append(item);
}

void TKelpIndexList::Append(const TKelpListItem* items, std::size_t count) {
  FillAll();
  AppendItems(items, count);
}

void TKelpIndexList::AppendItems(const TKelpListItem* items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (items[i].RecordNo < 0) DatabaseError("General error");
  if (count > 0 && mapped_) {
    pages_.clear();
    mapped_ = false;
  }
  while (count > 0) {
    if (order_.empty() || int32_t(pool_[std::size_t(order_.back())]->size()) >= kFillBlock) {
      const int32_t id = NewBlock();
      pool_[std::size_t(id)]->reserve(kFillBlock);
      ordinal_[std::size_t(id)] = int32_t(order_.size());
      order_.push_back(id);
      starts_.push_back(count_);
    }
    Block& block = WritableBlock(order_.back());
    const std::size_t take = std::min(count, std::size_t(kFillBlock) - std::min(block.size(), std::size_t(kFillBlock)));
    block.insert(block.end(), items, items + take);
    count_ += int32_t(take);
    items += take;
    count -= take;
  }
}

int32_t TKelpIndexList::PosOfRecord(int32_t recordNo) const {
  FillAll();
  int32_t id = MappedBlock(recordNo);
  if (id < 0) return -1;
  int32_t ord = ordinal_[std::size_t(id)];
  const Block& items = *pool_[std::size_t(id)];
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k].RecordNo == recordNo) return starts_[std::size_t(ord)] + int32_t(k);
  return -1;
}

std::vector<TKelpListItem> TKelpIndexList::ToVector() const {
  FillAll();
  std::vector<TKelpListItem> out;
  out.reserve(std::size_t(count_));
  for (int32_t id : order_) {
    const Block& items = *pool_[std::size_t(id)];
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

}  // namespace quillo
