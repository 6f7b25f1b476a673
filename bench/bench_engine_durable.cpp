// The engine's durable writes (every append, modify and delete on disk
// before it returns: journal flushed, database written and flushed, journal
// cleared) beside SQLite at synchronous=NORMAL in its rollback-journal mode
// (journal flushed, database written and flushed, journal deleted), each
// write its own transaction, on a table of 10 000 orders (12 columns, the
// auto-increment key and 5 indexes, two of them descending dates as the
// order table has). Also the same writes without flushes (the engine's
// default; SQLite synchronous=OFF) for the cost of the flushes alone, and
// SQLite in WAL mode at synchronous=NORMAL, which flushes only at
// checkpoints and so is not like for like. The files lie in the system's
// temporary folder (on this machine a disk, not memory). Each case runs
// 5 times; the median is reported.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SqlitePeer.h"
#include "dbengine/KelpDB.h"
#include "platform/data/FieldType.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kBaseRows = 10000;
// 300 writes per run; on the durable and NORMAL paths each write is its own transaction.
constexpr int kWrites = 300;

// Builds the per-process folder on the first call; the static object's destructor removes it at
// program exit.
const fs::path& BenchDir() {
  static const struct Dir {
    fs::path path = fs::temp_directory_path() / ("quillo-durable-" + std::to_string(::getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

// MakeOrder leaves SKDDH empty and PrintFlag at 0; the modify benchmarks change exactly these two.
struct Order {
  std::string BH, SName, SAddr, SKDDH, KDName;
  double SOrderDate = 0, SJJDate = 0, JE = 0;
  int PrintFlag = 0;
};

// The generator is seeded from i alone, so both engines and every rerun see identical rows for the
// same i. Dates are in milliseconds, 50 orders per day: i = 120 gives day 735002 plus up to one
// day's milliseconds. SJJDate is exactly one hour later, and JE lies between 0 and 999.99.
Order MakeOrder(int i) {
  std::mt19937 rng(uint32_t(i) * 7919u + 1);
  Order o;
  o.BH = "BH" + std::to_string(100000000 + i);
  o.SName = "收件人" + std::to_string(rng() % 5000);
  o.SAddr = "浙江省 杭州市 西湖区 文三路" + std::to_string(rng() % 900) + "号";
  o.KDName = std::string("快递") + std::to_string(rng() % 6);
  o.SOrderDate = (735000.0 + i / 50) * 86400000.0 + double(rng() % 86400000);
  o.SJJDate = o.SOrderDate + 3600000.0;
  o.JE = double(rng() % 100000) / 100.0;
  return o;
}

// ---- the engine ----

const std::vector<TKelpFieldDesc> kFields = {
    {"ID", ftAutoInc, 0, 0},        {"BH", ftString, 30, 0},       {"SName", ftString, 20, 0},
    {"SAddr", ftString, 200, 0},    {"SKDDH", ftString, 30, 0},    {"KDName", ftString, 30, 0},
    {"SOrderDate", ftDateTime, 0, 0}, {"SJJDate", ftDateTime, 0, 0}, {"JE", ftFloat, 0, 0},
    {"PrintFlag", ftBoolean, 0, 0}, {"Memo1", ftString, 100, 0},   {"Remark", ftMemo, 0, 0},
};

// io is declared before table and so is destroyed after it; the table is built on *io.
struct Engine {
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table;
  explicit Engine(const std::string& file, bool durable) {
    io = std::make_unique<TKelpDBFileIO>();
    io->Open(file, mtDisk, false);
    // The durability setting is applied before the table is created and opened on io.
    io->SetDurableWrites(durable);
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("fhm");
    table->Open();
  }
};

// Field buffers for one order row (the memo stays empty).
struct EngineRow {
  // buffers keeps raw pointers into storage. storage is sized once in the constructor and never
  // resized, so those pointers stay valid.
  TFieldBuffers buffers;
  std::vector<std::vector<uint8_t>> storage;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs;
  EngineRow() {
    storage.resize(kFields.size());
    for (std::size_t f = 0; f < kFields.size(); ++f) {
      const TKelpFieldDesc& d = kFields[f];
      // A blob field gets a stream and leaves its storage slot empty. Text and Number must not be
      // called for it (Remark, field 11).
      if (IsBlobFieldType(d.FieldType)) {
        blobs.push_back(std::make_unique<TOptimBlobStream>());
        buffers.AddBlob(blobs.back().get(), d.FieldType);
        continue;
      }
      storage[f].assign(std::size_t(GetFieldDataSize(d.FieldType, d.Size)), 0);
      buffers.Add(storage[f].data(), d.FieldType, int(storage[f].size()));
    }
  }
  // Zero-fills the field and converts to GBK. At most size − 1 bytes are copied, so the last byte
  // stays zero and longer text is cut.
  void Text(int f, const std::string& text) {
    auto& s = storage[std::size_t(f)];
    std::fill(s.begin(), s.end(), 0);
    const std::string gbk = Utf8ToGbk(text);
    std::copy_n(gbk.begin(), std::min(gbk.size(), s.size() - 1), s.begin());
  }
  template <typename T>
  void Number(int f, T value) {
    std::memcpy(storage[std::size_t(f)].data(), &value, sizeof value);
  }
  void Set(const Order& o) {
    // ID is written as 0 on every Set.
    Number<int32_t>(0, 0);
    Text(1, o.BH);
    Text(2, o.SName);
    Text(3, o.SAddr);
    Text(4, o.SKDDH);
    Text(5, o.KDName);
    Number(6, o.SOrderDate);
    Number(7, o.SJJDate);
    Number(8, o.JE);
    Number<int16_t>(9, int16_t(o.PrintFlag));
    // Memo1 is cleared; the Remark blob stays empty.
    Text(10, "");
  }
};

// Builds the shared base file once per process; later calls return the cached path. CreateDatabase
// gets default options here.
const std::string& EngineBase() {
  static std::string file;
  if (!file.empty()) return file;
  file = (BenchDir() / "kelp.kdb").string();
  TKelpDBFileIO creator;
  creator.CreateDatabase(file, {});
  {
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    io.CreateTable("fhm", kFields);
    io.CreateIndex("fhm", "BH_index", tiUnique, {"BH"});
    io.CreateIndex("fhm", "SName_Index", 0, {"SName"});
    io.CreateIndex("fhm", "KDName_Index", 0, {"KDName"});
    io.CreateIndex("fhm", "SOrderDate_Index", tiDescending, {"SOrderDate"});
    io.CreateIndex("fhm", "SJJDate_Index", tiDescending, {"SJJDate"});
  }
  // The base is filled without durable writes; building it is not measured.
  Engine e(file, false);
  EngineRow row;
  for (int i = 0; i < kBaseRows; ++i) {
    row.Set(MakeOrder(i));
    e.table->AppendRecord(row.buffers, false);
  }
  return file;
}

// Removes the journal, WAL and shared-memory files left by the previous iteration's SQLite
// connection. Otherwise SQLite could take a leftover journal or WAL as belonging to the fresh copy
// and roll it back or replay it. For the engine's file these names simply do not exist.
std::string WorkCopy(const std::string& base) {
  const std::string work = base + ".work";
  std::error_code ec;
  fs::remove(work + "-journal", ec);
  fs::remove(work + "-wal", ec);
  fs::remove(work + "-shm", ec);
  fs::copy_file(base, work, fs::copy_options::overwrite_existing);
  ::sync();  // the copy's own writes are not timed
  return work;
}

// range(0): 1 = durable writes, 0 = the engine's default.
void BM_Kelp_Append(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy per run, untimed, so every run starts from the same 10 000 rows.
    Engine e(WorkCopy(EngineBase()), durable);
    EngineRow row;
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      row.Set(MakeOrder(kBaseRows + i));  // the newest date: the head of both date indexes
      // kBaseRows + i gives BH100010000 onward, past every base number, so the unique BH_index
      // never meets a duplicate.
      e.table->AppendRecord(row.buffers, false);
    }
  }
}

void BM_Kelp_Modify(benchmark::State& state) {
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine e(WorkCopy(EngineBase()), durable);
    EngineRow row;
    // Same seed as BM_Lite_Modify. With 10 000 entries the draws give the same numbers, here taken
    // as positions in index 0 and there as IDs.
    std::mt19937 rng(5);
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      const int32_t pos = int32_t(rng() % uint32_t(e.table->IndexList(0).Count()));
      // Reading first fills every buffer, so the fields left unchanged are written back as they
      // were read.
      e.table->ReadRecord(row.buffers, e.table->IndexList(0), pos);
      // SKDDH becomes a fresh number, e.g. "8700000000" for i = 0.
      row.Text(4, "8" + std::to_string(700000000 + i));
      row.Number<int16_t>(9, 1);
      e.table->ModifyRecord(row.buffers, pos, false);
    }
  }
}

