#pragma once
// Filled order tables for the order benchmarks: fhm and fhd in the delivered
// database layout (every index, Blowfish-encrypted records), and the same
// rows, columns and indexes in SQLite (the peer). Order i (from 1) has the
// receiver "收件人i" at its own address and the id 900000000 + i; line j
// (from 0) belongs to order j mod orders + 1, numbered j div orders + 1.
//
// Options add what some benchmarks need (FillOptions): orders spread over a
// number of province/city/district keys with a courier each (rule learning),
// a waybill number per order (scanning), a goods code per line (pick
// checking). Without them the fill is as it always was.
//
// Files are built once per size and options in a temp folder of the process
// and copied for each benchmark (the copy is not timed).
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

struct FillOptions {
  // > 0: order i lives at key (i - 1) mod addressKeys (AddressOfKey) and has
  // the courier CourierOf(i); 0: its own address and no courier.
  int addressKeys = 0;
  bool waybills = false;    // SKDDH = WaybillOf(i)
  bool goodsCodes = false;  // SPBM = GoodsCodeOf(j)
  std::string Tag() const {
    return "k" + std::to_string(addressKeys) + (waybills ? "w" : "") + (goodsCodes ? "g" : "");
  }
};
// Key k as "province city district": 30 provinces, 10 cities each, 10
// districts each city, every triple its own.
inline std::string AddressOfKey(int key, int order) {
  return "省份" + std::to_string(key / 100) + " 城市" + std::to_string(key / 10) + " 区县" + std::to_string(key) +
         " 路" + std::to_string(order) + "号";
}
inline std::string OrderAddress(int order, const FillOptions& o) {
  return o.addressKeys > 0 ? AddressOfKey((order - 1) % o.addressKeys, order) : ReceiverAddress(order);
}
inline std::string CourierOf(int order) { return "快递" + std::to_string(order % 7); }
inline std::string WaybillOf(int order) { return std::to_string(700000000000LL + order); }
// 997 codes of 13 digits, as printed under a barcode.
inline std::string GoodsCodeOf(int line) { return std::to_string(6900000000000LL + (line % 997) * 1009); }

inline std::unique_ptr<TKelpTable> OpenOurTable(const std::string& file, const char* name) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(file);
  t->SetPassword(FixedDatabasePassword());
  t->SetTableName(name);
  t->Open();
  return t;
}

