// Filters on tables in a database file at the program's size: 100 000 order
// heads and 300 000 detail lines. Each workload runs beside the same query
// in SQLite on a file in the same folder, in the same run:
//   - a date range with LIKE over the order heads (a full filter pass);
//   - "BH=n" on the order heads (answered through the BH index);
//   - an order-number list, an OR chain of 2 000 "BH=n", over the detail
//     lines (through the BH index), and the same chain read record by record;
//     SQLite gets it as BH IN (...), its form of the same query.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/KelpDB.h"
#include "dbengine/filter/FilterParser.h"
#include "platform/text/DateTime.h"

namespace {

using namespace quillo;

// Builds one pair of databases on first use, then times filtered opens of our tables against
// SQLite queries over the same rows. TheData holds a single Data, built inside the first benchmark
// that calls it and before that benchmark's timing loop, so no benchmark times the build. Every
// later benchmark reuses the same files, the same random order-number chain and the two tables
// kept open. Each of our benchmarks opens and discards a fresh TKelpTable per iteration through
// Data::Open. Each SQLite benchmark prepares, steps and finalizes a statement per iteration
// through Data::Query.
constexpr int kOrders = 100000;
constexpr int kLinesPerOrder = 3;
// Terms are drawn with replacement from 1..kOrders, so numbers can repeat; the chain then matches
// 3 lines per distinct number, fewer than 2 000 × 3 rows.
constexpr int kChainTerms = 2000;

// pick(8), pick(8) and pick(6) index these arrays with literal counts, so the arrays must keep 8,
// 8 and 6 entries.
const char* const kSurnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
const char* const kGiven[] = {"三", "小明", "伟", "芳", "娜", "强", "磊", "静"};
const char* const kGoods[] = {"连衣裙", "T恤", "运动鞋", "手机壳", "Bag", "Cable"};

// Our side compares against date text, while the SQLite column holds int(day) + DateDelta, so
// kRangeSql's numbers must give the same March span. With about 100 000 × 31 / 365 ≈ 8 490 heads
// in the span and one given name in 8 being 小明, expect roughly 1 060 rows on both sides.
const char* const kRangeFilter = "SJJDate >= '2012-03-01' AND SJJDate < '2012-04-01' AND SName LIKE '%小明%'";
const char* const kRangeSql =
    "SELECT BH FROM fhm WHERE SJJDate >= 734563 AND SJJDate < 734594 AND SName LIKE '%小明%' ORDER BY BH";

// SQLITE_DONE and SQLITE_ROW count as success so the same check can wrap both exec and step; any
// other code throws with the connection's message.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

struct Data {
  std::filesystem::path dir;
  std::string kdb;
  sqlite3* lite = nullptr;
  std::string chainFilter;  // "BH=n OR BH=m ..."
  // Holds the same numbers as chainFilter, in the same order. It is sorted by BH DESC, ID so that
  // rows come in the order of the descending BH index.
  std::string chainSql;
  std::unique_ptr<TKelpTable> keepOrders, keepLines;  // table I/O stays loaded, as in the program

