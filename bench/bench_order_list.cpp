// The order list at 10 000 and 100 000 orders (the last argument) in the
// delivered database layout (every index, encrypted records), orders spread
// over the past year, 40% not printed, 30 000 buyer nicks.
//
// Query: the list's query as the seller runs it (filter, the untick pass over
// the listed rows, footers, the first screen of 40 rows): the year span with
// the tab "未打印订单" (about 40 000 listed at 100 000) and the three-day span
// (about a thousand). Sort: a title click on SKDDH over the year span, first
// screen. Tick all: SetALLSel over every listed order, ticks alternating each run.
// Colours: the colour set plus 40 coloured rows, over an unchanged table
// and after one order's change.
// Peer: SQLite with the same rows, columns and indexes, synchronous off (our
// writes are not flushed either) and no encryption (that handicap is ours):
// the untick UPDATE, the SELECT with the footer sums and the first screen in
// one transaction; the footer sums and ORDER BY SKDDH with LIMIT 40 (the list
// shows its count and sums after a sort too); one UPDATE of SEL in a
// transaction; the SELECT of the open orders read row by row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>

#include "OrderBenchData.h"
#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearSpan.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kSmall = 10000, kLarge = 100000;
constexpr int kNicks = 30000;
constexpr int kScreen = 40;
const TDateTime kToday = EncodeDate(2026, 12, 12);

const char* const kStates[] = {"买家已付款", "买家已付款", "买家已付款", "等待买家付款", "交易成功", ""};

std::string Nick(int i) { return "买家" + std::to_string(i % kNicks); }
std::string Address(int i) { return "浙江省 杭州市 西湖区 文三路" + std::to_string(i % kNicks + (i % 7 == 0)) + "号"; }
std::string Waybill(int i) { return std::to_string(7000000000LL + (int64_t(i) * 7919) % 1000003); }
TDateTime Day(int i) { return kToday - (i * 37 % 365); }
bool Printed(int i) { return i % 5 >= 2; }

void FillListOurs(const std::string& file, int orders, int) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (int i = 1; i <= orders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString(ReceiverName(i));
    heads->FieldByName("SDW").SetAsString(Nick(i));
    heads->FieldByName("SAddress").SetAsString(Address(i));
    heads->FieldByName("SZT").SetAsString(kStates[i % 6]);
    heads->FieldByName("SKDDH").SetAsString(Waybill(i));
    heads->FieldByName("SJJDate").SetAsDateTime(Day(i));
    heads->FieldByName("YDY").SetAsBoolean(Printed(i));
    heads->FieldByName("YFH").SetAsBoolean(false);
    heads->FieldByName("STOPFH").SetAsBoolean(false);
    heads->FieldByName("SEL").SetAsBoolean(false);
    heads->FieldByName("SYF").SetAsFloat(8 + i % 5);
    heads->FieldByName("SJE").SetAsFloat(50 + i % 100);
    heads->Post();
  }
  heads->EndUpdate();
}

void FillListLite(const std::string& file, int orders, int) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  lite.Exec("BEGIN");
  sqlite3_stmt* s = lite.Prepare(
      "INSERT INTO fhm (BH, SName, SDW, SAddress, SZT, SKDDH, SJJDate, YDY, YFH, STOPFH, SEL, SYF, SJE, ALLMXHave) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0)");
  for (int i = 1; i <= orders; ++i) {
    const std::string name = ReceiverName(i), nick = Nick(i), address = Address(i), waybill = Waybill(i);
    sqlite3_bind_int(s, 1, i);
    sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, nick.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, kStates[i % 6], -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 6, waybill.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 7, Day(i));
    sqlite3_bind_int(s, 8, Printed(i));
    sqlite3_bind_double(s, 9, 8 + i % 5);
    sqlite3_bind_double(s, 10, 50 + i % 100);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  lite.Exec("COMMIT");
}

// The list over a fresh copy of our file, shown once (not timed).
struct ListProgram {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TSearFormState> list;

