// Compaction and master/detail scrolling at the program's sizes, beside
// SQLite: compaction of an order database (heads, detail lines, all their
// indexes, a tenth of the orders deleted) against VACUUM of the same data,
// and 100 master scrolls over the detail lines against 100 indexed SELECTs.
// Each runs at 10 000 and 100 000 orders (three lines per order) to show
// the growth.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "SqlitePeer.h"
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "dbengine/KelpDB.h"
#include "platform/data/DataSource.h"

namespace {

using namespace quillo;

constexpr int kLinesPerOrder = 3;

// Spreads order numbers so BH order differs from append order. For example, OrderNo(0) is
// "BH10000000" and OrderNo(1) is "BH10007919", while OrderNo(127) wraps (127 × 7919 = 1005713,
// less 1000003 leaves 5710) to "BH10005710", below OrderNo(1). The unique BH_Index and the
// deletion by Locate need a distinct number for every i used.
std::string OrderNo(int i) { return "BH" + std::to_string(10000000 + (i * 7919) % 1000003); }


// One database of each engine with the same orders and lines.
struct OrderFiles {
  // The folder name carries the process id and the order count, so the 10 000 and 100 000 sets and
  // concurrent runs never share files.
  std::filesystem::path dir;
  std::string kelp, lite;

  // Both databases are built here, so the build costs whatever calls Files first; every benchmark
  // calls it before its timed loop.
  explicit OrderFiles(int orders) {
    dir = std::filesystem::temp_directory_path() /
          ("kelp-compact-bench-" + std::to_string(::getpid()) + "-" + std::to_string(orders));
    std::filesystem::create_directories(dir);
    kelp = (dir / "orders.kdb").string();
    lite = (dir / "orders.sqlite").string();
    BuildKelp(orders);
    BuildLite(orders);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor at program
  // exit.
  ~OrderFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Returns an unopened handle on one table. The builder passes an empty index name, so appends go
  // in natural order; the deletions and the master/detail scroll then use BH_Index.
  std::unique_ptr<TKelpTable> Table(const std::string& file, const std::string& name, const std::string& index) const {
    auto t = std::make_unique<TKelpTable>();
    t->SetName(name);
    t->SetDatabaseName(file);
    t->SetPassword("bench");
    t->SetTableName(name);
    t->SetIndexName(index);
    return t;
  }

  void BuildKelp(int orders) {
    // The creator object only makes the empty file with the compression and encryption options. A
    // second object below reopens it, checks the password, and then creates tables and indexes.
    TKelpDBFileIO creator;
    creator.CreateDatabase(kelp, {.CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = "bench"});  // as the program's files
    TKelpDBFileIO io;
    io.Open(kelp, mtDisk, false);
    io.CheckPassword("bench");
    io.CreateTable("fhm", {{"ID", ftAutoInc, 0, 0}, {"BH", ftString, 20, 0}, {"SJR", ftString, 30, 0},
                           {"JE", ftFloat, 0, 0}, {"MEMO", ftMemo, 0, 0}});
    // The unique BH index and the case-insensitive SJR index have the same meaning as fhm_BH and
    // the NOCASE fhm_SJR built for SQLite.
    io.CreateIndex("fhm", "BH_Index", tiUnique, {"BH"});
    io.CreateIndex("fhm", "SJR_Index", tiCaseInsensitive, {"SJR"});
    io.CreateTable("fhd", {{"ID", ftAutoInc, 0, 0}, {"BH", ftString, 20, 0}, {"XH", ftInteger, 0, 0},
                           {"HWName", ftString, 40, 0}, {"SL", ftInteger, 0, 0}, {"JE", ftFloat, 0, 0}});
    // Flag 0 allows repeated BH values across the three lines. The (BH, XH) key serves both the
    // detail link on BH and the Locate on "BH;XH" below.
    io.CreateIndex("fhd", "BH_Index", 0, {"BH", "XH"});
    // Closed before the table objects open the same file for the appends.
    io.Close();
    auto heads = Table(kelp, "fhm", "");
    auto lines = Table(kelp, "fhd", "");
    heads->Open();
    lines->Open();
    heads->BeginUpdate();
    lines->BeginUpdate();
    // At 10 000 orders this appends 10 000 heads and 30 000 lines, all between BeginUpdate and
    // EndUpdate.
    for (int i = 0; i < orders; ++i) {
      heads->Append();
      heads->FieldByName("BH").SetAsString(OrderNo(i));
      heads->FieldByName("SJR").SetAsString("收件人" + std::to_string(i % 977));
      heads->FieldByName("JE").SetAsFloat(i * 0.5);
      heads->FieldByName("MEMO").SetAsString("备注 " + std::to_string(i));
      heads->Post();
      for (int x = 1; x <= kLinesPerOrder; ++x) {
        lines->Append();
        lines->FieldByName("BH").SetAsString(OrderNo(i));
        lines->FieldByName("XH").SetAsInteger(x);
        lines->FieldByName("HWName").SetAsString("商品" + std::to_string((i + x) % 313));
        lines->FieldByName("SL").SetAsInteger(x);
        lines->FieldByName("JE").SetAsFloat(x * 9.9);
        lines->Post();
      }
    }
    // A tenth of the orders deleted with their lines: space to reclaim.
    heads->SetIndexName("BH_Index");
    lines->SetIndexName("BH_Index");
    // i = 0, 10, 20 … deletes a tenth of the orders; at 10 000 orders that is 1 000 heads and 3
    // 000 lines, leaving 9 000 and 27 000. A Locate that finds nothing skips its Delete.
    for (int i = 0; i < orders; i += 10) {
      if (heads->Locate("BH", Variant(OrderNo(i)), 0)) heads->Delete();
      for (int x = 1; x <= kLinesPerOrder; ++x)
        if (lines->Locate("BH;XH", VarArrayOf({Variant(OrderNo(i)), Variant(x)}), 0)) lines->Delete();
    }
    heads->EndUpdate();
    lines->EndUpdate();
  }

  void BuildLite(int orders) {
    // Same tables, keys and index meanings as the engine's file, in SQLite.
    Lite db(lite);
    // Only this building connection runs without flushes; the benchmarks open their own
    // connections.
    db.Exec("PRAGMA synchronous=OFF");
    db.Exec("CREATE TABLE fhm (ID INTEGER PRIMARY KEY, BH TEXT, SJR TEXT, JE REAL, MEMO BLOB)");
    db.Exec("CREATE UNIQUE INDEX fhm_BH ON fhm(BH)");
    db.Exec("CREATE INDEX fhm_SJR ON fhm(SJR COLLATE NOCASE)");
    db.Exec("CREATE TABLE fhd (ID INTEGER PRIMARY KEY, BH TEXT, XH INTEGER, HWName TEXT, SL INTEGER, JE REAL)");
    db.Exec("CREATE INDEX fhd_BH ON fhd(BH, XH)");
    // All inserts share one transaction; without it each step would commit on its own.
    db.Exec("BEGIN");
    sqlite3_stmt* head = db.Prepare("INSERT INTO fhm (BH, SJR, JE, MEMO) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* line = db.Prepare("INSERT INTO fhd (BH, XH, HWName, SL, JE) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < orders; ++i) {
      const std::string bh = OrderNo(i), sjr = "收件人" + std::to_string(i % 977), memo = "备注 " + std::to_string(i);
      // SQLITE_TRANSIENT makes SQLite copy the bound text, because bh, sjr and memo are destroyed
      // at the end of each loop pass.
      sqlite3_bind_text(head, 1, bh.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(head, 2, sjr.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(head, 3, i * 0.5);
      sqlite3_bind_blob(head, 4, memo.data(), int(memo.size()), SQLITE_TRANSIENT);
      sqlite3_step(head);
      sqlite3_reset(head);
      for (int x = 1; x <= kLinesPerOrder; ++x) {
        const std::string name = "商品" + std::to_string((i + x) % 313);
        sqlite3_bind_text(line, 1, bh.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(line, 2, x);
        sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(line, 4, x);
        sqlite3_bind_double(line, 5, x * 9.9);
        sqlite3_step(line);
        sqlite3_reset(line);
      }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    db.Exec("COMMIT");
    // The deletes commit in a second transaction after the rows exist, so the file keeps the freed
    // pages that VACUUM then reclaims.
    db.Exec("BEGIN");
    sqlite3_stmt* del = db.Prepare("DELETE FROM fhm WHERE BH = ?");
    sqlite3_stmt* delLines = db.Prepare("DELETE FROM fhd WHERE BH = ?");
    for (int i = 0; i < orders; i += 10) {
      const std::string bh = OrderNo(i);
      // Both statements get the same number. Deleting lines by BH alone removes all three lines of
      // the order in one step.
      for (sqlite3_stmt* s : {del, delLines}) {
        sqlite3_bind_text(s, 1, bh.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
    }
    sqlite3_finalize(del);
    sqlite3_finalize(delLines);
    db.Exec("COMMIT");
  }
};

// Lazily builds one OrderFiles per order count and keeps it until program exit. The Kelp and
// SQLite benchmarks of one size thus share one build. The map owns each set through unique_ptr, so
// the returned reference stays valid.
const OrderFiles& Files(int orders) {
  static std::map<int, std::unique_ptr<OrderFiles>> cache;
  auto& slot = cache[orders];
  if (!slot) slot = std::make_unique<OrderFiles>(orders);
  return *slot;
}

// A fresh copy of the uncompacted file for each run.
std::string WorkCopy(const std::string& file) {
  // Overwrites the previous iteration's copy, so each compaction starts from the uncompacted data
  // rather than from an already compacted file.
  const std::string copy = file + ".work";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

void BM_KelpCompact(benchmark::State& state) {
  const OrderFiles& files = Files(int(state.range(0)));
  // The copy and the open are paused; only Compact is timed.
  for (auto _ : state) {
    state.PauseTiming();
    const std::string work = WorkCopy(files.kelp);
    TKelpDatabase db;
    db.SetDatabaseName("CompactBench");
    db.SetFileName(work);
    db.SetPassword("bench");
    db.SetKeepConnection(true);
    db.Open();
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.Compact());
  }
  // Counts the records left after deletion: 10 000 orders × (1 head + 3 lines) × 0.9 = 36 000.
  state.counters["records"] = double(state.range(0)) * (1 + kLinesPerOrder) * 0.9;
}
BENCHMARK(BM_KelpCompact)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SqliteVacuum(benchmark::State& state) {
  const OrderFiles& files = Files(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string work = WorkCopy(files.lite);
    {
      Lite db(work);
      state.ResumeTiming();
      db.Exec("VACUUM");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteVacuum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr int kScrolls = 100;

// The detail follows the master through the data source, limited on BH to the current head's
// lines. Each iteration visits the first 100 heads in BH order. Deleted orders lost their head
// too, so each visited head has three lines with SL 1, 2 and 3, and total ends at 100 × 6 = 600.
void BM_KelpMasterScroll(benchmark::State& state) {
  const OrderFiles& files = Files(int(state.range(0)));
  auto master = files.Table(files.kelp, "fhm", "BH_Index");
  master->Open();
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail = files.Table(files.kelp, "fhd", "BH_Index");
  detail->SetMasterSource(&source);
  detail->SetMasterFields("BH");
  detail->Open();
  // The field reference is taken once and read after every detail move.
  TField& sl = detail->FieldByName("SL");
  for (auto _ : state) {
    long total = 0;
    master->First();
    // master->Next sits in the increment, so it runs after each detail pass.
    for (int i = 0; i < kScrolls; ++i, master->Next())
      for (detail->First(); !detail->Eof(); detail->Next()) total += sl.AsInteger();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_KelpMasterScroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SqliteDetailSelects(benchmark::State& state) {
  const OrderFiles& files = Files(int(state.range(0)));
  Lite db(files.lite);
  // The LIMIT gives the same first 100 heads in BH order that the Kelp scroll visits.
  sqlite3_stmt* heads = db.Prepare("SELECT BH FROM fhm ORDER BY BH LIMIT ?");
  sqlite3_stmt* lines = db.Prepare("SELECT SL FROM fhd WHERE BH = ? ORDER BY XH");
  for (auto _ : state) {
    long total = 0;
    sqlite3_bind_int(heads, 1, kScrolls);
    while (sqlite3_step(heads) == SQLITE_ROW) {
      // The text from sqlite3_column_text is valid only until heads steps again; SQLITE_TRANSIENT
      // copies it into the lines statement.
      sqlite3_bind_text(lines, 1, reinterpret_cast<const char*>(sqlite3_column_text(heads, 0)), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(lines) == SQLITE_ROW) total += sqlite3_column_int(lines, 0);
      // Resetting lines ends its run, so the next head's binding starts a fresh query.
      sqlite3_reset(lines);
    }
    // Resetting heads lets the next iteration rerun from the first row; its LIMIT is bound again
    // anyway.
    sqlite3_reset(heads);
    benchmark::DoNotOptimize(total);
  }
  sqlite3_finalize(heads);
  sqlite3_finalize(lines);
}
BENCHMARK(BM_SqliteDetailSelects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the maintenance buttons on the program's own database ----
// "整理数据" and "清空所有订单数据" as the seller presses them, on a copy of
// the program's database with 100 000 orders and 300 000 lines (the
// delivered layout, every index, encrypted records): the button's path
// (question answered OK, progress window moved by the database's progress
// event, final message) beside the bare compaction of the same file (the
// floor) and SQLite's VACUUM of the same rows; emptying with its backup
// copy (written and flushed to disk) beside SQLite deleting both tables
// plus a copy of its file flushed the same way.

#include <fcntl.h>

#include "OrderBenchData.h"
#include "app/forms/MainFormHandlers.h"
#include "platform/ports/ProgressPort.h"
#include "platform/ports/PromptPort.h"

namespace {

using namespace quillo;
namespace ob = quillo::orderbench;

// Sizes passed to BenchProgram and OpenLiteCopy; three lines per order.
constexpr int kProgramOrders = 100000, kProgramLines = 300000;

// Every question answered OK, every message closed.
struct OkPrompts : PromptPort {
  // Every MessageBox returns IDOK, while InputQuery and BrowseForFolder report false.
  int MessageBox(const std::string&, const std::string&, int) override { return IDOK; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string&) override { return false; }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
};

// The progress window without a screen: it only counts its steps.
struct CountingProgress : ProgressPort {
  using ProgressPort::ShowProgress;
  // The using declaration above keeps the base's other ShowProgress overloads visible; this
  // override would otherwise hide them.
  void ShowProgress(const TProgressWindow&) override {}
  void SetProgressTitle(const std::string&) override {}
  // Only UpdateProgress counts. The pack benchmark reads steps after the button has run.
  void UpdateProgress(int) override { ++steps; }
  // Always false, so a stop request never arrives.
  bool ProgressStopped() override { return false; }
  void HideProgress() override {}
  long steps = 0;
};

// Member order matters. handlers is built from bench's program and main window, so bench comes
// first. Each scoped port is declared after the object it holds, so it is built after that object
// and torn down before it.
struct MaintenanceProgram {
  ob::BenchProgram bench{kProgramOrders, kProgramLines, false};
  TMainFormHandlers handlers{bench.program, bench.main};
  OkPrompts prompts;
  ScopedPromptPort promptPort{prompts};
  CountingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  MaintenanceProgram() { handlers.SetDataModule(bench.dm.get()); }
};

void BM_PackBtnClick(benchmark::State& state) {
  // Keeps the last iteration's step count for the counter after the loop.
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      // Building the 100 000-order program is untimed, and so is its teardown at the end of the
      // scope.
      MaintenanceProgram p;
      state.ResumeTiming();
      p.handlers.PackBtnClick();
      state.PauseTiming();
      steps = p.progress.steps;
    }
    state.ResumeTiming();
  }
  state.counters["progress_steps"] = double(steps);
}
BENCHMARK(BM_PackBtnClick)->Unit(benchmark::kMillisecond)->Iterations(2);

// Compacts the same program file with no prompts or progress window: the floor under
// BM_PackBtnClick.
void BM_KelpCompactProgramFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      ob::BenchProgram p(kProgramOrders, kProgramLines, false);
      TKelpDatabase db;
      db.SetDatabaseName("CompactProgramBench");
      db.SetFileName(p.dm->DatabasePath());
      db.SetPassword(FixedDatabasePassword());
      db.Open();
      state.ResumeTiming();
      benchmark::DoNotOptimize(db.Compact());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KelpCompactProgramFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SqliteVacuumProgramRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      // A fresh copy each iteration, untimed, so every VACUUM starts from the same rows.
      auto lite = ob::OpenLiteCopy(kProgramOrders, kProgramLines);
      state.ResumeTiming();
      lite->Exec("VACUUM");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteVacuumProgramRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EmptyBtnClick(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      MaintenanceProgram p;
      state.ResumeTiming();
      p.handlers.EmptyBtnClick();
      state.PauseTiming();
      // Removes the Backup folder under the program's path while paused, so the next iteration's
      // click starts without the previous backup.
      std::filesystem::remove_all(p.bench.program.ExePath + "Backup");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EmptyBtnClick)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer's backup: the file copied and flushed, as the button's is.
void FlushedCopy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // The file is reopened read-only only to fsync it. If the open fails, the copy stays unflushed
  // and nothing is reported.
  const int fd = ::open(to.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void BM_SqliteDeleteBothTablesWithCopy(benchmark::State& state) {
  const std::string work = (ob::BenchDir() / "work.sqlite").string();
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto lite = ob::OpenLiteCopy(kProgramOrders, kProgramLines);
      state.ResumeTiming();
      // The copy and its flush are inside the timed region, before the deletes.
      FlushedCopy(work, work + ".backup");
      // Both deletes share one transaction, lines first, then heads.
      lite->Exec("BEGIN");
      lite->Exec("DELETE FROM fhd");
      lite->Exec("DELETE FROM fhm");
      lite->Exec("COMMIT");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteDeleteBothTablesWithCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
