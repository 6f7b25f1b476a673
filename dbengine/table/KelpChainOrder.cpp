#include "dbengine/table/KelpChainOrder.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "platform/DatabaseError.h"

namespace quillo {

TKelpChainOrder::TKelpChainOrder(const TKelpKeyLayout& layout, bool descending, bool refusesEqual)
    : layout_(layout),
      descending_(descending),
      refusesEqual_(refusesEqual),
      online_(refusesEqual && !layout.ComparesBytes()) {}

int TKelpChainOrder::Compare(std::string_view key, int32_t recordNo) const {
  const int c = layout_.Compare(key, Key(recordNo));
  return descending_ ? -c : c;
}

int32_t TKelpChainOrder::SearchedPos(const TKelpIndexList& list, std::string_view key, bool& equalMet) const {
  int32_t low = 0, high = list.Count() - 1;
  equalMet = false;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int c = Compare(key, list[mid].RecordNo);
    if (c == 0) {
      equalMet = true;
      return mid + 1;
    }
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return low;
}

void TKelpChainOrder::InsertSearched(TKelpIndexList& list, int32_t recordNo) {
  bool equalMet;
  list.Insert(SearchedPos(list, Key(recordNo), equalMet), {0, recordNo});
}

bool TKelpChainOrder::MeetsEqual(std::string_view key) {
  if (online_) {
    bool equalMet;
    SearchedPos(list_, key, equalMet);
    return equalMet;
  }
  return HoldsBytes(key);
}

namespace {
uint32_t HashOf(std::string_view key) { return uint32_t(std::hash<std::string_view>{}(key) >> 32); }
}  // namespace

bool TKelpChainOrder::HoldsBytes(std::string_view key) {
  if (greatest_ < 0) return false;
  if (seen_.empty()) {
    if (key > Key(greatest_)) return false;
    for (int32_t r = 0; r < Count(); ++r) RememberBytes(r);
  }
  const uint32_t hash = HashOf(key);
  const std::size_t mask = seen_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint64_t slot = seen_[at];
    if (slot == 0) return false;
    if (uint32_t(slot >> 32) == hash && Key(int32_t(uint32_t(slot) - 1)) == key) return true;
  }
}

void TKelpChainOrder::RememberBytes(int32_t recordNo) {
  if ((seenCount_ + 1) * 2 > seen_.size()) GrowSeen();
  const uint32_t hash = HashOf(Key(recordNo));
  const std::size_t mask = seen_.size() - 1;
  std::size_t at = hash & mask;
  while (seen_[at] != 0) at = (at + 1) & mask;
  seen_[at] = uint64_t(hash) << 32 | uint32_t(recordNo + 1);
  ++seenCount_;
}

void TKelpChainOrder::GrowSeen() {
  std::vector<uint64_t> old(std::max<std::size_t>(1024, seen_.size() * 2), 0);
  old.swap(seen_);
  const std::size_t mask = seen_.size() - 1;
  for (uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t at = std::size_t(slot >> 32) & mask;
    while (seen_[at] != 0) at = (at + 1) & mask;
    seen_[at] = slot;
  }
}

void TKelpChainOrder::Add(std::string_view key) {
  if (keys_.size() + key.size() > UINT32_MAX) DatabaseError("Out of memory");
  const auto recordNo = int32_t(starts_.size());
  starts_.push_back(uint32_t(keys_.size()));
  keys_.append(key);
  if (online_) {
    InsertSearched(list_, recordNo);
  } else if (refusesEqual_) {
    if (!seen_.empty()) RememberBytes(recordNo);
    if (greatest_ < 0 || key > Key(greatest_)) greatest_ = recordNo;
  }
}

// Replays each append's search on group counts: the keys sorted once give
// every key a group (its rank among the distinct keys, in chain order); a
// Fenwick tree counts the records appended so far below each group.
std::vector<int32_t> TKelpChainOrder::ReplayByCounts() {
  const int32_t n = Count();
  std::vector<int32_t> sorted(static_cast<std::size_t>(n));
  std::iota(sorted.begin(), sorted.end(), 0);
  std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
    const int c = Key(a).compare(Key(b));
    return descending_ ? c > 0 : c < 0;
  });
  std::vector<int32_t> group(static_cast<std::size_t>(n));
  int32_t groups = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k > 0) {
      const std::string_view before = Key(sorted[std::size_t(k - 1)]), key = Key(sorted[std::size_t(k)]);
      if (before != key) {
        // Whole keys are self-delimiting, so one is never the start of
        // another; if one were, the two would compare equal: replay the
        // searches themselves.
        if (before.starts_with(key) || key.starts_with(before)) return {};
        ++groups;
      }
    }
    group[std::size_t(sorted[std::size_t(k)])] = groups;
  }
  sorted = {};
  const std::size_t groupCount = std::size_t(groups) + 1;
  std::vector<int32_t> below(groupCount + 1, 0);  // Fenwick tree of appended records by group
  std::vector<int32_t> inGroup(groupCount, 0);
  TKelpIndexList list;
  for (int32_t t = 0; t < n; ++t) {
    const int32_t g = group[std::size_t(t)];
    int32_t a = 0;
    for (int32_t i = g; i > 0; i -= i & -i) a += below[std::size_t(i)];
    const int32_t size = inGroup[std::size_t(g)];
    int32_t low = 0, high = t - 1, pos = -1;
    while (low <= high) {
      const int32_t mid = (low + high) / 2;
      if (mid < a) {
        low = mid + 1;
      } else if (mid >= a + size) {
        high = mid - 1;
      } else {
        pos = mid + 1;
        break;
      }
    }
    list.Insert(pos < 0 ? low : pos, {0, t});
    ++inGroup[std::size_t(g)];
    for (std::size_t i = std::size_t(g) + 1; i <= groupCount; i += i & (~i + 1)) ++below[i];
  }
  std::vector<int32_t> order;
  order.reserve(std::size_t(n));
  for (const TKelpListItem& item : list.ToVector()) order.push_back(item.RecordNo);
  return order;
}

std::vector<int32_t> TKelpChainOrder::Finish() {
  std::vector<int32_t> order;
  if (!online_ && Count() > 0) {
    if (layout_.ComparesBytes()) order = ReplayByCounts();
    if (order.empty()) {
      online_ = true;
      for (int32_t r = 0; r < Count(); ++r) InsertSearched(list_, r);
    }
  }
  if (online_) {
    order.reserve(std::size_t(list_.Count()));
    for (const TKelpListItem& item : list_.ToVector()) order.push_back(item.RecordNo);
  }
  keys_ = {};
  starts_ = {};
  seen_ = {};
  seenCount_ = 0;
  greatest_ = -1;
  list_.Clear();
  return order;
}

}  // namespace quillo
