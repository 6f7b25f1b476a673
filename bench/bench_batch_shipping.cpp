// The batch-shipping window's list at size: 100 000 orders with 300 000
// lines, 5 000 of them (every 20th) the shop user's open marketplace orders,
// ticked. Timed: the window's FormShow (the list opened on its filter of
// the shop user and the four boxes, then every row unticked) beside SQLite
// selecting the same rows by the shop user's index and updating each by its
// key in one transaction.
//
// Each iteration starts from a fresh copy of the file (not timed), so every
// pass has the 5 000 ticks to take off. SQLite runs with synchronous off
// (our writes are not flushed either) and without encryption (that handicap
// is ours).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "core/state/WebCJFormState.h"
#include "integration/browser/SelFHForm.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLines = 300000;
constexpr int kEvery = 20;  // 5 000 of the shop user
constexpr const char* kShopUser = "小店主";

bool ShopOrder(int bh) { return bh % kEvery == 0; }

void FillShippingOurs(const std::string& file, int orders, int lines) {
  FillOurs(file, orders, lines);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (heads->First(); !heads->Eof(); heads->Next()) {
    const int bh = heads->FieldByName("BH").AsInteger();
    heads->Edit();
    heads->FieldByName("DASOURCE").SetAsString(bh % 3 ? "淘宝" : "淘宝分销");
    heads->FieldByName("WEBUSER").SetAsString(ShopOrder(bh) ? kShopUser : "其他店" + std::to_string(bh % 50));
    heads->FieldByName("YDY").SetAsBoolean(true);
    heads->FieldByName("SKDD").SetAsString("顺丰");
    heads->FieldByName("SKDDH").SetAsString("SF" + std::to_string(bh));
    heads->FieldByName("SEL").SetAsBoolean(ShopOrder(bh));
    heads->Post();
  }
  heads->EndUpdate();
}

void FillShippingLite(const std::string& file, int orders, int lines) {
  FillLite(file, orders, lines);
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  lite.Exec("UPDATE fhm SET DASOURCE = CASE WHEN BH % 3 THEN '淘宝' ELSE '淘宝分销' END, WEBUSER = CASE WHEN BH % " +
            std::to_string(kEvery) + " = 0 THEN '" + kShopUser +
            "' ELSE '其他店' || (BH % 50) END, YDY = 1, SKDD = '顺丰', SKDDH = 'SF' || BH, STOPFH = 0, SEL = (BH % " +
            std::to_string(kEvery) + " = 0)");
  // The shop user's column carries an index in our table as well.
  lite.Exec("CREATE INDEX IF NOT EXISTS fhm_webuser_peer ON fhm(WEBUSER)");
}

void BM_SelFHFormShow(benchmark::State& state) {
  const std::string built = Built("selfh-tdb", kOrders, kLines, FillShippingOurs);
  const fs::path folder = BenchDir() / "selfh";
  TProgramState program;
  program.ExePath = folder.string() + "/";
  TMainFormState main;
  TWindowRefs windows;
  TWebCJFormState collection;
  collection.SellerNick = kShopUser;
  int listed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopyBuilt(built, folder / kRegulationFile);
    auto dm = std::make_unique<TDataModule1>(program, main, windows);
    auto form = std::make_unique<TSelFHFormState>(*dm, collection);
    state.ResumeTiming();
    form->FormShow();
    state.PauseTiming();
    listed = form->SELFHMQ.RecordCount();
    form.reset();
    dm.reset();
    state.ResumeTiming();
  }
  state.counters["listed"] = listed;
}

void BM_LiteSelectAndUntick(benchmark::State& state) {
  const std::string built = Built("selfh-sqlite", kOrders, kLines, FillShippingLite);
  const fs::path work = BenchDir() / "selfh.sqlite";
  int listed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopyBuilt(built, work);
    auto lite = std::make_unique<Lite>(work.string());
    lite->Exec("PRAGMA synchronous=OFF");
    lite->JournalMode("PERSIST");  // the peer of our companion file
    state.ResumeTiming();
    lite->Exec("BEGIN");
    sqlite3_stmt* select = lite->Prepare(
        "SELECT BH, SEL FROM fhm WHERE WEBUSER = ? AND (DASOURCE = '淘宝' OR DASOURCE = '淘宝分销') AND NOT STOPFH "
        "AND YDY AND SKDD <> '' AND SKDDH <> '' AND NOT YFH ORDER BY BH");
    sqlite3_stmt* untick = lite->Prepare("UPDATE fhm SET SEL = 0 WHERE BH = ?");
    sqlite3_bind_text(select, 1, kShopUser, -1, SQLITE_STATIC);
    listed = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ++listed;
      if (sqlite3_column_int(select, 1) == 0) continue;
      sqlite3_bind_int(untick, 1, sqlite3_column_int(select, 0));
      sqlite3_step(untick);
      sqlite3_reset(untick);
    }
    sqlite3_finalize(select);
    sqlite3_finalize(untick);
    lite->Exec("COMMIT");
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
  state.counters["listed"] = listed;
}

BENCHMARK(BM_SelFHFormShow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiteSelectAndUntick)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quillo
