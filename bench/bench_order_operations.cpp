// The order list's batch work at 100 000 orders and 300 000 lines in the
// delivered database layout (every index, encrypted records); 10 000 orders
// ticked (every tenth), every order listed in BH order.
//
// Flag setter: the 已发货 item (YFH on every ticked listed row, one read of
// the listed rows, the changed rows written in one batch). Peer: SQLite
// UPDATE fhm SET YFH=1 WHERE SEL AND NOT YFH in one transaction.
//
// Delete: 删除选中 over the ticked orders (their lines found by BH, then the
// orders; the list reopened afterwards). Peer: SQLite deleting the lines
// (BH IN the ticked orders) and the orders in one transaction, then the
// count of what is left (the list's reopen).
//
// Order-file export: 导出订单数据文件 over 1 000 and over 10 000 ticked
// orders (the list's walk, "empty.tdb" copied under a temporary name, every
// ticked order and its lines written with a new BH, the rename). Peer: SQLite
// copying an empty file with the same tables and indexes, ATTACHing it and
// moving the ticked orders and their lines with INSERT ... SELECT (new BH
// numbered in BH order) in one transaction.
//
// Rule learning: 学习快递规则 over the first 1 000 / 10 000 orders listed (of
// 100 000; SQLite also over all 100 000), spread over
// 3 000 province/city/district keys, into a "KDDGZ.tdb" holding the 3 000
// rules of those keys (each order updates its key's rule). Peer: SQLite
// reading SAddress, SKDD of the listed orders, splitting each address the
// same way and upserting (UPDATE by the three keys over the same index, else
// INSERT) into an attached rule file, in one transaction.
//
// SQLite runs with synchronous off (our writes are not flushed either) and
// without encryption (that handicap is ours). Every run starts from a fresh
// copy of the filled file (copying is not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OrderBenchData.h"
#include "TickedOrders.h"
#include "core/orderlist/KDGSSet.h"
#include "core/orderlist/SearBatchFlags.h"
#include "core/orderlist/SearFormState.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/ports/PromptPort.h"

namespace quillo {
namespace {

using namespace orderbench;

constexpr int kOrders = 100000;
constexpr int kLines = 300000;
constexpr int kEvery = 10;  // 10 000 ticked
constexpr int kRuleKeys = 3000;

// Every question answered OK, every message taken.
class OkPrompts : public PromptPort {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return IDOK; }
  bool InputQuery(const std::string&, const std::string&, bool, int, std::string&) override { return false; }
  bool BrowseForFolder(const std::string&, std::string&) override { return false; }
};

// A fresh program with every `every`-th order ticked (none for 0), the list
// showing every order.
struct TickedList {
  BenchProgram p;
  std::unique_ptr<TSearFormState> list;