  explicit ListProgram(int orders) {
    SetClock([] { return kToday + 0.5; });
    const fs::path folder = BenchDir() / "list";
    CopyBuilt(Built("list-tdb", orders, 0, FillListOurs), folder / kRegulationFile);
    program.ExePath = folder.string() + "/";
    // Colours off, as for the peer's plain queries; the colour benchmark reads the set itself.
    main.DataCHKBox.SetChecked(false);
    dm = std::make_unique<TDataModule1>(program, main, windows);
    list = std::make_unique<TSearFormState>(*dm);
    list->FormShow();
  }
  ~ListProgram() {
    list.reset();
    SetClock({});
  }
  // The first screen: what the grid reads to draw it.
  int FirstScreen() {
    int read = 0;
    list->FHMQ.PeekRecords(1, kScreen, [&read](int) { ++read; });
    return read;
  }
};

std::unique_ptr<Lite> ListLite(int orders) {
  const fs::path work = BenchDir() / "list.sqlite";
  CopyBuilt(Built("list-sqlite", orders, 0, FillListLite), work);
  auto lite = std::make_unique<Lite>(work.string());
  lite->Exec("PRAGMA synchronous=OFF");
  lite->JournalMode("PERSIST");  // the peer of our companion file
  return lite;
}

// The list's count and footer sums, as the grid shows them after a query or a sort.
const std::string kLiteFooterSums =
    "SELECT count(*), sum(SJS), sum(SWeight), sum(STJ), sum(SBJF), sum(SYF), sum(SYFJEA), sum(SYFJEB), sum(SJE), "
    "sum(SALLYHJE) FROM fhm WHERE ";

// The SQL of a span (Tag) and tab, as the list's filter.
std::string LiteWhere(int tag, int tab) {
  const TDateSpan span = GetCurSD(tag, kToday);
  std::string where = "SJJDate>=" + std::to_string(std::floor(span.SDate)) +
                      " AND SJJDate<=" + std::to_string(std::floor(span.EDate));
  if (tab == 1) where += " AND NOT YDY AND NOT YFH AND NOT STOPFH";
  return where;
}

void BM_ListQuery(benchmark::State& state) {
  const int tag = int(state.range(0)), tab = int(state.range(1));
  ListProgram p(int(state.range(2)));
  p.list->GetCurSD(tag);
  p.list->ZTTab.TabIndex = tab;
  for (auto _ : state) {
    p.list->SearButtonClick();
    benchmark::DoNotOptimize(p.FirstScreen());
  }
  state.counters["listed"] = p.list->FHMQ.RecordCount();
}

void BM_LiteListQuery(benchmark::State& state) {
  const std::string where = LiteWhere(int(state.range(0)), int(state.range(1)));
  auto lite = ListLite(int(state.range(2)));
  sqlite3_stmt* sums = lite->Prepare(kLiteFooterSums + where);
  sqlite3_stmt* screen = lite->Prepare("SELECT * FROM fhm WHERE " + where + " ORDER BY BH LIMIT 40");
  int listed = 0;
  for (auto _ : state) {
    lite->Exec("BEGIN");
    lite->Exec("UPDATE fhm SET SEL=0 WHERE " + where + " AND SEL");
    while (sqlite3_step(sums) == SQLITE_ROW) listed = sqlite3_column_int(sums, 0);
    sqlite3_reset(sums);
    while (sqlite3_step(screen) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(screen, 1));
    sqlite3_reset(screen);
    lite->Exec("COMMIT");
  }
  sqlite3_finalize(sums);
  sqlite3_finalize(screen);
  state.counters["listed"] = listed;
}

void BM_TitleSort(benchmark::State& state) {
  ListProgram p(int(state.range(0)));
  p.list->GetCurSD(7);
  p.list->SearButtonClick();
  for (auto _ : state) {
    p.list->DBGridEh1TitleClick("SKDDH");
    benchmark::DoNotOptimize(p.FirstScreen());
  }
}

void BM_LiteTitleSort(benchmark::State& state) {
  auto lite = ListLite(int(state.range(0)));
  const std::string where = LiteWhere(7, 0);
  sqlite3_stmt* sums = lite->Prepare(kLiteFooterSums + where);
  sqlite3_stmt* s = lite->Prepare("SELECT * FROM fhm WHERE " + where + " ORDER BY SKDDH LIMIT 40");
  for (auto _ : state) {
    while (sqlite3_step(sums) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(sums, 0));
    sqlite3_reset(sums);
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
    sqlite3_reset(s);
  }
  sqlite3_finalize(sums);
  sqlite3_finalize(s);
}

