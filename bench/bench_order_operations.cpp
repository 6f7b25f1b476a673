// The order list's batch work at 100 000 orders and 300 000 lines in the
// delivered database layout (every index, encrypted records); 10 000 orders
// ticked (every tenth), every order listed in BH order.
//
// Flag setter: the 已发货 item (YFH on every ticked listed row, one read of
// the listed rows, the changed rows written in one batch). Peer: SQLite
// UPDATE fhm SET YFH=1 WHERE SEL AND NOT YFH in one transaction.
//
// Delete: 删除选中 over the ticked orders (their lines found by BH, then the
// orders; the list reopened afterwards). Peer: SQLite deleting the lines
// (BH IN the ticked orders) and the orders in one transaction, then the
// count of what is left (the list's reopen).
//
// SQLite runs with synchronous off (our writes are not flushed either) and
// without encryption (that handicap is ours). Every run starts from a fresh
// copy of the filled file (copying is not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "TickedOrders.h"
#include "core/orderlist/SearBatchFlags.h"
#include "core/orderlist/SearFormState.h"
#include "platform/PromptPort.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLines = 300000;
constexpr int kEvery = 10;  // 10 000 ticked

// Every question answered OK, every message taken.
class OkPrompts : public PromptPort {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return IDOK; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string&) override { return false; }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
};

// A fresh program with the ticked orders, the list showing every order.
struct TickedList {
  BenchProgram p{kOrders, kLines, false};
  std::unique_ptr<TSearFormState> list;

  TickedList() {
    Tick(p.dm->DatabasePath(), kEvery, kOrders / kEvery);
    p.main.DataCHKBox.SetChecked(false);
    list = std::make_unique<TSearFormState>(*p.dm);
    list->OpenOrders("", "BH");
  }
};

const TBatchFlag& ShippedFlag() {
  for (const TBatchFlag& f : BatchFlags())
    if (std::string(f.item) == "N17") return f;
  throw std::logic_error("no 已发货 item");
}

std::unique_ptr<Lite> TickedLite() {
  auto lite = OpenLiteCopy(kOrders, kLines);
  lite->Exec("UPDATE fhm SET SEL=(BH % " + std::to_string(kEvery) + " = 1)");
  return lite;
}

// Times action on a fresh ticked list each run (making and closing it untimed).
template <class Action>
void OnFreshTickedList(benchmark::State& state, Action action) {
  OkPrompts prompts;
  ScopedPromptPort port(prompts);
  for (auto _ : state) {
    state.PauseTiming();
    auto work = std::make_unique<TickedList>();
    state.ResumeTiming();
    action(*work);
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
}

void BM_FlagShipped10000Of100000(benchmark::State& state) {
  OnFreshTickedList(state, [](TickedList& work) { work.list->SetTickedFlag(ShippedFlag()); });
}
BENCHMARK(BM_FlagShipped10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteFlagShipped10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = TickedLite();
    state.ResumeTiming();
    lite->Exec("BEGIN");
    lite->Exec("UPDATE fhm SET YFH=1 WHERE SEL AND NOT YFH");
    lite->Exec("COMMIT");
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteFlagShipped10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteTicked10000Of100000(benchmark::State& state) {
  OnFreshTickedList(state, [&state](TickedList& work) {
    work.list->DelAllBtnClick();
    if (work.list->FHMQ.RecordCount() != kOrders - kOrders / kEvery) state.SkipWithError("wrong count left");
  });
}
BENCHMARK(BM_DeleteTicked10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteDeleteTicked10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = TickedLite();
    state.ResumeTiming();
    lite->Exec("BEGIN");
    lite->Exec("DELETE FROM fhd WHERE BH IN (SELECT BH FROM fhm WHERE SEL)");
    lite->Exec("DELETE FROM fhm WHERE SEL");
    lite->Exec("COMMIT");
    sqlite3_stmt* left = lite->Prepare("SELECT count(*) FROM fhm");
    sqlite3_step(left);
    const int count = sqlite3_column_int(left, 0);
    sqlite3_finalize(left);
    state.PauseTiming();
    if (count != kOrders - kOrders / kEvery) state.SkipWithError("wrong count left");
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteDeleteTicked10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
