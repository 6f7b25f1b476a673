#pragma once
// One record order of a table in memory: a list of (record offset, record
// number) items that supports reading, inserting and removing at a position
// and finding where a record number sits, all without walking the whole list.
// Items live in blocks of at most kMaxBlock; a prefix table of block starts
// turns a position into a block, and a map from record number to block turns a
// record into a position. Each record number may appear at most once.
//
// Copies share: the blocks and the pages of the record map are shared between
// a list and its copies until one of them changes one (copy on write), so
// copying a list costs a pointer per block, not a slot per record, and a
// short list (a range, a filter result) maps only the pages it touches.
//
// A list filled in one go (Assign, Append) builds its record map only when a
// record is first looked up: showing a table in key order never needs it.
//
// A list may also be promised: it knows its length and takes its items from a
// source as positions are first read (the first screen reads 40 of 100 000);
// every other use takes the rest first. Copies share the source.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace quillo {

struct TKelpListItem {
  int32_t RecordOffset = 0;
  int32_t RecordNo = 0;
  bool operator==(const TKelpListItem&) const = default;
};

// Hands a promised list its items in order, as far as they are wanted.
class TKelpListSource {
 public:
  virtual ~TKelpListSource() = default;
  // Makes the first `wanted` items ready; fewer only when the source ends.
  virtual void Produce(int32_t wanted) = 0;
  virtual bool Ended() const = 0;
  const std::vector<TKelpListItem>& Items() const { return items_; }

 protected:
  std::vector<TKelpListItem> items_;
};

class TKelpIndexList {
 public:
  // A promised list answers its promise until the source ends short of it (a
  // damaged chain): from then on, the items it got.
  int32_t Count() const { return tail_ ? promised_ : count_; }
  TKelpListItem operator[](int32_t pos) const;
  // Inserts before pos (pos = Count appends).
  void Insert(int32_t pos, const TKelpListItem& item);
  void Add(const TKelpListItem& item) { Insert(count_, item); }
  void Delete(int32_t pos);
  // Moves the item at from so that it ends at position to.
  void Move(int32_t from, int32_t to);
  void Clear();
  // Replaces the content; the items must have distinct record numbers.
  void Assign(const std::vector<TKelpListItem>& items);
  // Adds items at the end while a list is filled in one go (blocks half
  // full, as Assign builds them); the record map waits for the first lookup.
  void Append(const TKelpListItem* items, std::size_t count);
  void Append(const TKelpListItem& item) { Append(&item, 1); }
  // Empties the list and promises count items, taken from source on demand.
  void Promise(std::shared_ptr<TKelpListSource> source, int32_t count);
  bool Promised() const { return tail_ != nullptr; }
  // Position of the record, -1 when it is not in the list. A list filled in
  // one go answers its first lookups without its record map: the record
  // looked up last is checked where it was (a write that modifies one record
  // finds it there again), any other record by one pass over the items. The
  // map is built at the second record that needs a pass: building it touches
  // ~5 bytes a record, a pass reads 8.
  int32_t PosOfRecord(int32_t recordNo) const;
  // PosOfRecord in each of count lists. Each lookup is a chain of loads (map
  // page, block, items) that miss the CPU cache in large lists; the lists'
  // chains do not depend on each other, so each link is fetched for all of
  // them before the next and the misses overlap.
  static void PositionsOf(const TKelpIndexList* lists, std::size_t count, int32_t recordNo, int32_t* positions);
  // Builds the record map now when it waits for the first lookup, so copies
  // taken afterwards share its pages instead of each building its own.
  void MapRecords() const {
    FillAll();
    if (!mapped_) BuildMap();
  }
  std::vector<TKelpListItem> ToVector() const;

