#pragma once
// Per-index cache of coded keys by record number, bounded in bytes.
//
// A binary search over N keys probes the same few keys near the top of its
// search tree every time and the deeper ones rarely; keeping every key a
// search ever decoded grows with the table (tens of MB at 100 000 records
// and 26 indexes). So the cache keeps two generations: new keys go into the
// newer one; when it holds its budget, it becomes the older one and the
// older one is dropped. A key found in the older generation moves to the
// newer, so keys that keep being probed stay while the rest ages out. A key
// that is not cached is read from the file again, as on the first probe.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TKelpKeyCache {
 public:
  // Bytes of keys one generation holds before it ages (both together hold
  // at most twice this, plus a small table per generation).
  static constexpr std::size_t kGenerationBytes = std::size_t(64) << 10;

  explicit TKelpKeyCache(std::size_t generationBytes = kGenerationBytes) : budget_(generationBytes) {}

  bool Has(int32_t recordNo) const { return now_.Ref(recordNo) != 0 || old_.Ref(recordNo) != 0; }
  // The key, empty when not cached. Valid until the next Put, Take or Forget.
  std::string_view Get(int32_t recordNo) const {
    std::string_view key;
    Find(recordNo, key);
    return key;
  }
  // Get for a record that may not be cached: false when it is not.
  bool Find(int32_t recordNo, std::string_view& key) const {
    return now_.Find(recordNo, key) || old_.Find(recordNo, key);
  }
  // Find, moving a key of the older generation into the newer (it is in
  // use). The view is valid until the next Put, Take or Forget.
  bool Take(int32_t recordNo, std::string_view& key);
  void Put(int32_t recordNo, std::string_view key);
  void Forget(int32_t recordNo);
  void Clear();
  // Bytes held (keys, their lengths and the tables), for the benchmarks.
  std::size_t Footprint() const { return now_.Footprint() + old_.Footprint(); }

 private:
  // Keys in one byte arena (a 4-byte length, then the key), found through an
  // open-addressing table of (record number, arena offset + 1).
  class Generation {
   public:
    uint32_t Ref(int32_t recordNo) const {
      const Slot* s = Lookup(recordNo);
      return s ? s->Ref : 0;
    }
    bool Find(int32_t recordNo, std::string_view& key) const {
      const uint32_t ref = Ref(recordNo);
      if (ref == 0) return false;
      key = KeyAt(ref);
      return true;
    }
    std::string_view KeyAt(uint32_t ref) const {
      const char* at = arena_.data() + ref - 1;
      uint32_t len;
      std::memcpy(&len, at, 4);
      return std::string_view(at + 4, len);
    }
    // Stores the key (the record must not be in this generation).
    std::string_view Add(int32_t recordNo, std::string_view key);
    void Remove(int32_t recordNo);
    void Clear();
    std::size_t LiveBytes() const { return arena_.size() - garbage_; }
    std::size_t Count() const { return count_; }
    std::size_t Footprint() const { return arena_.capacity() + slots_.capacity() * sizeof(Slot); }

   private:
    struct Slot {
      int32_t RecordNo = -1;  // -1: empty
      uint32_t Ref = 0;
    };
    std::size_t Home(int32_t recordNo) const {
      return (uint32_t(recordNo) * 2654435761u) & (slots_.size() - 1);
    }
    const Slot* Lookup(int32_t recordNo) const;
    void Grow();
    void Compact();
    std::vector<Slot> slots_;  // a power of two in size, at most half used
    std::size_t count_ = 0;
    std::string arena_;
    std::size_t garbage_ = 0;
  };

  void Age();
  std::size_t budget_;
  Generation now_, old_;
};

}  // namespace quillo
