/*
 * Rebuilds the database behind source in a fresh memory stream and returns its bytes. A new file
 * is made with source's options and the given password, and its comments and extra data are copied
 * over. The first pass recreates every table with its indexes. Only then does the second pass copy
 * each table's records, in the order of one of its index lists, through ordinary appends, and
 * raise the table's LastAutoInc when the source's is higher. The Registered guard removes the
 * stream's name on every exit path, exceptions included.
 */
#pragma once
// The compaction as it was first written, kept as the reference the faster
// rebuild must match byte for byte: every live record is appended in turn to
// an empty copy of the database in memory, each append keeping every index
// chain in order on its own.
#include <memory>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/data/FieldType.h"
#include "platform/files/Stream.h"

namespace quillo::testing {

// The bytes a compaction of source (open, keyed with password) produces,
// options filler aside (it is drawn afresh for every new file).
inline std::string PerRecordCompaction(TKelpDBFileIO& source, const std::string& password) {
  TMemoryStream built;
  // Declared before the inner block, so its destructor runs only after target is closed and the
  // returned bytes are already taken.
  struct Registered {
    std::string name;
    ~Registered() { UnregisterMemoryDBStream(name); }
  } registered{RegisterMemoryDBStream(&built)};
  const std::string& name = registered.name;
  {
    const TKelpOptions& o = source.Options();
    TKelpDBFileIO creator(nullptr, mtMemory);
    // The source's integer option flags become the creator's bools by comparing with zero.
    EXPECT_TRUE(creator.CreateDatabase(name, {.CompressBlob = o.CompressBlob != 0,
                                              .CompressLevel = o.CompressLevel,
                                              .CompressAlgoName = o.CompressAlgoName,
                                              .Encrypt = o.Encrypt != 0,
                                              .EncryptAlgoName = o.EncryptAlgoName,
                                              .Password = password,
                                              .CRC32 = o.CRC32 != 0}));
    TKelpDBFileIO target(nullptr, mtMemory, true);
    target.Open(name, mtMemory, true);
    EXPECT_TRUE(target.CheckPassword(password));
    std::string text;
    source.GetComments(text, password);
    target.SetComments(text, password);
    source.GetExtData(text);
    target.SetExtData(text.data(), text.size());
    // The directory is loaded before GetTableNames reads the names from it.
    source.LoadTableDirectory();
    std::vector<std::string> names;
    source.GetTableNames(names);
    for (const std::string& table : names) {
      TKelpTableIO io(source);
      io.SetTableName(table);
      io.Open();
      std::vector<TKelpFieldDesc> fields;
      for (const TKelpFieldDef& def : io.FieldDefs()) fields.push_back({def.Name, def.FieldType, def.Size, 0});
      EXPECT_TRUE(target.CreateTable(table, fields));
      TKelpTableHeader header;
      target.ReadTableHeader(target.GetTableIndex(table), header);
      for (const TKelpIndexDef& index : io.IndexDefs()) {
        // CreateTable may already have made some indexes in the target; any whose name is already
        // in its fresh header is skipped, so no index is created twice.
        if (TKelpDBFileIO::IndexExists(header, index.Name)) continue;
        std::vector<std::string> fieldNames;
        // Index fields are stored as positions in FieldDefs and are turned back into names for
        // CreateIndex.
        for (int32_t no : index.FieldNos) fieldNames.push_back(io.FieldDefs()[std::size_t(no)].Name);
        EXPECT_TRUE(target.CreateIndex(table, index.Name, index.Options, fieldNames));
      }
      io.Close();
    }
    // Records are copied only once every table and index exists in the target.
    for (const std::string& table : names) {
      TKelpTableIO io(source);
      io.SetTableName(table);
      io.Open();
      TKelpTableIO copy(target);
      copy.SetTableName(table);
      copy.Open();
      const TKelpIndexList& order = io.IndexList(io.GetPrimaryIndex() + 1);
      TFieldBuffers buffers;
      std::vector<std::unique_ptr<TOptimBlobStream>> blobs;
      // One buffer set per table, reused for every record. Blob fields read into streams owned by
      // blobs, and other fields get a buffer of their data size.
      for (const TKelpFieldDef& def : io.FieldDefs()) {
        if (IsBlobFieldType(def.FieldType)) {
          blobs.push_back(std::make_unique<TOptimBlobStream>());
          buffers.AddBlob(blobs.back().get(), def.FieldType);
        } else {
          buffers.Add(nullptr, def.FieldType, 0).AllocBuffer(GetFieldDataSize(def.FieldType, def.Size));
        }
      }
      for (int32_t k = 0; k < order.Count(); ++k) {
        io.ReadRecord(buffers, order, k);
        copy.AppendRecord(buffers, false);
      }
      copy.Close();
      const int tableNo = target.GetTableIndex(table);
      TKelpTableHeader header;
      target.ReadTableHeader(tableNo, header);
      // Appending can leave the target's counter lower, for example when the highest IDs were
      // deleted in the source, so the larger value is written back.
      if (io.Header().LastAutoInc > header.LastAutoInc) {
        header.LastAutoInc = io.Header().LastAutoInc;
        target.WriteTableHeader(tableNo, header);
      }
      io.Close();
    }
    target.Close();
  }
  return std::string(reinterpret_cast<const char*>(built.Memory()), std::size_t(built.Size()));
}

}  // namespace quillo::testing
