// The electronic-waybill branch's bookkeeping for a batch: 1 000 ticked
// orders (spread evenly) among 10 000 and among 100 000 listed, sent to an
// instant courier service that accepts every order (ZTO: number and mark
// back at once), from the account window's OK to TempPrintQ reopened on the
// accepted orders. Each order is found in the list's FHMQ by Locate on BH and
// gets SKDD, SKDDH, SMDD and KFNAME; then the accepted rows are opened with
// the ticked filter AND "KFNAME LIKE 'TSOK%'".
//
// Peer: SQLite updating the same four fields of the same 1 000 rows by key
// in one transaction, synchronous off (we do not flush either), then
// selecting the rows back with the same condition in BH order. Handicap:
// our records are Blowfish-encrypted, SQLite's are plain. The cost should
// grow with the ticked rows, not with the table: compare the two sizes.
#include <benchmark/benchmark.h>

#include "OrderBenchData.h"
#include "TickedOrders.h"
#include "integration/print/ElectronicBranch.h"
#include "platform/ports/DialogPort.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kTicked = 1000;

class InstantZto : public ICourierServices {
 public:
  void STO_vip0009(int, std::string& n) override { n.clear(); }
  void STO_vip0007(TDataSet&, std::string& r) override { r.clear(); }
  void STO_vip0001(std::string_view, std::string_view, std::string& d) override { d.clear(); }
  void STO_vip0008(std::string_view, std::string& d) override { d.clear(); }
  bool STO_vip0010(std::string_view) override { return false; }
  void YTO_MddCode(std::string_view, std::string& c) override { c.clear(); }
  void YTO_RequestOrder(TDataSet&, std::string& r) override { r.clear(); }
  bool YTO_UpdateInfo(TDataSet&) override { return false; }
  void ZTO_GetCount(std::string& c) override { c.clear(); }
  void ZTO_GetBigPen(TDataSet&, std::string& m) override { m.clear(); }
  void ZTO_UpOrder(TDataSet& row, std::string& r) override {
    r = "53" + std::to_string(1000000000 + row.FieldByName("BH").AsInteger()) + ";浙江 杭州";
  }
  void ZTO_GetMdd(std::string_view, std::string& m) override { m.clear(); }
};

// The account window answered with OK at once.
class OkDialogs : public DialogPort {
 public:
  int ShowModal(TFormState& form) override {
    form.SetModalResult(mrOk);
    return mrOk;
  }
};



void BM_ElectronicBatch1000(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  InstantZto services;
  OkDialogs dialogs;
  ScopedPort<DialogPort> scopedDialogs(dialogs);
  for (auto _ : state) {
    state.PauseTiming();
    BenchProgram p(orders, 0, false);
    std::filesystem::create_directories(p.program.ExePath + "Log");
    p.dm->SetCourierServices(&services);
    Tick(p.dm->DatabasePath(), orders / kTicked, kTicked);
    ListStub list;
    list.rows = OpenOurTable(p.dm->DatabasePath(), "fhm");
    p.windows.OrderList = &list;
    p.program.CurKDGS = "中通电子";
    p.dm->OpenTable(p.dm->TempPrintQ, p.dm->DatabasePath(), "fhm", "SEL=True", "BH", true);
    TElectronicBranch branch(*p.dm);
    state.ResumeTiming();
    const bool print = branch.Batch();
    benchmark::DoNotOptimize(print);
    if (!print || p.dm->TempPrintQ.RecordCount() != kTicked) state.SkipWithError("not every order accepted");
    state.PauseTiming();
    p.dm->TempPrintQ.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ElectronicBatch1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteElectronicBatch1000(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  const int every = orders / kTicked;
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLiteCopy(orders, 0);
    lite->Exec("UPDATE fhm SET SEL = 1 WHERE (BH - 1) % " + std::to_string(every) + " = 0 AND BH <= " +
               std::to_string(kTicked * every));
    state.ResumeTiming();
    lite->Exec("BEGIN");
    sqlite3_stmt* update = lite->Prepare("UPDATE fhm SET SKDD = ?, SKDDH = ?, SMDD = ?, KFNAME = 'TSOK' WHERE BH = ?");
    for (int i = 0; i < kTicked; ++i) {
      const int bh = 1 + i * every;
      const std::string number = "53" + std::to_string(1000000000 + bh);
      sqlite3_bind_text(update, 1, "中通电子", -1, SQLITE_STATIC);
      sqlite3_bind_text(update, 2, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 3, "浙江 杭州", -1, SQLITE_STATIC);
      sqlite3_bind_int(update, 4, bh);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    lite->Exec("COMMIT");
    sqlite3_stmt* select = lite->Prepare("SELECT * FROM fhm WHERE SEL = 1 AND KFNAME LIKE 'TSOK%' ORDER BY BH");
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ++rows;
    sqlite3_finalize(select);
    if (rows != kTicked) state.SkipWithError("not every row selected");
  }
}
BENCHMARK(BM_SqliteElectronicBatch1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
