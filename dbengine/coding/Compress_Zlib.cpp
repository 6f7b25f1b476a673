#include "dbengine/coding/Compress_Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"

namespace quillo {
namespace {

// zlib is fed in slices of this size so progress can be reported between them.
constexpr uInt kSlice = 64 * 1024;
// Deflate never expands more than about 1032:1; a size word beyond this for
// the compressed bytes at hand is forged or damaged.
constexpr int64_t kMaxRatio = 1032;

// The whole of a stream as one block of bytes: memory streams are read in
// place, others are copied.
class WholeStream {
 public:
  // forceCopy: the bytes must outlive changes to the stream (it is also the output).
  WholeStream(TStream& s, bool forceCopy) {
    auto* m = dynamic_cast<TMemoryStream*>(&s);
    if (m && !forceCopy) {
      data_ = m->Memory();
      size_ = m->Size();
    } else {
      s.SetPosition(0);
      copy_.resize(static_cast<std::size_t>(s.Size()));
      s.ReadBuffer(copy_.data(), static_cast<int64_t>(copy_.size()));
      data_ = copy_.data();
      size_ = static_cast<int64_t>(copy_.size());
    }
  }
  const uint8_t* Data() const { return data_; }
  int64_t Size() const { return size_; }

 private:
  std::vector<uint8_t> copy_;
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};

void Empty(TStream& dest) {
  dest.SetSize(0);
  dest.SetPosition(0);
}

[[noreturn]] void DecompressError(const z_stream& z) {
  std::string message = "Decompression error";
  if (z.msg) message += std::string(": ") + z.msg;
  DatabaseError(message);
}

// One deflate state per thread, reset between blobs: a fresh deflateInit and
// deflateEnd for every blob allocates and frees about 256 KB, and the heap
// trim that follows each free costs more than compressing a short memo.
// deflateReset leaves the state as deflateInit made it, so the output is the
// same bytes.
class KeptDeflate {
 public:
  KeptDeflate() = default;
  KeptDeflate(const KeptDeflate&) = delete;
  KeptDeflate& operator=(const KeptDeflate&) = delete;
  ~KeptDeflate() { Drop(); }

  // A state ready for a new stream at this level, or nullptr.
  z_stream* Start(int level) {
    if (ready_ && level_ == level && deflateReset(&z_) == Z_OK) return &z_;
    Drop();
    z_ = z_stream{};
    if (deflateInit(&z_, level) != Z_OK) return nullptr;
    ready_ = true;
    level_ = level;
    return &z_;
  }
  // After an error the state is not trusted again.
  void Drop() {
    if (ready_) deflateEnd(&z_);
    ready_ = false;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
};

// The thread's kept state while no other compression on this thread holds
// it (a progress handler may compress too); else a state of its own.
class DeflateFor {
 public:
  DeflateFor() {
    thread_local KeptDeflate kept;
    thread_local bool busy = false;
    if (!busy) {
      state_ = &kept;
      busy_ = &busy;
      busy = true;
    } else {
      own_ = std::make_unique<KeptDeflate>();
      state_ = own_.get();
    }
  }
  ~DeflateFor() {
    if (busy_) *busy_ = false;
  }
  DeflateFor(const DeflateFor&) = delete;
  DeflateFor& operator=(const DeflateFor&) = delete;
  KeptDeflate& operator*() { return *state_; }

 private:
  KeptDeflate* state_ = nullptr;
  bool* busy_ = nullptr;
  std::unique_ptr<KeptDeflate> own_;
};

}  // namespace

int TCompAlgo_Zlib::ZlibLevel(int level) {
  switch (level) {
    case 0: return 9;
    case 1: return Z_DEFAULT_COMPRESSION;
    case 2:
    case 3: return 1;
    default: return 0;
  }
}

void TCompAlgo_Zlib::EncodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  (void)dataSize;
  if (!source || !dest) DatabaseError("General error");
  CompressStream(*source, *dest, level_);
}

void TCompAlgo_Zlib::DecodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  (void)dataSize;
  if (!source || !dest) DatabaseError("General error");
  DecompressStream(*source, *dest);
}

