/*
 * Split walks the held ranges in start order alongside [from, to), and reports each gap that is
 * not held and each held overlap in turn.
 */
#include "dbengine/file/KelpJournalRanges.h"

#include <algorithm>
#include <iterator>

namespace quillo {

void TKelpJournalRanges::Split(int64_t from, int64_t to,
                               const std::function<void(int64_t, int64_t, bool, bool)>& piece) const {
  auto it = held_.upper_bound(from);
  // Example: with [10, 30) held, a from of 20 starts at that range, so the first piece is (20,
  // min(to, 30), true, checked).
  if (it != held_.begin() && std::prev(it)->second.End > from) --it;
  for (int64_t at = from; at < to;) {
    if (it == held_.end() || it->first >= to) {
      piece(at, to, false, false);
      return;
    }
    if (it->first > at) {
      piece(at, it->first, false, false);
      at = it->first;
    }
    const int64_t end = std::min(to, it->second.End);
    piece(at, end, true, it->second.Checked);
    at = end;
    ++it;
  }
}

}  // namespace quillo
