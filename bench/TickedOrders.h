#pragma once
// Ticked orders for the benchmarks of batch printing: the ticks written to
// fhm as the order list writes them, and an order list that shows the fhm
// table in BH order (the printing road finds each printed order there).
#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "core/state/OrderListLink.h"

namespace quillo::orderbench {

// Ticks `count` orders: BH 1, 1 + every, 1 + 2 * every, ...
inline void Tick(const std::string& database, int every, int count) {
  auto heads = OpenOurTable(database, "fhm");
  heads->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    heads->Locate("BH", Variant(1 + i * every), 0);
    heads->Edit();
    heads->FieldByName("SEL").SetAsBoolean(true);
    heads->Post();
  }
  heads->EndUpdate();
}

// The built file of OursFor(orders, lines, fill) with those orders ticked,
// made on first use (ticking 10 000 orders is slow to repeat per run).
inline std::string TickedBuilt(int orders, int lines, const FillOptions& fill, int every, int count) {
  const std::string kind = "tdb" + fill.Tag() + "-ticked" + std::to_string(every) + "x" + std::to_string(count);
  return Built(kind, orders, lines, [&](const std::string& file, int n, int l) {
    CopyBuilt(OursFor(n, l, fill), file);
    Tick(file, every, count);
  });
}

class ListStub : public TOrderListLink {
 public:
  std::unique_ptr<TKelpTable> rows;
  int batch = 0;
  TDataSet* FHMQ() override { return rows.get(); }
  int& PrintBatchNo() override { return batch; }
  TStatisticsFilter StatisticsFilter() const override { return {}; }
  void ReopenFHMQ() override {}
};

}  // namespace quillo::orderbench
