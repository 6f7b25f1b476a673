#pragma once
// Stored record images read in runs under one file lock, and the few records
// a dataset's navigation will ask for next, kept with what the table looked
// like when they were read: the table I/O's load, the in-process change
// counter of the table and the change count every writer of any process
// moves before it writes. While all three still hold, the kept images are
// the file's current bytes, so a record read again needs neither the lock
// nor the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dbengine/table/KelpIndexList.h"

namespace quillo {

// Where the images of a run of records landed: one read for records lying
// next to each other in the file, each image decoded where it landed.
struct TKelpImageReads {
  std::vector<const uint8_t*> Image;  // by item
  std::vector<uint8_t> Single;        // images read alone, recordSize each by item
  std::vector<std::vector<uint8_t>> Spans;
  std::vector<int64_t> SpanStart;  // file offset of each span's first byte
  std::size_t SpanCount = 0;
};

struct TKelpReadStamp {
  int LoadCount = -1;
  uint64_t Generation = 0;
  uint64_t Change = 0;
  bool operator==(const TKelpReadStamp&) const = default;
};

class TKelpReadAhead {
 public:
  static constexpr int32_t kRecords = 32;

  // The kept image of that record (recordSize bytes), nullptr when it is
  // not kept.
  const uint8_t* Find(const TKelpListItem& item, int32_t recordSize);
  void Clear();
  // Nothing kept from now on.
  bool Empty() const { return items_.empty(); }

  // What the next fill holds; Reads is filled by the table I/O.
  std::vector<TKelpListItem>& Items() { return items_; }
  TKelpImageReads& Reads() { return reads_; }
  // The file's bytes from `start` on, read with the records: the records
  // of a short list (a detail range) are followed in the file by those the
  // next short list of its kind shows. Up to kFollowing such windows.
  static constexpr std::size_t kFollowing = 8;
  std::vector<uint8_t>* NewFollowing(int64_t start);
  // Whether those bytes are kept already.
  bool Holds(int64_t offset, int32_t size) const;
  // The file's bytes offset .. offset + size - 1 when one kept read holds
  // them all (a span with the gaps between its records, a record read
  // alone, a following window), else nullptr. Kept as they were read: the
  // caller checks the stamp.
  const uint8_t* Bytes(int64_t offset, int64_t size, int32_t recordSize) const;
  // A write of ours under the lock put these bytes at offset: every kept
  // copy of them becomes the file's bytes again (the writer then stamps the
  // read-ahead afresh instead of dropping it).
  void Overwrite(int64_t offset, const uint8_t* bytes, int64_t size, int32_t recordSize);
  TKelpReadStamp Stamp;
  // The list position last asked for, so a backward walk reads backwards.
  int32_t LastPos = -1;

 private:
  std::vector<TKelpListItem> items_;
  TKelpImageReads reads_;
  std::size_t hint_ = 0;  // where the last record found was
  struct Window {
    int64_t Start = 0;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Window> following_;  // reused: only the first followingCount_ count
  std::size_t followingCount_ = 0;
};

}  // namespace quillo
