// Saving and loading the order of the main window through the data module.
//
// Save: CZFHInfo "APPE" of a collected order (3 lines, a new order id, no
// stored order of the same buyer) into 10 000 or 100 000 orders with 3 lines
// each, in the delivered database layout. The save looks for the id with
// LIKE (a scan of fhm), then for the buyer's unprinted order (a second
// scan), then appends the order and its lines.
// Peer: SQLite with the same rows, columns and indexes, synchronous off (our
// writes are not flushed either) and no encryption (that handicap is ours),
// doing the same work: the id LIKE in BH order, the buyer query (without
// case, as our filter), the order insert and three line inserts, in one
// transaction (as a plain SQLite program writes one user action) with the
// PERSIST journal, the peer of our companion file.
//
// Show: CZFHInfo "SHOW" of one order (head and 3 lines) at the same sizes.
// Peer: SQLite's two key lookups, the head by BH and the lines by BH in
// line-number order.
//
// "Held" runs keep a dataset open on fhm and fhd in the benchmark, so the
// engine keeps the tables loaded between operations; the plain runs are the
// program as it stands, where every operation opens and closes its tables.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "OrderBenchData.h"
#include "core/datamodule/DataM.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kLinesPerOrder = 3;

struct Program : BenchProgram {
  Program(int orders, bool held) : BenchProgram(orders, orders * kLinesPerOrder, held) {}

  // A collected order in the form: a receiver and an id never stored.
  void Collect(int k) {
    program.CurBH = 0;
    main.NameEdit.SetText("新买家" + std::to_string(k));
    main.DWEdit.SetText("昵称" + std::to_string(k));
    main.AddressEdit.SetText("江苏省 南京市 鼓楼区 中山路" + std::to_string(k) + "号");
    main.OrderIDEdit.SetText(std::to_string(800000000 + k));
    main.ZTEdit.SetText("买家已付款");
    main.JSEdit.SetText("3");
    dm->FHDataSet.EmptyDataSet();
    for (int xh = 1; xh <= kLinesPerOrder; ++xh) {
      dm->FHDataSet.Append();
      dm->FHDataSet.FieldByName("XH").SetAsInteger(xh);
      dm->FHDataSet.FieldByName("HWName").SetAsString("新商品" + std::to_string(xh));
      dm->FHDataSet.FieldByName("SL").SetAsFloat(xh);
      dm->FHDataSet.FieldByName("DJ").SetAsFloat(12.5);
      dm->FHDataSet.Post();
    }
  }
};

void SaveOrder(benchmark::State& state, bool held) {
  Program p(int(state.range(0)), held);
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.Collect(++k);
    state.ResumeTiming();
    if (p.dm->CZFHInfo("APPE", true) != TOrderOutcome::StoredNew) throw std::runtime_error("not stored anew");
  }
}

void ShowOrder(benchmark::State& state, bool held) {
  const int orders = int(state.range(0));
  Program p(orders, held);
  int k = 0;
  for (auto _ : state) {
    p.program.CurBH = 1 + (k++ * 7919) % orders;
    if (p.dm->CZFHInfo("SHOW") != TOrderOutcome::Shown) throw std::runtime_error("not shown");
  }
  state.counters["lines"] = p.dm->FHDataSet.RecordCount();
}

void BM_SaveOrder(benchmark::State& state) { SaveOrder(state, false); }
void BM_SaveOrderHeld(benchmark::State& state) { SaveOrder(state, true); }
void BM_ShowOrder(benchmark::State& state) { ShowOrder(state, false); }
void BM_ShowOrderHeld(benchmark::State& state) { ShowOrder(state, true); }

// ---- SQLite ----

struct LitePeer {
  std::unique_ptr<Lite> lite;
  sqlite3_stmt* findId = nullptr;
  sqlite3_stmt* findBuyer = nullptr;
  sqlite3_stmt* insertHead = nullptr;
  sqlite3_stmt* insertLine = nullptr;
  sqlite3_stmt* readHead = nullptr;
  sqlite3_stmt* readLines = nullptr;

