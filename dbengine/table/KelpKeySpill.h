#pragma once
// The coded keys of a bulk append, kept in a temporary file until their
// index's chain is worked out: an index is ordered only once every record is
// in, and holding every index's keys in memory until then made a table's
// keys (a collation sort key for each text of each index) the peak of a
// rebuild. Each index's keys are written in pieces of their own and read
// back, one index at a time, in the order they came.
//
// The file has no name (or loses it at once): nothing is left behind when
// the process stops, and it is never part of a database.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TKelpKeySpill {
 public:
  // A temporary file in folder, which must be writable.
  explicit TKelpKeySpill(const std::string& folder);
  ~TKelpKeySpill();
  TKelpKeySpill(const TKelpKeySpill&) = delete;
  TKelpKeySpill& operator=(const TKelpKeySpill&) = delete;

  // Drops every key held; then there are `streams` empty streams (one per
  // index).
  void Start(std::size_t streams);
  void Add(std::size_t stream, std::string_view key);
  int32_t Count(std::size_t stream) const { return streams_[stream].Count; }
  // The bytes of the stream's keys together.
  int64_t KeyBytes(std::size_t stream) const { return streams_[stream].KeyBytes; }
  // take(key) for each key of stream, in the order they were added.
  void ForEach(std::size_t stream, const std::function<void(std::string_view)>& take);

 private:
  struct Extent {
    int64_t At;
    uint32_t Size;
  };
  struct Stream {
    std::string Pending;  // keys not yet written, each after its length
    std::vector<Extent> Written;
    int32_t Count = 0;
    int64_t KeyBytes = 0;
  };
  void Write(Stream& stream);

  static constexpr std::size_t kPieceSize = std::size_t(64) << 10;
  std::string folder_;
  int fd_ = -1;
  int64_t end_ = 0;
  std::vector<Stream> streams_;
};

}  // namespace quillo
