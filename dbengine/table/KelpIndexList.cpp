#include "dbengine/table/KelpIndexList.h"

#include <algorithm>

#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {
constexpr int32_t kFillBlock = 256;  // blocks built in one go are half full
// A block that is full grows by this many items, not to twice its size:
// writes insert into every block of every index of a table, and doubling
// each would nearly double the memory of the lists for a few more items.
constexpr std::size_t kGrowItems = 32;
}

TKelpListItem TKelpIndexList::operator[](int32_t pos) const {
  if (pos >= count_ && tail_) Fill(pos + 1);
  if (pos < 0 || pos >= count_) DatabaseError("List index out of bounds");
  int32_t ord = BlockAt(pos);
  return (*pool_[std::size_t(order_[std::size_t(ord)])])[std::size_t(pos - starts_[std::size_t(ord)])];
}

// The last block starting at or before pos. Halving without branches: every
// probe of a search lands somewhere new, so a branch guess is a coin toss.
int32_t TKelpIndexList::BlockAt(int32_t pos) const {
  const int32_t* base = starts_.data();
  std::size_t n = starts_.size();
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half] <= pos ? base + half : base;
    n -= half;
  }
  return int32_t(base - starts_.data());
}

TKelpListItem TKelpIndexList::Reader::Locate(int32_t pos) {
  if (pos >= list_.count_ && list_.tail_) list_.Fill(pos + 1);
  if (pos < 0 || pos >= list_.count_) DatabaseError("List index out of bounds");
  const int32_t ord = list_.BlockAt(pos);
  const Block& block = *list_.pool_[std::size_t(list_.order_[std::size_t(ord)])];
  items_ = block.data();
  first_ = list_.starts_[std::size_t(ord)];
  end_ = first_ + int32_t(block.size());
  return items_[pos - first_];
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

void TKelpIndexList::MapRecord(int32_t recordNo, int32_t blockId, std::size_t slot) const {
  if (recordNo < 0) DatabaseError("General error");
  if (!mapped_) return;  // built whole on the first lookup
  const std::size_t page = std::size_t(recordNo) >> kPageBits;
  if (page >= pages_.size()) pages_.resize(page + 1);
  auto& p = pages_[page];
  if (!p) {
    if (blockId < 0) return;
    p = std::make_shared<MapPage>();
  } else if (p.use_count() > 1) {
    p = std::make_shared<MapPage>(*p);
  }
  const std::size_t at = std::size_t(recordNo) & ((std::size_t(1) << kPageBits) - 1);
  p->Block[at] = blockId;
  p->Slot[at] = MapPage::SlotHint(slot);
}

int32_t TKelpIndexList::MappedBlock(int32_t recordNo, std::size_t& slot) const {
  if (recordNo < 0) return -1;
  if (!mapped_) BuildMap();
  const std::size_t page = std::size_t(recordNo) >> kPageBits;
  if (page >= pages_.size() || !pages_[page]) return -1;
  const std::size_t at = std::size_t(recordNo) & ((std::size_t(1) << kPageBits) - 1);
  slot = pages_[page]->SlotNear(at);
  return pages_[page]->Block[at];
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
    const Block& items = *pool_[std::size_t(id)];
    for (std::size_t k = 0; k < items.size(); ++k) {
      const std::size_t recordNo = std::size_t(items[k].RecordNo);
      auto& page = pages_[recordNo >> kPageBits];
      if (!page) page = std::make_shared<MapPage>();
      page->Block[recordNo & kSlotMask] = id;
      page->Slot[recordNo & kSlotMask] = MapPage::SlotHint(k);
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
  const std::size_t slot = std::size_t(pos - starts_[std::size_t(ord)]);
  if (items.size() == items.capacity()) items.reserve(items.size() + kGrowItems);
  items.insert(items.begin() + std::ptrdiff_t(slot), item);
  MapRecord(item.RecordNo, id, slot);
  ++count_;
  for (std::size_t o = std::size_t(ord) + 1; o < order_.size(); ++o) ++starts_[o];
  if (int32_t(items.size()) <= kMaxBlock) return;

  // Split the full block; the second half moves to a new block after it.
  int32_t newId = NewBlock();
  Block& full = *pool_[std::size_t(id)];  // ours alone since WritableBlock
  Block& half = *pool_[std::size_t(newId)];
  half.assign(full.begin() + std::ptrdiff_t(full.size() / 2), full.end());
  full.resize(full.size() / 2);
  for (std::size_t k = 0; k < half.size(); ++k) MapRecord(half[k].RecordNo, newId, k);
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
  MapRecord(it->RecordNo, -1, 0);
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
  lastRecord_ = lastPos_ = -1;
  passes_ = 0;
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
      // Room for the first inserts: growing every block of a table's lists
      // at its first insert would leave its old place behind as a hole.
      pool_[std::size_t(id)]->reserve(kFillBlock + kGrowItems);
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

namespace {
// Place of the record among items[from, to), or -1. Eight items per step with
// no exit inside it, so the compiler compares them side by side.
int32_t FindRecord(const TKelpListItem* items, std::size_t from, std::size_t to, int32_t recordNo) {
  std::size_t k = from;
  for (; k + 8 <= to; k += 8) {
    unsigned hits = 0;
    for (unsigned j = 0; j < 8; ++j) hits |= unsigned(items[k + j].RecordNo == recordNo) << j;
    if (hits) return int32_t(k) + __builtin_ctz(hits);
  }
  for (; k < to; ++k)
    if (items[k].RecordNo == recordNo) return int32_t(k);
  return -1;
}
}  // namespace

namespace {
// Unmapped lookups that pass over the whole list before the map is built.
constexpr int32_t kPassesBeforeMap = 1;
}  // namespace

int32_t TKelpIndexList::PosInBlockAt(int32_t pos, int32_t recordNo) const {
  if (count_ == 0) return -1;
  pos = std::clamp(pos, int32_t(0), count_ - 1);
  const int32_t ord = BlockAt(pos);
  const Block& items = *pool_[std::size_t(order_[std::size_t(ord)])];
  const std::size_t slot = std::size_t(pos - starts_[std::size_t(ord)]);
  if (slot < items.size() && items[slot].RecordNo == recordNo) return pos;
  const int32_t k = FindRecord(items.data(), 0, items.size(), recordNo);
  return k < 0 ? -1 : starts_[std::size_t(ord)] + k;
}

int32_t TKelpIndexList::PosUnmapped(int32_t recordNo) const {
  if (recordNo == lastRecord_) {
    // Writes since may have moved it a little: its block (or the one after
    // an insert pushed it over) holds it still.
    int32_t pos = PosInBlockAt(lastPos_, recordNo);
    if (pos < 0) pos = PosInBlockAt(lastPos_ + 1, recordNo);
    if (pos >= 0) {
      lastPos_ = pos;
      return pos;
    }
  }
  if (passes_ >= kPassesBeforeMap) return -2;
  ++passes_;
  int32_t pos = -1;
  for (std::size_t o = 0; o < order_.size() && pos < 0; ++o) {
    const Block& items = *pool_[std::size_t(order_[o])];
    const int32_t k = FindRecord(items.data(), 0, items.size(), recordNo);
    if (k >= 0) pos = starts_[o] + k;
  }
  if (pos >= 0) lastRecord_ = recordNo, lastPos_ = pos;
  return pos;
}

int32_t TKelpIndexList::PosOfRecord(int32_t recordNo) const {
  FillAll();
  if (recordNo < 0) return -1;
  if (!mapped_) {
    const int32_t pos = PosUnmapped(recordNo);
    if (pos != -2) return pos;
  }
  std::size_t hint = 0;
  int32_t id = MappedBlock(recordNo, hint);
  if (id < 0) return -1;
  int32_t ord = ordinal_[std::size_t(id)];
  const Block& items = *pool_[std::size_t(id)];
  // Near the place it was mapped at first (items put in before it since have
  // moved it on a little), then the rest of its block, up to 512 items.
  constexpr std::size_t kNear = 32;
  const std::size_t n = items.size();
  const std::size_t from = std::min(n, hint > kNear ? hint - kNear : 0), to = std::min(n, hint + kNear);
  int32_t k = FindRecord(items.data(), from, to, recordNo);
  if (k < 0) k = FindRecord(items.data(), 0, from, recordNo);
  if (k < 0) k = FindRecord(items.data(), to, n, recordNo);
  return k < 0 ? -1 : starts_[std::size_t(ord)] + k;
}

void TKelpIndexList::PositionsOf(const TKelpIndexList* lists, std::size_t count, int32_t recordNo,
                                 int32_t* positions) {
  if (recordNo >= 0) {
    const std::size_t page = std::size_t(recordNo) >> kPageBits;
    const std::size_t at = std::size_t(recordNo) & ((std::size_t(1) << kPageBits) - 1);
    auto mapPage = [&](const TKelpIndexList& list) -> const MapPage* {
      return page < list.pages_.size() ? list.pages_[page].get() : nullptr;
    };
    for (std::size_t k = 0; k < count; ++k) {
      lists[k].FillAll();
      if (!lists[k].mapped_) continue;  // PosOfRecord looks without the map first
      if (const MapPage* p = mapPage(lists[k])) {
        __builtin_prefetch(&p->Block[at]);
        __builtin_prefetch(&p->Slot[at]);
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      const MapPage* p = mapPage(lists[k]);
      if (p && p->Block[at] >= 0) __builtin_prefetch(lists[k].pool_[std::size_t(p->Block[at])].get());
    }
    for (std::size_t k = 0; k < count; ++k) {
      const MapPage* p = mapPage(lists[k]);
      if (!p || p->Block[at] < 0) continue;
      const Block& items = *lists[k].pool_[std::size_t(p->Block[at])];
      if (!items.empty()) __builtin_prefetch(items.data() + std::min(p->SlotNear(at), items.size() - 1));
    }
  }
  for (std::size_t k = 0; k < count; ++k) positions[k] = lists[k].PosOfRecord(recordNo);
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