  explicit LitePeer(int orders) : lite(OpenLiteCopy(orders, orders * kLinesPerOrder)) {
    findId = lite->Prepare("SELECT BH, SOrderID, YDY, YFH, SZT FROM fhm WHERE SOrderID LIKE ? ORDER BY BH");
    findBuyer = lite->Prepare(
        "SELECT BH FROM fhm WHERE SDW=? COLLATE NOCASE AND SName=? COLLATE NOCASE AND SAddress=? COLLATE NOCASE "
        "AND NOT YDY AND NOT YFH ORDER BY BH LIMIT 1");
    insertHead = lite->Prepare(
        "INSERT INTO fhm (SName, SDW, SMDD, SAddress, SPhone, SMobile, SCode, SJS, SWeight, STJ, SBJF, SYF, "
        "SJJDate, SOrderDate, SSPName, SCust, SOrderID, SOrderMemo, SKDD, SKDDH, SFKTYPE, SYFJEA, SYFJEB, "
        "DASOURCE, WEBUSER, BZCOLOR, KFNAME, SSendType, SALLYHJE, SFKDate, SZT, SJE, YDY, YFH) VALUES (?, ?, '', "
        "?, '', '', '', 3, 0, 0, 0, 0, 45000, 45000.5, '', '', ?, '', '', '', '现付', 0, 0, '', '', '', '', '', 0, "
        "'', '买家已付款', ?, 0, 0)");
    insertLine = lite->Prepare(
        "INSERT INTO fhd (BH, XH, HWName, SPATT, SPACKAGE, SL, DJ, YHJE, JE, SPBM, SPMemo) "
        "VALUES (?, ?, ?, '', '', ?, 12.5, 0, ?, '', '')");
    readHead = lite->Prepare("SELECT * FROM fhm WHERE BH=?");
    readLines = lite->Prepare("SELECT ID, XH, HWName, SPATT, SPACKAGE, SL, DJ, YHJE, JE, SPBM, SPMemo FROM fhd "
                              "WHERE BH=? ORDER BY XH");
  }
  ~LitePeer() {
    for (sqlite3_stmt* s : {findId, findBuyer, insertHead, insertLine, readHead, readLines}) sqlite3_finalize(s);
  }
  // Steps through every row; the number of rows.
  static int Rows(sqlite3_stmt* s) {
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) ++rows;
    if (rc != SQLITE_DONE) throw std::runtime_error("sqlite step");
    sqlite3_reset(s);
    return rows;
  }
  static void Text(sqlite3_stmt* s, int n, const std::string& text) {
    sqlite3_bind_text(s, n, text.c_str(), -1, SQLITE_TRANSIENT);
  }
};

void BM_LiteSaveOrder(benchmark::State& state) {
  LitePeer peer(int(state.range(0)));
  int k = 0;
  for (auto _ : state) {
    ++k;
    const std::string id = std::to_string(800000000 + k);
    LitePeer::Text(peer.findId, 1, "%" + id + "%");
    peer.lite->Exec("BEGIN");
    if (LitePeer::Rows(peer.findId) != 0) throw std::runtime_error("id found");
    const std::string name = "新买家" + std::to_string(k), unit = "昵称" + std::to_string(k);
    const std::string address = "江苏省 南京市 鼓楼区 中山路" + std::to_string(k) + "号";
    LitePeer::Text(peer.findBuyer, 1, unit);
    LitePeer::Text(peer.findBuyer, 2, name);
    LitePeer::Text(peer.findBuyer, 3, address);
    if (LitePeer::Rows(peer.findBuyer) != 0) throw std::runtime_error("buyer found");
    LitePeer::Text(peer.insertHead, 1, name);
    LitePeer::Text(peer.insertHead, 2, unit);
    LitePeer::Text(peer.insertHead, 3, address);
    LitePeer::Text(peer.insertHead, 4, id);
    sqlite3_bind_double(peer.insertHead, 5, 75);
    LitePeer::Rows(peer.insertHead);
    const sqlite3_int64 bh = sqlite3_last_insert_rowid(peer.lite->db);
    for (int xh = 1; xh <= kLinesPerOrder; ++xh) {
      sqlite3_bind_int64(peer.insertLine, 1, bh);
      sqlite3_bind_int(peer.insertLine, 2, xh);
      LitePeer::Text(peer.insertLine, 3, "新商品" + std::to_string(xh));
      sqlite3_bind_double(peer.insertLine, 4, xh);
      sqlite3_bind_double(peer.insertLine, 5, xh * 12.5);
      LitePeer::Rows(peer.insertLine);
    }
    peer.lite->Exec("COMMIT");
  }
}

void BM_LiteShowOrder(benchmark::State& state) {
  const int orders = int(state.range(0));
  LitePeer peer(orders);
  int k = 0;
  for (auto _ : state) {
    const int bh = 1 + (k++ * 7919) % orders;
    sqlite3_bind_int(peer.readHead, 1, bh);
    if (LitePeer::Rows(peer.readHead) != 1) throw std::runtime_error("no head");
    sqlite3_bind_int(peer.readLines, 1, bh);
    if (LitePeer::Rows(peer.readLines) != kLinesPerOrder) throw std::runtime_error("no lines");
  }
}

#define ORDER_SIZES Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SaveOrder)->ORDER_SIZES;
BENCHMARK(BM_SaveOrderHeld)->ORDER_SIZES;
BENCHMARK(BM_LiteSaveOrder)->ORDER_SIZES;
BENCHMARK(BM_ShowOrder)->ORDER_SIZES;
BENCHMARK(BM_ShowOrderHeld)->ORDER_SIZES;
BENCHMARK(BM_LiteShowOrder)->ORDER_SIZES;

}  // namespace
}  // namespace quillo
