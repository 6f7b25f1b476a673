// The order list's search windows at 100 000 orders and 300 000 lines in the
// delivered database layout (every index, encrypted records); every order
// collected and ordered within the past year, line j of order j mod 100 000
// + 1 with the product code "SP" + (j mod 997).
//
// Detail search, in its steps: the candidates (the list's filter over fhm
// with the year span, every order listed, collected into the order-number
// list of 100 000 "BH=" lines), parsing the filter over fhd alone (that list
// and a product-code LIKE), and the search window's pass over the lines (the
// open with that filter, the walk collecting each order once). Peer: SQLite
// SELECT DISTINCT BH FROM fhd WHERE BH IN (SELECT BH FROM fhm WHERE span)
// AND SPBM LIKE '%...%', stepped to the end; it does all three steps, so its
// match on our side is the whole search (BM_DetailSearchWhole), the steps
// alone only show where our time goes.
//
// Multi-condition search: the list reopened with a date span and five LIKE
// clauses (the filter pass, the count and the first screen of 40 rows) beside
// SQLite's count and first 40 rows with the same WHERE and the same indexes.
// SQLite runs with synchronous off (our writes are not flushed either) and
// without encryption (that handicap is ours).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "core/datamodule/DataM.h"
#include "core/orderlist/MoreSearWhere.h"
#include "core/orderlist/OrderNumberList.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearSpan.h"
#include "core/orderlist/SearSub.h"
#include "dbengine/filter/FilterParser.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLines = 300000;
constexpr int kScreen = 40;
const TDateTime kToday = EncodeDate(2026, 12, 12);
constexpr const char* kCode = "SP12";  // SP12, SP120..SP129: 11 codes of 997

TDateTime Day(int i) { return kToday - (i * 37 % 365); }
std::string Code(int line) { return "SP" + std::to_string(line % 997); }
std::string Nick(int i) { return "买家" + std::to_string(i % 30000); }

void FillOurs(const std::string& file, int orders, int lines) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (int i = 1; i <= orders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString(ReceiverName(i));
    heads->FieldByName("SDW").SetAsString(Nick(i));
    heads->FieldByName("SAddress").SetAsString(ReceiverAddress(i));
    heads->FieldByName("SMobile").SetAsString("138" + std::to_string(10000000 + i));
    heads->FieldByName("SOrderID").SetAsString(OrderId(i));
    heads->FieldByName("SJJDate").SetAsDateTime(Day(i));
    heads->FieldByName("SOrderDate").SetAsDateTime(Day(i) + 0.5);
    heads->FieldByName("SJE").SetAsFloat(50 + i % 100);
    heads->Post();
  }
  heads->EndUpdate();
  auto details = OpenOurTable(file, "fhd");
  details->BeginUpdate();
  for (int j = 0; j < lines; ++j) {
    details->Append();
    details->FieldByName("BH").SetAsInteger(OrderOfLine(j, orders));
    details->FieldByName("XH").SetAsInteger(j / orders + 1);
    details->FieldByName("HWName").SetAsString("商品" + std::to_string(j % 997));
    details->FieldByName("SPBM").SetAsString(Code(j));
    details->FieldByName("SL").SetAsFloat(1 + j % 3);
    details->Post();
  }
  details->EndUpdate();
}