  Data() {
    // The process id keeps concurrent runs from sharing a folder; the destructor removes the whole
    // folder.
    dir = std::filesystem::temp_directory_path() / ("kelp-filter-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    kdb = (dir / "orders.kdb").string();
    // A fixed seed gives the same data and chain on every run, so the row counters can be compared
    // between runs.
    std::mt19937 random(11);
    // Each call draws from the shared generator, so the order of pick calls fixes every value.
    // Each value is drawn once and written to both engines, which keeps the two files identical.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    TKelpDBFileIO creator;
    creator.CreateDatabase(kdb, {.CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = "bench"});  // as the program's files
    TKelpDBFileIO io;
    io.Open(kdb, mtDisk, false);
    io.CheckPassword("bench");
    io.CreateTable("fhm", {{"BH", ftAutoInc, 0, 0},
                           {"SName", ftString, 32, 0},
                           {"SDW", ftString, 40, 0},
                           {"SAddress", ftString, 80, 0},
                           {"SPhone", ftString, 20, 0},
                           {"SJJDate", ftDate, 0, 0},
                           {"SOrderDate", ftDateTime, 0, 0},
                           {"YFH", ftBoolean, 0, 0},
                           {"STOPFH", ftBoolean, 0, 0},
                           {"SJE", ftFloat, 0, 0}});
    io.CreateTable("fhd", {{"ID", ftAutoInc, 0, 0},
                           {"BH", ftInteger, 0, 0},
                           {"SPMC", ftString, 40, 0},
                           {"SL", ftInteger, 0, 0},
                           {"DJ", ftFloat, 0, 0}});
    // The SQLite index below is created DESC to mirror tiDescending.
    io.CreateIndex("fhd", "BH_index", tiDescending, {"BH"});
    io.Close();

    sqlite3_open((dir / "orders.sqlite").string().c_str(), &lite);
    sqlite3_exec(lite, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // The trailing BEGIN opens the transaction that the COMMIT after the loop closes, so all 400
    // 000 inserts share one transaction.
    Check(sqlite3_exec(lite,
                       "CREATE TABLE fhm(BH INTEGER PRIMARY KEY, SName TEXT, SDW TEXT, SAddress TEXT, SPhone TEXT,"
                       " SJJDate INTEGER, SOrderDate REAL, YFH INTEGER, STOPFH INTEGER, SJE REAL);"
                       "CREATE TABLE fhd(ID INTEGER PRIMARY KEY, BH INTEGER, SPMC TEXT, SL INTEGER, DJ REAL);"
                       "CREATE INDEX BH_index ON fhd(BH DESC); BEGIN;",
                       nullptr, nullptr, nullptr),
          lite);
    sqlite3_stmt* headInsert = nullptr;
    sqlite3_stmt* lineInsert = nullptr;
    sqlite3_prepare_v2(lite, "INSERT INTO fhm VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &headInsert, nullptr);
    sqlite3_prepare_v2(lite, "INSERT INTO fhd(BH,SPMC,SL,DJ) VALUES(?,?,?,?)", -1, &lineInsert, nullptr);

    // Opened without index or filter for appending; after the loop they move into keepOrders and
    // keepLines.
    auto heads = Open("fhm", "");
    auto lines = Open("fhd", "");
    heads->BeginUpdate();
    lines->BeginUpdate();
    const TDateTime firstDay = EncodeDate(2012, 1, 1);
    for (int bh = 1; bh <= kOrders; ++bh) {
      const std::string name = std::string(kSurnames[pick(8)]) + kGiven[pick(8)];
      const std::string shop = "tb_" + std::to_string(pick(10000));
      const std::string address = "浙江省杭州市西湖区文三路" + std::to_string(pick(900)) + "号";
      const std::string phone = "138" + std::to_string(10000000 + pick(89999999));
      const TDateTime day = firstDay + pick(365);
      // Ordering time falls somewhere in the day before collection: day − 1 plus a whole number of
      // seconds out of 86 400.
      const TDateTime ordered = day - 1 + pick(86400) / 86400.0;
      const bool shipped = pick(2) == 1;
      const double amount = pick(100000) / 100.0;
      heads->Append();
      heads->FieldByName("SName").SetAsString(name);
      heads->FieldByName("SDW").SetAsString(shop);
      heads->FieldByName("SAddress").SetAsString(address);
      heads->FieldByName("SPhone").SetAsString(phone);
      heads->FieldByName("SJJDate").SetAsDateTime(day);
      heads->FieldByName("SOrderDate").SetAsDateTime(ordered);
      heads->FieldByName("YFH").SetAsBoolean(shipped);
      heads->FieldByName("SJE").SetAsFloat(amount);
      heads->Post();
      // SQLite stores the collection date as an integer day count, which is why kRangeSql's bounds
      // are plain numbers.
      const int dayNumber = int(day) + DateDelta;
      sqlite3_bind_int(headInsert, 1, bh);
      sqlite3_bind_text(headInsert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(headInsert, 3, shop.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(headInsert, 4, address.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(headInsert, 5, phone.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(headInsert, 6, dayNumber);
      sqlite3_bind_double(headInsert, 7, ordered);
      sqlite3_bind_int(headInsert, 8, shipped);
      // STOPFH is always 0 in SQLite; our side leaves the field unset.
      sqlite3_bind_int(headInsert, 9, 0);
      sqlite3_bind_double(headInsert, 10, amount);
      Check(sqlite3_step(headInsert), lite);
      sqlite3_reset(headInsert);
      // Three lines per order give 300 000 detail lines on each side.
      for (int l = 0; l < kLinesPerOrder; ++l) {
        const std::string goods = kGoods[pick(6)];
        const int count = 1 + pick(5);
        const double price = pick(50000) / 100.0;
        lines->Append();
        lines->FieldByName("BH").SetAsInteger(bh);
        lines->FieldByName("SPMC").SetAsString(goods);
        lines->FieldByName("SL").SetAsInteger(count);
        lines->FieldByName("DJ").SetAsFloat(price);
        lines->Post();
        sqlite3_bind_int(lineInsert, 1, bh);
        sqlite3_bind_text(lineInsert, 2, goods.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(lineInsert, 3, count);
        sqlite3_bind_double(lineInsert, 4, price);
        Check(sqlite3_step(lineInsert), lite);
        sqlite3_reset(lineInsert);
      }
    }
    heads->EndUpdate();
    lines->EndUpdate();
    sqlite3_finalize(headInsert);
    sqlite3_finalize(lineInsert);
    // ANALYZE gives SQLite statistics for choosing BH_index in the chain query.
    Check(sqlite3_exec(lite, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr), lite);

    // SQLite caps expression depth at 1 000, so it gets the list as IN (...).
    std::string inList;
    // The first term has no " OR " or comma, so both forms start cleanly.
    for (int i = 0; i < kChainTerms; ++i) {
      const std::string bh = std::to_string(1 + pick(kOrders));
      chainFilter += (i ? " OR BH=" : "BH=") + bh;
      inList += (i ? "," : "") + bh;
    }
    chainSql = "SELECT ID FROM fhd WHERE BH IN (" + inList + ") ORDER BY BH DESC, ID";
    keepOrders = std::move(heads);
    keepLines = std::move(lines);
  }

  // Our tables close before the SQLite connection and the folder removal. The error_code overload
  // keeps a failed removal from throwing out of the destructor.
  ~Data() {
    keepOrders.reset();
    keepLines.reset();
    sqlite3_close(lite);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The filter is set and enabled only when non-empty, and Open is called last, after the name,
  // file, password, index and filter are in place.
  std::unique_ptr<TKelpTable> Open(const std::string& table, const std::string& index,
                                   const std::string& filter = "", bool scanOnly = false) const {
    auto t = std::make_unique<TKelpTable>();
    t->SetName(table);
    t->SetDatabaseName(kdb);
    t->SetPassword("bench");
    t->SetTableName(table);
    t->SetIndexName(index);
    if (!filter.empty()) {
      t->SetFilter(filter);
      t->SetFiltered(true);
    }
    // A handler may look at any field: every record is read and tested.
    if (scanOnly) t->OnFilterRecord = [](TDataSet&, bool&) {};
    t->Open();
    return t;
  }

  // Rows of the query, read column 0 of each.
  int64_t Query(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(lite, sql.c_str(), -1, &stmt, nullptr), lite);
    // Column 0 is summed and passed to DoNotOptimize so that reading each row's value is not
    // dropped.
    int64_t rows = 0, sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      sum += sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows;
  }
};

const Data& TheData() {
  // The function-local static is built once per process and destroyed at exit.
  static Data data;
  return data;
}

void BM_OrdersDateRangeLike_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  // The table returned by Open is destroyed at the end of each statement, so every iteration pays
  // for a full open and filter pass.
  for (auto _ : state) rows = d.Open("fhm", "", kRangeFilter)->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OrdersDateRangeLike_Kelp)->Unit(benchmark::kMillisecond);

void BM_OrdersDateRangeLike_SQLite(benchmark::State& state) {
  const Data& d = TheData();
  int64_t rows = 0;
  for (auto _ : state) rows = d.Query(kRangeSql);
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OrdersDateRangeLike_SQLite)->Unit(benchmark::kMillisecond);

void BM_OrdersOneBH_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  // 54321 lies within 1..kOrders, so exactly one row is expected.
  for (auto _ : state) rows = d.Open("fhm", "", "BH=54321")->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OrdersOneBH_Kelp)->Unit(benchmark::kMillisecond);

// The same open without a filter: what the table costs before any filter work.
void BM_OrdersOpenUnfiltered_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  for (auto _ : state) rows = d.Open("fhm", "")->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OrdersOpenUnfiltered_Kelp)->Unit(benchmark::kMillisecond);

void BM_OrdersOneBH_SQLite(benchmark::State& state) {
  const Data& d = TheData();
  int64_t rows = 0;
  // Four columns are selected, but Query reads only column 0 of the one row.
  for (auto _ : state) rows = d.Query("SELECT BH, SName, SDW, SJJDate FROM fhm WHERE BH=54321");
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OrdersOneBH_SQLite)->Unit(benchmark::kMillisecond);

void BM_LinesOrChain_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  // Opened on BH_index with the 2 000-term chain. The rows counter is 3 × the number of distinct
  // numbers drawn.
  for (auto _ : state) rows = d.Open("fhd", "BH_index", d.chainFilter)->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_LinesOrChain_Kelp)->Unit(benchmark::kMillisecond);

void BM_LinesOpenUnfiltered_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  for (auto _ : state) rows = d.Open("fhd", "BH_index")->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_LinesOpenUnfiltered_Kelp)->Unit(benchmark::kMillisecond);

// Parsing the order-number list alone.
void BM_LinesOrChainParse(benchmark::State& state) {
  const Data& d = TheData();
  auto t = d.Open("fhd", "BH_index");
  struct Fields : TFilterFieldResolver {
    // Every name resolves to an integer BH with no record data, so Parse does no record work.
    TFilterField FilterFieldByName(std::string_view) override { return {"BH", ftInteger, 1, false}; }
    std::string_view FilterFieldData(const TFilterField&) override { return {}; }
  } fields;
  // One parser is reused for every iteration, so only Parse itself is timed.
  TFilterParser parser(fields);
  for (auto _ : state) parser.Parse(d.chainFilter);
}
BENCHMARK(BM_LinesOrChainParse)->Unit(benchmark::kMillisecond);

void BM_LinesOrChainReadingEveryRecord_Kelp(benchmark::State& state) {
  const Data& d = TheData();
  int rows = 0;
  // scanOnly installs the empty handler, so the same chain is tested against every record instead
  // of being answered through the index.
  for (auto _ : state) rows = d.Open("fhd", "BH_index", d.chainFilter, true)->RecordCount();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_LinesOrChainReadingEveryRecord_Kelp)->Unit(benchmark::kMillisecond);

void BM_LinesOrChain_SQLite(benchmark::State& state) {
  const Data& d = TheData();
  int64_t rows = 0;
  for (auto _ : state) rows = d.Query(d.chainSql);
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LinesOrChain_SQLite)->Unit(benchmark::kMillisecond);

}  // namespace
