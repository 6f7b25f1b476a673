// The printing road's hot paths at scale.
//
// Batch marking: 1 000 ticked orders (evenly spread) of an fhm table of
// 10 000 or 100 000 (the argument), marked after a printed batch as the composite's last page
// handler does it (each found in the order list's FHMQ by Locate on BH,
// edit, printed flag, courier, next waybill number, batch number, post).
// Peer: SQLite updating the same four fields of the same 1 000 rows by key
// in one transaction, synchronous off (we do not flush either). Handicap:
// our records are Blowfish-encrypted, SQLite's are plain.
//
// Batch waybills: LoadMyReportALLDB over 1 000 ticked orders with the
// delivered waybill template (one report per order, variables from the
// row, composite prepared, shown in a preview that draws nothing). Peer:
// the report engine alone, the same template and 1 000 reports whose
// variables are set directly, composite prepared.
#include <benchmark/benchmark.h>

#include "OrderBenchData.h"
#include "TickedOrders.h"
#include "core/datamodule/ReportVariables.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/Registry.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kSmall = 10000, kOrders = 100000;
constexpr int kTicked = 1000;



void BM_BatchMark1000(benchmark::State& state) {
  const int orders = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    BenchProgram p(orders, 0, false);
    Tick(p.dm->DatabasePath(), orders / kTicked, kTicked);
    ListStub list;
    list.rows = OpenOurTable(p.dm->DatabasePath(), "fhm");  // the list shows the orders in BH order
    p.windows.OrderList = &list;
    p.main.PCCB4.SetChecked(true);
    p.program.PrintType = "P";
    p.program.CurKDGS = "中通";
    p.program.InputKDDHOK = true;
    p.program.KDDHStart = "358000000001";
    p.dm->OpenTable(p.dm->TempPrintQ, p.dm->DatabasePath(), "fhm", "SEL=True", "BH", true);
    int last = kTicked - 1;
    state.ResumeTiming();
    p.dm->RMCompEndPrintPage(last, kTicked, 1);
    benchmark::DoNotOptimize(p.program.KDDHStart);
  }
}
BENCHMARK(BM_BatchMark1000)->Arg(kSmall)->Arg(kOrders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteMark1000(benchmark::State& state) {
  const int orders = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLiteCopy(orders, 0);
    state.ResumeTiming();
    lite->Exec("BEGIN");
    sqlite3_stmt* update = lite->Prepare("UPDATE fhm SET YDY = 1, SKDD = ?, SKDDH = ?, SPLBH = ? WHERE BH = ?");
    for (int i = 0; i < kTicked; ++i) {
      const std::string number = "3580000" + std::to_string(10001 + i);
      sqlite3_bind_text(update, 1, "中通", -1, SQLITE_STATIC);
      sqlite3_bind_text(update, 2, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 3, "202405020001", -1, SQLITE_STATIC);
      sqlite3_bind_int(update, 4, 1 + i * (orders / kTicked));
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    lite->Exec("COMMIT");
  }
}
BENCHMARK(BM_SqliteMark1000)->Arg(kSmall)->Arg(kOrders)->Unit(benchmark::kMillisecond)->Iterations(3);

class NoPreview : public TPreviewPort {
 public:
  void Show(TReportPreview& preview) override { benchmark::DoNotOptimize(preview.pages.Pages().size()); }
};

struct ReportPorts {
  ScriptedPrinters printers{{"仓库"}, "仓库"};
  ScopedPrinterPort scopedPrinters{printers};
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry{registry};
  NoPreview preview;
  ScopedPort<TPreviewPort> scopedPreview{preview};
};

void BM_LoadMyReportALLDB1000(benchmark::State& state) {
  ReportPorts ports;
  BenchProgram p(kTicked, 0, true);
  Tick(p.dm->DatabasePath(), 1, kTicked);
  p.program.RepVarType = "B";
  TReportPrintRoad road(*p.dm);
  for (auto _ : state) {
    road.LoadMyReportALLDB("EMS快递单", "SEL=True", "BH");
  }
}
BENCHMARK(BM_LoadMyReportALLDB1000)->Unit(benchmark::kMillisecond);

void BM_Composite1000DeliveredWaybills(benchmark::State& state) {
  ReportPorts ports;
  BenchProgram p(kTicked, 0, true);
  const std::string bytes = p.dm->ResultDBFieldStr("", "report", "repname='EMS快递单'", "", "repnr", "");
  auto rows = OpenOurTable(p.dm->DatabasePath(), "fhm");
  std::vector<TReportVariables> variables;
  for (rows->First(); !rows->Eof(); rows->Next())
    variables.push_back(BuildReportVariables(p.main, p.program, rows.get(), "B", nullptr));
  for (auto _ : state) {
    std::vector<TReport> orders(variables.size());
    TCompositeReport composite;
    for (size_t i = 0; i < variables.size(); ++i) {
      orders[i].LoadFromBlob(bytes);
      for (const TReportVariable& v : variables[i])
        if (!v.isCategory) orders[i].Dictionary().SetVariable(v.name, v.value);
      composite.AddReport(&orders[i]);
    }
    composite.PrepareReport();
    benchmark::DoNotOptimize(composite.PreparedPages().Pages().size());
  }
}
BENCHMARK(BM_Composite1000DeliveredWaybills)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