  // Reads items by position for one run of reads close together (a binary
  // search): it keeps the block of its last read, so a read that lands in the
  // same block goes straight to the item. Valid while the list is unchanged.
  class Reader {
   public:
    explicit Reader(const TKelpIndexList& list) : list_(list) {}
    TKelpListItem operator[](int32_t pos) {
      if (pos >= first_ && pos < end_) return items_[pos - first_];
      return Locate(pos);
    }
    // Starts fetching the item at pos into the CPU cache when it lies in the
    // kept block (the lower probes of a search all do).
    void Prefetch(int32_t pos) const {
      if (pos >= first_ && pos < end_) __builtin_prefetch(items_ + (pos - first_));
    }

   private:
    TKelpListItem Locate(int32_t pos);
    const TKelpIndexList& list_;
    const TKelpListItem* items_ = nullptr;
    int32_t first_ = 0, end_ = 0;  // positions the kept block holds
  };

 private:
  static constexpr int32_t kMaxBlock = 512;
  static constexpr int kPageBits = 10;  // record numbers per map page: 1024
  using Block = std::vector<TKelpListItem>;
  // Record number -> block id (-1 = absent), and the item's place in its
  // block when it was mapped: a hint, as items put in before it since have
  // moved it on a little; kept to two places in a byte (blocks hold 512).
  struct MapPage {
    MapPage() { std::fill(std::begin(Block), std::end(Block), -1); }
    static uint8_t SlotHint(std::size_t slot) { return uint8_t(std::min<std::size_t>(slot / 2, 255)); }
    std::size_t SlotNear(std::size_t at) const { return std::size_t(Slot[at]) * 2; }
    int32_t Block[1 << kPageBits];
    uint8_t Slot[1 << kPageBits] = {};
  };
  // Block ordinal holding pos (pos < count_), found in the prefix table.
  int32_t BlockAt(int32_t pos) const;
  void Renumber(int32_t fromOrdinal);
  // The block, its own copy first when a copy of the list shares it.
  Block& WritableBlock(int32_t blockId);
  void MapRecord(int32_t recordNo, int32_t blockId, std::size_t slot) const;
  // The record's block id (-1 = absent) and its place there when mapped.
  int32_t MappedBlock(int32_t recordNo, std::size_t& slot) const;
  // The record map of every item, when it was left out by Append or Assign.
  void BuildMap() const;
  // PosOfRecord of a list without its map: the last answer when it still
  // holds, else a pass over the items while passes are cheaper than the map
  // (-2: build the map and look there).
  int32_t PosUnmapped(int32_t recordNo) const;
  // The record within the block holding pos (clamped to the list), or -1.
  int32_t PosInBlockAt(int32_t pos, int32_t recordNo) const;
  int32_t NewBlock();
  void AppendItems(const TKelpListItem* items, std::size_t count);
  // Takes items from the source up to position wanted (in runs), or all.
  // Filling changes nothing a caller sees but Count after a short source, so
  // the const readers fill in place.
  void Fill(int32_t wanted) const;
  void FillAll() const {
    if (tail_) Fill(promised_);
  }

  std::vector<std::shared_ptr<Block>> pool_;     // by block id; null for a free id
  std::vector<int32_t> freeIds_;                 // ids of emptied blocks
  std::vector<int32_t> order_;                   // block ids in list order
  std::vector<int32_t> ordinal_;                 // by block id: place in order_
  std::vector<int32_t> starts_;                  // by ordinal: position of the block's first item
  // Record number -> block id (-1 = absent), by page; built on first lookup
  // when mapped_ is false (a lookup on a const list fills it in place).
  mutable std::vector<std::shared_ptr<MapPage>> pages_;
  mutable bool mapped_ = true;
  // Unmapped lookups: the last record found and where, and the passes made.
  mutable int32_t lastRecord_ = -1, lastPos_ = -1;
  mutable int32_t passes_ = 0;
  int32_t count_ = 0;
  std::shared_ptr<TKelpListSource> tail_;  // set while items are still to come
  int32_t promised_ = 0;
};

}  // namespace quillo
