#pragma once
// Record images a short pass over a list read (a filter's index range, the
// footer sums of a few thousand listed orders), kept with the read stamp
// they were read under. One user action walks the same records several
// times (the filter, the untick pass, the footers of each grid): while no
// writer of any process has changed the table since, the next pass takes
// them from memory instead of one file read per scattered record. The file
// bytes are kept as stored (still encrypted); any change of the stamp drops
// them all.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dbengine/table/KelpReadAhead.h"

namespace quillo {

class TKelpPassCache {
 public:
  // What the images of all kept passes may take together.
  static constexpr std::size_t kBudgetBytes = std::size_t(4) << 20;

  // Under the file lock, before the kept images are used or added to: drops
  // them unless they were read under this very stamp (known: the stamp
  // tells other processes' writes; unknown keeps nothing).
  void Check(const TKelpReadStamp& now, bool known);
  bool Usable() const { return usable_; }
  // The kept image of the record at that file offset, nullptr when none.
  const uint8_t* Find(int64_t recordOffset) const;
  // Whether a pass of that many records is short enough to keep; room is
  // made for it by dropping what was kept before when both do not fit.
  bool MakeRoom(std::size_t records, int32_t recordSize);
  // Keeps an image (after MakeRoom for its pass); one already kept stays.
  void Keep(int64_t recordOffset, const uint8_t* image, int32_t recordSize);
  void Clear();

 private:
  TKelpReadStamp stamp_;
  bool usable_ = false;
  std::unordered_map<int64_t, std::size_t> at_;  // record offset -> start in bytes_
  std::vector<uint8_t> bytes_;
};

}  // namespace quillo
