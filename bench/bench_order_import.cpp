// Order import at 100 000 stored orders with 300 000 lines.
//
// Reports: the marketplace's order report of 10 000 orders and item report
// of 30 000 items (GBK, CR LF), every order new and of its own receiver,
// imported through the import window's tab 0 into the delivered database
// layout (encrypted records, every index). Ours reads and parses both files,
// builds the known order numbers from all 100 000 stored orders (one pass),
// and appends the orders and lines, each contents line written into its order.
// Peer: SQLite with the same rows, columns and indexes, synchronous off and
// no encryption (that handicap is ours). It reads and parses both files too
// (GBK to UTF-8, a plain CSV split honouring quotes, the items grouped by
// order id), then for each order an indexed lookup of its id, the order
// insert and its three line inserts, all in one transaction.
//
// Workbook: a 50 000 × 20 sheet written by libxlsxwriter (texts in shared
// strings, numbers), read whole into cell texts. Floor: libzip and pugixml
// alone inflating and parsing the sheet's XML, no cell looked at.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fstream>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrderBenchData.h"
#include "integration/import/DataInForm.h"
#include "platform/ports/PromptPort.h"
#include "platform/text/TextCodec.h"
#include "platform/files/Workbook.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kStoredOrders = 100000, kStoredLines = 300000;
constexpr int kImportOrders = 10000, kItemsPerOrder = 3;

// Answers every message with OK.
class QuietPrompts : public PromptPort {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return IDOK; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string&) override { return false; }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
};

std::string NewId(int k) { return std::to_string(700000000 + k); }
std::string NewName(int k) { return "新买家" + std::to_string(k); }
std::string NewAddress(int k) { return "江苏省 南京市 鼓楼区 中山路" + std::to_string(k) + "号(210000)"; }
std::string Title(int k, int item) { return "商品 " + std::to_string((k * 3 + item) % 997); }

void WriteReports(const std::string& orders, const std::string& items) {
  std::string o =
      "订单编号,买家会员名,买家应付货款,买家应付邮费,订单状态,收货人姓名,收货地址 ,运送方式,联系电话 ,联系手机,"
      "订单创建时间,订单付款时间 ,宝贝总数量,买家留言,物流公司,物流单号 ,订单备注,修改后的收货地址\r\n";
  std::string i = "订单编号,标题,价格,购买数量,外部系统编号,商品属性,套餐信息,备注,订单状态,商家编码\r\n";
  for (int k = 1; k <= kImportOrders; ++k) {
    o += "=\"" + NewId(k) + "\",nick" + std::to_string(k) + ",59.5,8,等待卖家发货," + NewName(k) + ",\"" +
         NewAddress(k) + "\",快递,,'138" + std::to_string(20000000 + k) +
         ",2026-12-01 10:00:00,2026-12-01 10:05:00,3,\"请尽快发货,谢谢\",,,,\r\n";
    for (int item = 0; item < kItemsPerOrder; ++item)
      i += "=\"" + NewId(k) + "\"," + Title(k, item) + ",19.9,1,,颜色:红,,,等待卖家发货,C-" + std::to_string(item) +
           "\r\n";
  }
  std::ofstream(orders, std::ios::binary) << Utf8ToGbk(o);
  std::ofstream(items, std::ios::binary) << Utf8ToGbk(i);
}

void BM_ImportReports(benchmark::State& state) {
  QuietPrompts quiet;
  ScopedPromptPort port(quiet);
  const std::string orders = (BenchDir() / "orders.csv").string(), items = (BenchDir() / "items.csv").string();
  fs::create_directories(BenchDir());
  WriteReports(orders, items);
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<BenchProgram>(kStoredOrders, kStoredLines, true);
    p->main.IECCB11.SetChecked(true);
    p->main.IECCB4.SetChecked(true);
    TDataInFormState form(*p->dm, p->main);
    form.FileNameEdit.SetText(orders);
    form.FileNameEdit2.SetText(items);
    state.ResumeTiming();
    form.StartBtnClick();
    state.PauseTiming();
    if (form.Imported() != kImportOrders) throw std::runtime_error("not every order imported");
    p.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = kImportOrders;
}

// A report read as a plain SQLite program would: the whole file from GBK, one
// row a line (quoted fields may hold commas), ="…" taken as its text.
std::vector<std::vector<std::string>> ReadReport(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text = GbkToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
      if (field == "=") field.clear();
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  rows.erase(rows.begin());  // the header
  return rows;
}

