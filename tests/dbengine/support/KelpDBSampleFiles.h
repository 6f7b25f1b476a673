#pragma once
// Small valid database files built through the writer, for the layout and
// bad-input tests and as seeds of the fuzz target.
#include <algorithm>
#include <cstring>
#include <string>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"

namespace quillo::testing {

inline std::string BytesOf(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

inline void LoadBytes(TMemoryStream& stream, const std::string& bytes) {
  stream.Clear();
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  stream.SetPosition(0);
}

// Appends one record of table "T" through the table writer.
inline void AppendSample(TKelpTableIO& table, int32_t autoInc, const std::string& text, const std::string& blob) {
  char name[11] = {};
  std::memcpy(name, text.data(), std::min<std::size_t>(text.size(), 10));
  TOptimBlobStream memo;
  memo.WriteString(blob);
  TFieldBuffers values;
  values.Add(&autoInc, ftAutoInc, 4);
  values.Add(name, ftString, 11);
  values.AddBlob(&memo, ftMemo);
  table.AppendRecord(values, false);
}

// Table "T" (ID AutoInc, Name String 10, Memo) with three records, in a
// memory stream; optionally with compressed blobs and encrypted data under
// the empty password.
inline std::string SampleDatabaseBytes(bool coded = false) {
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.CreateDatabase(name, {.CompressBlob = coded, .Encrypt = coded});
    io.Open(name, mtMemory, false);
    io.CheckPassword("");
    io.CreateTable("T", {{"ID", ftAutoInc, 0, 0}, {"Name", ftString, 10, 0}, {"Memo", ftMemo, 0, 0}});
    io.CreateIndex("T", "ByName", tiCaseInsensitive, {"Name"});
    TKelpTableIO t(io);
    t.SetTableName("T");
    t.Open();
    AppendSample(t, 1, "alpha", "first memo");
    AppendSample(t, 2, "beta", std::string(100, 'b'));
    AppendSample(t, 3, "gamma", "");
    t.Close();
    io.Close();
  }
  UnregisterMemoryDBStream(name);
  return BytesOf(stream);
}

}  // namespace quillo::testing
