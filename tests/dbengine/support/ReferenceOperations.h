#pragma once
// A fixed sequence of writes that touches every part of the file format:
// every field type, unique, descending, case-insensitive and multi-field
// indexes, a second record-tab chunk, blobs that grow, shrink and move,
// modified keys, deletions, an emptied table, comments and extra data. Run
// with the same filler by two builds of the engine, it must give the same
// bytes. Only deterministic values are used (no clock, no random numbers).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"

namespace quillo::testing {

// The 256 filler bytes of the options block, which a new file draws at
// random, replaced by a fixed pattern.
inline void FixFiller(const std::string& file) {
  std::string filler(kelpdb::kFillerSize, '\0');
  for (int i = 0; i < kelpdb::kFillerSize; ++i) filler[std::size_t(i)] = char(20 + (i * 7) % 103);
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(kelpdb::kOptionsOffset + kelpdb::kOptFillerRel);
  f.write(filler.data(), std::streamsize(filler.size()));
}

// One record of the reference table.
struct ReferenceRecord {
  int32_t id = 0;
  std::string name, code;
  int16_t small = 0;
  int32_t number = 0;
  uint16_t word = 0;
  bool flag = false;
  double amount = 0, price = 0;
  int32_t day = 0, time = 0;
  double stamp = 0;
  int64_t big = 0;
  std::string blob, memo, graphic, formatted;
};

inline ReferenceRecord ReferenceValues(int n) {
  ReferenceRecord r;
  r.name = "name" + std::to_string(n % 97);
  if (n % 5 == 0) r.name = "NAME" + std::to_string(n % 97);  // the same keys without case
  r.code = "C" + std::to_string(n % 13);
  r.small = int16_t(n * 37 - 5000);
  r.number = n * 1009 - 400000;
  r.word = uint16_t(n * 3);
  r.flag = n % 3 == 0;
  r.amount = n * 1.25 - 10;
  r.price = n * 0.01;
  r.day = 734000 + n % 400;
  r.time = (n * 7919) % 86400000;
  r.stamp = (734000.0 + n) * 86400000 + (n % 86400) * 1000.0;  // whole seconds, a day apart
  r.big = int64_t(n) * 123456789012LL;
  if (n % 4 == 0) r.blob = std::string(std::size_t(n % 150), char('a' + n % 26));
  if (n % 3 == 0) r.memo = "memo " + std::to_string(n) + std::string(std::size_t(n % 70), 'm');
  if (n % 50 == 0) r.graphic = std::string(std::size_t(200 + n % 300), char(n % 251));
  if (n % 7 == 0) r.formatted = "{\\rtf " + std::to_string(n) + "}";
  return r;
}

inline const std::vector<TKelpFieldDesc>& ReferenceFields() {
  static const std::vector<TKelpFieldDesc> fields = {
      {"ID", ftAutoInc, 0, 0},     {"Name", ftString, 20, 0},  {"Small", ftSmallint, 0, 0},
      {"Number", ftInteger, 0, 0}, {"Word", ftWord, 0, 0},     {"Flag", ftBoolean, 0, 0},
      {"Amount", ftFloat, 0, 0},   {"Price", ftCurrency, 0, 0}, {"Day", ftDate, 0, 0},
      {"Time", ftTime, 0, 0},      {"Stamp", ftDateTime, 0, 0}, {"Blob", ftBlob, 0, 0},
      {"Memo", ftMemo, 0, 0},      {"Graphic", ftGraphic, 0, 0}, {"Rich", ftFmtMemo, 0, 0},
      {"Code", ftFixedChar, 8, 0}, {"Big", ftLargeint, 0, 0},  {"Raw", ftMemo, 0, 1},
  };
  return fields;
}

// Field buffers over one record's values (all fields given).
class ReferenceBuffers {
 public:
  explicit ReferenceBuffers(const ReferenceRecord& r) : r_(r) {
    std::memcpy(name_, r.name.data(), std::min<std::size_t>(r.name.size(), 20));
    std::memcpy(code_, r.code.data(), std::min<std::size_t>(r.code.size(), 8));
    for (int i = 0; i < 5; ++i) streams_[i].WriteString(i == 0   ? r.blob
                                                         : i == 1 ? r.memo
                                                         : i == 2 ? r.graphic
                                                         : i == 3 ? r.formatted
                                                                  : r.memo + "raw");
    b_.Add(&r_.id, ftAutoInc, 4);
    b_.Add(name_, ftString, 21);
    b_.Add(&r_.small, ftSmallint, 2);
    b_.Add(&r_.number, ftInteger, 4);
    b_.Add(&r_.word, ftWord, 2);
    flag_ = r.flag ? 1 : 0;
    b_.Add(&flag_, ftBoolean, 2);
    b_.Add(&r_.amount, ftFloat, 8);
    b_.Add(&r_.price, ftCurrency, 8);
    b_.Add(&r_.day, ftDate, 4);
    b_.Add(&r_.time, ftTime, 4);
    b_.Add(&r_.stamp, ftDateTime, 8);
    b_.AddBlob(&streams_[0], ftBlob);
    b_.AddBlob(&streams_[1], ftMemo);
    b_.AddBlob(&streams_[2], ftGraphic);
    b_.AddBlob(&streams_[3], ftFmtMemo);
    b_.Add(code_, ftFixedChar, 9);
    b_.Add(&r_.big, ftLargeint, 8);
    b_.AddBlob(&streams_[4], ftMemo);
  }
  TFieldBuffers& Buffers() { return b_; }