  explicit TickedList(const FillOptions& fill = {}, int every = kEvery) : p(kOrders, kLines, false, fill) {
    if (every > 0) Tick(p.dm->DatabasePath(), every, kOrders / every);
    p.main.DataCHKBox.SetChecked(false);
    list = std::make_unique<TSearFormState>(*p.dm);
    list->OpenOrders("", "BH");
  }
};

const TBatchFlag& ShippedFlag() {
  for (const TBatchFlag& f : BatchFlags())
    if (std::string(f.item) == "N17") return f;
  throw std::logic_error("no 已发货 item");
}

std::unique_ptr<Lite> TickedLite(int every = kEvery) {
  auto lite = OpenLiteCopy(kOrders, kLines);
  lite->Exec("UPDATE fhm SET SEL=(BH % " + std::to_string(every) + " = 1)");
  return lite;
}

// Times action on a fresh ticked list each run (making and closing it untimed).
template <class Action>
void OnFreshTickedList(benchmark::State& state, Action action, int every = kEvery) {
  OkPrompts prompts;
  ScopedPromptPort port(prompts);
  for (auto _ : state) {
    state.PauseTiming();
    auto work = std::make_unique<TickedList>(FillOptions{}, every);
    state.ResumeTiming();
    action(*work);
    state.PauseTiming();
    work.reset();
    state.ResumeTiming();
  }
}

void BM_FlagShipped10000Of100000(benchmark::State& state) {
  OnFreshTickedList(state, [](TickedList& work) { work.list->SetTickedFlag(ShippedFlag()); });
}
BENCHMARK(BM_FlagShipped10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteFlagShipped10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = TickedLite();
    state.ResumeTiming();
    lite->Exec("BEGIN");
    lite->Exec("UPDATE fhm SET YFH=1 WHERE SEL AND NOT YFH");
    lite->Exec("COMMIT");
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteFlagShipped10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteTicked10000Of100000(benchmark::State& state) {
  OnFreshTickedList(state, [&state](TickedList& work) {
    work.list->DelAllBtnClick();
    if (work.list->FHMQ.RecordCount() != kOrders - kOrders / kEvery) state.SkipWithError("wrong count left");
  });
}
BENCHMARK(BM_DeleteTicked10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteDeleteTicked10000Of100000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = TickedLite();
    state.ResumeTiming();
    lite->Exec("BEGIN");
    lite->Exec("DELETE FROM fhd WHERE BH IN (SELECT BH FROM fhm WHERE SEL)");
    lite->Exec("DELETE FROM fhm WHERE SEL");
    lite->Exec("COMMIT");
    sqlite3_stmt* left = lite->Prepare("SELECT count(*) FROM fhm");
    sqlite3_step(left);
    const int count = sqlite3_column_int(left, 0);
    sqlite3_finalize(left);
    state.PauseTiming();
    if (count != kOrders - kOrders / kEvery) state.SkipWithError("wrong count left");
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteDeleteTicked10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the order-file export ----

// The export's field lists, as the list copies them.
constexpr const char* kExportOrderColumns =
    "SName, SDW, SMDD, SAddress, SPhone, SMobile, SCode, SJS, SWeight, STJ, SBJF, SYF, SJJDate, SSPName, SCust, "
    "SOrderID, SKDD, SKDDH, SFKTYPE, SYFJEA, SYFJEB, SEL, YDY, SJE, SOrderMemo, DASOURCE, YFH, WEBUSER, BZCOLOR, "
    "KFNAME, SOrderDate, STOPFH, SSendType, SALLYHJE, SFKDate, SZT, YSMS";
constexpr const char* kExportLineColumns = "XH, HWName, SL, DJ, YHJE, JE, SPATT, SPACKAGE, SPBM, SPMemo";

// The save dialog answered with one file.
class SaveAs : public FileDialogPort {
 public:
  explicit SaveAs(std::string file) : file_(std::move(file)) {}
  bool Execute(TFileDialogKind, TFileDialog& dialog) override {
    dialog.fileName = file_;
    return true;
  }

 private:
  std::string file_;
};

fs::path ExportFolder() { return BenchDir() / "export"; }

int OrdersIn(const std::string& file) {
  auto heads = OpenOurTable(file, "fhm");
  return heads->RecordCount();
}

// Ticked: every range(0)-th order of the 100 000.
void BM_ExportTicked(benchmark::State& state) {
  const int every = int(state.range(0));
  const std::string empty = Built("empty-tdb", 0, 0, [](const std::string& f, int, int) {
    WriteDeliveredDatabase(EmptyOrderDatabaseSchema(), f);
  });
  const std::string target = (ExportFolder() / "orders.TDB").string();
  fs::create_directories(ExportFolder());
  SaveAs dialog(target);
  ScopedPort<FileDialogPort> dialogs(dialog);
  OnFreshTickedList(state, [&](TickedList& work) {
    state.PauseTiming();
    CopyBuilt(empty, work.p.program.ExePath + "empty.tdb");
    fs::remove(target);
    state.ResumeTiming();
    work.list->DDOutTDBItemClick();
    state.PauseTiming();
    if (OrdersIn(target) != kOrders / every) state.SkipWithError("wrong count exported");
    state.ResumeTiming();
  }, every);
}
// 1 000 and 10 000 ticked.
BENCHMARK(BM_ExportTicked)->Arg(100)->Arg(kEvery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteExportTicked(benchmark::State& state) {
  const int every = int(state.range(0));
  const std::string empty = Built("empty-sqlite", 0, 0, [](const std::string& f, int, int) {
    Lite lite(f);
    CreateLiteTable(lite, *EmptyOrderDatabaseSchema().FindTable("fhm"));
    CreateLiteTable(lite, *EmptyOrderDatabaseSchema().FindTable("fhd"));
  });
  const fs::path target = ExportFolder() / "orders.sqlite";
  fs::create_directories(ExportFolder());
  const std::string orders = kExportOrderColumns, lines = kExportLineColumns;
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = TickedLite(every);
    fs::remove(target);
    state.ResumeTiming();
    fs::copy_file(empty, target);
    lite->Exec("ATTACH '" + target.string() + "' AS export");
    lite->Exec("PRAGMA export.synchronous=OFF");
    lite->Exec("BEGIN");
    lite->Exec("CREATE TEMP TABLE moved AS SELECT BH AS old, row_number() OVER (ORDER BY BH) AS new FROM fhm WHERE SEL");
    lite->Exec("INSERT INTO export.fhm (BH, " + orders + ") SELECT moved.new, " + orders +
               " FROM fhm JOIN moved ON fhm.BH = moved.old ORDER BY moved.new");
    lite->Exec("INSERT INTO export.fhd (BH, " + lines + ") SELECT moved.new, " + lines +
               " FROM fhd JOIN moved ON fhd.BH = moved.old ORDER BY moved.new, fhd.XH");
    lite->Exec("DROP TABLE moved");
    lite->Exec("COMMIT");
    lite->Exec("DETACH export");
    state.PauseTiming();
    lite.reset();
    {
      Lite check(target.string());
      sqlite3_stmt* count = check.Prepare("SELECT count(*) FROM fhm");
      sqlite3_step(count);
      if (sqlite3_column_int(count, 0) != kOrders / every) state.SkipWithError("wrong count exported");
      sqlite3_finalize(count);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteExportTicked)->Arg(100)->Arg(kEvery)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- rule learning ----

const FillOptions kRuleFill{kRuleKeys, false, false};

std::vector<std::string> KeyParts(int key) {
  std::istringstream words(AddressOfKey(key, 0));
  std::vector<std::string> parts(3);
  for (std::string& p : parts) words >> p;
  return parts;
}

// "KDDGZ.tdb" with one rule per key, each of a courier no order has.
std::string BuiltRules() {
  return Built("rules-tdb", kRuleKeys, 0, [](const std::string& f, int keys, int) {
    WriteDeliveredDatabase(CourierRuleDatabaseSchema(), f);
    auto rules = OpenOurTable(f, "GZTable");
    rules->BeginUpdate();
    for (int k = 0; k < keys; ++k) {
      const std::vector<std::string> parts = KeyParts(k);
      rules->Append();
      rules->FieldByName("SHEN").SetAsString(parts[0]);
      rules->FieldByName("SHI").SetAsString(parts[1]);
      rules->FieldByName("QU").SetAsString(parts[2]);
      rules->FieldByName("JD").SetAsString("");
      rules->FieldByName("KDGS").SetAsString("旧快递");
      rules->Post();
    }
    rules->EndUpdate();
  });
}

std::string BuiltLiteRules() {
  return Built("rules-sqlite", kRuleKeys, 0, [](const std::string& f, int keys, int) {
    Lite lite(f);
    // The rule table has no key of its own: its rows are told apart by the index.
    lite.Exec("CREATE TABLE GZTable (SHEN TEXT, SHI TEXT, QU TEXT, JD TEXT, KDGS TEXT)");
    lite.Exec("CREATE INDEX GZTable_ALLIndex ON GZTable (SHEN COLLATE NOCASE, SHI COLLATE NOCASE, "
              "QU COLLATE NOCASE, JD COLLATE NOCASE, KDGS COLLATE NOCASE)");
    lite.Exec("BEGIN");
    sqlite3_stmt* add = lite.Prepare("INSERT INTO GZTable VALUES (?, ?, ?, '', '旧快递')");
    for (int k = 0; k < keys; ++k) {
      const std::vector<std::string> parts = KeyParts(k);
      for (int i = 0; i < 3; ++i) sqlite3_bind_text(add, i + 1, parts[size_t(i)].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    lite.Exec("COMMIT");
  });
}

int RulesOf(const std::string& file, const std::string& courier) {
  auto rules = OpenOurTable(file, "GZTable");
  int count = 0;
  for (rules->First(); !rules->Eof(); rules->Next()) count += rules->FieldByName("KDGS").AsString() == courier;
  return count;
}

// Listed: the first range(0) orders of the 100 000.
void BM_LearnRules3000Rules(benchmark::State& state) {
  const int listed = int(state.range(0));
  OkPrompts prompts;
  ScopedPromptPort port(prompts);
  for (auto _ : state) {
    state.PauseTiming();
    auto work = std::make_unique<TickedList>(kRuleFill, 0);
    const std::string rules = work->p.program.ExePath + kCourierRuleFile;
    CopyBuilt(BuiltRules(), rules);
    work->list->OpenOrders("BH <= " + std::to_string(listed), "BH");
    state.ResumeTiming();
    work->list->KDDSetBtnClick();
    state.PauseTiming();
    if (RulesOf(rules, "旧快递") != std::max(0, kRuleKeys - listed)) state.SkipWithError("a rule was not learnt");
    work.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LearnRules3000Rules)->Arg(1000)->Arg(10000)->Arg(kOrders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteLearnRules3000Rules(benchmark::State& state) {
  const int listed = int(state.range(0));
  const fs::path rules = BenchDir() / "rules.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    auto lite = OpenLiteCopy(kOrders, kLines, kRuleFill);
    CopyBuilt(BuiltLiteRules(), rules);
    state.ResumeTiming();
    lite->Exec("ATTACH '" + rules.string() + "' AS rules");
    lite->Exec("PRAGMA rules.synchronous=OFF");
    lite->Exec("BEGIN");
    sqlite3_stmt* orders = lite->Prepare("SELECT SAddress, SKDD FROM fhm WHERE BH <= ?1 ORDER BY BH");
    sqlite3_bind_int(orders, 1, listed);
    sqlite3_stmt* update = lite->Prepare(
        "UPDATE rules.GZTable SET KDGS = ?4 WHERE SHEN = ?1 COLLATE NOCASE AND SHI = ?2 COLLATE NOCASE "
        "AND QU = ?3 COLLATE NOCASE");
    sqlite3_stmt* insert = lite->Prepare("INSERT INTO rules.GZTable VALUES (?1, ?2, ?3, '', ?4)");
    while (sqlite3_step(orders) == SQLITE_ROW) {
      const auto* address = reinterpret_cast<const char*>(sqlite3_column_text(orders, 0));
      const auto* courier = reinterpret_cast<const char*>(sqlite3_column_text(orders, 1));
      if (!address || !courier || !*address || !*courier) continue;
      std::istringstream words(address);
      std::string parts[3];
      for (std::string& p : parts) words >> p;
      for (sqlite3_stmt* s : {update, insert}) {
        for (int i = 0; i < 3; ++i) sqlite3_bind_text(s, i + 1, parts[i].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, courier, -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(update);
      sqlite3_reset(update);
      if (sqlite3_changes(lite->db) == 0) {
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    for (sqlite3_stmt* s : {orders, update, insert}) sqlite3_finalize(s);
    lite->Exec("COMMIT");
    lite->Exec("DETACH rules");
    state.PauseTiming();
    {
      Lite check(rules.string());
      sqlite3_stmt* old = check.Prepare("SELECT count(*) FROM GZTable WHERE KDGS = '旧快递'");
      sqlite3_step(old);
      if (sqlite3_column_int(old, 0) != std::max(0, kRuleKeys - listed)) state.SkipWithError("a rule was not learnt");
      sqlite3_finalize(old);
    }
    lite.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteLearnRules3000Rules)->Arg(1000)->Arg(10000)->Arg(kOrders)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