inline void FillOurs(const std::string& file, int orders, int lines, const FillOptions& o = {}) {
  WriteDeliveredDatabase(RegulationDatabaseSchema(), file);
  auto heads = OpenOurTable(file, "fhm");
  heads->BeginUpdate();
  for (int i = 1; i <= orders; ++i) {
    heads->Append();
    heads->FieldByName("SName").SetAsString(ReceiverName(i));
    heads->FieldByName("SAddress").SetAsString(OrderAddress(i, o));
    heads->FieldByName("SMobile").SetAsString("138" + std::to_string(10000000 + i));
    heads->FieldByName("SOrderID").SetAsString(OrderId(i));
    heads->FieldByName("SJE").SetAsFloat(0);
    if (o.addressKeys > 0) heads->FieldByName("SKDD").SetAsString(CourierOf(i));
    if (o.waybills) heads->FieldByName("SKDDH").SetAsString(WaybillOf(i));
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
    if (o.goodsCodes) details->FieldByName("SPBM").SetAsString(GoodsCodeOf(i));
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

inline void FillLite(const std::string& file, int orders, int lines, const FillOptions& o = {}) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhm"));
  CreateLiteTable(lite, *RegulationDatabaseSchema().FindTable("fhd"));
  lite.Exec("BEGIN");
  sqlite3_stmt* head = lite.Prepare(
      "INSERT INTO fhm (BH, SName, SAddress, SMobile, SOrderID, SJE, YDY, YFH, SKDD, SKDDH) "
      "VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?)");
  for (int i = 1; i <= orders; ++i) {
    const std::string name = ReceiverName(i), address = OrderAddress(i, o);
    const std::string mobile = "138" + std::to_string(10000000 + i), id = OrderId(i);
    const std::string courier = o.addressKeys > 0 ? CourierOf(i) : "", waybill = o.waybills ? WaybillOf(i) : "";
    sqlite3_bind_int(head, 1, i);
    sqlite3_bind_text(head, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 3, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 4, mobile.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 5, id.c_str(), -1, SQLITE_TRANSIENT);
    if (o.addressKeys > 0) sqlite3_bind_text(head, 6, courier.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(head, 6);
    if (o.waybills) sqlite3_bind_text(head, 7, waybill.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(head, 7);
    sqlite3_step(head);
    sqlite3_reset(head);
  }
  sqlite3_finalize(head);
  sqlite3_stmt* line = lite.Prepare("INSERT INTO fhd (BH, XH, HWName, SL, DJ, JE, SPBM) VALUES (?, ?, ?, ?, 9.5, ?, ?)");
  for (int i = 0; i < lines; ++i) {
    const std::string name = "商品" + std::to_string(i % 997), code = o.goodsCodes ? GoodsCodeOf(i) : "";
    sqlite3_bind_int(line, 1, OrderOfLine(i, orders));
    sqlite3_bind_int(line, 2, i / orders + 1);
    sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(line, 4, 1 + i % 3);
    sqlite3_bind_double(line, 5, (1 + i % 3) * 9.5);
    if (o.goodsCodes) sqlite3_bind_text(line, 6, code.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_null(line, 6);
    sqlite3_step(line);
    sqlite3_reset(line);
  }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
}

// The built file of a size, made on first use.
inline std::string Built(const std::string& kind, int orders, int lines,
                         const std::function<void(const std::string&, int, int)>& fill) {
  static std::map<std::string, std::string> built;
  const std::string key = kind + "-" + std::to_string(orders) + "-" + std::to_string(lines);
  std::string& file = built[key];
  if (file.empty()) {
    fs::create_directories(BenchDir());
    file = (BenchDir() / ("built-" + key)).string();
    fill(file, orders, lines);
  }
  return file;
}
inline std::string OursFor(int orders, int lines, const FillOptions& o = {}) {
  return Built("tdb" + o.Tag(), orders, lines, [&o](const std::string& f, int n, int l) { FillOurs(f, n, l, o); });
}
inline std::string LiteFor(int orders, int lines, const FillOptions& o = {}) {
  return Built("sqlite" + o.Tag(), orders, lines, [&o](const std::string& f, int n, int l) { FillLite(f, n, l, o); });
}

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

  BenchProgram(int orders, int lines, bool held, const FillOptions& o = {})
      : BenchProgram(OursFor(orders, lines, o), held) {}
  // Over a copy of another built file in the same layout.
  BenchProgram(const std::string& built, bool held) {
    const fs::path folder = BenchDir() / "program";
    CopyBuilt(built, folder / kRegulationFile);
    program.ExePath = folder.string() + "/";
    dm = std::make_unique<TDataModule1>(program, main, windows);
    if (held) {
      heldHeads = OpenOurTable(dm->DatabasePath(), "fhm");
      heldLines = OpenOurTable(dm->DatabasePath(), "fhd");
    }
  }
};

// A fresh copy of the filled SQLite file, opened with synchronous off.
inline std::unique_ptr<Lite> OpenLiteCopy(int orders, int lines, const FillOptions& o = {}) {
  const fs::path work = BenchDir() / "work.sqlite";
  CopyBuilt(LiteFor(orders, lines, o), work);
  auto lite = std::make_unique<Lite>(work.string());
  lite->Exec("PRAGMA synchronous=OFF");
  lite->JournalMode("PERSIST");  // the peer of our companion file
  return lite;
}

}  // namespace quillo::orderbench
