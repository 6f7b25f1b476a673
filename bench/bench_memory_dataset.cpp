// The in-memory dataset on its two heavy uses: the known-order-number list of
// the import (100 000 numbers indexed on the number, one Locate per imported
// order) beside a hash-set lookup as the floor; and the colour rule of the
// order list (a filter text set per grid row over 5 000 open orders) beside a
// hand-written loop over the same rows.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbengine/dataset/MemoryDataSet.h"
#include "dbengine/filter/QuoteFilterText.h"

namespace {

using namespace quillo;

// The number is 2012000000 plus (i*7919)%99999989, so i=1 gives "T2012007919"; long long keeps
// that sum from overflowing int.
std::string OrderNumber(int i) { return "T" + std::to_string(2012000000LL + static_cast<long long>(i) * 7919 % 99999989); }

void BM_KnownOrderLocate(benchmark::State& state) {
  TMemoryDataSet ds;
  ds.FieldDefs().Add("SOrderID", ftString, 30);
  ds.CreateDataSet();
  ds.SetIndexFieldNames("SOrderID");
  for (int i = 0; i < 100000; ++i) {
    ds.Append();
    ds.FieldByName("SOrderID").SetAsString(OrderNumber(i));
    ds.Post();
  }
  std::mt19937 random(7);
  int found = 0;
  // Draws i from 0 to 199999, but only i below 100000 were appended, so the upper draws look up
  // numbers built from outside the stored range.
  for (auto _ : state) found += ds.Locate("SOrderID", OrderNumber(static_cast<int>(random() % 200000)), 0);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_KnownOrderLocate);

void BM_KnownOrderHashFloor(benchmark::State& state) {
  std::unordered_set<std::string> known;
  for (int i = 0; i < 100000; ++i) known.insert(OrderNumber(i));
  std::mt19937 random(7);
  int found = 0;
  // count()>0 adds one per hit, as the Locate loop adds its result.
  for (auto _ : state) found += known.count(OrderNumber(static_cast<int>(random() % 200000))) > 0;
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_KnownOrderHashFloor);

struct OpenOrder {
  int bh;
  std::string sdw, address, state;
};

const std::vector<OpenOrder>& OpenOrders() {
  // Built once with seed 11 and shared, so the filter benchmark and the loop floor see identical
  // rows.
  static const std::vector<OpenOrder> rows = [] {
    std::mt19937 random(11);
    std::vector<OpenOrder> result;
    for (int i = 0; i < 5000; ++i)
      result.push_back({i + 1, "tb_买家" + std::to_string(random() % 3000), "浙江省杭州市" + std::to_string(random() % 4000) + "号",
                        random() % 2 ? "买家已付款" : "等待买家付款"});
    return result;
  }();
  return rows;
}

void BM_ColourRuleFilter(benchmark::State& state) {
  TMemoryDataSet ds;
  ds.FieldDefs().Add("BH", ftInteger);
  ds.FieldDefs().Add("SDW", ftString, 100);
  ds.FieldDefs().Add("SAddress", ftString, 100);
  ds.FieldDefs().Add("SZT", ftString, 32);
  ds.CreateDataSet();
  for (const OpenOrder& o : OpenOrders()) {
    ds.Append();
    ds.FieldByName("BH").SetAsInteger(o.bh);
    ds.FieldByName("SDW").SetAsString(o.sdw);
    ds.FieldByName("SAddress").SetAsString(o.address);
    ds.FieldByName("SZT").SetAsString(o.state);
    ds.Post();
  }
  // Filtering is switched on once; each iteration then only replaces the filter text.
  ds.SetFiltered(true);
  size_t row = 0;
  int red = 0;
  for (auto _ : state) {
    // Cycles through the 5000 orders, wrapping back to the first.
    const OpenOrder& o = OpenOrders()[row++ % OpenOrders().size()];
    // Selects rows with the same SDW and a different SAddress; the row counts as red when any such
    // row exists.
    ds.SetFilter("SDW=" + QuoteFilterText(o.sdw) + " AND SAddress<>" + QuoteFilterText(o.address));
    red += !ds.IsEmpty();
  }
  benchmark::DoNotOptimize(red);
}
BENCHMARK(BM_ColourRuleFilter);

void BM_ColourRuleLoopFloor(benchmark::State& state) {
  size_t row = 0;
  int red = 0;
  for (auto _ : state) {
    const OpenOrder& o = OpenOrders()[row++ % OpenOrders().size()];
    bool any = false;
    // Every row is compared with no early exit, so each iteration pays 5000 comparisons.
    for (const OpenOrder& other : OpenOrders()) any |= other.sdw == o.sdw && other.address != o.address;
    red += any;
  }
  benchmark::DoNotOptimize(red);
}
BENCHMARK(BM_ColourRuleLoopFloor);

}  // namespace
