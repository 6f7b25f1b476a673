// The order list's tool windows at size.
//
// Item statistics: 100 000 listed orders with 300 000 lines (line j of order
// j mod 100 000 + 1), 20 000 goods names and codes, each in 3 attributes.
// Each button of the window (the walk over the list's orders and lines, the
// grouping, the result filled) beside SQLite's GROUP BY over the lines of
// the listed orders (their BH put into a temporary table first, timed), and
// the plain hash grouping of the same lines held in a vector (the floor).
//
// Courier rules: 20 000 unprinted orders in the base set, 3 000 rules over
// provinces, cities and streets; with and without "only orders without a
// courier"; beside SQLite running the rule window's UPDATE per step in one
// transaction.
//
// Short names: 50 000 titles. The search (the filter, the count the footer
// shows; a new keyword every run) beside SQLite's LIKE count; the pattern
// run over every title beside a plain PCRE2 loop over the titles in memory.
//
// SQLite runs with synchronous off (our writes are not flushed either) and
// without encryption (that handicap is ours).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OrderBenchData.h"
#include "core/orderlist/HBTJ.h"
#include "core/orderlist/KDGSSet.h"
#include "core/orderlist/SearFormState.h"
#include "core/windows/base_spjc.h"
#include "platform/ports/PromptPort.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLines = 300000;
constexpr int kNames = 20000;
constexpr int kRuleOrders = 20000;
constexpr int kRules = 3000;
constexpr int kTitles = 50000;
const TDateTime kToday = EncodeDate(2026, 12, 12);

const char* const kAttributes[] = {"红色", "蓝色", "白色"};
const char* const kProvinces[] = {"广东省", "浙江省", "江苏省", "北京", "上海", "四川省", "湖北省", "山东省"};
std::string City(int i) { return "城市" + std::to_string(i % 200) + "市"; }
std::string Street(int i) { return "街道" + std::to_string(i % 500); }
std::string Address(int i) {
  return std::string(kProvinces[i % 8]) + " " + City(i / 8) + " 区" + std::to_string(i % 17) + " " + Street(i / 3);
}

// Every prompt answered OK, nothing shown.
struct SilentPrompts : PromptPort {
  int MessageBox(const std::string&, const std::string&, int) override { return 1; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string& value) override {
    value = pattern;
    return true;
  }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
  std::string pattern;
};

void FillStatsOurs(const std::string& file, int orders, int lines) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (int i = 1; i <= orders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString(ReceiverName(i));
    heads->FieldByName("SAddress").SetAsString(i <= kRuleOrders ? Address(i) : ReceiverAddress(i));
    heads->FieldByName("SJJDate").SetAsDateTime(kToday - i % 300);
    heads->FieldByName("SKDD").SetAsString("");
    heads->Post();
  }
  heads->EndUpdate();
  auto details = OpenOurTable(file, "fhd");
  details->BeginUpdate();
  for (int j = 0; j < lines; ++j) {
    details->Append();
    details->FieldByName("BH").SetAsInteger(OrderOfLine(j, orders));
    details->FieldByName("XH").SetAsInteger(j / orders + 1);
    details->FieldByName("HWName").SetAsString("商品" + std::to_string(j % kNames));
    details->FieldByName("SPBM").SetAsString("SP" + std::to_string(j % kNames));
    details->FieldByName("SPATT").SetAsString(kAttributes[(j / kNames) % 3]);
    details->FieldByName("SL").SetAsFloat(1 + j % 3);
    details->FieldByName("JE").SetAsFloat((1 + j % 3) * 9.5);
    details->Post();
  }
  details->EndUpdate();
}

void FillStatsLite(const std::string& file, int orders, int lines) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhd"));
  lite.Exec("BEGIN");
  sqlite3_stmt* head = lite.Prepare("INSERT INTO fhm (BH, SName, SAddress, SJJDate, SKDD, YDY, YFH) "
                                    "VALUES (?, ?, ?, ?, '', 0, 0)");
  for (int i = 1; i <= orders; ++i) {
    const std::string name = ReceiverName(i), address = i <= kRuleOrders ? Address(i) : ReceiverAddress(i);
    sqlite3_bind_int(head, 1, i);
    sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 3, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(head, 4, kToday - i % 300);
    sqlite3_step(head);
    sqlite3_reset(head);
  }
  sqlite3_finalize(head);
  sqlite3_stmt* line = lite.Prepare("INSERT INTO fhd (BH, XH, HWName, SPBM, SPATT, SL, JE) VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int j = 0; j < lines; ++j) {
    const std::string name = "商品" + std::to_string(j % kNames), code = "SP" + std::to_string(j % kNames);
    sqlite3_bind_int(line, 1, OrderOfLine(j, orders));
    sqlite3_bind_int(line, 2, j / orders + 1);
    sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line, 5, kAttributes[(j / kNames) % 3], -1, SQLITE_STATIC);
    sqlite3_bind_double(line, 6, 1 + j % 3);
    sqlite3_bind_double(line, 7, (1 + j % 3) * 9.5);
    sqlite3_step(line);
    sqlite3_reset(line);
  }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
}

