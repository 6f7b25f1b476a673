// Editing the lines of the order shown in the main window: one line edit and
// one line insert through the data module's line events (write-through to
// fhd, then the goods total into fhm.SJE), with 100 000 orders in fhm and
// 30 000 or 300 000 lines in fhd, in the delivered database layout (every
// index of both tables, Blowfish-encrypted records).
//
// Peer: the same rows, columns and indexes in SQLite with synchronous off
// (our single writes are not flushed either) and no encryption, the same
// work as key updates: the fhd row by its ID (or an insert), then fhm.SJE by
// BH, one autocommitted statement each.
//
// "Held" runs keep a dataset open on fhm and fhd meanwhile, so the tables stay
// loaded between operations; the plain runs are the program as it stands,
// where every operation opens and closes its tables.
//
// The filled files are built once per size in the temp folder and copied
// before each benchmark (the copy is not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DeliveredLite.h"
#include "core/DataM.h"
#include "core/DatabasePassword.h"
#include "core/DeliveredDatabases.h"
#include "core/TableSchemas.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kOrders = 100000;
constexpr int32_t kShownOrder = 7;

fs::path BenchDir() { return fs::temp_directory_path() / ("quillo-order-lines-" + std::to_string(::getpid())); }

struct CleanUp {
  ~CleanUp() {
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
  }
} cleanUp;

// Line i belongs to order (i mod kOrders) + 1, as its line number i div kOrders + 1.
int32_t OrderOfLine(int i) { return i % kOrders + 1; }

// ---- our database ----

void FillOurs(const std::string& file, int lines) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto open = [&](const char* name) {
    auto t = std::make_unique<TKelpTable>();
    t->SetDatabaseName(file);
    t->SetPassword(FixedDatabasePassword());
    t->SetTableName(name);
    t->Open();
    t->BeginUpdate();
    return t;
  };
  auto heads = open("fhm");
  for (int i = 1; i <= kOrders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString("收件人" + std::to_string(i));
    heads->FieldByName("SAddress").SetAsString("浙江省 杭州市 西湖区 文三路" + std::to_string(i) + "号");
    heads->FieldByName("SMobile").SetAsString("138" + std::to_string(10000000 + i));
    heads->FieldByName("SOrderID").SetAsString(std::to_string(900000000 + i));
    heads->FieldByName("SJE").SetAsFloat(0);
    heads->Post();
  }
  heads->EndUpdate();
  auto details = open("fhd");
  for (int i = 0; i < lines; ++i) {
    details->Append();
    details->FieldByName("BH").SetAsInteger(OrderOfLine(i));
    details->FieldByName("XH").SetAsInteger(i / kOrders + 1);
    details->FieldByName("HWName").SetAsString("商品" + std::to_string(i % 997));
    details->FieldByName("SL").SetAsFloat(1 + i % 3);
    details->FieldByName("DJ").SetAsFloat(9.5);
    details->FieldByName("JE").SetAsFloat((1 + i % 3) * 9.5);
    details->Post();
  }
  details->EndUpdate();
}

std::string OursFor(int lines) {
  static std::map<int, std::string> built;
  auto& file = built[lines];
  if (file.empty()) {
    fs::create_directories(BenchDir());
    file = (BenchDir() / ("built-" + std::to_string(lines) + ".tdb")).string();
    FillOurs(file, lines);
  }
  return file;
}

// A program folder with a fresh copy of the filled database, the main
// window's state and the data module showing order kShownOrder.
struct Program {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TKelpTable> heldHeads, heldLines;

