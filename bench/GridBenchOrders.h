/*
 * Builds two order files of the same generated rows, once per size and process: OurOrders writes
 * the delivered database and appends each order through a TKelpTable, while LiteOrders inserts the
 * same values into SQLite. Both sides take their values from OrderAt, so a row i matches across
 * the two files. Both files sit under BenchDir, which cleanUp removes at exit. OrderListLayout
 * describes the grid, and GridOnOrders joins an opened table, a data source and a grid state over
 * it.
 */
#pragma once
// 100 000 orders in table fhm for the grid benchmarks, in the delivered
// layout (every index, Blowfish-encrypted records) and, as the peer, the same
// rows in SQLite (synchronous off, no encryption); plus the order list's
// grid: its 39 columns, 30 of them visible, nine sum footers and a count.
// The files are built once per process in the temp folder.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/text/DateTime.h"
#include "platform/data/GridLayout.h"

namespace quillo::gridbench {

namespace fs = std::filesystem;
using orderbench::CreateLiteTable;
using orderbench::OpenOurTable;

constexpr int kOrders = 100000;
// The nine float columns, in the order of Order::sums; OrderListLayout gives each of them a sum
// footer.
inline const char* const kSums[] = {"SJS", "SWeight", "STJ", "SBJF", "SYF", "SYFJEA", "SYFJEB", "SJE", "SALLYHJE"};

// The process id in the name keeps two benchmark processes running at once from sharing or
// removing each other's files.
inline fs::path BenchDir() { return fs::temp_directory_path() / ("quillo-grid-" + std::to_string(::getpid())); }

struct CleanUp {
  ~CleanUp() {
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
  }
};
// An inline global, so its destructor runs once at program exit; the error_code form keeps a
// failed removal from throwing during shutdown.
inline CleanUp cleanUp;

// The values of order i, the same on both sides.
struct Order {
  std::string text[12];  // SName SDW SMDD SAddress SPhone SMobile SCode SOrderID SKDD SKDDH DASOURCE SZT
  double sums[9];        // kSums
  TDateTime sent, ordered;
  std::string goods;     // SSPName, a memo
  bool sel, ydy, yfh;
};
inline const char* const kTexts[] = {"SName", "SDW",     "SMDD", "SAddress", "SPhone",   "SMobile",
                                     "SCode", "SOrderID", "SKDD", "SKDDH",    "DASOURCE", "SZT"};

// Builds the values from i alone, so both files can be filled independently. For example, i = 10
// gives SMDD "广州" (10 % 2 == 0), SKDD "申通" (10 % 3 == 1), sums[k] = 5 + k, sent = 2024-01-01 + 10
// days, ydy true, and sel and yfh false.
inline Order OrderAt(int i) {
  Order o;
  const std::string n = std::to_string(i);
  o.text[0] = "收件人" + n;
  o.text[1] = "买家昵称" + std::to_string(i % 7919);
  o.text[2] = i % 2 ? "杭州" : "广州";
  o.text[3] = "浙江省 杭州市 西湖区 文三路" + n + "号";
  o.text[4] = "0571-" + std::to_string(80000000 + i);
  o.text[5] = "138" + std::to_string(10000000 + i);
  o.text[6] = "310000";
  o.text[7] = std::to_string(900000000 + i) + ";" + std::to_string(910000000 + i);
  o.text[8] = i % 3 ? "申通" : "中通";
  o.text[9] = "3" + std::to_string(100000000000LL + i);
  o.text[10] = "淘宝";
  o.text[11] = "买家已付款";
  for (int k = 0; k < 9; ++k) o.sums[k] = (i % 97) * 0.5 + k;
  o.sent = EncodeDate(2024, 1, 1) + i % 365;
  // Adds (i % 86400) seconds as a fraction of a day; for i = 10 the order time is 10 seconds after
  // midnight of the sent day.
  o.ordered = o.sent + (i % 86400) / 86400.0;
  o.goods = "商品" + std::to_string(i % 997) + " 颜色:红色 尺码:XL\r\n商品" + std::to_string(i % 113) + " 数量:2";
  o.sel = i % 3 == 0;
  o.ydy = i % 5 == 0;
  o.yfh = i % 11 == 0;
  return o;
}

// The orders listed in BH order.
inline std::unique_ptr<TKelpTable> OpenOrders(const std::string& file) {
  auto t = OpenOurTable(file, "fhm");
  t->SetIndexName("BH");
  return t;
}

// The orders' file of the given size, built once per run.
inline const std::string& OurOrders(int orders = kOrders) {
  // Keyed by size; operator[] inserts an empty name on the first call, and an empty name means not
  // yet built. The returned reference stays valid because std::map nodes do not move.
  static std::map<int, std::string> files;
  std::string& file = files[orders];
  if (!file.empty()) return file;
  fs::create_directories(BenchDir());
  file = (BenchDir() / ("orders-" + std::to_string(orders) + ".tdb")).string();
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto t = OpenOrders(file);
  t->BeginUpdate();
  // Orders are numbered from 1, matching the BH value that LiteOrders binds explicitly.
  for (int i = 1; i <= orders; ++i) {
    const Order o = OrderAt(i);
    t->Append();
    for (int k = 0; k < 12; ++k) t->FieldByName(kTexts[k]).SetAsString(o.text[k]);
    for (int k = 0; k < 9; ++k) t->FieldByName(kSums[k]).SetAsFloat(o.sums[k]);
    t->FieldByName("SJJDate").SetAsDateTime(o.sent);
    t->FieldByName("SOrderDate").SetAsDateTime(o.ordered);
    t->FieldByName("SSPName").SetAsString(o.goods);
    t->FieldByName("SEL").SetAsBoolean(o.sel);
    t->FieldByName("YDY").SetAsBoolean(o.ydy);
    t->FieldByName("YFH").SetAsBoolean(o.yfh);
    t->Post();
  }
  t->EndUpdate();
  return file;
}

inline const std::string& LiteOrders(int orders = kOrders) {
  static std::map<int, std::string> files;
  std::string& file = files[orders];
  if (!file.empty()) return file;
  fs::create_directories(BenchDir());
  file = (BenchDir() / ("orders-" + std::to_string(orders) + ".sqlite")).string();
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  // BH plus 12 texts, 9 sums and 6 fixed columns give 28 columns and 28 placeholders. The bind
  // loop below must follow exactly this order, with p running from 1 to 28.
  std::string columns = "BH", marks = "?";
  for (const char* c : kTexts) columns += std::string(",") + c, marks += ",?";
  for (const char* c : kSums) columns += std::string(",") + c, marks += ",?";
  columns += ",SJJDate,SOrderDate,SSPName,SEL,YDY,YFH";
  marks += ",?,?,?,?,?,?";
  // A single transaction around all inserts, with one prepared statement reset and reused per row.
  lite.Exec("BEGIN");
  sqlite3_stmt* insert = lite.Prepare("INSERT INTO fhm (" + columns + ") VALUES (" + marks + ")");
  for (int i = 1; i <= orders; ++i) {
    const Order o = OrderAt(i);
    int p = 1;
    sqlite3_bind_int(insert, p++, i);
    // SQLITE_TRANSIENT makes SQLite copy the text, because o is destroyed at the end of each
    // iteration.
    for (const std::string& text : o.text) sqlite3_bind_text(insert, p++, text.c_str(), -1, SQLITE_TRANSIENT);
    for (double v : o.sums) sqlite3_bind_double(insert, p++, v);
    sqlite3_bind_double(insert, p++, o.sent);
    sqlite3_bind_double(insert, p++, o.ordered);
    sqlite3_bind_text(insert, p++, o.goods.c_str(), -1, SQLITE_TRANSIENT);
    // Booleans are stored as the integers 0 and 1.
    for (bool b : {o.sel, o.ydy, o.yfh}) sqlite3_bind_int(insert, p++, b);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  lite.Exec("COMMIT");
  return file;
}

// The order list's grid: every column in order, the hidden ones hidden.
inline TGridLayout OrderListLayout() {
  struct C {
    const char* field;
    const char* title;
    int width;  // 0: hidden
  };
  const C columns[] = {
      {"SEL", "选择", 44},         {"YDY", "已打印", 47},      {"YFH", "已发货", 48},        {"SName", "姓名", 57},
      {"SDW", "单位名称", 91},     {"SMDD", "目的地", 65},     {"SAddress", "详细地址", 250}, {"SPhone", "电话", 83},
      {"SMobile", "手机", 75},     {"SCode", "邮编", 56},      {"SJS", "总件数", 0},          {"SWeight", "重量", 0},
      {"STJ", "体积", 0},          {"SBJF", "保价费", 0},      {"SYF", "总运费", 64},         {"SJJDate", "寄件日期", 60},
      {"SSPName", "内件详情", 127}, {"SCust", "客户留言", 64},  {"SOrderID", "订单编号", 72}, {"SKDD", "快递公司", 63},
      {"SKDDH", "快递单号", 82},   {"SFKTYPE", "付款方式", 0}, {"SYFJEA", "应付金额", 0},     {"SYFJEB", "已付金额", 0},
      {"SJE", "销售金额", 64},     {"SOrderMemo", "订单备注", 91}, {"DASOURCE", "数据来源", 67}, {"WEBUSER", "网店用户名", 71},
      {"BZCOLOR", "小旗颜色", 56}, {"KFNAME", "客服名称", 70}, {"SOrderDate", "订单时间", 64},   {"STOPFH", "囤货中", 45},
      {"SSendType", "运送方式", 69}, {"SALLYHJE", "整单优惠", 56}, {"SFKDate", "付款日期", 88}, {"SZT", "订单状态", 81},
      {"BH", "编号", 0},           {"YSMS", "已发短信", 56},   {"SPLBH", "打印批次", 0},
  };
  TGridLayout l;
  for (const C& c : columns) {
    // A hidden column still gets width 64, so it has a usable width if it is shown.
    TGridColumn& column = l.AddColumn(c.field, c.title, c.width ? c.width : 64);
    column.Visible = c.width != 0;
  }
  // Every name in kSums is also one of the columns above, so each ColumnByField lookup finds its
  // column.
  for (const char* sum : kSums) l.ColumnByField(sum)->Footer.ValueType = TFooterValueType::Sum;
  l.ColumnByField("SName")->Footer = {TFooterValueType::Count, "", "合计:0 条"};
  l.FooterRowCount = 1;
  l.FrozenCols = 3;
  l.RowHeight = 28;
  l.RowSelect = true;
  return l;
}

// The orders open in BH order in a grid of that layout.
struct GridOnOrders {
  // Members are destroyed in reverse order, so the grid and the source go before the table they
  // point at.
  std::unique_ptr<TKelpTable> table;
  TDataSource source;
  TDBGridState grid{nullptr, "DBGridEh1"};
  GridOnOrders(const std::string& file, TGridLayout layout) : table(OpenOrders(file)) {
    source.SetDataSet(table.get());
    grid.SetLayout(std::move(layout));
    grid.SetDataSource(&source);
  }
};

}  // namespace quillo::gridbench
