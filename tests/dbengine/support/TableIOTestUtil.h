/*
 * Test helpers for table I/O. They make a plain or encrypted database, open it with the password
 * "secret" and create a table with its indexes. Row fills and reads back the values of one record.
 * Row is built from an open TKelpTableIO, filled through SetText, Set and SetBlob, and handed to
 * the table through Buffers(); after a read the values come back through Text, Get and Blob.
 * RecordNos and EventLog capture list order and dataset notifications.
 */
#pragma once
// Databases, tables and record values for the table I/O tests.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/support/KelpDBTestFiles.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/data/FieldType.h"
#include "platform/text/TextCodec.h"

namespace quillo::testing {

struct DbKind {
  bool Encrypted = false;  // Blowfish, with zlib-compressed blobs and the CRC32 check
};

inline std::string CreateDatabase(const std::string& file, DbKind kind) {
  TKelpDBFileIO io;
  const TKelpDBCreateOptions encrypted{
      .CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = "secret", .CRC32 = true};
  EXPECT_TRUE(io.CreateDatabase(file, kind.Encrypted ? encrypted : TKelpDBCreateOptions{}));
  return file;
}

// Opens from disk and checks the same password that CreateDatabase gives encrypted files.
inline std::unique_ptr<TKelpDBFileIO> OpenDatabase(const std::string& file) {
  auto io = std::make_unique<TKelpDBFileIO>();
  io->Open(file, mtDisk, false);
  EXPECT_TRUE(io->CheckPassword("secret"));
  return io;
}

struct IndexSpec {
  std::string Name;
  TKDIndexOptions Options;
  std::vector<std::string> Fields;
};

// Inside this void helper a failed ASSERT_TRUE returns from the helper only, leaving the remaining
// indexes uncreated while the calling test goes on.
inline void CreateTable(TKelpDBFileIO& io, const std::string& name, const std::vector<TKelpFieldDesc>& fields,
                        const std::vector<IndexSpec>& indexes) {
  ASSERT_TRUE(io.CreateTable(name, fields));
  for (const auto& x : indexes) ASSERT_TRUE(io.CreateIndex(name, x.Name, x.Options, x.Fields));
}

// One record's values in the form the table I/O takes them.
class Row {
 public:
  // Keeps one slot per field in FieldDefs order, so f in every accessor is the field's position.
  // Blob fields get a stream and empty storage, and other fields get zeroed storage of the field's
  // data size.
  explicit Row(const TKelpTableIO& table) {
    for (const auto& f : table.FieldDefs()) {
      types_.push_back(f.FieldType);
      sizes_.push_back(f.Size);
      if (IsBlobFieldType(f.FieldType)) {
        storage_.emplace_back();
        blobs_.push_back(std::make_unique<TOptimBlobStream>());
      } else {
        storage_.emplace_back(std::size_t(GetFieldDataSize(f.FieldType, f.Size)), 0);
        blobs_.push_back(nullptr);
      }
      active_.push_back(true);
    }
  }

  // GBK text; a text longer than the field gets a bigger buffer.
  void SetText(int f, const std::string& utf8) {
    std::string gbk = Utf8ToGbk(utf8);
    auto& s = storage_[std::size_t(f)];
    // The buffer always keeps a terminating zero. For example, "abc" in a size-10 field gives 11
    // bytes, and a 14-byte text in that field gives 15 bytes.
    s.assign(std::max(std::size_t(sizes_[std::size_t(f)]) + 1, gbk.size() + 1), 0);
    std::memcpy(s.data(), gbk.data(), gbk.size());
  }
  template <typename T>
  void Set(int f, T value) {
    // The storage is zeroed first, and at most its size is copied, so a value wider than the field
    // keeps only its first bytes.
    auto& s = storage_[std::size_t(f)];
    std::fill(s.begin(), s.end(), 0);
    std::memcpy(s.data(), &value, std::min(sizeof value, s.size()));
  }
  void SetBlob(int f, const std::string& bytes) {
    auto& b = *blobs_[std::size_t(f)];
    b.Clear();
    b.WriteString(bytes);
  }
  void SetActive(int f, bool active) { active_[std::size_t(f)] = active; }

  std::string Text(int f) const {
    const auto& s = storage_[std::size_t(f)];
    // Reads up to the first zero byte, or the whole storage when there is none.
    return GbkToUtf8(std::string(reinterpret_cast<const char*>(s.data()),
                                 strnlen(reinterpret_cast<const char*>(s.data()), s.size())));
  }
  template <typename T>
  T Get(int f) const {
    T value{};
    // The caller must pick a T no wider than the field's storage.
    std::memcpy(&value, storage_[std::size_t(f)].data(), sizeof value);
    return value;
  }
  std::string Blob(int f) const {
    auto& b = *blobs_[std::size_t(f)];
    return std::string(b.Bytes());
  }
  TOptimBlobStream& BlobStream(int f) { return *blobs_[std::size_t(f)]; }

  // Rebuilds the list on every call, pointing into storage_ and blobs_. Call it after the last
  // SetText, since SetText reassigns that field's storage.
  TFieldBuffers& Buffers() {
    buffers_.Clear();
    for (std::size_t f = 0; f < types_.size(); ++f) {
      auto& item = blobs_[f] ? buffers_.AddBlob(blobs_[f].get(), types_[f])
                             : buffers_.Add(storage_[f].data(), types_[f], int(storage_[f].size()));
      item.Active = active_[f];
    }
    return buffers_;
  }

 private:
  std::vector<int> types_;
  std::vector<int32_t> sizes_;
  std::vector<std::vector<uint8_t>> storage_;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs_;
  std::vector<bool> active_;
  TFieldBuffers buffers_;
};

inline std::vector<int32_t> RecordNos(const TKelpIndexList& list) {
  std::vector<int32_t> out;
  // Gives the record numbers in the list's own order.
  for (const auto& item : list.ToVector()) out.push_back(item.RecordNo);
  return out;
}

// Records the calls a dataset would get.
struct EventLog : TKelpTableEvents {
  // Each entry holds three numbers: {indexNo, pos, RecordNo} for Appended and {indexNo, fromPos,
  // toPos} for Moved.
  std::vector<std::vector<int>> Appended, Moved;
  void RecordAppended(int indexNo, int32_t pos, const TKelpListItem& item) override {
    Appended.push_back({indexNo, pos, item.RecordNo});
  }
  void RecordMoved(int indexNo, int32_t fromPos, int32_t toPos) override { Moved.push_back({indexNo, fromPos, toPos}); }
};

}  // namespace quillo::testing
