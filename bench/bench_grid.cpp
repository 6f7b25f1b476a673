// The order list's grid over 100 000 listed orders (GridBenchOrders.h;
// the footer pass also over 10 000, for the growth):
//
// Footers: one full pass of the sum list (nine sums, one count) over the
// listed fhm rows. Peer: SQLite's SELECT COUNT(*), SUM(...) over the same
// rows (no encryption: that handicap is ours); floor: a plain pass over the
// same values in memory.
//
// Export: the grid as a workbook, 100 000 rows x 30 visible columns. Peer:
// the same cells (titles, typed values with the same number and date
// formats, footer sums) written through the same xlsx library from memory,
// read from the table beforehand, flushed and renamed into place as the
// export does. Floor: the same cells written as CSV with stdio, from memory;
// beside it the same CSV read through PeekRecords, to show what reading the
// table costs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "GridBenchOrders.h"
#include "platform/data/GridExport.h"
#include "platform/text/NumberText.h"

namespace quillo::gridbench {
namespace {

void BM_FooterPassOurs(benchmark::State& state) {
  GridOnOrders o(OurOrders(int(state.range(0))), OrderListLayout());
  for (auto _ : state) o.grid.RecalcFooters();
  state.counters["SJE"] = o.grid.FooterSum("SJE");
  state.counters["rows"] = o.table->RecordCount();
}

void BM_FooterPassSqlite(benchmark::State& state) {
  Lite lite(LiteOrders(int(state.range(0))));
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
  for (int i = 1; i <= state.range(0); ++i) {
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

// One cell of the peer's workbook, as the export would write it.
struct PeerCell {
  enum Kind : uint8_t { Empty, Text, Number, Boolean, Date } kind = Empty;
  double number = 0;
  std::string text;
  lxw_datetime date{};
  int format = -1;  // index into the peer's formats; -1: none
};

void BM_ExportXlsxPeer(benchmark::State& state) {
  auto table = OpenOrders(OurOrders());
  const TGridLayout layout = OrderListLayout();
  const std::vector<int> visible = layout.VisibleColumns();
  std::vector<TField*> fields;
  std::vector<std::string> pictures{"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"};  // formats 0 and 1
  std::vector<int> numberFormat;
  for (int i : visible) {
    const TGridColumn& c = layout.Columns[size_t(i)];
    fields.push_back(&table->FieldByName(c.FieldName));
    int format = -1;
    if (!c.DisplayFormat.empty() && IsPlainNumberPicture(c.DisplayFormat)) {
      format = int(pictures.size());
      pictures.push_back(c.DisplayFormat);
    }
    numberFormat.push_back(format);
  }
  std::vector<std::vector<PeerCell>> rows;
  std::vector<double> sums(fields.size(), 0);
  table->PeekRecords(1, table->RecordCount(), [&](int) {
    auto& row = rows.emplace_back(fields.size());
    for (size_t c = 0; c < fields.size(); ++c) {
      TField& f = *fields[c];
      PeerCell& cell = row[c];
      if (f.IsNull()) continue;
      if (IsNumberType(f.DataType())) {
        cell.kind = PeerCell::Number;
        cell.number = f.AsFloat();
        cell.format = numberFormat[c];
        sums[c] += cell.number;
      } else if (f.DataType() == ftBoolean) {
        cell.kind = PeerCell::Boolean;
        cell.number = f.AsBoolean();
      } else if (f.DataType() == ftDate || f.DataType() == ftDateTime) {
        int y, m, d, h, n, sec, ms;
        DecodeDate(f.AsDateTime(), y, m, d);
        DecodeTime(f.AsDateTime(), h, n, sec, ms);
        cell.kind = PeerCell::Date;
        cell.date = {y, m, d, h, n, sec + ms / 1000.0};
        cell.format = f.DataType() == ftDate ? 0 : 1;
      } else {
        cell.text = f.AsString();
        if (!cell.text.empty()) cell.kind = PeerCell::Text;
      }
    }
  }, &fields);
  table->Close();
  const std::string file = (BenchDir() / "orders-peer.xlsx").string();
  const std::string temporary = file + ".part";
  for (auto _ : state) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(temporary.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<lxw_format*> formats;
    for (const std::string& picture : pictures) {
      formats.push_back(workbook_add_format(book));
      format_set_num_format(formats.back(), picture.c_str());
    }
    for (size_t c = 0; c < visible.size(); ++c) {
      const TGridColumn& column = layout.Columns[size_t(visible[c])];
      worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(std::max(column.Width, 8)), nullptr);
      worksheet_write_string(sheet, 0, lxw_col_t(c), column.Caption().c_str(), bold);
    }
    lxw_row_t r = 0;
    for (const auto& row : rows) {
      ++r;
      for (size_t c = 0; c < row.size(); ++c) {
        const PeerCell& cell = row[c];
        lxw_format* f = cell.format >= 0 ? formats[size_t(cell.format)] : nullptr;
        const auto col = lxw_col_t(c);
        switch (cell.kind) {
          case PeerCell::Empty: break;
          case PeerCell::Text: worksheet_write_string(sheet, r, col, cell.text.c_str(), nullptr); break;
          case PeerCell::Number: worksheet_write_number(sheet, r, col, cell.number, f); break;
          case PeerCell::Boolean: worksheet_write_boolean(sheet, r, col, int(cell.number), nullptr); break;
          case PeerCell::Date: {
            lxw_datetime dt = cell.date;
            worksheet_write_datetime(sheet, r, col, &dt, f);
            break;
          }
        }
      }
    }
    for (size_t c = 0; c < sums.size(); ++c)
      if (layout.Columns[size_t(visible[c])].Footer.ValueType == TFooterValueType::Sum)
        worksheet_write_number(sheet, r + 1, lxw_col_t(c), sums[c], nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("peer workbook not written");
    // Flushed and put in place as the export does.
    const int fd = ::open(temporary.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    fs::rename(temporary, file);
  }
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

#define SIZES Arg(10000)->Arg(kOrders)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FooterPassOurs)->SIZES;
BENCHMARK(BM_FooterPassSqlite)->SIZES;
BENCHMARK(BM_FooterPassFloor)->SIZES;
BENCHMARK(BM_ExportXlsxOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportXlsxPeer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCsvFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvThroughPeekRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo::gridbench