void BM_SetALLSel(benchmark::State& state) {
  ListProgram p(int(state.range(0)));
  p.list->GetCurSD(7);
  p.list->SearButtonClick();
  bool value = true;
  for (auto _ : state) {
    p.list->SetALLSel(value);
    value = !value;
  }
  state.counters["listed"] = p.list->FHMQ.RecordCount();
}

// The same ticks as SetALLSel, each row's write taking the lock on its own
// (how ticking wrote before writes were batched), for the before/after.
void BM_SetALLSelSingleWrites(benchmark::State& state) {
  ListProgram p(int(state.range(0)));
  p.list->GetCurSD(7);
  p.list->SearButtonClick();
  TKelpTable& rows = p.list->FHMQ;
  TField& sel = rows.FieldByName("SEL");
  bool value = true;
  for (auto _ : state) {
    // The grid waits, as SetALLSel has it wait (no footer pass per row).
    p.list->DBGridEh1.BeginUpdate();
    for (int row = rows.RecordCount(); row >= 1; --row) {
      rows.SetRecNo(row);
      if (sel.AsBoolean() == value) continue;
      rows.Edit();
      sel.SetAsBoolean(value);
      rows.Post();
    }
    p.list->DBGridEh1.EndUpdate();
    value = !value;
  }
}

void BM_LiteSetALLSel(benchmark::State& state) {
  auto lite = ListLite(int(state.range(0)));
  const std::string where = LiteWhere(7, 0);
  int value = 1;
  for (auto _ : state) {
    lite->Exec("BEGIN");
    lite->Exec("UPDATE fhm SET SEL=" + std::to_string(value) + " WHERE " + where + " AND SEL<>" +
               std::to_string(value));
    lite->Exec("COMMIT");
    value = 1 - value;
  }
}

// afterWrite: one order's tick changes before each run (not timed), so the
// set is read afresh as after any change to the table; without, the list
// asks again over an unchanged table (another span, tab or sort), which the
// kept set answers.
void ColourSet(benchmark::State& state, bool afterWrite) {
  ListProgram p(int(state.range(0)));
  p.main.DataCHKBox.SetChecked(true);
  p.list->GetCurSD(9);
  p.list->SearButtonClick();
  bool tick = true;
  for (auto _ : state) {
    if (afterWrite) {
      state.PauseTiming();
      TKelpTable& rows = p.list->FHMQ;
      rows.First();
      rows.Edit();
      rows.FieldByName("SEL").SetAsBoolean(tick);
      rows.Post();
      tick = !tick;
      state.ResumeTiming();
    }
    p.list->GetColorBZDataSet();
    int coloured = 0;
    int row = 0;
    for (p.list->FHMQ.First(); !p.list->FHMQ.Eof() && row < kScreen; p.list->FHMQ.Next(), ++row) {
      TCellParams params;
      p.list->DBGridEh1GetCellParams(params);
      coloured += params.Background != clDefault;
    }
    benchmark::DoNotOptimize(coloured);
  }
  state.counters["set"] = p.list->ColorZTDataSet.RowCount();
}
void BM_ColourSet(benchmark::State& state) { ColourSet(state, false); }
void BM_ColourSetAfterWrite(benchmark::State& state) { ColourSet(state, true); }

void BM_LiteColourSet(benchmark::State& state) {
  auto lite = ListLite(int(state.range(0)));
  sqlite3_stmt* s = lite->Prepare(
      "SELECT BH, SDW, SAddress, SZT FROM fhm WHERE NOT YDY AND NOT YFH AND NOT STOPFH AND (SZT='' OR "
      "SZT='买家已付款' OR SZT='等待买家付款') AND SDW<>'' AND SAddress<>'' ORDER BY BH");
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
      ++rows;
    }
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.counters["set"] = rows;
}

#define SPANS Args({7, 1, kSmall})->Args({9, 0, kSmall})->Args({7, 1, kLarge})->Args({9, 0, kLarge})
#define SIZES Arg(kSmall)->Arg(kLarge)
BENCHMARK(BM_ListQuery)->SPANS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteListQuery)->SPANS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleSort)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteTitleSort)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetALLSel)->SIZES->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SetALLSelSingleWrites)->SIZES->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_LiteSetALLSel)->SIZES->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ColourSet)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourSetAfterWrite)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteColourSet)->SIZES->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