void FillLite(const std::string& file, int orders, int lines) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhd"));
  lite.Exec("BEGIN");
  sqlite3_stmt* head = lite.Prepare(
      "INSERT INTO fhm (BH, SName, SDW, SAddress, SMobile, SOrderID, SJJDate, SOrderDate, SJE) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 1; i <= orders; ++i) {
    const std::string name = ReceiverName(i), nick = Nick(i), address = ReceiverAddress(i);
    const std::string mobile = "138" + std::to_string(10000000 + i), id = OrderId(i);
    sqlite3_bind_int(head, 1, i);
    sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 3, nick.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 4, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 5, mobile.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 6, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(head, 7, Day(i));
    sqlite3_bind_double(head, 8, Day(i) + 0.5);
    sqlite3_bind_double(head, 9, 50 + i % 100);
    sqlite3_step(head);
    sqlite3_reset(head);
  }
  sqlite3_finalize(head);
  sqlite3_stmt* line = lite.Prepare("INSERT INTO fhd (BH, XH, HWName, SPBM, SL) VALUES (?, ?, ?, ?, ?)");
  for (int j = 0; j < lines; ++j) {
    const std::string name = "商品" + std::to_string(j % 997), code = Code(j);
    sqlite3_bind_int(line, 1, OrderOfLine(j, orders));
    sqlite3_bind_int(line, 2, j / orders + 1);
    sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(line, 5, 1 + j % 3);
    sqlite3_step(line);
    sqlite3_reset(line);
  }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
}

// The order list over a fresh copy of our file, on the year span (every
// order listed), colours off; shown once, not timed.
struct ListProgram {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TSearFormState> list;

  ListProgram() {
    SetClock([] { return kToday + 0.5; });
    const fs::path folder = BenchDir() / "search";
    CopyBuilt(Built("search-tdb", kOrders, kLines, FillOurs), folder / kRegulationFile);
    program.ExePath = folder.string() + "/";
    main.DataCHKBox.SetChecked(false);
    dm = std::make_unique<TDataModule1>(program, main, windows);
    list = std::make_unique<TSearFormState>(*dm);
    list->GetCurSD(8);  // a year
    list->FormShow();
  }
  ~ListProgram() {
    list.reset();
    SetClock({});
  }

  // The detail search's candidates as the list collects them.
  TOrderNumberList Candidates() {
    TOrderNumberList orders;
    TKelpTable& q = dm->TempQ;
    dm->OpenTable(q, dm->DatabasePath(), "fhm", BuildSearFilter(list->FilterValues(), true), "BH", true);
    TField& bh = q.FieldByName("BH");
    for (q.First(); !q.Eof(); q.Next()) orders.Add(bh.AsInteger());
    q.Close();
    return orders;
  }
};

std::unique_ptr<Lite> SearchLite() {
  const fs::path work = BenchDir() / "search.sqlite";
  CopyBuilt(Built("search-sqlite", kOrders, kLines, FillLite), work);
  auto lite = std::make_unique<Lite>(work.string());
  lite->Exec("PRAGMA synchronous=OFF");
  lite->JournalMode("PERSIST");  // the peer of our companion file
  return lite;
}

std::string LiteYear() {
  const TDateSpan span = GetCurSD(8, kToday);
  return "SJJDate>=" + std::to_string(std::floor(span.SDate)) + " AND SJJDate<=" + std::to_string(span.EDate);
}