void TCompAlgo_Zlib::CompressStream(TStream& source, TStream& dest, int level) {
  WholeStream in(source, &source == &dest);
  const int64_t n = in.Size();
  if (n == 0) {
    Empty(dest);
    return;
  }
  if (n > std::numeric_limits<int32_t>::max()) DatabaseError("Compression error: data too large");
  codedSize_ = n;

  DeflateFor held;
  KeptDeflate& kept = *held;
  z_stream* state = kept.Start(ZlibLevel(level));
  if (!state) DatabaseError("Compression error");
  z_stream& z = *state;
  // Room for the size word and the worst case of deflate.
  std::vector<uint8_t> out(4 + deflateBound(&z, static_cast<uLong>(n)));
  z.next_out = out.data() + 4;
  z.avail_out = static_cast<uInt>(out.size() - 4);
  int64_t consumed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    uInt slice = static_cast<uInt>(std::min<int64_t>(n - consumed, kSlice));
    z.next_in = const_cast<Bytef*>(in.Data() + consumed);
    z.avail_in = slice;
    bool last = consumed + slice == n;
    rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      kept.Drop();
      DatabaseError("Compression error");
    }
    consumed += slice - z.avail_in;
    DoEncodeProgress(ProgressPercent(consumed, codedSize_));
  }
  const int64_t streamSize = static_cast<int64_t>(z.total_out);

  Empty(dest);
  uint8_t word[4];
  if (streamSize >= n) {
    // Not shorter: keep the bytes as they are behind a negative size.
    PutLE32(word, static_cast<uint32_t>(-static_cast<int32_t>(n)));
    dest.WriteBuffer(word, 4);
    dest.WriteBuffer(in.Data(), n);
  } else {
    PutLE32(out.data(), static_cast<uint32_t>(n));
    dest.WriteBuffer(out.data(), 4 + streamSize);
  }
}

void TCompAlgo_Zlib::DecompressStream(TStream& source, TStream& dest) {
  WholeStream in(source, false);
  if (in.Size() == 0) {
    Empty(dest);
    return;
  }
  if (in.Size() < 4) DatabaseError("Stream read error");
  const int64_t n = static_cast<int32_t>(GetLE32(in.Data()));
  const uint8_t* body = in.Data() + 4;
  const int64_t bodySize = in.Size() - 4;
  codedSize_ = bodySize;

  if (n < 0) {
    // Stored as is: the size word must describe exactly the bytes behind it.
    if (-n != bodySize) DatabaseError("Decompression error: stored size does not match the data");
    std::vector<uint8_t> copy(body, body + bodySize);  // source and dest may be one stream
    Empty(dest);
    dest.WriteBuffer(copy.data(), bodySize);
    dest.SetPosition(0);
    return;
  }
  if (n > bodySize * kMaxRatio + 64)
    DatabaseError("Decompression error: stored size does not match the data");

  z_stream z{};
  if (inflateInit(&z) != Z_OK) DatabaseError("Decompression error");
  // Grow the output as the data really inflates, never beyond the size word.
  std::vector<uint8_t> out(static_cast<std::size_t>(std::min<int64_t>(n, bodySize * 4 + 4096)));
  int64_t consumed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (static_cast<int64_t>(z.total_out) == static_cast<int64_t>(out.size())) {
      if (static_cast<int64_t>(out.size()) == n) {
        // Full but the stream goes on: more data than the size word says.
        // One spare byte tells a longer stream from one that just ends here.
        uint8_t spare;
        z.next_out = &spare;
        z.avail_out = 1;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END && z.total_out == static_cast<uLong>(n)) break;
        inflateEnd(&z);
        DatabaseError("Decompression error: more data than the stored size");
      }
      out.resize(static_cast<std::size_t>(std::min<int64_t>(n, int64_t(out.size()) * 2)));
    }
    uInt slice = static_cast<uInt>(std::min<int64_t>(bodySize - consumed, kSlice));
    z.next_in = const_cast<Bytef*>(body + consumed);
    z.avail_in = slice;
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(std::min<int64_t>(int64_t(out.size()) - int64_t(z.total_out),
                                                      std::numeric_limits<uInt>::max()));
    const uLong outBefore = z.total_out;
    rc = inflate(&z, Z_NO_FLUSH);
    consumed += slice - z.avail_in;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      z_stream failed = z;
      inflateEnd(&z);
      DecompressError(failed);
    }
    if (rc != Z_STREAM_END && slice - z.avail_in == 0 && z.total_out == outBefore) {
      // No progress with the output not full: the input is used up before
      // the end of the stream, so the data is cut short.
      inflateEnd(&z);
      DatabaseError("Stream read error");
    }
    DoDecodeProgress(ProgressPercent(consumed, codedSize_));
  }
  const int64_t produced = static_cast<int64_t>(z.total_out);
  inflateEnd(&z);
  if (produced != n) DatabaseError("Stream read error");
  Empty(dest);
  dest.WriteBuffer(out.data(), n);
  dest.SetPosition(0);
}

}  // namespace quillo
