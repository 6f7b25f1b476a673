#include "dbengine/table/KelpKeyCache.h"

#include <algorithm>
#include <utility>

namespace quillo {

namespace {
// A generation's arena: the default budget and a few keys over it.
constexpr std::size_t kArenaRoom = TKelpKeyCache::kGenerationBytes + TKelpKeyCache::kGenerationBytes / 16;
}  // namespace

const TKelpKeyCache::Generation::Slot* TKelpKeyCache::Generation::Lookup(int32_t recordNo) const {
  if (count_ == 0 || recordNo < 0) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Home(recordNo);; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if (s.RecordNo == recordNo) return &s;
    if (s.RecordNo < 0) return nullptr;
  }
}

void TKelpKeyCache::Generation::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.RecordNo < 0) continue;
    std::size_t at = Home(s.RecordNo);
    while (slots_[at].RecordNo >= 0) at = (at + 1) & mask;
    slots_[at] = s;
  }
}

std::string_view TKelpKeyCache::Generation::Add(int32_t recordNo, std::string_view key) {
  if (arena_.size() + key.size() + 4 >= 0xFFFFFFF0u) Clear();  // keep offsets in 32 bits
  // A generation that fills up to its budget and ages would double its
  // arena past the budget to twice that: once it holds a quarter, it gets
  // room for the whole budget in one step (a small table's keys stay small).
  const std::size_t need = arena_.size() + key.size() + 4;
  if (need > arena_.capacity() && need > kArenaRoom / 4 && need <= kArenaRoom) arena_.reserve(kArenaRoom);
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Home(recordNo);
  while (slots_[at].RecordNo >= 0) at = (at + 1) & mask;
  const uint32_t len = uint32_t(key.size());
  slots_[at] = {recordNo, uint32_t(arena_.size()) + 1};
  arena_.append(reinterpret_cast<const char*>(&len), 4);
  arena_.append(key);
  ++count_;
  return KeyAt(slots_[at].Ref);
}

// Linear probing without tombstones: the entries after the removed one move
// back to the first free place their probe would reach.
void TKelpKeyCache::Generation::Remove(int32_t recordNo) {
  const Slot* found = Lookup(recordNo);
  if (!found) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = std::size_t(found - slots_.data());
  garbage_ += KeyAt(found->Ref).size() + 4;
  slots_[hole] = Slot{};
  --count_;
  for (std::size_t at = (hole + 1) & mask; slots_[at].RecordNo >= 0; at = (at + 1) & mask) {
    const std::size_t home = Home(slots_[at].RecordNo);
    // The entry may fill the hole when the hole lies on its probe path.
    const bool onPath = hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
    if (!onPath) continue;
    slots_[hole] = slots_[at];
    slots_[at] = Slot{};
    hole = at;
  }
  if (garbage_ > (std::size_t(1) << 16) && garbage_ * 2 > arena_.size()) Compact();
}

void TKelpKeyCache::Generation::Clear() {
  std::vector<Slot>().swap(slots_);
  std::string().swap(arena_);
  count_ = 0;
  garbage_ = 0;
}

void TKelpKeyCache::Generation::Compact() {
  std::string fresh;
  fresh.reserve(arena_.size() - garbage_);
  for (Slot& s : slots_) {
    if (s.RecordNo < 0) continue;
    const std::string_view key = KeyAt(s.Ref);
    const uint32_t len = uint32_t(key.size());
    const uint32_t at = uint32_t(fresh.size()) + 1;
    fresh.append(reinterpret_cast<const char*>(&len), 4);
    fresh.append(key);
    s.Ref = at;
  }
  arena_.swap(fresh);
  garbage_ = 0;
}

void TKelpKeyCache::Age() {
  old_ = std::move(now_);
  now_.Clear();
}

// A key moved up from the older generation is copied, not removed there: the
// newer copy is found first, and the older one goes when its generation ages.
bool TKelpKeyCache::Take(int32_t recordNo, std::string_view& key) {
  if (now_.Find(recordNo, key)) return true;
  std::string_view older;
  if (!old_.Find(recordNo, older)) return false;
  if (now_.LiveBytes() + older.size() + 4 > budget_ && now_.Count() > 0) {
    const std::string copy(older);  // aging drops the older generation
    Age();
    key = now_.Add(recordNo, copy);
  } else {
    key = now_.Add(recordNo, older);
  }
  return true;
}

void TKelpKeyCache::Put(int32_t recordNo, std::string_view key) {
  if (recordNo < 0) return;
  Forget(recordNo);
  if (now_.LiveBytes() + key.size() + 4 > budget_ && now_.Count() > 0) Age();
  now_.Add(recordNo, key);
}

void TKelpKeyCache::Forget(int32_t recordNo) {
  now_.Remove(recordNo);
  old_.Remove(recordNo);
}

void TKelpKeyCache::Clear() {
  now_.Clear();
  old_.Clear();
}

}  // namespace quillo
