/*
 * Walks a record chain along its next links from a head record and hands the items over to a tail
 * as they are wanted; once the walk is done, the tail gives up its link array.
 */
#include "dbengine/table/internal/KelpChainWalk.h"

#include <limits>

namespace quillo {
namespace kelptableio {

TKelpChainWalk::TKelpChainWalk(int32_t head, int32_t count, const std::vector<int32_t>& next,
                               const TRecordTabItems& tab, bool marks)
    : next_(next), tab_(tab), count_(count), links_(next.size()), marks_(marks), r_(head) {
  // With marks, there is one flag per link slot, all clear at the start.
  if (marks_) seen_.assign(links_, false);
}

// walk_ reads the moved-in next_, not the argument.
TKelpChainTail::TKelpChainTail(int32_t head, int32_t count, std::vector<int32_t> next, const TRecordTabItems& tab)
    : count_(count), next_(std::move(next)), walk_(head, count, next_, tab, true) {}

void TKelpChainTail::Produce(int32_t wanted) {
  // An ended walk, or enough items already, asks for nothing more.
  if (walk_.Ended() || int64_t(items_.size()) >= wanted) return;
  walk_.Walk(int64_t(wanted) - int64_t(items_.size()), [&](const TKelpListItem& item) { items_.push_back(item); });
}

std::vector<int32_t> TKelpChainTail::FinishAndTakeLinks() {
  // Walks to the end before the links are moved out from under the walk.
  Produce(std::numeric_limits<int32_t>::max());
  std::vector<int32_t> links = std::move(next_);
  // Keeps the first count links.
  links.resize(std::size_t(count_));
  return links;
}

}  // namespace kelptableio
}  // namespace quillo
