// The first screen of the order list: 40 rows x the 30 visible columns read
// through the grid's table model after opening 100 000 listed orders
// (GridBenchOrders.h). Peer: SQLite opening its file and reading the same
// 40 rows' columns in BH order (no encryption: that handicap is ours).
//
// The grid has no footers here: its sum list costs one full pass when the
// records are opened, measured in bench_grid.
//
// "Open" runs open the table and read the screen; "Held" runs keep another
// dataset open on the table meanwhile, so its index lists stay loaded, as a
// program that keeps its order list open has them (SQLite's twin keeps its
// connection, with its page cache and schema, and prepares and runs the
// query on it each time); "Screen" runs read the screen of an open table only.
#include <benchmark/benchmark.h>

#include <cstring>

#include "GridBenchOrders.h"
#include "app/grid/DataSetTableModel.h"

namespace quillo::gridbench {
namespace {

constexpr int kScreenRows = 40;

TGridLayout ScreenLayout() {
  TGridLayout layout = OrderListLayout();
  for (TGridColumn& c : layout.Columns) c.Footer = {};
  layout.FooterRowCount = 0;
  return layout;
}

// Every visible cell of the first screen, as the view asks for it.
int ReadScreen(const TDataSetTableModel& model, const TGridLayout& layout) {
  int chars = 0;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c : layout.VisibleColumns()) {
      const QModelIndex cell = model.index(r, c);
      chars += int(cell.data(Qt::DisplayRole).toString().size());
      chars += cell.data(Qt::CheckStateRole).isValid() ? 1 : 0;
    }
  return chars;
}

int OpenAndReadScreen(const std::string& file, const TGridLayout& layout) {
  GridOnOrders o(file, layout);
  TDataSetTableModel model(o.grid);
  return ReadScreen(model, layout);
}

void BM_FirstScreenOpenOurs(benchmark::State& state) {
  const std::string& file = OurOrders();
  const TGridLayout layout = ScreenLayout();
  for (auto _ : state) benchmark::DoNotOptimize(OpenAndReadScreen(file, layout));
}

void BM_FirstScreenHeldOurs(benchmark::State& state) {
  const std::string& file = OurOrders();
  const TGridLayout layout = ScreenLayout();
  auto held = OpenOrders(file);
  for (auto _ : state) benchmark::DoNotOptimize(OpenAndReadScreen(file, layout));
}

void BM_FirstScreenOnlyOurs(benchmark::State& state) {
  GridOnOrders o(OurOrders(), ScreenLayout());
  for (auto _ : state) {
    TDataSetTableModel model(o.grid);
    benchmark::DoNotOptimize(ReadScreen(model, o.grid.Layout()));
  }
}

std::string ScreenQuery() {
  const TGridLayout layout = OrderListLayout();
  std::string columns;
  for (int i : layout.VisibleColumns()) columns += (columns.empty() ? "" : ", ") + layout.Columns[size_t(i)].FieldName;
  return "SELECT " + columns + " FROM fhm ORDER BY BH LIMIT " + std::to_string(kScreenRows);
}

int ReadScreenLite(Lite& lite, const std::string& sql) {
  sqlite3_stmt* query = lite.Prepare(sql);
  int chars = 0;
  while (sqlite3_step(query) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(query); ++c) {
      const unsigned char* text = sqlite3_column_text(query, c);
      chars += text ? int(std::strlen(reinterpret_cast<const char*>(text))) : 0;
    }
  sqlite3_finalize(query);
  return chars;
}

void BM_FirstScreenOpenSqlite(benchmark::State& state) {
  const std::string& file = LiteOrders();
  const std::string sql = ScreenQuery();
  for (auto _ : state) {
    Lite lite(file);
    benchmark::DoNotOptimize(ReadScreenLite(lite, sql));
  }
}

void BM_FirstScreenHeldSqlite(benchmark::State& state) {
  Lite held(LiteOrders());
  const std::string sql = ScreenQuery();
  for (auto _ : state) benchmark::DoNotOptimize(ReadScreenLite(held, sql));
}

void BM_FirstScreenOnlySqlite(benchmark::State& state) {
  Lite lite(LiteOrders());
  const std::string sql = ScreenQuery();
  for (auto _ : state) benchmark::DoNotOptimize(ReadScreenLite(lite, sql));
}

BENCHMARK(BM_FirstScreenOpenOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenHeldOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenOpenSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenHeldSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenOnlyOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstScreenOnlySqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillo::gridbench