// The order list over a fresh copy of our file; a year listed (every order)
// or, for the rules, the first 20 000 orders.
struct ListProgram {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TSearFormState> list;
  SilentPrompts prompts;
  ScopedPromptPort quiet{prompts};

  explicit ListProgram(bool ruleOrders = false) {
    SetClock([] { return kToday + 0.5; });
    const fs::path folder = BenchDir() / "tools";
    CopyBuilt(Built("tools-tdb", kOrders, kLines, FillStatsOurs), folder / kRegulationFile);
    CopyBuilt(Built("tools-rules", kRules, 0, FillRules), folder / kCourierRuleFile);
    program.ExePath = folder.string() + "/";
    main.DataCHKBox.SetChecked(false);
    dm = std::make_unique<TDataModule1>(program, main, windows);
    list = std::make_unique<TSearFormState>(*dm);
    list->GetCurSD(8);  // a year
    list->FormShow();
    if (ruleOrders) list->OpenOrders("BH <= " + std::to_string(kRuleOrders), "BH");
  }
  ~ListProgram() {
    list.reset();
    SetClock({});
  }

  static void FillRules(const std::string& file, int rules, int) {
    WriteDeliveredDatabase(CourierRuleDatabaseSchema(), file);
    auto t = OpenOurTable(file, "GZTable");
    t->BeginUpdate();
    for (int r = 0; r < rules; ++r) {
      t->Append();
      t->FieldByName("SHEN").SetAsString(kProvinces[r % 8]);
      if (r % 2) t->FieldByName("SHI").SetAsString(City(r / 2));
      if (r % 5 == 0) t->FieldByName("JD").SetAsString(Street(r));
      t->FieldByName("KDGS").SetAsString("快递" + std::to_string(r % 7));
      t->Post();
    }
    t->EndUpdate();
  }
};

std::unique_ptr<Lite> ToolsLite() {
  const fs::path work = BenchDir() / "tools.sqlite";
  CopyBuilt(Built("tools-sqlite", kOrders, kLines, FillStatsLite), work);
  auto lite = std::make_unique<Lite>(work.string());
  lite->Exec("PRAGMA synchronous=OFF");
  lite->JournalMode("PERSIST");  // the peer of our companion file
  return lite;
}

// ---- item statistics ----

void Statistics(benchmark::State& state, void (THBTJFormState::*button)(), bool byCode, bool attributes) {
  ListProgram p;
  THBTJFormState form(*p.dm, *p.list);
  form.FormShow();
  form.RB2.SetChecked(byCode);
  form.RB1.SetChecked(!byCode);
  form.CB1.SetChecked(attributes);
  for (auto _ : state) (form.*button)();
  state.counters["rows"] = form.HBSPQ.RecordCount();
}
void BM_StatsByName(benchmark::State& s) { Statistics(s, &THBTJFormState::HBSPTJBtnClick, false, false); }
void BM_StatsByNameAndAttribute(benchmark::State& s) { Statistics(s, &THBTJFormState::HBSPTJBtnClick, false, true); }
void BM_StatsCodesWithAttributes(benchmark::State& s) { Statistics(s, &THBTJFormState::CustomTJBtnClick, true, true); }
void BM_StatsByNameAndQuantity(benchmark::State& s) { Statistics(s, &THBTJFormState::CustomTJ1BtnClick, false, false); }

void LiteStatistics(benchmark::State& state, const std::string& select) {
  auto lite = ToolsLite();
  // The statement names the temporary table, so it exists before the prepare;
  // each run fills it again.
  lite->Exec("CREATE TEMP TABLE listed (BH INTEGER PRIMARY KEY)");
  sqlite3_stmt* s = lite->Prepare(select);
  int rows = 0;
  for (auto _ : state) {
    lite->Exec("BEGIN");
    lite->Exec("DELETE FROM listed");
    lite->Exec("INSERT INTO listed SELECT BH FROM fhm WHERE SJJDate >= " + std::to_string(kToday - 365));
    rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_double(s, 1));
      ++rows;
    }
    sqlite3_reset(s);
    lite->Exec("COMMIT");
  }
  sqlite3_finalize(s);
  state.counters["rows"] = rows;
}
const std::string kListedLines = " FROM fhd JOIN listed USING (BH)";
void BM_LiteStatsByName(benchmark::State& s) {
  LiteStatistics(s, "SELECT HWName, SUM(SL), SUM(JE)" + kListedLines + " GROUP BY HWName");
}
void BM_LiteStatsByNameAndAttribute(benchmark::State& s) {
  LiteStatistics(s, "SELECT HWName, SUM(SL), SUM(JE), SPATT" + kListedLines + " GROUP BY HWName, SPATT ORDER BY HWName, SPATT");
}
void BM_LiteStatsCodesWithAttributes(benchmark::State& s) {
  LiteStatistics(s, "SELECT SPBM, group_concat(SPATT || '*' || q, ' ') FROM (SELECT SPBM, SPATT, SUM(SL) AS q" +
                        kListedLines + " GROUP BY SPBM, SPATT ORDER BY SPBM, SPATT) GROUP BY SPBM");
}
void BM_LiteStatsByNameAndQuantity(benchmark::State& s) {
  LiteStatistics(s, "SELECT HWName, SL, COUNT(*)" + kListedLines + " GROUP BY HWName, SL ORDER BY HWName, SL");
}

