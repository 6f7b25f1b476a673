#pragma once
// What the parts of the table I/O share: coding helpers over memory streams
// and the decoded record. Private to KelpTableIO*.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/Stream.h"

namespace quillo {
namespace kelptableio {

constexpr int kVerifyRetries = 3;

enum SearchMode { kStopAtEqual = 0, kFirstEqual = 1, kLastEqual = 2 };

inline std::string StreamBytes(TMemoryStream& m) {
  return std::string(reinterpret_cast<const char*>(m.Memory()), std::size_t(m.Size()));
}

inline std::string EncodeBytes(TKelpDBFileIO& io, const std::string& plain, bool encrypt, bool compress) {
  TMemoryStream source, dest;
  source.WriteString(plain);
  io.EncodeStream(source, dest, encrypt, compress);
  return StreamBytes(dest);
}

inline std::string DecodeBytes(TKelpDBFileIO& io, const std::string& coded, bool encrypt, bool compress) {
  TMemoryStream source, dest;
  source.WriteString(coded);
  io.DecodeStream(source, dest, encrypt, compress);
  return StreamBytes(dest);
}

inline std::string ReadBlobBytes(TKelpDBFileIO& io, int64_t descriptorPos, bool encrypt, bool compress) {
  TMemoryStream dest;
  io.ReadBlobData(dest, descriptorPos, {.IsBlob = true, .Encrypt = encrypt, .Compress = compress});
  return StreamBytes(dest);
}

// A blob area in one write: the stored bytes, then the zeros that fill it.
inline void WriteBlobArea(TKelpDBFileIO& io, int32_t offset, const std::string& coded) {
  std::string area = coded;
  area.append(std::size_t(BlobAreaPadding(int32_t(coded.size()))), '\0');
  io.WriteBuffer(area.data(), offset, area.size());
}

[[noreturn]] inline void InvalidFile(const TKelpDBFileIO& io) { InvalidDatabaseFile(io.FileName()); }

}  // namespace kelptableio

struct TKelpTableIO::PlainRecord {
  std::vector<uint8_t> image;      // decoded slots; blob slots hold their descriptors
  std::vector<std::string> blobs;  // decoded blob data by field number
};

}  // namespace quillo
