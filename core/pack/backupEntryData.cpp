// Data blocks: "EC2" and a zero byte, then chunks until one of length 0.
#include <zlib.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/pack/backup.h"
#include "core/pack/backupRead.h"

namespace quillo {

using namespace backup_detail;

namespace {

constexpr char kBlockMagic[4] = {'E', 'C', '2', '\0'};

[[noreturn]] void BlockInvalid() { throw EBackupError(BackupErrorText(beInvalidArchiveType)); }

// Inflates one chunk, a whole zlib stream, into out. None when the stream is
// damaged, does not end inside the chunk, or needs more than out holds.
std::optional<std::size_t> InflateChunk(const char* in, std::size_t inSize, char* out,
                                        std::size_t outSize) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
  zs.avail_in = static_cast<uInt>(inSize);
  zs.next_out = reinterpret_cast<Bytef*>(out);
  zs.avail_out = static_cast<uInt>(outSize);
  int rc = inflate(&zs, Z_FINISH);
  std::size_t produced = outSize - zs.avail_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return produced;
}

}  // namespace

void TBackupFile::ReadEntryData(std::istream& Source, std::ostream* Destination, bool Write) {
  BlockSink sink = [Destination](const char* data, std::size_t size) {
    Destination->write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(*Destination);
  };
  bool toFile = dynamic_cast<std::ofstream*>(Destination) != nullptr;
  ReadBlock(Source, Destination ? &sink : nullptr, Write, toFile);
}

bool TBackupFile::ReadBlock(std::istream& source, const BlockSink* sink, bool write, bool toFile) {
  char magic[4];
  ReadExact(source, magic, sizeof magic);
  if (std::memcmp(magic, kBlockMagic, sizeof magic) != 0) BlockInvalid();

  std::vector<char> in(kChunkSize), out(kChunkSize);
  while (continue_) {
    int32_t n = ReadInt32(source);
    // A chunk must fit the reader's buffers; INT_MIN has no positive size.
    if (n == INT32_MIN || n > kChunkSize || n < -kChunkSize) BlockInvalid();
    std::size_t size = static_cast<std::size_t>(n < 0 ? -n : n);
    std::size_t written = 0;
    if (n != 0 && write) {
      ReadExact(source, in.data(), size);
      const char* bytes = in.data();
      if (n > 0) {
        std::optional<std::size_t> produced = InflateChunk(in.data(), size, out.data(), out.size());
        if (!produced) {
          errorCode_ = beCompressionError;
          continue_ = false;
          return false;
        }
        bytes = out.data();
        size = *produced;
      }
      if (sink && size > 0 && !(*sink)(bytes, size)) {
        throw EBackupError(BackupErrorText(beCannotReadFile));
      }
      written = size;
    } else if (n != 0) {
      SkipExact(source, size);
    }

    if (Ui.ProcessMessages) Ui.ProcessMessages();
    if (toFile) {
      restoredSize_ += static_cast<int64_t>(written);
      if (OnProgress) OnProgress(*this, currentFile_, ProgressPercent(), continue_);
    }
    if (n == 0) return true;
  }
  return false;
}

int TBackupFile::ProgressPercent() const {
  // A damaged total must not divide by zero or push the percentage out of range.
  if (totalSize_ <= 0) return 0;
  double percent = std::nearbyint(static_cast<double>(restoredSize_) / totalSize_ * 100.0);
  if (percent < 0) return 0;
  if (percent > 100) return 100;
  return static_cast<int>(percent);
}

}  // namespace quillo