void BM_FloorStatsByName(benchmark::State& state) {
  ListProgram p;
  THBTJFormState form(*p.dm, *p.list);
  const std::vector<THBTJLine> lines = form.WalkListedLines();
  size_t rows = 0;
  for (auto _ : state) rows = GroupLines(lines, false, false).size();
  state.counters["rows"] = double(rows);
}

// ---- courier rules ----

void Rules(benchmark::State& state) {
  const bool onlyEmpty = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<ListProgram>(true);
    auto form = std::make_unique<TKDGSSetFormState>(*p->dm, *p->list);
    form->FormShow();
    form->CB2.SetChecked(onlyEmpty);
    state.ResumeTiming();
    form->PPBtnClick();
    state.PauseTiming();
    state.counters["steps"] = form->PBAR1.Max();
    form.reset();
    p.reset();
    state.ResumeTiming();
  }
}

// The rule window's steps as a plain SQLite program would run them: one
// read of the base orders, each order's courier worked out in memory from
// the rules of the provinces its address names (in the window's step order:
// with "only orders without a courier" the first step that matches wins,
// else the last), then one key UPDATE per changed order, in one transaction.
struct LiteRule {
  int step;  // the higher, the earlier the window runs it
  std::string city, street, courier;
};

void LiteRules(benchmark::State& state) {
  const bool onlyEmpty = state.range(0) != 0;
  // Rules by province, in step order (r from kRules - 1 down to 0).
  std::vector<std::vector<LiteRule>> byProvince(std::size(kProvinces));
  for (int r = kRules - 1; r >= 0; --r)
    byProvince[std::size_t(r % 8)].push_back(
        {r, r % 2 ? City(r / 2) : "", r % 5 == 0 ? Street(r) : "", "快递" + std::to_string(r % 7)});
  const std::string base = std::string("BH <= ") + std::to_string(kRuleOrders) + " AND NOT YDY AND NOT YFH" +
                           (onlyEmpty ? " AND SKDD = ''" : "");
  static const std::string kEms = "EMS";
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = ToolsLite();
    state.ResumeTiming();
    lite->Exec("BEGIN");
    sqlite3_stmt* read = lite->Prepare("SELECT BH, SAddress, SSendType FROM fhm WHERE " + base);
    sqlite3_stmt* write = lite->Prepare("UPDATE fhm SET SKDD = ? WHERE BH = ?");
    std::vector<std::pair<int, const std::string*>> changes;
    while (sqlite3_step(read) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      const std::string_view address = text ? text : "";
      const auto* sendType = reinterpret_cast<const char*>(sqlite3_column_text(read, 2));
      const bool ems = sendType && std::string_view(sendType) == kEms;  // the window's first step
      // With only empty couriers the first step that matches wins (later
      // steps no longer see the order), else the last one.
      const LiteRule* won = nullptr;
      if (!(onlyEmpty && ems))
        for (std::size_t p = 0; p < byProvince.size(); ++p) {
          if (address.find(kProvinces[p]) == std::string_view::npos) continue;
          for (const LiteRule& rule : byProvince[p]) {
            if (!rule.city.empty() && address.find(rule.city) == std::string_view::npos) continue;
            if (!rule.street.empty() && address.find(rule.street) == std::string_view::npos) continue;
            if (!won || (onlyEmpty ? rule.step > won->step : rule.step < won->step)) won = &rule;
            if (onlyEmpty) break;
          }
        }
      const std::string* courier = won ? &won->courier : ems ? &kEms : nullptr;
      if (courier) changes.emplace_back(sqlite3_column_int(read, 0), courier);
    }
    sqlite3_finalize(read);
    // Written once the read is done: an UPDATE of SKDD under a read that may
    // walk the SKDD index would move rows under it.
    for (const auto& [bh, courier] : changes) {
      sqlite3_bind_text(write, 1, courier->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(write, 2, bh);
      sqlite3_step(write);
      sqlite3_reset(write);
    }
    changed = int(changes.size());
    sqlite3_finalize(write);
    lite->Exec("COMMIT");
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
  state.counters["changed"] = changed;
}

// ---- short names ----

struct TitleProgram {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<Tbase_spjcFormState> form;
  SilentPrompts prompts;
  ScopedPromptPort quiet{prompts};

  TitleProgram() {
    const fs::path folder = BenchDir() / "titles";
    CopyBuilt(Built("titles-tdb", kTitles, 0, FillTitles), folder / kRegulationFile);
    program.ExePath = folder.string() + "/";
    dm = std::make_unique<TDataModule1>(program, main, windows);
    form = std::make_unique<Tbase_spjcFormState>(*dm);
  }
  static std::string Title(int i) {
    return "2026新款 商品" + std::to_string(i) + " 纯棉 SKU-" + std::to_string(100000 + i) + " 包邮";
  }
  static void FillTitles(const std::string& file, int titles, int) {
    WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
    auto t = OpenOurTable(file, "sptable");
    t->BeginUpdate();
    for (int i = 0; i < titles; ++i) {
      t->Append();
      t->FieldByName("SPName").SetAsString(Title(i));
      t->Post();
    }
    t->EndUpdate();
  }
};

// A new keyword every run, so no run is answered from the filter the last
// one left: 商品100 ... 商品499, each shown on 111 titles.
std::string TitleKeyword(int64_t run) { return "商品" + std::to_string(100 + run % 400); }

void BM_TitleSearch(benchmark::State& state) {
  TitleProgram p;
  int64_t run = 0;
  for (auto _ : state) {
    p.form->KeyEdit.SetText(TitleKeyword(run++));
    p.form->SearBitBtnClick();
  }
  state.counters["shown"] = p.dm->SPJCQ.RecordCount();
}

void BM_LiteTitleSearch(benchmark::State& state) {
  Lite lite((BenchDir() / "titles.sqlite").string());
  lite.Exec("PRAGMA synchronous=OFF");
  lite.Exec("CREATE TABLE IF NOT EXISTS sptable (ID INTEGER PRIMARY KEY, SPName TEXT, SPJC TEXT, SPBM TEXT)");
  lite.Exec("DELETE FROM sptable");
  lite.Exec("BEGIN");
  sqlite3_stmt* add = lite.Prepare("INSERT INTO sptable (SPName) VALUES (?)");
  for (int i = 0; i < kTitles; ++i) {
    const std::string title = TitleProgram::Title(i);
    sqlite3_bind_text(add, 1, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(add);
    sqlite3_reset(add);
  }
  sqlite3_finalize(add);
  lite.Exec("COMMIT");
  sqlite3_stmt* s = lite.Prepare("SELECT count(*) FROM sptable WHERE SPName LIKE '%' || ? || '%'");
  int shown = 0;
  int64_t run = 0;
  for (auto _ : state) {
    const std::string keyword = TitleKeyword(run++);
    sqlite3_bind_text(s, 1, keyword.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) shown = sqlite3_column_int(s, 0);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.counters["shown"] = shown;
}

constexpr const char* kTitlePattern = "SKU-\\d+";

void BM_TitlePattern(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<TitleProgram>();
    p->prompts.pattern = kTitlePattern;
    state.ResumeTiming();
    p->form->N4Click();
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
}

void BM_FloorTitlePattern(benchmark::State& state) {
  std::vector<std::string> titles;
  for (int i = 0; i < kTitles; ++i) titles.push_back(TitleProgram::Title(i));
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kTitlePattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                   &error, &offset, nullptr);
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  size_t found = 0;
  for (auto _ : state) {
    std::vector<std::string> shortNames;
    shortNames.reserve(titles.size());
    for (const std::string& t : titles) {
      const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(t.data()), t.size(), 0, 0, match, nullptr);
      if (rc > 0) {
        PCRE2_SIZE* v = pcre2_get_ovector_pointer(match);
        shortNames.push_back(t.substr(v[0], v[1] - v[0]));
      } else {
        shortNames.emplace_back();
      }
    }
    found = shortNames.size();
    benchmark::DoNotOptimize(shortNames.data());
  }
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  state.counters["titles"] = double(found);
}

BENCHMARK(BM_StatsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteStatsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorStatsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsByNameAndAttribute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteStatsByNameAndAttribute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsCodesWithAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteStatsCodesWithAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsByNameAndQuantity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteStatsByNameAndQuantity)->Unit(benchmark::kMillisecond);
BENCHMARK(Rules)->Name("BM_Rules")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LiteRules)->Name("BM_LiteRules")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteTitleSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitlePattern)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorTitlePattern)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
