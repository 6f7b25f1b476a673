#pragma once
// Filled order tables for the order benchmarks: fhm and fhd in the delivered
// database layout (every index, Blowfish-encrypted records), and the same
// rows, columns and indexes in SQLite (the peer). Order i (from 1) has the
// receiver "收件人i" at its own address and the id 900000000 + i; line j
// (from 0) belongs to order j mod orders + 1, numbered j div orders + 1.
//
// Files are built once per size in a temp folder of the process and copied
// for each benchmark (the copy is not timed).
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "SqlitePeer.h"
#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/schema/TableSchemas.h"
#include "dbengine/dataset/KelpTable.h"

namespace quillo::orderbench {

namespace fs = std::filesystem;

inline fs::path BenchDir() {
  static const fs::path dir = fs::temp_directory_path() / ("quillo-order-bench-" + std::to_string(::getpid()));
  static const struct CleanUp {
    ~CleanUp() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanUp;
  return dir;
}

inline std::string ReceiverName(int order) { return "收件人" + std::to_string(order); }
inline std::string ReceiverAddress(int order) { return "浙江省 杭州市 西湖区 文三路" + std::to_string(order) + "号"; }
inline std::string OrderId(int order) { return std::to_string(900000000 + order); }
inline int OrderOfLine(int line, int orders) { return line % orders + 1; }

inline std::unique_ptr<TKelpTable> OpenOurTable(const std::string& file, const char* name) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(file);
  t->SetPassword(FixedDatabasePassword());
  t->SetTableName(name);
  t->Open();
  return t;
}

inline void FillOurs(const std::string& file, int orders, int lines) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (int i = 1; i <= orders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString(ReceiverName(i));
    heads->FieldByName("SAddress").SetAsString(ReceiverAddress(i));
    heads->FieldByName("SMobile").SetAsString("138" + std::to_string(10000000 + i));
    heads->FieldByName("SOrderID").SetAsString(OrderId(i));
    heads->FieldByName("SJE").SetAsFloat(0);
    heads->Post();
  }
  heads->EndUpdate();
  auto details = OpenOurTable(file, "fhd");
  details->BeginUpdate();
  for (int i = 0; i < lines; ++i) {
    details->Append();
    details->FieldByName("BH").SetAsInteger(OrderOfLine(i, orders));
    details->FieldByName("XH").SetAsInteger(i / orders + 1);
    details->FieldByName("HWName").SetAsString("商品" + std::to_string(i % 997));
    details->FieldByName("SL").SetAsFloat(1 + i % 3);
    details->FieldByName("DJ").SetAsFloat(9.5);
    details->FieldByName("JE").SetAsFloat((1 + i % 3) * 9.5);
    details->Post();
  }
  details->EndUpdate();
}

inline std::string LiteType(TFieldType type) {
  switch (type) {
    case ftString: return "TEXT";
    case ftMemo:
    case ftBlob: return "BLOB";
    case ftFloat:
    case ftDateTime: return "REAL";
    default: return "INTEGER";
  }
}

inline void CreateLiteTable(Lite& lite, const TableSchema& t) {
  std::string sql = "CREATE TABLE " + t.name + " (";
  for (std::size_t c = 0; c < t.fields.size(); ++c) {
    if (c) sql += ", ";
    sql += t.fields[c].name + " " + (c == 0 ? "INTEGER PRIMARY KEY" : LiteType(t.fields[c].type));
  }
  lite.Exec(sql + ")");
  for (const IndexSchema& x : t.indexes) {
    if (x.options & tiPrimary) continue;  // the INTEGER PRIMARY KEY
    std::string cols;
    for (const std::string& f : x.fields) {
      if (!cols.empty()) cols += ", ";
      cols += f;
      if (x.options & tiCaseInsensitive) cols += " COLLATE NOCASE";
      if (x.options & tiDescending) cols += " DESC";
    }
    lite.Exec("CREATE INDEX " + t.name + "_" + x.name + " ON " + t.name + "(" + cols + ")");
  }
}

inline void FillLite(const std::string& file, int orders, int lines) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhd"));
  lite.Exec("BEGIN");
  sqlite3_stmt* head = lite.Prepare(
      "INSERT INTO fhm (BH, SName, SAddress, SMobile, SOrderID, SJE, YDY, YFH) VALUES (?, ?, ?, ?, ?, 0, 0, 0)");
  for (int i = 1; i <= orders; ++i) {
    const std::string name = ReceiverName(i), address = ReceiverAddress(i);
    const std::string mobile = "138" + std::to_string(10000000 + i), id = OrderId(i);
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
    sqlite3_bind_int(line, 1, OrderOfLine(i, orders));
    sqlite3_bind_int(line, 2, i / orders + 1);
    sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(line, 4, 1 + i % 3);
    sqlite3_bind_double(line, 5, (1 + i % 3) * 9.5);
    sqlite3_step(line);
    sqlite3_reset(line);
  }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
}

// The built file of a size, made on first use.
inline std::string Built(const char* kind, int orders, int lines, void (*fill)(const std::string&, int, int)) {
  static std::map<std::string, std::string> built;
  const std::string key = std::string(kind) + "-" + std::to_string(orders) + "-" + std::to_string(lines);
  std::string& file = built[key];
  if (file.empty()) {
    fs::create_directories(BenchDir());
    file = (BenchDir() / ("built-" + key)).string();
    fill(file, orders, lines);
  }
  return file;
}
inline std::string OursFor(int orders, int lines) { return Built("tdb", orders, lines, FillOurs); }
inline std::string LiteFor(int orders, int lines) { return Built("sqlite", orders, lines, FillLite); }

// A fresh copy of a built file at target.
inline void CopyBuilt(const std::string& built, const fs::path& target) {
  fs::create_directories(target.parent_path());
  fs::copy_file(built, target, fs::copy_options::overwrite_existing);
}

// A program folder with a fresh copy of the filled database, the program
// state, the main window's state and the data module over them. Held: the
// benchmark keeps a dataset open on fhm and on fhd, so the engine keeps both
// tables loaded between operations.
struct BenchProgram {
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TKelpTable> heldHeads, heldLines;

  BenchProgram(int orders, int lines, bool held) {
    const fs::path folder = BenchDir() / "program";
    CopyBuilt(OursFor(orders, lines), folder / kRegulationFile);
    program.ExePath = folder.string() + "/";
    dm = std::make_unique<TDataModule1>(program, main, windows);
    if (held) {
      heldHeads = OpenOurTable(dm->DatabasePath(), "fhm");
      heldLines = OpenOurTable(dm->DatabasePath(), "fhd");
    }
  }
};

// A fresh copy of the filled SQLite file, opened with synchronous off.
inline std::unique_ptr<Lite> OpenLiteCopy(int orders, int lines) {
  const fs::path work = BenchDir() / "work.sqlite";
  CopyBuilt(LiteFor(orders, lines), work);
  auto lite = std::make_unique<Lite>(work.string());
  lite->Exec("PRAGMA synchronous=OFF");
  return lite;
}

}  // namespace quillo::orderbench