void BM_DetailCandidates(benchmark::State& state) {
  ListProgram p;
  size_t count = 0, bytes = 0;
  for (auto _ : state) {
    const TOrderNumberList orders = p.Candidates();
    const std::string text = orders.Text();
    count = orders.Count();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["orders"] = double(count);
  state.counters["bytes"] = double(bytes);
}

// Resolves the two fields the detail filter names; no record is tested.
struct TLineFields : TFilterFieldResolver {
  TFilterField FilterFieldByName(std::string_view name) override {
    if (name == "BH") return {"BH", ftInteger, 1, false};
    return {std::string(name), ftString, 2, false};
  }
  std::string_view FilterFieldData(const TFilterField&) override { return {}; }
};

void BM_DetailParse(benchmark::State& state) {
  ListProgram p;
  const std::string filter = "(" + p.Candidates().Text() + ")" + DetailClauses({kCode});
  TLineFields fields;
  for (auto _ : state) {
    TFilterParser parser(fields);
    parser.Parse(filter);
    benchmark::DoNotOptimize(&parser);
  }
  state.counters["bytes"] = double(filter.size());
}

void BM_DetailSearch(benchmark::State& state) {
  ListProgram p;
  TSearSubFormState form(*p.dm);
  form.OrderFilter = p.Candidates().Text();
  form.SPBMEdit.SetText(kCode);
  for (auto _ : state) {
    form.SearButtonClick();
    benchmark::DoNotOptimize(form.ResultFilter.data());
  }
  size_t found = 0;
  for (size_t at = form.ResultFilter.find("BH="); at != std::string::npos; at = form.ResultFilter.find("BH=", at + 1))
    ++found;
  state.counters["found"] = double(found);
}

// The whole detail search as the seller waits for it: the candidates
// collected, then the search window's filter parsed and its pass, against
// SQLite's one query doing all three.
void BM_DetailSearchWhole(benchmark::State& state) {
  ListProgram p;
  TSearSubFormState form(*p.dm);
  form.SPBMEdit.SetText(kCode);
  for (auto _ : state) {
    form.OrderFilter = p.Candidates().Text();
    form.SearButtonClick();
    benchmark::DoNotOptimize(form.ResultFilter.data());
  }
}

void BM_LiteDetailSearch(benchmark::State& state) {
  auto lite = SearchLite();
  sqlite3_stmt* s = lite->Prepare("SELECT DISTINCT BH FROM fhd WHERE BH IN (SELECT BH FROM fhm WHERE " + LiteYear() +
                                  ") AND SPBM LIKE '%" + kCode + "%'");
  int found = 0;
  for (auto _ : state) {
    found = 0;
    while (sqlite3_step(s) == SQLITE_ROW) found += sqlite3_column_int(s, 0) > 0;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.counters["found"] = found;
}

// The multi-condition search: a week of collection time and five LIKEs.
TMoreSearValues MoreValues() {
  TMoreSearValues v;
  v.OrderComBox = 1;
  const TDateSpan span = GetCurSD(6, kToday);  // a month
  v.SDate = span.SDate;
  v.EDate = span.EDate;
  v.NameEdit = "收件人";
  v.DWEdit = "买家";
  v.MobileEdit = "138";
  v.AddressEdit = "文三路";
  v.OrderIDEdit = "9000";
  v.KDGSBox = "全部";
  v.BZColorEdit = "全部";
  return v;
}

void BM_MoreSearch(benchmark::State& state) {
  ListProgram p;
  const std::string where = WhereText(MoreValues());
  int listed = 0;
  for (auto _ : state) {
    p.list->OpenOrders(where, "BH");
    listed = p.list->FHMQ.RecordCount();
    int read = 0;
    p.list->FHMQ.PeekRecords(1, kScreen, [&read](int) { ++read; });
    benchmark::DoNotOptimize(read);
  }
  state.counters["listed"] = listed;
}

void BM_LiteMoreSearch(benchmark::State& state) {
  auto lite = SearchLite();
  const TDateSpan span = GetCurSD(6, kToday);
  const std::string where = "SJJDate>=" + std::to_string(std::floor(span.SDate)) +
                            " AND SJJDate<=" + std::to_string(std::floor(span.EDate)) +
                            " AND SName LIKE '%收件人%' AND SDW LIKE '%买家%' AND SMobile LIKE '%138%'"
                            " AND SAddress LIKE '%文三路%' AND SOrderID LIKE '%9000%'";
  sqlite3_stmt* count = lite->Prepare("SELECT count(*) FROM fhm WHERE " + where);
  sqlite3_stmt* screen = lite->Prepare("SELECT * FROM fhm WHERE " + where + " ORDER BY BH LIMIT 40");
  int listed = 0;
  for (auto _ : state) {
    lite->Exec("BEGIN");
    while (sqlite3_step(count) == SQLITE_ROW) listed = sqlite3_column_int(count, 0);
    sqlite3_reset(count);
    while (sqlite3_step(screen) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(screen, 1));
    sqlite3_reset(screen);
    lite->Exec("COMMIT");
  }
  sqlite3_finalize(count);
  sqlite3_finalize(screen);
  state.counters["listed"] = listed;
}

BENCHMARK(BM_DetailCandidates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSearchWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteDetailSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoreSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteMoreSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
