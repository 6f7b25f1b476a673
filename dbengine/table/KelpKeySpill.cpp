/*
 * Holds each stream's keys as a length, then the key bytes, in a pending buffer; once that buffer
 * reaches kPieceSize it is written at the file's end and remembered as an extent of that stream.
 * Pieces of different streams interleave in one file, so each stream keeps its own extent list.
 * Start resets the streams and writes from offset 0 again; ForEach reads a stream's extents back
 * in order, then its unwritten tail.
 */
#include "dbengine/table/KelpKeySpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dbengine/file/KelpDBStream.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {
// A file without a name where the system allows it; else a named one whose
// name goes at once.
int OpenNamelessFile(const std::string& folder) {
  // O_TMPFILE gives a file with no name at all; where the system refuses it, a named file is made
  // instead.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/KKSXXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // The name goes at once, so the open descriptor is the file's only reference.
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

// Seven bits per byte, low bits first, the high bit set while more follow: 300 becomes 0xAC 0x02.
void PutLength(std::string& out, uint32_t n) {
  while (n >= 0x80) {
    out.push_back(char((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(char(n));
}
}  // namespace

TKelpKeySpill::TKelpKeySpill(const std::string& folder) : folder_(folder) {
  fd_ = OpenNamelessFile(folder);
  if (fd_ < 0) DatabaseError("Cannot create a temporary file in \"" + folder + "\". " + std::strerror(errno));
}

TKelpKeySpill::~TKelpKeySpill() { ::close(fd_); }

void TKelpKeySpill::Start(std::size_t streams) {
  streams_.clear();
  streams_.resize(streams);
  end_ = 0;  // the file's old pieces are written over, never read again
}

void TKelpKeySpill::Add(std::size_t stream, std::string_view key) {
  Stream& s = streams_[stream];
  PutLength(s.Pending, uint32_t(key.size()));
  s.Pending.append(key);
  ++s.Count;
  s.KeyBytes += int64_t(key.size());
  // The check comes after the append, so a piece can exceed kPieceSize by up to one key and its
  // length.
  if (s.Pending.size() >= kPieceSize) Write(s);
}

void TKelpKeySpill::Write(Stream& stream) {
  if (stream.Pending.empty()) return;
  WriteScratchAt(fd_, stream.Pending.data(), int64_t(stream.Pending.size()), end_, folder_ + "/(temporary keys)");
  // The extent is recorded before end_ moves, so it starts where this piece was written.
  stream.Written.push_back({end_, uint32_t(stream.Pending.size())});
  end_ += int64_t(stream.Pending.size());
  stream.Pending.clear();
}

void TKelpKeySpill::ForEach(std::size_t stream, const std::function<void(std::string_view)>& take) {
  Stream& s = streams_[stream];
  std::string piece;
  auto walk = [&](std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      uint32_t n = 0;
      // Reads back the length written by PutLength.
      for (int shift = 0;; shift += 7) {
        const auto b = uint8_t(bytes[at++]);
        n |= uint32_t(b & 0x7f) << shift;
        if (b < 0x80) break;
      }
      take(bytes.substr(at, n));
      at += n;
    }
  };
  for (const Extent& extent : s.Written) {
    piece.resize(extent.Size);
    if (ReadFileAt(fd_, piece.data(), extent.Size, extent.At) != int64_t(extent.Size))
      DatabaseError("Cannot read a temporary file in \"" + folder_ + "\". " + std::strerror(errno));
    walk(piece);
  }
  // The unwritten tail comes last, as its keys were added after every written piece.
  walk(s.Pending);
}

}  // namespace quillo