 private:
  ReferenceRecord r_;
  char name_[21] = {};
  char code_[9] = {};
  uint16_t flag_ = 0;
  TOptimBlobStream streams_[5];
  TFieldBuffers b_;
};

// Writes the reference database into file, made by create (which makes an
// empty database file with the options wanted) and opened with password.
inline void WriteReferenceDatabase(const std::string& file, const std::string& password,
                                   const std::function<void(const std::string&)>& create) {
  create(file);
  FixFiller(file);
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  io.CheckPassword(password);
  io.CreateTable("Orders", ReferenceFields());
  io.CreateIndex("Orders", "ByNameNumber", tiUnique, {"Name", "Number"});
  io.CreateIndex("Orders", "ByDayDown", tiDescending, {"Day", "Code"});
  io.CreateIndex("Orders", "ByNameCI", tiCaseInsensitive, {"Name"});
  io.CreateIndex("Orders", "ByStamp", 0, {"Stamp", "Big"});
  io.CreateIndex("Orders", "ByMemo", tiCaseInsensitive | tiDescending, {"Memo"});
  io.CreateTable("Notes", {{"Key", ftInteger, 0, 0}, {"Text", ftString, 30, 0}});
  io.CreateIndex("Notes", "ByKey", tiPrimary | tiUnique, {"Key"});
  io.SetComments("参考数据库 reference", password);
  io.SetExtData("extra data", 10);

  TKelpTableIO orders(io);
  orders.SetTableName("Orders");
  orders.Open();
  for (int n = 0; n < 1030; ++n) {
    ReferenceBuffers values(ReferenceValues(n));
    orders.AppendRecord(values.Buffers(), false);
  }
  // Modifications: keys move, blobs grow (to the end or in place) and shrink.
  for (int n = 0; n < 1030; n += 9) {
    ReferenceRecord r = ReferenceValues(n + 5000);
    r.id = 0;  // keeps the stored value
    if (n % 2 == 0) r.blob = std::string(std::size_t(300 + n % 200), 'g');
    ReferenceBuffers values(r);
    orders.ModifyRecord(values.Buffers(), n / 2, false);
  }
  for (int pos : {1000, 500, 3, 0}) orders.DeleteRecord(pos, false);
  orders.Close();

  TKelpTableIO notes(io);
  notes.SetTableName("Notes");
  notes.Open();
  for (int round = 0; round < 2; ++round) {
    for (int32_t key = 0; key < 40; ++key) {
      int32_t k = key * 3 + round;
      char text[31] = {};
      std::snprintf(text, sizeof text, "note %d", k);
      TFieldBuffers b;
      b.Add(&k, ftInteger, 4);
      b.Add(text, ftString, 31);
      notes.AppendRecord(b, false);
    }
    if (round == 0) notes.EmptyTable();
  }
  notes.Close();
  io.Flush();
  io.Close();
}

}  // namespace quillo::testing