// ---- SQLite ----

const char* kCreate =
    "CREATE TABLE fhm (ID INTEGER PRIMARY KEY AUTOINCREMENT, BH TEXT, SName TEXT, SAddr TEXT, SKDDH TEXT, "
    "KDName TEXT, SOrderDate REAL, SJJDate REAL, JE REAL, PrintFlag INTEGER, Memo1 TEXT, Remark BLOB);"
    "CREATE UNIQUE INDEX BH_index ON fhm(BH); CREATE INDEX SName_Index ON fhm(SName);"
    "CREATE INDEX KDName_Index ON fhm(KDName); CREATE INDEX SOrderDate_Index ON fhm(SOrderDate DESC);"
    "CREATE INDEX SJJDate_Index ON fhm(SJJDate DESC);";
// Memo1 '' and Remark NULL match EngineRow's empty fields. ID is omitted, so AUTOINCREMENT numbers
// the fresh table 1 to 10 000, which BM_Lite_Modify's IDs rely on.
const char* kInsert =
    "INSERT INTO fhm (BH, SName, SAddr, SKDDH, KDName, SOrderDate, SJJDate, JE, PrintFlag, Memo1, Remark) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, '', NULL)";

// The bind order follows ?1 to ?9 in kInsert. SQLITE_TRANSIENT is needed because callers pass a
// temporary Order that dies before the step.
void BindOrder(sqlite3_stmt* s, const Order& o) {
  sqlite3_bind_text(s, 1, o.BH.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, o.SName.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, o.SAddr.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 4, o.SKDDH.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 5, o.KDName.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(s, 6, o.SOrderDate);
  sqlite3_bind_double(s, 7, o.SJJDate);
  sqlite3_bind_double(s, 8, o.JE);
  sqlite3_bind_int(s, 9, o.PrintFlag);
}

// Built once per process in one transaction at the default synchronous setting.
const std::string& LiteBase() {
  static std::string file;
  if (!file.empty()) return file;
  file = (BenchDir() / "lite.db").string();
  Lite lite(file);
  lite.Exec(kCreate);
  lite.Exec("BEGIN");
  sqlite3_stmt* s = lite.Prepare(kInsert);
  for (int i = 0; i < kBaseRows; ++i) {
    BindOrder(s, MakeOrder(i));
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  lite.Exec("COMMIT");
  return file;
}

// range(0): 0 = synchronous=OFF, 1 = NORMAL (rollback journal), 2 = NORMAL in WAL mode.
std::unique_ptr<Lite> OpenLite(const std::string& file, int64_t mode) {
  auto lite = std::make_unique<Lite>(file);
  // WAL is switched on before synchronous is set; mode 1 keeps the default rollback journal.
  if (mode == 2) lite->Exec("PRAGMA journal_mode=WAL");
  lite->Exec(mode == 0 ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL");
  return lite;
}

// No BEGIN is issued, so each step commits on its own, like the engine's one write per call.
void BM_Lite_Append(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLite(WorkCopy(LiteBase()), state.range(0));
    sqlite3_stmt* s = lite->Prepare(kInsert);
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      BindOrder(s, MakeOrder(kBaseRows + i));
      // Throws on any failed step, for instance a duplicate BH rejected by the unique index.
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(lite->db));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
}

// The read before each update matches the engine's ReadRecord followed by ModifyRecord.
void BM_Lite_Modify(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLite(WorkCopy(LiteBase()), state.range(0));
    sqlite3_stmt* read = lite->Prepare("SELECT * FROM fhm WHERE ID=?1");
    sqlite3_stmt* update = lite->Prepare("UPDATE fhm SET SKDDH=?1, PrintFlag=1 WHERE ID=?2");
    std::mt19937 rng(5);
    state.ResumeTiming();
    for (int i = 0; i < kWrites; ++i) {
      const int64_t id = 1 + int64_t(rng() % uint32_t(kBaseRows));
      sqlite3_bind_int64(read, 1, id);
      while (sqlite3_step(read) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(read, 1));
      sqlite3_reset(read);
      const std::string no = "8" + std::to_string(700000000 + i);
      sqlite3_bind_text(update, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(update, 2, id);
      if (sqlite3_step(update) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(lite->db));
      sqlite3_reset(update);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(update);
  }
}

// Five repetitions of one iteration each; only the aggregates (mean, median, standard deviation)
// are reported.
#define MEDIAN5 Repetitions(5)->ReportAggregatesOnly(true)
BENCHMARK(BM_Kelp_Append)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MEDIAN5;
// SQLite runs NORMAL with the rollback journal, then WAL, then synchronous OFF.
BENCHMARK(BM_Lite_Append)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MEDIAN5;
BENCHMARK(BM_Kelp_Modify)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MEDIAN5;
BENCHMARK(BM_Lite_Modify)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->MEDIAN5;

}  // namespace
}  // namespace quillo
