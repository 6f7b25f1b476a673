// The order list's grid over 100 000 listed orders (GridBenchOrders.h):
//
// Footers: one full pass of the sum list (nine sums, one count) over the
// listed fhm rows. Peer: SQLite's SELECT COUNT(*), SUM(...) over the same
// rows (no encryption: that handicap is ours); floor: a plain pass over the
// same values in memory.
//
// Export: the grid as a workbook, 100 000 rows x 30 visible columns. Floor:
// the same cells written as CSV with stdio, from memory; beside it the same
// CSV read through PeekRecords, to show what reading the table costs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "GridBenchOrders.h"
#include "platform/GridExport.h"
#include "platform/NumberText.h"

namespace quillo::gridbench {
namespace {

void BM_FooterPassOurs(benchmark::State& state) {
  GridOnOrders o(OurOrders(), OrderListLayout());
  for (auto _ : state) o.grid.RecalcFooters();
  state.counters["SJE"] = o.grid.FooterSum("SJE");
  state.counters["rows"] = o.table->RecordCount();
}

void BM_FooterPassSqlite(benchmark::State& state) {
  Lite lite(LiteOrders());
  std::string sql = "SELECT COUNT(*)";
  for (const char* f : kSums) sql += std::string(", SUM(") + f + ")";
  sqlite3_stmt* query = lite.Prepare(sql + " FROM fhm");
  double sje = 0;
  for (auto _ : state) {
    sqlite3_step(query);
    sje = sqlite3_column_double(query, 8);
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["SJE"] = sje;
}

void BM_FooterPassFloor(benchmark::State& state) {
  std::vector<std::array<double, 9>> rows;
  for (int i = 1; i <= kOrders; ++i) {
    const Order o = OrderAt(i);
    rows.push_back({o.sums[0], o.sums[1], o.sums[2], o.sums[3], o.sums[4], o.sums[5], o.sums[6], o.sums[7], o.sums[8]});
  }
  for (auto _ : state) {
    std::array<double, 9> sums{};
    int count = 0;
    for (const auto& r : rows) {
      for (int k = 0; k < 9; ++k) sums[size_t(k)] += r[size_t(k)];
      ++count;
    }
    benchmark::DoNotOptimize(sums);
    benchmark::DoNotOptimize(count);
  }
}

void BM_ExportXlsxOurs(benchmark::State& state) {
  auto table = OpenOrders(OurOrders());
  const TGridLayout layout = OrderListLayout();
  const std::string file = (BenchDir() / "orders.xlsx").string();
  for (auto _ : state) ExportGridToXlsx(*table, layout, file);
  state.counters["MB"] = double(fs::file_size(file)) / 1e6;
}

// One CSV line per record: texts quoted, numbers in the shortest form.
void WriteCsvLine(std::FILE* out, const std::vector<std::string>& cells) {
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c) std::fputc(',', out);
    std::fputs(cells[c].c_str(), out);
  }
  std::fputc('\n', out);
}

void BM_ExportCsvFloor(benchmark::State& state) {
  // The 30 visible cells of every row as the CSV writes them, made beforehand.
  auto table = OpenOrders(OurOrders());
  const TGridLayout layout = OrderListLayout();
  std::vector<std::vector<std::string>> rows;
  table->PeekRecords(1, table->RecordCount(), [&](int) {
    auto& row = rows.emplace_back();
    for (int i : layout.VisibleColumns()) {
      TField& f = table->FieldByName(layout.Columns[size_t(i)].FieldName);
      row.push_back(f.IsBlob() || f.DataType() == ftString ? "\"" + f.AsString() + "\"" : f.AsString());
    }
  });
  table->Close();
  const std::string file = (BenchDir() / "orders.csv").string();
  for (auto _ : state) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (const auto& row : rows) WriteCsvLine(out, row);
    std::fclose(out);
  }
  state.counters["MB"] = double(fs::file_size(file)) / 1e6;
}

void BM_ExportCsvThroughPeekRecords(benchmark::State& state) {
  auto table = OpenOrders(OurOrders());
  const TGridLayout layout = OrderListLayout();
  std::vector<TField*> fields;
  for (int i : layout.VisibleColumns()) fields.push_back(&table->FieldByName(layout.Columns[size_t(i)].FieldName));
  const std::string file = (BenchDir() / "orders-read.csv").string();
  std::vector<std::string> cells(fields.size());
  for (auto _ : state) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    table->PeekRecords(1, table->RecordCount(), [&](int) {
      for (size_t c = 0; c < fields.size(); ++c)
        cells[c] = fields[c]->IsBlob() || fields[c]->DataType() == ftString ? "\"" + fields[c]->AsString() + "\""
                                                                           : fields[c]->AsString();
      WriteCsvLine(out, cells);
    }, &fields);
    std::fclose(out);
  }
}

BENCHMARK(BM_FooterPassOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterPassSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterPassFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsxOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCsvFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvThroughPeekRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo::gridbench
