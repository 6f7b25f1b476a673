#pragma once
// The byte ranges of a database file whose old bytes a journal that grows
// over several writes already holds. Each write of the unit saves only the
// pieces not held yet (their bytes are still the unit's first ones); a piece
// held already needs no saving again, only its new bytes remembered as one
// more value a cut-short unit may have left there.
#include <cstdint>
#include <functional>
#include <map>

namespace quillo {

class TKelpJournalRanges {
 public:
  // Calls piece(from, to, saved, checked) for each piece of [from, to) in
  // order: saved tells whether the piece is held already, checked whether
  // it was held with the bytes its write meant to put there.
  void Split(int64_t from, int64_t to, const std::function<void(int64_t, int64_t, bool, bool)>& piece) const;
  // [from, to) is held from now on; it holds no byte held already.
  void Add(int64_t from, int64_t to, bool checked) { held_[from] = {to, checked}; }
  void Clear() { held_.clear(); }
  bool Empty() const { return held_.empty(); }

 private:
  struct THeld {
    int64_t End;
    bool Checked;
  };
  std::map<int64_t, THeld> held_;  // by start; never overlapping
};

}  // namespace quillo
