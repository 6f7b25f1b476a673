#include "dbengine/table/KelpChainOrder.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "platform/files/DatabaseError.h"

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

int32_t TKelpChainOrder::SearchedPos(const TKelpChainList& list, std::string_view key, bool& equalMet) const {
  int32_t low = 0, high = list.Count() - 1;
  equalMet = false;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int c = Compare(key, list[mid]);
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

void TKelpChainOrder::InsertSearched(TKelpChainList& list, int32_t recordNo) {
  bool equalMet;
  list.Insert(SearchedPos(list, Key(recordNo), equalMet), recordNo);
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
// Records 0 .. n-1 inserted in turn, record t before place placed[t] of the
// list of its time: the final order. The last record keeps its place; going
// back, later insertions only shift a record, so it takes the placed[t]-th
// of the places the later records left free (found in a Fenwick tree of free
// places).
std::vector<int32_t> PlaceByInsertions(const std::vector<int32_t>& placed) {
  const auto n = placed.size();
  std::vector<int32_t> free(n + 1);
  for (std::size_t i = 1; i <= n; ++i) free[i] = int32_t(i & (~i + 1));  // every place free
  std::size_t top = 1;
  while (top * 2 <= n) top *= 2;
  std::vector<int32_t> order(n);
  for (std::size_t t = n; t-- > 0;) {
    // The place p (0-based) with placed[t] free places before it.
    std::size_t p = 0;
    int32_t left = placed[t];
    for (std::size_t step = top; step > 0; step /= 2) {
      if (p + step <= n && free[p + step] <= left) {
        p += step;
        left -= free[p];
      }
    }
    order[p] = int32_t(t);
    for (std::size_t i = p + 1; i <= n; i += i & (~i + 1)) --free[i];
  }
  return order;
}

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

void TKelpChainOrder::Reserve(int32_t count, int64_t bytes) {
  if (int64_t(keys_.size()) + bytes > int64_t(UINT32_MAX)) DatabaseError("Out of memory");
  starts_.reserve(starts_.size() + std::size_t(count));
  keys_.reserve(keys_.size() + std::size_t(bytes));
}

// 12 bytes, not 16: a table's worth of them is the peak of its ordering.
struct TKelpChainOrder::SortEntry {
  uint32_t high, low;  // 8 key bytes from the depth sorted on, big-endian, zero-padded
  int32_t recordNo;
  uint64_t Next8() const { return uint64_t(high) << 32 | low; }
};

// Sorts entries [from, to), whose keys agree on their first depth bytes
// after the shared prefix, on the bytes from there: on the next 8 as one
// number, then each run that ties on them on the 8 after, and so on, so
// keys are read in order and compared whole only where they tie. Zero
// padding keeps the byte order: a key that ends inside the 8 bytes is below
// every longer key it starts (those that end are put first, shorter first),
// or equal to one of the same length.
void TKelpChainOrder::SortFrom(std::vector<SortEntry>& entries, std::size_t from, std::size_t to, std::size_t shared,
                               std::size_t depth) const {
  for (std::size_t k = from; k < to; ++k) {
    const std::string_view key = Key(entries[k].recordNo);
    const std::size_t at = shared + depth;
    uint64_t next8 = 0;
    for (std::size_t b = 0; b < 8; ++b) next8 = next8 << 8 | (at + b < key.size() ? uint8_t(key[at + b]) : 0u);
    entries[k].high = uint32_t(next8 >> 32);
    entries[k].low = uint32_t(next8);
  }
  const bool down = descending_;
  std::sort(entries.begin() + std::ptrdiff_t(from), entries.begin() + std::ptrdiff_t(to),
            [down](const SortEntry& a, const SortEntry& b) { return down ? a.Next8() > b.Next8() : a.Next8() < b.Next8(); });
  for (std::size_t i = from; i < to;) {
    std::size_t j = i + 1;
    while (j < to && entries[j].Next8() == entries[i].Next8()) ++j;
    if (j - i > 1) {
      // Keys that end within these 8 bytes: ordered by length, below (or,
      // descending, above) the keys that go on, which are sorted further.
      const std::size_t end = shared + depth + 8;
      auto ends = [&](const SortEntry& e) { return Key(e.recordNo).size() <= end; };
      auto first = entries.begin() + std::ptrdiff_t(i), last = entries.begin() + std::ptrdiff_t(j);
      auto split = down ? std::partition(first, last, [&](const SortEntry& e) { return !ends(e); })
                        : std::partition(first, last, ends);
      auto shorter = [&](const SortEntry& a, const SortEntry& b) {
        const std::size_t la = Key(a.recordNo).size(), lb = Key(b.recordNo).size();
        return down ? la > lb : la < lb;
      };
      const auto goOnFrom = down ? first : split, goOnTo = down ? split : last;
      std::sort(down ? split : first, down ? last : split, shorter);
      if (goOnTo - goOnFrom > 1)
        SortFrom(entries, std::size_t(goOnFrom - entries.begin()), std::size_t(goOnTo - entries.begin()), shared,
                 depth + 8);
    }
    i = j;
  }
}

std::vector<int32_t> TKelpChainOrder::SortedByBytes() const {
  const int32_t n = Count();
  std::size_t shared = n > 0 ? Key(0).size() : 0;
  for (int32_t r = 1; r < n && shared > 0; ++r) {
    const std::string_view first = Key(0).substr(0, shared), key = Key(r);
    shared = std::size_t(std::mismatch(first.begin(), first.end(), key.begin(), key.end()).first - first.begin());
  }
  std::vector<SortEntry> entries(static_cast<std::size_t>(n));
  for (int32_t r = 0; r < n; ++r) entries[std::size_t(r)].recordNo = r;
  SortFrom(entries, 0, entries.size(), shared, 0);
  std::vector<int32_t> sorted(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k) sorted[std::size_t(k)] = entries[std::size_t(k)].recordNo;
  return sorted;
}

// Replays each append's search on group counts: the keys sorted once give
// every key a group (its rank among the distinct keys, in chain order); a
// Fenwick tree counts the records appended so far below each group. The
// search gives where each record went in the list of its time; the final
// order follows from those places alone (see PlaceByInsertions).
std::vector<int32_t> TKelpChainOrder::ReplayByCounts() {
  const int32_t n = Count();
  std::vector<int32_t> sorted = SortedByBytes();
  std::vector<int32_t> group(static_cast<std::size_t>(n));
  int32_t groups = 0;
  // Keys with a time: on their bytes, keys whose times lie less than a
  // second apart may still compare equal. The counts hold where each run of
  // such keys is equal throughout (a group, whose keys all equal its first)
  // and each key compares above the one before in another group; sorted on
  // the bytes, a key then also compares above every key of the groups before.
  const bool tolerant = !layout_.ComparesBytes();
  int32_t groupFirst = n > 0 ? sorted.front() : 0;
  if (tolerant && n > 0 && layout_.HasUnorderedTime(Key(groupFirst))) return {};
  for (int32_t k = 0; k < n; ++k) {
    const int32_t recordNo = sorted[std::size_t(k)];
    if (k > 0) {
      const std::string_view before = Key(sorted[std::size_t(k - 1)]), key = Key(recordNo);
      if (before != key) {
        // Whole keys are self-delimiting, so one is never the start of
        // another; if one were, the two would compare equal: replay the
        // searches themselves.
        if (before.starts_with(key) || key.starts_with(before)) return {};
        if (!tolerant) {
          ++groups;
        } else {
          if (layout_.HasUnorderedTime(key)) return {};
          const int c = Compare(key, sorted[std::size_t(k - 1)]);
          if (c < 0 || (c == 0 && Compare(key, groupFirst) != 0)) return {};
          if (c > 0) {
            ++groups;
            groupFirst = recordNo;
          }
        }
      }
    }
    group[std::size_t(recordNo)] = groups;
  }
  // The groups say all the rest needs of the keys.
  std::string().swap(keys_);
  std::vector<uint32_t>().swap(starts_);
  // Keys all distinct: each append's search put its record between the
  // keys below and above it, so the chain is in key order.
  if (groups + 1 == n) return sorted;
  std::vector<int32_t>().swap(sorted);
  const std::size_t groupCount = std::size_t(groups) + 1;
  // The chain is the groups in key order, each holding its records in the
  // order their insertions within the group left them: the records of a
  // group are laid out together (from first[g], in append order) with the
  // place each took among the group's records of its time.
  std::vector<int32_t> first(groupCount + 1, 0);
  for (int32_t t = 0; t < n; ++t) ++first[std::size_t(group[std::size_t(t)]) + 1];
  for (std::size_t g = 0; g < groupCount; ++g) first[g + 1] += first[g];
  std::vector<int32_t> below(groupCount + 1, 0);  // Fenwick tree of appended records by group
  std::vector<int32_t> inGroup(groupCount, 0);
  std::vector<int32_t> members(static_cast<std::size_t>(n));  // by group, in append order
  std::vector<int32_t> placed(static_cast<std::size_t>(n));   // beside members: its place within the group
  for (int32_t t = 0; t < n; ++t) {
    const int32_t g = group[std::size_t(t)];
    int32_t a = 0;
    for (int32_t i = g; i > 0; i -= i & -i) a += below[std::size_t(i)];
    const int32_t size = inGroup[std::size_t(g)];
    // The append's search over the t records so far: every probe below the
    // group says "above", every one past it "below"; it goes right after
    // the first record of the group it meets, or, in an empty group, to
    // where the group starts.
    int32_t low = 0, high = t - 1, place = 0;
    while (low <= high) {
      const int32_t mid = (low + high) / 2;
      if (uint32_t(mid - a) < uint32_t(size)) {
        place = mid + 1 - a;
        break;
      }
      const bool under = mid < a;
      low = under ? mid + 1 : low;
      high = under ? high : mid - 1;
    }
    const auto at = std::size_t(first[std::size_t(g)] + size);
    members[at] = t;
    placed[at] = place;
    ++inGroup[std::size_t(g)];
    for (std::size_t i = std::size_t(g) + 1; i <= groupCount; i += i & (~i + 1)) ++below[i];
  }
  std::vector<int32_t>().swap(group);
  std::vector<int32_t>().swap(below);
  std::vector<int32_t>().swap(inGroup);
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  std::vector<int32_t> small, piece;
  for (std::size_t g = 0; g < groupCount; ++g) {
    const auto from = std::size_t(first[g]), to = std::size_t(first[g + 1]);
    if (to - from <= 64) {
      small.clear();
      for (std::size_t k = from; k < to; ++k) small.insert(small.begin() + placed[k], members[k]);
      std::copy(small.begin(), small.end(), order.begin() + std::ptrdiff_t(from));
    } else {
      piece.assign(placed.begin() + std::ptrdiff_t(from), placed.begin() + std::ptrdiff_t(to));
      const std::vector<int32_t> within = PlaceByInsertions(piece);
      for (std::size_t k = 0; k < within.size(); ++k) order[from + k] = members[from + std::size_t(within[k])];
    }
  }
  return order;
}

std::vector<int32_t> TKelpChainOrder::Finish() {
  std::vector<int32_t> order;
  if (!online_ && Count() > 0) {
    if (layout_.ComparesBytes() || layout_.ToleranceOnlyInLastPart()) order = ReplayByCounts();
    if (order.empty()) {
      online_ = true;
      for (int32_t r = 0; r < Count(); ++r) InsertSearched(list_, r);
    }
  }
  if (online_) order = list_.ToVector();
  // Assigning an empty value would keep the memory.
  std::string().swap(keys_);
  std::vector<uint32_t>().swap(starts_);
  std::vector<uint64_t>().swap(seen_);
  seenCount_ = 0;
  greatest_ = -1;
  list_.Clear();
  return order;
}

}  // namespace quillo