  Program(int lines, bool held) {
    const fs::path folder = BenchDir() / "program";
    fs::create_directories(folder);
    fs::copy_file(OursFor(lines), folder / kRegulationFile, fs::copy_options::overwrite_existing);
    program.ExePath = folder.string() + "/";
    dm = std::make_unique<TDataModule1>(program, main, windows);
    if (held) {
      heldHeads = Hold("fhm");
      heldLines = Hold("fhd");
    }
    program.CurBH = kShownOrder;
    // The order's lines, loaded without the events as an order load does.
    dm->SetFHDataSetEvents(false);
    dm->OpenTable(dm->FHDQ, dm->DatabasePath(), "fhd", "BH=" + std::to_string(kShownOrder), "XH_index", true);
    for (dm->FHDQ.First(); !dm->FHDQ.Eof(); dm->FHDQ.Next()) {
      dm->FHDataSet.Append();
      for (const char* f : {"ID", "XH", "HWName", "SL", "DJ", "YHJE", "JE"})
        dm->FHDataSet.FieldByName(f).SetValue(dm->FHDQ.FieldByName(f).Value());
      dm->FHDataSet.Post();
    }
    dm->FHDQ.Close();
    dm->SetFHDataSetEvents(true);
  }
  std::unique_ptr<TKelpTable> Hold(const char* name) {
    auto t = std::make_unique<TKelpTable>();
    t->SetDatabaseName(dm->DatabasePath());
    t->SetPassword(FixedDatabasePassword());
    t->SetTableName(name);
    t->Open();
    return t;
  }
};

void EditOneLine(benchmark::State& state, bool held) {
  Program p(int(state.range(0)), held);
  TMemoryDataSet& lines = p.dm->FHDataSet;
  int k = 0;
  for (auto _ : state) {
    lines.First();
    lines.Edit();
    lines.FieldByName("SL").SetAsFloat(1 + (++k % 2));
    lines.Post();
  }
  state.counters["SJE"] = p.main.DBGridEh1.FooterSum("JE");
}

void InsertOneLine(benchmark::State& state, bool held) {
  Program p(int(state.range(0)), held);
  TMemoryDataSet& lines = p.dm->FHDataSet;
  int xh = 100;
  for (auto _ : state) {
    lines.Append();
    lines.FieldByName("XH").SetAsInteger(++xh);
    lines.FieldByName("HWName").SetAsString("新商品");
    lines.FieldByName("SL").SetAsFloat(1);
    lines.FieldByName("DJ").SetAsFloat(2.5);
    lines.Post();
  }
}

void BM_LineEdit(benchmark::State& state) { EditOneLine(state, false); }
void BM_LineEditHeld(benchmark::State& state) { EditOneLine(state, true); }
void BM_LineInsert(benchmark::State& state) { InsertOneLine(state, false); }
void BM_LineInsertHeld(benchmark::State& state) { InsertOneLine(state, true); }

// ---- SQLite ----

std::string LiteFor(int lines) {
  static std::map<int, std::string> built;
  auto& file = built[lines];
  if (!file.empty()) return file;
  fs::create_directories(BenchDir());
  file = (BenchDir() / ("built-" + std::to_string(lines) + ".sqlite")).string();
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhd"));
  lite.Exec("BEGIN");
  sqlite3_stmt* head =
      lite.Prepare("INSERT INTO fhm (BH, SName, SAddress, SMobile, SOrderID, SJE) VALUES (?, ?, ?, ?, ?, 0)");
  for (int i = 1; i <= kOrders; ++i) {
    const std::string name = "收件人" + std::to_string(i);
    const std::string address = "浙江省 杭州市 西湖区 文三路" + std::to_string(i) + "号";
    const std::string mobile = "138" + std::to_string(10000000 + i);
    const std::string id = std::to_string(900000000 + i);
    sqlite3_bind_int(head, 1, i);
    sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 3, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 4, mobile.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 5, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(head);
    sqlite3_reset(head);
  }
  sqlite3_finalize(head);
  sqlite3_stmt* line = lite.Prepare("INSERT INTO fhd (BH, XH, HWName, SL, DJ, JE) VALUES (?, ?, ?, ?, 9.5, ?)");
  for (int i = 0; i < lines; ++i) {
    const std::string name = "商品" + std::to_string(i % 997);
    sqlite3_bind_int(line, 1, OrderOfLine(i));
    sqlite3_bind_int(line, 2, i / kOrders + 1);
    sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(line, 4, 1 + i % 3);
    sqlite3_bind_double(line, 5, (1 + i % 3) * 9.5);
    sqlite3_step(line);
    sqlite3_reset(line);
  }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
  return file;
}

