#pragma once
// The key order an index chain ends in when records 0, 1, 2 ... are appended
// to an empty table one by one, each placed where the append's binary search
// puts it (mid := (low + high) div 2; at the first equal key met the record
// goes right after it, so equal keys do not simply keep their append order).
// A bulk rebuild computes the order once instead of keeping a sorted list up
// to date record by record.
//
// Indexes whose keys compare as bytes: the keys are sorted once, and each
// append's search is replayed on counts alone (how many keys below the new
// key's group, how many in it), since every probe outside the group only
// says "below" or "above". Time and DateTime parts are equal when less than
// a second apart, which is not transitive: an index whose only such part is
// its last is counted the same way when its keys fall into groups equal
// throughout (times close together only within a group); any other replays
// the search itself on the keys, record by record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/table/KelpChainList.h"
#include "dbengine/table/KelpTableIOKeys.h"

namespace quillo {

class TKelpChainOrder {
 public:
  // refusesEqual: a unique or primary index, asked MeetsEqual before each Add.
  TKelpChainOrder(const TKelpKeyLayout& layout, bool descending, bool refusesEqual);

  // Whether the append's search for key would meet an equal key (what makes
  // a unique index refuse the record). Only for refusesEqual.
  bool MeetsEqual(std::string_view key);
  // The next record number's coded key.
  void Add(std::string_view key);
  // Room for count more keys of bytes bytes together.
  void Reserve(int32_t count, int64_t bytes);
  int32_t Count() const { return int32_t(starts_.size()); }
  // Record numbers in chain order; the keys are dropped.
  std::vector<int32_t> Finish();

 private:
  std::string_view Key(int32_t recordNo) const {
    const uint32_t from = starts_[std::size_t(recordNo)];
    const uint32_t to = std::size_t(recordNo) + 1 < starts_.size() ? starts_[std::size_t(recordNo) + 1]
                                                                    : uint32_t(keys_.size());
    return std::string_view(keys_).substr(from, to - from);
  }
  int Compare(std::string_view key, int32_t recordNo) const;
  // Where the append's search places key in list (and whether it met an
  // equal key on the way).
  int32_t SearchedPos(const TKelpChainList& list, std::string_view key, bool& equalMet) const;
  void InsertSearched(TKelpChainList& list, int32_t recordNo);
  // Record numbers in key order: sorted on the bytes after the prefix all
  // keys share, their next 8 bytes compared as one number first.
  std::vector<int32_t> SortedByBytes() const;
  struct SortEntry;
  void SortFrom(std::vector<SortEntry>& entries, std::size_t from, std::size_t to, std::size_t shared,
                std::size_t depth) const;
  std::vector<int32_t> ReplayByCounts();
  // The byte keys held, for a unique index: while they come in rising
  // order (a table copied in its primary order) a new key is met only if it
  // is not above the greatest; the first that is not makes the hash table.
  bool HoldsBytes(std::string_view key);
  void RememberBytes(int32_t recordNo);
  void GrowSeen();

  TKelpKeyLayout layout_;
  bool descending_;
  bool refusesEqual_;
  bool online_;                      // the list is kept up to date by Add (unique non-byte keys)
  std::string keys_;                 // every key, back to back
  std::vector<uint32_t> starts_;     // by record number: where its key starts
  TKelpChainList list_;              // online: the chain so far
  // Byte keys of an index that refuses equal ones: the greatest so far, and
  // once needed an open-addressed table of (hash << 32 | record number + 1),
  // 0 when free, at most half full.
  int32_t greatest_ = -1;
  std::vector<uint64_t> seen_;
  std::size_t seenCount_ = 0;
};

}  // namespace quillo