void BM_LiteImportReports(benchmark::State& state) {
  const std::string orders = (BenchDir() / "orders.csv").string(), items = (BenchDir() / "items.csv").string();
  fs::create_directories(BenchDir());
  WriteReports(orders, items);
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLiteCopy(kStoredOrders, kStoredLines);
    state.ResumeTiming();
    const auto orderRows = ReadReport(orders), itemRows = ReadReport(items);
    std::unordered_map<std::string, std::vector<const std::vector<std::string>*>> itemsOf;
    for (const auto& item : itemRows) itemsOf[item.at(0)].push_back(&item);
    sqlite3_stmt* find = lite->Prepare("SELECT 1 FROM fhm WHERE SOrderID = ? COLLATE NOCASE");
    sqlite3_stmt* head = lite->Prepare(
        "INSERT INTO fhm (SName, SAddress, SCode, SMobile, SOrderID, SJE, SYF, SJS, SSPName, YDY, YFH) "
        "VALUES (?, ?, '210000', ?, ?, 59.5, 8, 3, ?, 0, 0)");
    sqlite3_stmt* line = lite->Prepare("INSERT INTO fhd (BH, XH, HWName, SL, DJ, JE, SPATT, SPBM) "
                                       "VALUES (?, ?, ?, 1, 19.9, 19.9, '颜色:红', ?)");
    lite->Exec("BEGIN");
    for (const auto& order : orderRows) {
      const std::string& id = order.at(0);
      const std::string& name = order.at(5);
      const std::string& address = order.at(6);
      const std::string mobile = order.at(9).substr(order.at(9).starts_with('\'') ? 1 : 0);
      sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(find) == SQLITE_ROW) throw std::runtime_error("id found");
      sqlite3_reset(find);
      const auto& lines = itemsOf[id];
      std::string goods;
      for (const auto* item : lines) goods += item->at(1) + " (" + item->at(3) + ")\r\n";
      sqlite3_bind_text(head, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(head, 2, address.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(head, 3, mobile.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(head, 4, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(head, 5, goods.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(head);
      sqlite3_reset(head);
      const sqlite3_int64 bh = sqlite3_last_insert_rowid(lite->db);
      for (std::size_t item = 0; item < lines.size(); ++item) {
        const std::string& title = lines[item]->at(1);
        const std::string& code = lines[item]->at(9);
        sqlite3_bind_int64(line, 1, bh);
        sqlite3_bind_int(line, 2, int(item) + 1);
        sqlite3_bind_text(line, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 4, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(line);
        sqlite3_reset(line);
      }
    }
    lite->Exec("COMMIT");
    sqlite3_finalize(find);
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
  state.counters["orders"] = kImportOrders;
}

constexpr int kSheetRows = 50000, kSheetColumns = 20;

const std::string& SheetFile() {
  static const std::string file = [] {
    fs::create_directories(BenchDir());
    const std::string path = (BenchDir() / "sheet.xlsx").string();
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "订单");
    for (int c = 0; c < kSheetColumns; ++c)
      worksheet_write_string(sheet, 0, lxw_col_t(c), ("列" + std::to_string(c)).c_str(), nullptr);
    for (int r = 1; r <= kSheetRows; ++r) {
      for (int c = 0; c < kSheetColumns; ++c) {
        if (c % 2) worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), r * 1.25 + c, nullptr);
        else worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), ("文本" + std::to_string((r * 31 + c) % 5000)).c_str(), nullptr);
      }
    }
    if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("sheet not written");
    return path;
  }();
  return file;
}

void BM_ReadWorkbook(benchmark::State& state) {
  const std::string& file = SheetFile();
  for (auto _ : state) {
    TWorkbook book;
    book.LoadFromFile(file);
    if (book.Sheet(0).LastRow() != kSheetRows) throw std::runtime_error("rows missing");
  }
  state.counters["cells"] = double(kSheetRows) * kSheetColumns;
}

void BM_FloorSheetXml(benchmark::State& state) {
  const std::string& file = SheetFile();
  for (auto _ : state) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    zip_stat_t st;
    zip_stat(zip, "xl/worksheets/sheet1.xml", 0, &st);
    std::string bytes(size_t(st.size), '\0');
    zip_file_t* entry = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
    zip_fread(entry, bytes.data(), st.size);
    zip_fclose(entry);
    zip_discard(zip);
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) throw std::runtime_error("no XML");
    benchmark::DoNotOptimize(doc.first_child());
  }
}

BENCHMARK(BM_ImportReports)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LiteImportReports)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSheetXml)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
