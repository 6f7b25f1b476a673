// The order list's scanning windows and batch-modify window at size, in the
// delivered database layout (every index, encrypted records); every order
// listed in BH order.
//
// State scan (扫描快递单号进行设置), every order with its waybill number:
// - open at 100 000 orders / 300 000 lines: the window's table on the list's
//   filter and the number table built from it. Peer: SQLite reading SKDDH,
//   BH of the listed orders in BH order into the same hash table.
// - per scan at 10 000 and 100 000 orders (a scan should not grow with the
//   list): the number looked up and its order ticked. Peer: SQLite's select
//   by SKDDH over its index and the key update of SEL, each in autocommit
//   (a scan is one action of the seller).
//
// Pick check (扫描商品编码进行配货), 10 000 of 100 000 orders ticked, a goods
// code on every line:
// - load: the ticked orders and their lines opened and copied into the
//   window's unpicked list. Peer: SQLite's join of the ticked orders and
//   their lines, read into memory.
// - per scan: the first unpicked line whose code holds the scanned text
//   picked (the line and, once all its lines are picked, its order marked).
//   Peer: SQLite's LIKE '%x%' LIMIT 1 over a temporary table of the unpicked
//   lines, the line taken out of it and the two key updates (fhd.MXHave,
//   fhm.ALLMXHave); floor: a plain substring loop over the lines in memory.
//
// Batch modify (批量修改订单数据), 10 000 of 100 000 orders ticked: numbering
// from a range (page 1) and an added goods line (page 4), the window opened
// from the list's item. Peer: SQLite in one transaction (numbering: the
// ticked BH read, one keyed UPDATE each with the number counted on; goods
// line: one INSERT ... SELECT and one UPDATE of the contents text).
//
// SQLite runs with synchronous off (our writes are not flushed either) and
// without encryption (that handicap is ours). Setting a program up (copies of
// the filled files, ticks) is not timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrderBenchData.h"
#include "TickedOrders.h"
#include "core/orderlist/ScanSPCode.h"
#include "core/orderlist/ScanYDH.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SetPLDH.h"
#include "platform/ports/PromptPort.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLinesPerOrder = 3;
constexpr int kEvery = 10;  // 10 000 of 100 000 ticked
constexpr int kTicked = kOrders / kEvery;
constexpr int kScans = 2000;  // per repetition, each on another order or line
const FillOptions kWaybillFill{0, true, false};
const FillOptions kGoodsFill{0, false, true};

// Every question answered OK, every message taken.
class OkPrompts : public PromptPort {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return IDOK; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string&) override { return false; }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
};

// A program over a copy of a built file, the list showing every order.
struct ListedProgram {
  OkPrompts prompts;
  ScopedPromptPort quiet{prompts};
  BenchProgram p;
  std::unique_ptr<TSearFormState> list;

  explicit ListedProgram(const std::string& built) : p(built, false) {
    p.main.DataCHKBox.SetChecked(false);
    list = std::make_unique<TSearFormState>(*p.dm);
    list->OpenOrders("", "BH");
  }
};

std::string TickedFile(const FillOptions& fill) {
  return TickedBuilt(kOrders, kOrders * kLinesPerOrder, fill, kEvery, kTicked);
}

std::unique_ptr<Lite> LiteCopy(int orders, const FillOptions& fill, bool ticked) {
  auto lite = OpenLiteCopy(orders, orders * kLinesPerOrder, fill);
  if (ticked) lite->Exec("UPDATE fhm SET SEL=(BH % " + std::to_string(kEvery) + " = 1)");
  return lite;
}

int CountOf(Lite& lite, const std::string& sql) {
  sqlite3_stmt* s = lite.Prepare(sql);
  sqlite3_step(s);
  const int n = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return n;
}

// Order of scan i among `orders`: 37 is prime to both sizes, so the first
// `orders` scans each meet another order, spread over the list.
int ScannedOrder(int64_t i, int orders) { return int(1 + (i * 37) % orders); }

