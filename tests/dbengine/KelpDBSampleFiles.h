#pragma once
// Small valid database files built through the writer, for the layout and
// bad-input tests and as seeds of the fuzz target.
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>

#include "dbengine/KelpDBFileIO.h"
#include "dbengine/KelpDBHelpers.h"
#include "dbengine/KelpDBPlacement.h"
#include "platform/ByteCoding.h"

namespace quillo::testing {

inline std::string BytesOf(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

inline void LoadBytes(TMemoryStream& stream, const std::string& bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  stream.SetPosition(0);
}

// Appends one record of table tableNo holding autoInc, the text and one blob,
// linking it last in every index's key-order chain.
inline void AppendSample(TKelpDBFileIO& io, TKelpTablePlacement& t, int32_t autoInc, const std::string& text,
                         const std::string& blob) {
  const bool encrypt = io.Options().Encrypt, compress = io.Options().CompressBlob;
  std::vector<uint8_t> image(size_t(RecordSizeOf(t.Header)), 0);
  PutLE32(image.data(), uint32_t(autoInc));
  std::memcpy(image.data() + 4, text.data(), std::min<size_t>(text.size(), 10));
  io.EncodeBuffer(image.data(), image.data(), encrypt, 4);
  io.EncodeBuffer(image.data() + 4, image.data() + 4, encrypt, 11);
  TMemoryStream plain, coded;
  if (!blob.empty()) plain.WriteBuffer(blob.data(), int64_t(blob.size()));
  io.EncodeStream(plain, coded, encrypt, compress);
  t.Header.LastAutoInc = std::max(t.Header.LastAutoInc, autoInc);
  int32_t n = t.Header.RecordCount;
  AppendRecordPlacement(io, t, image, {{4 + 11, BytesOf(coded)}});
  for (size_t i = 0; i < t.Header.Indexes.size(); ++i) {
    uint8_t item[8];
    PutLE32(item, uint32_t(n));
    PutLE32(item + 4, 0xFFFFFFFFu);
    io.WriteBuffer(item, IndexTabItemPos(t.IndexTabChunks[i], n), 8);
    if (n > 0) {
      PutLE32(item, uint32_t(n));
      io.WriteBuffer(item, IndexTabItemPos(t.IndexTabChunks[i], n - 1) + 4, 4);
    }
  }
}

// Table "T" (ID AutoInc, Name String 10, Memo) with three records, in a
// memory stream; optionally with compressed blobs and encrypted data under
// the empty password.
inline std::string SampleDatabaseBytes(bool coded = false) {
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.CreateDatabase(name, coded, 0, "ZLIB", coded, "Blowfish", "", false);
    io.Open(name, mtMemory, false);
    io.CheckPassword("");
    io.CreateTable("T", {{"ID", ftAutoInc, 0, 0}, {"Name", ftString, 10, 0}, {"Memo", ftMemo, 0, 0}});
    io.CreateIndex("T", "ByName", tiCaseInsensitive, {"Name"});
    auto t = LoadTablePlacement(io, 0);
    AppendSample(io, t, 1, "alpha", "first memo");
    AppendSample(io, t, 2, "beta", std::string(100, 'b'));
    AppendSample(io, t, 3, "gamma", "");
    io.Close();
  }
  UnregisterMemoryDBStream(name);
  return BytesOf(stream);
}

}  // namespace quillo::testing
