#pragma once
// Reads everything a database file holds through the file I/O object: open,
// options, directory, every table header, record tab, index tab and every
// field of every record. Used by the bad-input tests and the fuzz target.
#include <string>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"

namespace quillo::testing {

inline void ReadEverything(TKelpDBFileIO& io) {
  io.CheckPassword("");
  std::vector<std::string> names;
  io.GetTableNames(names);
  std::string text;
  io.GetComments(text, "");
  io.GetExtData(text);
  TMemoryStream value;
  for (int t = 0; t < io.Directory().Count; ++t) {
    TKelpTableHeader h;
    io.ReadTableHeader(t, h);
    TRecordTabItems records;
    TIntegerAry chunks;
    io.LoadRecordTab(h, records, chunks);
    for (std::size_t i = 0; i < h.Indexes.size(); ++i) {
      if (h.Indexes[i].TabOffset == 0 || h.RecordCount == 0) continue;
      TIntegerAry indexChunks;
      TIndexTabItems items;
      io.LoadIndexTab(h, int(i), indexChunks, items);
    }
    for (std::size_t n = 0; n < records.size(); ++n) {
      if (records[n].Deleted) continue;
      int32_t itemPos = chunks[n / 1024] + int32_t(n % 1024) * 5 + 4;
      int32_t fieldOffset = 0;
      for (const auto& f : h.Fields) {
        bool blob = IsBlobFieldType(f.FieldType);
        int32_t slot = FieldSlotSize(f);
        bool coded = f.DataProcessing == 0;
        io.ReadFieldData(value, itemPos, fieldOffset,
                         {.IsBlob = blob,
                          .Size = slot,
                          .Encrypt = coded && io.Options().Encrypt,
                          .Compress = blob && coded && io.Options().CompressBlob});
        fieldOffset += slot;
      }
    }
  }
}

// Opens bytes as a memory database and reads everything; database errors pass.
inline void ExerciseDatabaseBytes(const std::string& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  std::string name = RegisterMemoryDBStream(&stream);
  struct Unregister {
    std::string name;
    ~Unregister() { UnregisterMemoryDBStream(name); }
  } unregister{name};
  TKelpDBFileIO io(nullptr, mtMemory);
  io.Open(name, mtMemory, false);
  ReadEverything(io);
}

}  // namespace quillo::testing
