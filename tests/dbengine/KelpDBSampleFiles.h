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
  std::vector<uint8_t> image(size_t(RecordSizeOf(t.Header)), 0);
  PutLE32(image.data(), uint32_t(autoInc));
  std::memcpy(image.data() + 4, text.data(), std::min<size_t>(text.size(), 10));
  t.Header.LastAutoInc = std::max(t.Header.LastAutoInc, autoInc);
  int32_t n = t.Header.RecordCount;
  AppendRecordPlacement(io, t, image, {{4 + 11, blob}});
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
// memory stream.
inline std::string SampleDatabaseBytes() {
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.CreateDatabase(name, false, 0, "ZLIB", false, "Blowfish", "", false);
    io.Open(name, mtMemory, false);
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
