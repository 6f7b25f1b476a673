#pragma once
// Following an index chain over its links in memory, taking the live records
// in chain order. Private to the table I/O.
//
// A link may pass through records an interrupted append left uncounted
// (record numbers from the record count on): they are not taken, the walk
// goes on through them, and the first such link is noted for repair. With
// marks, every record is marked and a repeated one ends the chain. Without,
// a chain that repeats a record would loop: the walk gives up once it took
// more steps than there are links, so only such a chain pays for the marks.
#include <cstdint>
#include <memory>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/KelpIndexList.h"

namespace quillo {
namespace kelptableio {

// The first link into records an interrupted append left uncounted.
struct TChainDangling {
  bool Dangling = false;
  int32_t Pred = -1;     // the last counted record before it (-1: the head)
  int32_t NewNext = -1;  // the first counted record after them
};

class TKelpChainWalk {
 public:
  TKelpChainWalk(int32_t head, int32_t count, const std::vector<int32_t>& next, const TRecordTabItems& tab,
                 bool marks);

  // Hands sink up to wanted further live records; false when it stopped
  // short: the chain ended (Ended) or, unmarked, it gave up on a loop
  // (Looped).
  template <typename Sink>
  bool Walk(int64_t wanted, Sink&& sink);
  bool Ended() const { return ended_; }
  bool Looped() const { return looped_; }
  const TChainDangling& Dangling() const { return dangling_; }

 private:
  bool Enter(int32_t r);

  const std::vector<int32_t>& next_;
  const TRecordTabItems& tab_;
  const int32_t count_;
  const std::size_t links_;
  std::vector<bool> seen_;  // empty without marks
  bool marks_;
  std::size_t steps_ = 0;
  bool looped_ = false;
  bool ended_ = false;
  int32_t r_;
  int32_t lastCounted_ = -1;
  TChainDangling dangling_;
};

inline bool TKelpChainWalk::Enter(int32_t r) {
  if (marks_) {
    if (seen_[std::size_t(r)]) return false;
    seen_[std::size_t(r)] = true;
    return true;
  }
  looped_ = ++steps_ > links_;
  return !looped_;
}

template <typename Sink>
bool TKelpChainWalk::Walk(int64_t wanted, Sink&& sink) {
  int64_t taken = 0;
  while (taken < wanted) {
    int32_t r = r_;
    if (r < 0 || std::size_t(r) >= links_ || !Enter(r)) {
      ended_ = true;
      return false;
    }
    if (r >= count_) {
      int32_t after = next_[std::size_t(r)];
      while (after >= count_ && std::size_t(after) < links_ && Enter(after)) after = next_[std::size_t(after)];
      if (looped_) {
        ended_ = true;
        return false;
      }
      if (after >= count_ || after < 0) after = -1;  // past the end, or into an item never written
      if (!dangling_.Dangling) dangling_ = {true, lastCounted_, after};
      r_ = after;
      continue;
    }
    lastCounted_ = r;
    const TRecordTabItem& item = tab_[std::size_t(r)];
    if (item.Deleted == 0) {
      sink(TKelpListItem{item.Offset, r});
      ++taken;
    }
    r_ = next_[std::size_t(r)];
  }
  return true;
}

// The shown index's list of a fresh load, walked as far as its readers go:
// the links were read with the table (one state of the file), the walk waits.
// The table I/O finishes it before anything changes the record tab or the
// links it walks over (TKelpTableIO::FinishShownTail).
class TKelpChainTail : public TKelpListSource {
 public:
  TKelpChainTail(int32_t head, int32_t count, std::vector<int32_t> next, const TRecordTabItems& tab);
  void Produce(int32_t wanted) override;
  bool Ended() const override { return walk_.Ended(); }
  const TChainDangling& Dangling() const { return walk_.Dangling(); }
  // Walks to the end; then the links (the counted records') move out and the
  // record tab is no longer looked at.
  std::vector<int32_t> FinishAndTakeLinks();

 private:
  int32_t count_;
  std::vector<int32_t> next_;
  TKelpChainWalk walk_;
};

}  // namespace kelptableio
}  // namespace quillo
