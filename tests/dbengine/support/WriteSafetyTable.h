#pragma once
// The table the crash, fault and multi-process tests write to, and a walk of
// its file that follows the format's bytes alone (not the table I/O): every
// chain must hold every live record once, in key order.
//
// Table "T": ID AutoInc (its primary index "ID"), K String(16) with index
// "K", V Memo. Each record's V is VFor(K, size), so a record whose key and
// memo do not belong together was torn.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/support/TableIOTestUtil.h"
#include "platform/files/ByteCoding.h"

namespace quillo::testing {

inline std::string VFor(const std::string& key, int size) {
  std::string v = "memo of " + key + ":";
  while (int(v.size()) < size) v += char('a' + v.size() % 26);
  return v;
}

inline void CreateSafetyTable(TKelpDBFileIO& io) {
  CreateTable(io, "T", {{"ID", ftAutoInc, 0, 0}, {"K", ftString, 16, 0}, {"V", ftMemo, 0, 0}},
              {{"K", 0, {"K"}}});
}

struct SafetyTable {
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table;

  // With showing, opened as a dataset showing that index opens it.
  explicit SafetyTable(const std::string& file, const char* showing = nullptr) {
    io = OpenDatabase(file);
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("T");
    if (showing) table->OpenShowing(showing);
    else table->Open();
  }
  void Append(const std::string& key, int size) {
    Row r(*table);
    r.SetText(1, key);
    r.SetBlob(2, VFor(key, size));
    table->AppendRecord(r.Buffers(), false);
  }
  // The record with id gets key and a memo of size bytes.
  void Modify(int32_t id, const std::string& key, int size) {
    const int32_t pos = PhysPosOf(id);
    Row r(*table);
    r.SetText(1, key);
    r.SetBlob(2, VFor(key, size));
    r.SetActive(0, false);
    table->ModifyRecord(r.Buffers(), pos, false);
  }
  void Delete(int32_t id) { table->DeleteRecord(PhysPosOf(id), false); }
  int32_t PhysPosOf(int32_t id) {
    const auto& list = table->IndexList(0);
    for (int32_t p = 0; p < list.Count(); ++p) {
      Row r(*table);
      table->ReadRecord(r.Buffers(), list, p);
      if (r.Get<int32_t>(0) == id) return p;
    }
    return -1;
  }
  // id -> key of every live record, read through the engine; "" when a
  // record's memo does not belong to its key.
  std::map<int32_t, std::string> Records() {
    std::map<int32_t, std::string> out;
    const auto& list = table->IndexList(0);
    for (int32_t p = 0; p < list.Count(); ++p) {
      Row r(*table);
      table->ReadRecord(r.Buffers(), list, p);
      const std::string key = r.Text(1), memo = r.Blob(2);
      out[r.Get<int32_t>(0)] = memo.rfind(VFor(key, 0), 0) == 0 ? key : "";
    }
    return out;
  }
};

// A database file holding table "T" with ten records k00 .. k09.
inline std::string SeededSafetyFile(const TempFolder& dir) {
  const std::string file = dir / "t.kdb";
  CreateDatabase(file, {});
  {
    auto io = OpenDatabase(file);
    CreateSafetyTable(*io);
  }
  SafetyTable t(file);
  for (int k = 0; k < 10; ++k) t.Append("k0" + std::to_string(k), 100);
  return file;
}

inline std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks table T of a plain database file by the format alone. Empty when
// every chain holds every live record once in key order; else what is wrong.
inline std::string WalkChains(const std::string& file) {
  using namespace kelpdb;
  const std::string bytes = FileBytes(file);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const int64_t size = int64_t(bytes.size());
  auto word = [&](int64_t at) -> int32_t { return at >= 0 && at + 4 <= size ? int32_t(GetLE32(b + at)) : -99; };
  const int32_t header = word(kDirectoryOffset + kDirOffsetsRel);
  const int32_t count = word(header + kHeaderRecordCountRel);
  // Record tab: offset and deleted flag per record number.
  std::vector<int32_t> offsets;
  std::vector<bool> live;
  for (int32_t chunk = word(header + kHeaderFirstChunkRel); count > 0 && int32_t(offsets.size()) < count;) {
    if (chunk < kPrologueSize || chunk + kRecordTabChunkSize > size) return "record tab chunk out of the file";
    for (int32_t k = 0; k < kChunkItems && int32_t(offsets.size()) < count; ++k) {
      offsets.push_back(word(chunk + kChunkItemsRel + k * kRecordTabItemSize));
      live.push_back(b[chunk + kChunkItemsRel + k * kRecordTabItemSize + kRecordTabDeletedRel] == 0);
    }
    chunk = word(chunk);
  }
  std::set<int32_t> liveSet;
  for (int32_t n = 0; n < count; ++n)
    if (live[std::size_t(n)]) liveSet.insert(n);
  const int32_t indexCount = word(header + kHeaderIndexCountRel);
  for (int32_t i = 0; i < indexCount; ++i) {
    const int64_t item = header + kHeaderIndexItemsRel + int64_t(i) * kIndexItemSize;
    const int32_t field = word(item + kIndexFieldNosRel);  // 0: ID, 1: K
    // Every next link, the chunk after the counted ones included.
    std::vector<int32_t> next;
    for (int32_t chunk = count > 0 ? word(item + kIndexTabOffsetRel) : 0; chunk != 0 && next.size() < 1u << 16;) {
      if (chunk < kPrologueSize || chunk + kIndexTabChunkSize > size) return "index tab chunk out of the file";
      for (int32_t k = 0; k < kChunkItems; ++k) next.push_back(word(chunk + kChunkItemsRel + k * kIndexTabItemSize + 4));
      chunk = word(chunk);
    }
    std::set<int32_t> seen;
    std::string lastKey;
    int32_t lastId = -1;
    // Links through records an interrupted append left uncounted are allowed.
    for (int32_t r = count > 0 ? word(item + kIndexHeadRel) : -1; r >= 0; r = next[std::size_t(r)]) {
      if (std::size_t(r) >= next.size() || !seen.insert(r).second) return "chain " + std::to_string(i) + " loops or leaves its tab";
      if (r >= count || !live[std::size_t(r)]) continue;
      const int64_t rec = offsets[std::size_t(r)];
      if (rec < kPrologueSize || rec + 41 > size) return "record out of the file";
      const int32_t id = word(rec);
      const std::string key(reinterpret_cast<const char*>(b + rec + 4), strnlen(reinterpret_cast<const char*>(b + rec + 4), 17));
      if (field == 0 ? id <= lastId : key < lastKey) return "chain " + std::to_string(i) + " out of order at record " + std::to_string(r);
      lastId = id;
      lastKey = key;
    }
    for (int32_t n : liveSet)
      if (!seen.count(n)) return "record " + std::to_string(n) + " missing from chain " + std::to_string(i);
  }
  return "";
}

// Runs fn in a child process; answers its wait status.
template <typename Fn>
int InChild(Fn&& fn) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      fn();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace quillo::testing
