// Editing the lines of the order shown in the main window: one line edit and
// one line insert through the data module's line events (write-through to
// fhd, then the goods total into fhm.SJE), with 100 000 orders in fhm and
// 30 000 or 300 000 lines in fhd, in the delivered database layout (every
// index of both tables, Blowfish-encrypted records).
//
// Peer: the same rows, columns and indexes in SQLite with synchronous off
// (our single writes are not flushed either) and no encryption, the same
// work as key updates: the fhd row by its ID (or an insert), then fhm.SJE by
// BH, both in one transaction (as a plain SQLite program writes one user
// action) with the PERSIST journal, the peer of our companion file.
//
// "Held" runs keep a dataset open on fhm and fhd meanwhile, so the tables stay
// loaded between operations; the plain runs are the program as it stands,
// where every operation opens and closes its tables.
//
// The filled files are built once per size in the temp folder and copied
// before each benchmark (the copy is not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OrderBenchData.h"
#include "core/datamodule/DataM.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int32_t kShownOrder = 7;

// The data module showing order kShownOrder.
struct Program : BenchProgram {
  Program(int lines, bool held) : BenchProgram(kOrders, lines, held) {
    program.CurBH = kShownOrder;
    // The order's lines, loaded without the events as an order load does.
    dm->SetFHDataSetEvents(false);
    dm->OpenTable(dm->FHDQ, dm->DatabasePath(), "fhd", "BH=" + std::to_string(kShownOrder), "XH_index", true);
    for (dm->FHDQ.First(); !dm->FHDQ.Eof(); dm->FHDQ.Next()) {
      dm->FHDataSet.Append();
      for (const char* f : {"ID", "XH", "HWName", "SL", "DJ", "YHJE", "JE"})
        dm->FHDataSet.FieldByName(f).SetValue(dm->FHDQ.FieldByName(f).Value());
      dm->FHDataSet.Post();
    }
    dm->FHDQ.Close();
    dm->SetFHDataSetEvents(true);
  }
};

void EditOneLine(benchmark::State& state, bool held) {
  Program p(int(state.range(0)), held);
  TMemoryDataSet& lines = p.dm->FHDataSet;
  int k = 0;
  for (auto _ : state) {
    lines.First();
    lines.Edit();
    lines.FieldByName("SL").SetAsFloat(1 + (++k % 2));
    lines.Post();
  }
  state.counters["SJE"] = p.main.DBGridEh1.FooterSum("JE");
}

// Wall time of each insert. The first one after the tables are opened also
// loads what a write needs held (every index chain of both tables; SQLite
// reads its pages cold), the later ones search what is held: both are
// reported beside the mean, which mixes them.
class InsertTimes {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() { ms_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count()); }
  void Report(benchmark::State& state) {
    if (ms_.empty()) return;
    state.counters["firstMs"] = ms_.front();
    if (ms_.size() < 2) return;
    std::sort(ms_.begin() + 1, ms_.end());
    state.counters["laterMedianMs"] = ms_[1 + (ms_.size() - 1) / 2];
  }

 private:
  std::chrono::steady_clock::time_point start_;
  std::vector<double> ms_;
};

void InsertOneLine(benchmark::State& state, bool held) {
  Program p(int(state.range(0)), held);
  TMemoryDataSet& lines = p.dm->FHDataSet;
  int xh = 100;
  InsertTimes times;
  for (auto _ : state) {
    times.Start();
    lines.Append();
    lines.FieldByName("XH").SetAsInteger(++xh);
    lines.FieldByName("HWName").SetAsString("新商品");
    lines.FieldByName("SL").SetAsFloat(1);
    lines.FieldByName("DJ").SetAsFloat(2.5);
    lines.Post();
    times.Stop();
  }
  times.Report(state);
}

void BM_LineEdit(benchmark::State& state) { EditOneLine(state, false); }
void BM_LineEditHeld(benchmark::State& state) { EditOneLine(state, true); }
void BM_LineInsert(benchmark::State& state) { InsertOneLine(state, false); }
void BM_LineInsertHeld(benchmark::State& state) { InsertOneLine(state, true); }