struct LitePeer {
  std::unique_ptr<Lite> lite;
  sqlite3_stmt* editLine = nullptr;
  sqlite3_stmt* insertLine = nullptr;
  sqlite3_stmt* total = nullptr;

  explicit LitePeer(int lines) {
    const fs::path work = BenchDir() / "work.sqlite";
    fs::copy_file(LiteFor(lines), work, fs::copy_options::overwrite_existing);
    lite = std::make_unique<Lite>(work.string());
    lite->Exec("PRAGMA synchronous=OFF");
    editLine = lite->Prepare(
        "UPDATE fhd SET XH=?, HWName=?, SPATT=NULL, SPACKAGE=NULL, SL=?, DJ=?, YHJE=0, JE=?, SPBM=NULL, "
        "SPMemo=NULL WHERE ID=?");
    insertLine = lite->Prepare(
        "INSERT INTO fhd (BH, XH, HWName, SPATT, SPACKAGE, SL, DJ, YHJE, JE, SPBM, SPMemo) "
        "VALUES (?, ?, ?, NULL, NULL, ?, ?, 0, ?, NULL, NULL)");
    total = lite->Prepare("UPDATE fhm SET SJE=? WHERE BH=?");
  }
  ~LitePeer() {
    for (sqlite3_stmt* s : {editLine, insertLine, total}) sqlite3_finalize(s);
  }
  static void Run(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("sqlite step");
    sqlite3_reset(s);
  }
  void Total(double sum) {
    sqlite3_bind_double(total, 1, sum);
    sqlite3_bind_int(total, 2, kShownOrder);
    Run(total);
  }
};

void BM_LiteLineEdit(benchmark::State& state) {
  LitePeer peer(int(state.range(0)));
  const std::string name = "商品7";
  int k = 0;
  for (auto _ : state) {
    const double sl = 1 + (++k % 2);
    sqlite3_bind_int(peer.editLine, 1, 1);
    sqlite3_bind_text(peer.editLine, 2, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(peer.editLine, 3, sl);
    sqlite3_bind_double(peer.editLine, 4, 9.5);
    sqlite3_bind_double(peer.editLine, 5, sl * 9.5);
    sqlite3_bind_int(peer.editLine, 6, kShownOrder);  // line 0 of the order has ID BH (IDs count from 1)
    LitePeer::Run(peer.editLine);
    peer.Total(sl * 9.5);
  }
}

void BM_LiteLineInsert(benchmark::State& state) {
  LitePeer peer(int(state.range(0)));
  const std::string name = "新商品";
  int xh = 100;
  for (auto _ : state) {
    sqlite3_bind_int(peer.insertLine, 1, kShownOrder);
    sqlite3_bind_int(peer.insertLine, 2, ++xh);
    sqlite3_bind_text(peer.insertLine, 3, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(peer.insertLine, 4, 1);
    sqlite3_bind_double(peer.insertLine, 5, 2.5);
    sqlite3_bind_double(peer.insertLine, 6, 2.5);
    LitePeer::Run(peer.insertLine);
    peer.Total(xh * 2.5);
  }
}

// Inserts grow the shown order, so their runs are kept to a fixed count.
#define LINE_SIZES Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LineEdit)->LINE_SIZES;
BENCHMARK(BM_LineEditHeld)->LINE_SIZES;
BENCHMARK(BM_LiteLineEdit)->LINE_SIZES;
BENCHMARK(BM_LineInsert)->LINE_SIZES->Iterations(200);
BENCHMARK(BM_LineInsertHeld)->LINE_SIZES->Iterations(200);
BENCHMARK(BM_LiteLineInsert)->LINE_SIZES->Iterations(200);

}  // namespace
}  // namespace quillo
