#pragma once
// The stored bytes of tab items past a table's record count: an append
// overwrites the next item of the record tab and of every index tab, and its
// journal needs each item's old bytes. Reading them item by item costs a
// read per tab and append; instead the rest of an item's chunk is read once
// (or known as the zeros a fresh chunk was written with) and kept while the
// table is as this table I/O's own appends left it: the same load and the
// record count its last append wrote. Any other change to the table reloads
// it or moves the count, which drops what is kept. Only items at or past the
// count are ever asked for, so what an append writes needs no copy here.
#include <cstdint>
#include <vector>

namespace quillo {

class TKelpTabTails {
 public:
  // Drops everything unless the table is as the last append left it.
  void Check(int loadCount, int32_t recordCount) {
    if (loadCount != load_ || recordCount != count_) spans_.clear();
  }
  // After an append that succeeded: the table as it now is.
  void Appended(int loadCount, int32_t recordCount) {
    load_ = loadCount;
    count_ = recordCount;
  }
  // Tab 0 is the record tab, tab i + 1 index i's. The kept bytes of
  // [pos, pos + length), or null.
  const uint8_t* Find(std::size_t tab, int64_t pos, int64_t length) const {
    if (tab >= spans_.size()) return nullptr;
    const Span& s = spans_[tab];
    if (pos < s.Pos || pos + length > s.Pos + int64_t(s.Bytes.size())) return nullptr;
    return s.Bytes.data() + (pos - s.Pos);
  }
  // Keeps bytes at pos for the tab, in place of what it kept before.
  void Keep(std::size_t tab, int64_t pos, std::vector<uint8_t> bytes) {
    if (tab >= spans_.size()) spans_.resize(tab + 1);
    spans_[tab] = {pos, std::move(bytes)};
  }

 private:
  struct Span {
    int64_t Pos = 0;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Span> spans_;
  int load_ = -1;
  int32_t count_ = -1;
};

}  // namespace quillo