// ---- SQLite ----

struct LitePeer {
  std::unique_ptr<Lite> lite;
  sqlite3_stmt* editLine = nullptr;
  sqlite3_stmt* insertLine = nullptr;
  sqlite3_stmt* total = nullptr;

  explicit LitePeer(int lines) : lite(OpenLiteCopy(kOrders, lines)) {
    editLine = lite->Prepare(
        "UPDATE fhd SET XH=?, HWName=?, SPATT=NULL, SPACKAGE=NULL, SL=?, DJ=?, YHJE=0, JE=?, SPBM=NULL, "
        "SPMemo=NULL WHERE ID=?");
    insertLine = lite->Prepare(
        "INSERT INTO fhd (BH, XH, HWName, SPATT, SPACKAGE, SL, DJ, YHJE, JE, SPBM, SPMemo) "
        "VALUES (?, ?, ?, NULL, NULL, ?, ?, 0, ?, NULL, NULL)");
    total = lite->Prepare("UPDATE fhm SET SJE=? WHERE BH=?");
  }
  ~LitePeer() {
    for (sqlite3_stmt* s : {editLine, insertLine, total}) sqlite3_finalize(s);
  }
  static void Run(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("sqlite step");
    sqlite3_reset(s);
  }
  void Total(double sum) {
    sqlite3_bind_double(total, 1, sum);
    sqlite3_bind_int(total, 2, kShownOrder);
    Run(total);
  }
};

void BM_LiteLineEdit(benchmark::State& state) {
  LitePeer peer(int(state.range(0)));
  const std::string name = "商品7";
  int k = 0;
  for (auto _ : state) {
    const double sl = 1 + (++k % 2);
    sqlite3_bind_int(peer.editLine, 1, 1);
    sqlite3_bind_text(peer.editLine, 2, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(peer.editLine, 3, sl);
    sqlite3_bind_double(peer.editLine, 4, 9.5);
    sqlite3_bind_double(peer.editLine, 5, sl * 9.5);
    sqlite3_bind_int(peer.editLine, 6, kShownOrder);  // line 0 of the order has ID BH (IDs count from 1)
    peer.lite->Exec("BEGIN");
    LitePeer::Run(peer.editLine);
    peer.Total(sl * 9.5);
    peer.lite->Exec("COMMIT");
  }
}

void BM_LiteLineInsert(benchmark::State& state) {
  LitePeer peer(int(state.range(0)));
  const std::string name = "新商品";
  int xh = 100;
  InsertTimes times;
  for (auto _ : state) {
    times.Start();
    sqlite3_bind_int(peer.insertLine, 1, kShownOrder);
    sqlite3_bind_int(peer.insertLine, 2, ++xh);
    sqlite3_bind_text(peer.insertLine, 3, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(peer.insertLine, 4, 1);
    sqlite3_bind_double(peer.insertLine, 5, 2.5);
    sqlite3_bind_double(peer.insertLine, 6, 2.5);
    peer.lite->Exec("BEGIN");
    LitePeer::Run(peer.insertLine);
    peer.Total(xh * 2.5);
    peer.lite->Exec("COMMIT");
    times.Stop();
  }
  times.Report(state);
}

// Inserts grow the shown order, so their runs are kept to a fixed count.
#define LINE_SIZES Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LineEdit)->LINE_SIZES;
BENCHMARK(BM_LineEditHeld)->LINE_SIZES;
BENCHMARK(BM_LiteLineEdit)->LINE_SIZES;
BENCHMARK(BM_LineInsert)->LINE_SIZES->Iterations(200);
BENCHMARK(BM_LineInsertHeld)->LINE_SIZES->Iterations(200);
BENCHMARK(BM_LiteLineInsert)->LINE_SIZES->Iterations(200);

}  // namespace
}  // namespace quillo
