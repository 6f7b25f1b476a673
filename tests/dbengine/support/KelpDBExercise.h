#pragma once
// Reads everything a database file holds through the file I/O object: open,
// options, directory, every table header, record tab, index tab and every
// field of every record; then loads every table through the table I/O (its
// chains, the repair of an append cut short) and appends to it. Used by the
// bad-input tests and the fuzz target.
#include <memory>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"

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

// Every table through the table I/O: each record of each list, its blobs,
// then one appended record of zeros.
inline void LoadEveryTable(TKelpDBFileIO& io) {
  std::vector<std::string> names;
  io.GetTableNames(names);
  for (const std::string& name : names) {
    TKelpTableIO table(io);
    table.SetTableName(name);
    table.Open();
    TFieldBuffers buffers;
    std::vector<std::unique_ptr<TOptimBlobStream>> blobs;
    for (const TKelpFieldDef& def : table.FieldDefs()) {
      if (IsBlobFieldType(def.FieldType)) {
        blobs.push_back(std::make_unique<TOptimBlobStream>());
        buffers.AddBlob(blobs.back().get(), def.FieldType);
      } else {
        buffers.Add(nullptr, def.FieldType, 0).AllocBuffer(GetFieldDataSize(def.FieldType, def.Size));
      }
    }
    for (int l = 0; l < table.ListCount(); ++l) {
      const TKelpIndexList& list = table.IndexList(l);
      for (int32_t p = 0; p < list.Count(); ++p) {
        table.ReadRecord(buffers, list, p);
        for (auto& b : blobs) b->Size();  // loads it
      }
    }
    for (auto& b : blobs) b->Clear();
    try {
      table.AppendRecord(buffers, false);
    } catch (const EDatabaseError& e) {
      // Zeros may clash with a stored key; every other error passes.
      if (std::string(e.what()).rfind("Invalid unique field value", 0) != 0) throw;
    }
    table.Close();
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
  LoadEveryTable(io);
}

}  // namespace quillo::testing