// ---- state scan ----

void BM_StateScanOpen100000(benchmark::State& state) {
  ListedProgram work(OursFor(kOrders, kOrders * kLinesPerOrder, kWaybillFill));
  size_t numbers = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TScanYDHFormState>(*work.list);
    state.ResumeTiming();
    form->FormShow();
    state.PauseTiming();
    numbers = form->Index().size();
    form->FormClose();
    form.reset();
    state.ResumeTiming();
  }
  if (numbers != size_t(kOrders)) state.SkipWithError("wrong number table");
}
BENCHMARK(BM_StateScanOpen100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SqliteStateScanOpen100000(benchmark::State& state) {
  auto lite = LiteCopy(kOrders, kWaybillFill, false);
  sqlite3_stmt* read = lite->Prepare("SELECT SKDDH, BH FROM fhm ORDER BY BH");
  size_t numbers = 0;
  for (auto _ : state) {
    std::unordered_map<std::string, std::vector<int32_t>> index;
    while (sqlite3_step(read) == SQLITE_ROW) {
      const auto* number = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
      if (number && *number) index[number].push_back(sqlite3_column_int(read, 1));
    }
    sqlite3_reset(read);
    numbers = index.size();
  }
  sqlite3_finalize(read);
  if (numbers != size_t(kOrders)) state.SkipWithError("wrong number table");
}
BENCHMARK(BM_SqliteStateScanOpen100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StateScanPerScan(benchmark::State& state) {
  const int orders = int(state.range(0));
  ListedProgram work(OursFor(orders, orders * kLinesPerOrder, kWaybillFill));
  TScanYDHFormState form(*work.list);
  form.FormShow();
  int64_t i = 0;
  for (auto _ : state) {
    form.SKDDHEdit.SetText(WaybillOf(ScannedOrder(i++, orders)));
    form.SKDDHEditEnter();
  }
  int ticked = 0;
  for (form.ScanYDHQ.First(); !form.ScanYDHQ.Eof(); form.ScanYDHQ.Next())
    ticked += form.ScanYDHQ.FieldByName("SEL").AsBoolean();
  if (ticked != i) state.SkipWithError("a scan did not tick its order");
  form.FormClose();
}
BENCHMARK(BM_StateScanPerScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(kScans);

void BM_SqliteStateScanPerScan(benchmark::State& state) {
  const int orders = int(state.range(0));
  auto lite = LiteCopy(orders, kWaybillFill, false);
  lite->JournalMode("PERSIST");
  sqlite3_stmt* find = lite->Prepare("SELECT BH FROM fhm WHERE SKDDH = ?1 COLLATE NOCASE ORDER BY BH LIMIT 1");
  sqlite3_stmt* tick = lite->Prepare("UPDATE fhm SET SEL = 1 WHERE BH = ?1 AND NOT coalesce(SEL, 0)");
  int64_t i = 0;
  for (auto _ : state) {
    const std::string number = WaybillOf(ScannedOrder(i++, orders));
    sqlite3_bind_text(find, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(find) == SQLITE_ROW) {
      sqlite3_bind_int(tick, 1, sqlite3_column_int(find, 0));
      sqlite3_step(tick);
      sqlite3_reset(tick);
    }
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  sqlite3_finalize(tick);
  if (CountOf(*lite, "SELECT count(*) FROM fhm WHERE SEL") != i) state.SkipWithError("a scan did not tick its order");
}
BENCHMARK(BM_SqliteStateScanPerScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(kScans);

// ---- pick check ----

// The pick-check window loaded over the list's ticked orders, as the list's
// item opens it (without the modal loop).
struct PickCheck {
  TSearFormState& list;
  std::unique_ptr<TScanSPCodeFormState> form;

  explicit PickCheck(TSearFormState& l) : list(l) {
    TDataModule1& dm = list.DataModule();
    if (!list.OpenTicked(list.ScanSPMQ)) throw std::logic_error("nothing ticked");
    list.ScanSPDQ.SetMasterSource(&list.DSScanSPM);
    list.ScanSPDQ.SetMasterFields("BH");
    dm.OpenTable(list.ScanSPDQ, dm.DatabasePath(), "fhd", "", "BH_Index", false);
    form = std::make_unique<TScanSPCodeFormState>(list);
    form->FormShow();
  }
  ~PickCheck() {
    form->FormClose();
    form.reset();
    list.ScanSPDQ.Close();
    list.ScanSPDQ.SetMasterSource(nullptr);
    list.ScanSPMQ.Close();
  }
};

void BM_PickCheckLoad10000Of100000(benchmark::State& state) {
  ListedProgram work(TickedFile(kGoodsFill));
  int lines = 0;
  for (auto _ : state) {
    auto pick = std::make_unique<PickCheck>(*work.list);
    state.PauseTiming();
    lines = pick->form->SPCodeNQ.RecordCount();
    pick.reset();
    state.ResumeTiming();
  }
  if (lines != kTicked * kLinesPerOrder) state.SkipWithError("wrong line count");
}
BENCHMARK(BM_PickCheckLoad10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct PickLine {
  int32_t id, bh;
  std::string code, name;
  double quantity;
  bool picked;
};

std::vector<PickLine> LiteLoad(Lite& lite) {
  sqlite3_stmt* join = lite.Prepare(
      "SELECT d.ID, d.BH, d.SPBM, d.HWName, d.SL, coalesce(d.MXHave, 0) FROM fhm m JOIN fhd d ON d.BH = m.BH "
      "WHERE m.SEL ORDER BY m.BH, d.BH");
  std::vector<PickLine> lines;
  while (sqlite3_step(join) == SQLITE_ROW) {
    const auto text = [join](int c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(join, c));
      return std::string(t ? t : "");
    };
    lines.push_back({sqlite3_column_int(join, 0), sqlite3_column_int(join, 1), text(2), text(3),
                     sqlite3_column_double(join, 4), sqlite3_column_int(join, 5) != 0});
  }
  sqlite3_finalize(join);
  return lines;
}

void BM_SqlitePickCheckLoad10000Of100000(benchmark::State& state) {
  auto lite = LiteCopy(kOrders, kGoodsFill, true);
  size_t lines = 0;
  for (auto _ : state) lines = LiteLoad(*lite).size();
  if (lines != size_t(kTicked * kLinesPerOrder)) state.SkipWithError("wrong line count");
}
BENCHMARK(BM_SqlitePickCheckLoad10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The code scanned i-th: the 997 codes in turn, so each scan finds a line.
std::string ScannedCode(int64_t i) { return GoodsCodeOf(int(i % 997)); }

void BM_PickCheckPerScan10000Of100000(benchmark::State& state) {
  ListedProgram work(TickedFile(kGoodsFill));
  PickCheck pick(*work.list);
  const int before = pick.form->SPCodeNQ.RecordCount();
  int64_t i = 0;
  for (auto _ : state) {
    pick.form->SKDDHEdit.SetText(ScannedCode(i++));
    pick.form->Scan();
  }
  if (pick.form->SPCodeYQ.RecordCount() != i || pick.form->SPCodeNQ.RecordCount() != before - i)
    state.SkipWithError("a scan did not pick one line");
}
BENCHMARK(BM_PickCheckPerScan10000Of100000)->Unit(benchmark::kMicrosecond)->Iterations(kScans);

void BM_SqlitePickCheckPerScan10000Of100000(benchmark::State& state) {
  auto lite = LiteCopy(kOrders, kGoodsFill, true);
  lite->JournalMode("PERSIST");
  lite->Exec("CREATE TEMP TABLE unpicked AS SELECT d.ID, d.BH, d.SPBM, d.HWName, d.SL FROM fhm m "
             "JOIN fhd d ON d.BH = m.BH WHERE m.SEL AND NOT coalesce(d.MXHave, 0) ORDER BY m.BH, d.BH");
  sqlite3_stmt* find = lite->Prepare("SELECT rowid, ID, BH FROM unpicked WHERE SPBM LIKE '%' || ?1 || '%' LIMIT 1");
  sqlite3_stmt* take = lite->Prepare("DELETE FROM unpicked WHERE rowid = ?1");
  sqlite3_stmt* line = lite->Prepare("UPDATE fhd SET MXHave = 1 WHERE ID = ?1");
  sqlite3_stmt* order = lite->Prepare(
      "UPDATE fhm SET ALLMXHave = 1 WHERE BH = ?1 AND NOT EXISTS "
      "(SELECT 1 FROM fhd WHERE fhd.BH = ?1 AND NOT coalesce(fhd.MXHave, 0))");
  int64_t i = 0;
  for (auto _ : state) {
    const std::string code = ScannedCode(i++);
    sqlite3_bind_text(find, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(find) == SQLITE_ROW) {
      sqlite3_bind_int64(take, 1, sqlite3_column_int64(find, 0));
      sqlite3_bind_int(line, 1, sqlite3_column_int(find, 1));
      sqlite3_bind_int(order, 1, sqlite3_column_int(find, 2));
      sqlite3_reset(find);
      for (sqlite3_stmt* s : {take, line, order}) {
        sqlite3_step(s);
        sqlite3_reset(s);
      }
    } else {
      sqlite3_reset(find);
    }
  }
  for (sqlite3_stmt* s : {find, take, line, order}) sqlite3_finalize(s);
  if (CountOf(*lite, "SELECT count(*) FROM fhd WHERE MXHave") != i) state.SkipWithError("a scan did not pick one line");
}
BENCHMARK(BM_SqlitePickCheckPerScan10000Of100000)->Unit(benchmark::kMicrosecond)->Iterations(kScans);

void BM_FloorPickCheckPerScan10000Of100000(benchmark::State& state) {
  auto lite = LiteCopy(kOrders, kGoodsFill, true);
  std::vector<PickLine> lines = LiteLoad(*lite);
  int64_t i = 0, picked = 0;
  for (auto _ : state) {
    const std::string code = ScannedCode(i++);
    for (PickLine& l : lines) {
      if (!l.picked && l.code.find(code) != std::string::npos) {
        l.picked = true;
        ++picked;
        break;
      }
    }
  }
  if (picked != i) state.SkipWithError("a scan did not pick one line");
}
BENCHMARK(BM_FloorPickCheckPerScan10000Of100000)->Unit(benchmark::kMicrosecond)->Iterations(kScans);

// ---- batch modify ----

constexpr const char* kCourier = "中通";
constexpr int64_t kFirstNumber = 300000000001;
constexpr const char* kGift = "赠品";

// Opens the batch-modify window from the list's item and runs work in it.
void OnBatchWindow(TSearFormState& list, const std::function<void(TSetPLDHFormState&)>& work) {
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  dialogs.Expect("TSetPLDHForm", {[&work](TFormState& f) { work(dynamic_cast<TSetPLDHFormState&>(f)); }});
  list.MenuItem("N26").Click();
  if (!dialogs.AllAnswered()) throw std::logic_error("the batch window did not open");
}

void BatchModify(benchmark::State& state, const std::function<void(TSetPLDHFormState&)>& work,
                 const std::string& check, int expected) {
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<ListedProgram>(TickedFile({}));
    state.ResumeTiming();
    OnBatchWindow(*program->list, work);
    state.PauseTiming();
    auto rows = OpenOurTable(program->p.dm->DatabasePath(), check == "numbers" ? "fhm" : "fhd");
    int found = 0;
    const char* field = check == "numbers" ? "SKDDH" : "HWName";
    const std::string want = check == "numbers" ? "" : kGift;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      const std::string v = rows->FieldByName(field).AsString();
      found += check == "numbers" ? !v.empty() : v == want;
    }
    if (found != expected) state.SkipWithError("wrong count changed");
    rows.reset();
    program.reset();
    state.ResumeTiming();
  }
}

void BM_BatchNumbering10000Of100000(benchmark::State& state) {
  BatchModify(state, [](TSetPLDHFormState& f) {
    f.KDGSBox.SetItemIndex(f.KDGSBox.IndexOf(kCourier));
    f.Click("KDGSBox");
    f.Edit1.SetText(std::to_string(kFirstNumber));
    f.CB1.SetChecked(false);
    f.PageControl1.SetPageIndex(TSetPLDHFormState::pgNumbers);
    f.Click("SetBtn");
  }, "numbers", kTicked);
}
BENCHMARK(BM_BatchNumbering10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteBatchNumbering10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = LiteCopy(kOrders, {}, true);
    state.ResumeTiming();
    lite->Exec("BEGIN");
    sqlite3_stmt* ticked = lite->Prepare("SELECT BH FROM fhm WHERE SEL ORDER BY BH");
    std::vector<int32_t> bhs;
    while (sqlite3_step(ticked) == SQLITE_ROW) bhs.push_back(sqlite3_column_int(ticked, 0));
    sqlite3_finalize(ticked);
    sqlite3_stmt* number = lite->Prepare("UPDATE fhm SET SKDD = ?1, SKDDH = ?2 WHERE BH = ?3");
    int64_t next = kFirstNumber;
    for (int32_t bh : bhs) {
      const std::string text = std::to_string(next++);
      sqlite3_bind_text(number, 1, kCourier, -1, SQLITE_STATIC);
      sqlite3_bind_text(number, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(number, 3, bh);
      sqlite3_step(number);
      sqlite3_reset(number);
    }
    sqlite3_finalize(number);
    lite->Exec("COMMIT");
    state.PauseTiming();
    if (CountOf(*lite, "SELECT count(*) FROM fhm WHERE SKDDH <> ''") != kTicked) state.SkipWithError("wrong count changed");
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteBatchNumbering10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BatchGoodsLine10000Of100000(benchmark::State& state) {
  BatchModify(state, [](TSetPLDHFormState& f) {
    f.PageControl1.SetPageIndex(TSetPLDHFormState::pgGoods);
    f.DSPNameEdit.SetText(kGift);
    f.DSPBMEdit.SetText("ZP1");
    f.DSPSLEdit.SetText("1");
    f.DSPDJEdit.SetText("0");
    f.DSPCheck.SetChecked(false);
    f.Click("SetBtn");
  }, "goods", kTicked);
}
BENCHMARK(BM_BatchGoodsLine10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteBatchGoodsLine10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = LiteCopy(kOrders, {}, true);
    state.ResumeTiming();
    lite->Exec("BEGIN");
    lite->Exec(std::string("INSERT INTO fhd (BH, XH, HWName, SL, DJ, JE, SPATT, SPBM) SELECT m.BH, "
                           "(SELECT count(*) FROM fhd d WHERE d.BH = m.BH) + 1, '") + kGift +
               "', 1, 0, 0, '', 'ZP1' FROM fhm m WHERE m.SEL");
    lite->Exec(std::string("UPDATE fhm SET SSPName = CASE WHEN coalesce(SSPName, '') = '' THEN '' "
                           "WHEN substr(SSPName, -1) IN (char(13), char(10)) THEN SSPName "
                           "ELSE SSPName || char(13, 10) END || '") + kGift + " [1件]' || char(13, 10) WHERE SEL");
    lite->Exec("COMMIT");
    state.PauseTiming();
    if (CountOf(*lite, std::string("SELECT count(*) FROM fhd WHERE HWName = '") + kGift + "'") != kTicked)
      state.SkipWithError("wrong count changed");
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteBatchGoodsLine10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
