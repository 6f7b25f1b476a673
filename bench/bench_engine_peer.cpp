// The engine beside SQLite at the order list's size: an order-head table of
// 40 fields and 26 indexes (fhm) and three detail lines per order (fhd), at
// 10 000 and 100 000 orders, the same rows, columns and indexes in both. The
// engine's file is encrypted (Blowfish) and its blobs compressed, as the
// program's databases are; SQLite's is neither (a handicap on our side).
//
// How the peer is set up like for like:
// - Held: wherever our table is held open by another dataset (first screen
//   held, BH=n, date range), SQLite's connection is held open too (schema
//   read, page cache warm); each timed pass prepares its statement anew, as
//   each of ours opens a new dataset. The cold first screen opens a new
//   connection each time, with and without SQLite counting its rows (our
//   open has counted them).
// - Durability: timed SQLite connections run with synchronous=OFF (the
//   engine does not flush single writes). Writes run in PERSIST journal
//   mode, the peer of the engine's companion file (kept, header cleared);
//   DELETE and WAL are reported beside it. Writes are measured one statement
//   per transaction and, for reference, in one transaction.
// - Compaction flushes its new file, so VACUUM runs at synchronous=FULL;
//   compaction reads with several threads, so a second row pins both to one
//   core.
// - Deletes only mark the record (indexes are tidied by compaction); SQLite
//   deletes the row from every index. Beside them stands the nearest like
//   work: an update of one unindexed column.
// - Every case runs 5 times, the median reported, and the repetitions of all
//   cases are randomly interleaved (so both sides see the same machine load).
// - Peak memory is the peak resident memory a case adds. Opening and
//   appending are measured in a child forked from this process (its free
//   heap given back first); compaction and VACUUM each in a fresh process of
//   their own that only opens the file and compacts or vacuums it (this
//   program started again), so the figure is the compaction's own and not
//   the heap earlier cases left in this process.
//
// Workloads: first screen ready (open the order table in BH order and read
// 40 rows), the same while another dataset holds the table, BH=n, a
// master/detail scroll over 100 orders, a date range + text filter, 10 000
// appends, 5 000 modifies, 1 000 deletes, compaction against VACUUM, the peak
// memory of opening the heads and lines, of 10 000 appends and of
// compaction, and the file sizes (counters of the Sizes case).
//
// The filled base files are built once per run in a private temporary
// folder (mode 0700) whose name carries a hash of the generator and the file
// format, and removed at exit; every writing case works on a copy (not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "SqlitePeer.h"

#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/KelpDB.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldType.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "bench";
// Moves on whenever the generated rows change.
constexpr const char* kGeneratorVersion = "peer-generator-2";

struct Column {
  const char* Name;
  int Type;
  int Size;
};

const std::vector<Column> kColumns = {
    {"ID", ftAutoInc, 0},        {"BH", ftString, 30},        {"SName", ftString, 20},
    {"SRName", ftString, 20},    {"SPhone", ftString, 20},    {"SMobile", ftString, 20},
    {"SProvince", ftString, 20}, {"SCity", ftString, 20},     {"SArea", ftString, 20},
    {"SAddr", ftString, 200},    {"SPost", ftString, 10},     {"FName", ftString, 20},
    {"FPhone", ftString, 20},    {"FAddr", ftString, 200},    {"KDName", ftString, 30},
    {"SKDDH", ftString, 30},     {"SOrderDate", ftDateTime, 0}, {"SJJDate", ftDate, 0},
    {"SFKDate", ftString, 20},   {"PrintDate", ftDateTime, 0}, {"JE", ftFloat, 0},
    {"YF", ftFloat, 0},          {"ZL", ftFloat, 0},          {"SL", ftInteger, 0},
    {"SEL", ftBoolean, 0},       {"PrintFlag", ftBoolean, 0}, {"SendFlag", ftBoolean, 0},
    {"SPLBH", ftString, 16},     {"Memo1", ftString, 200},    {"Memo2", ftString, 200},
    {"KFNAME", ftString, 30},    {"SMDD", ftString, 30},      {"ShopName", ftString, 40},
    {"UserName", ftString, 20},  {"PayType", ftString, 10},   {"ColorCode", ftInteger, 0},
    {"GoodsTitle", ftString, 250}, {"SPBM", ftString, 40},    {"Remark", ftMemo, 0},
    {"Extra", ftMemo, 0},
};

struct IndexDef {
  const char* Name;
  TKDIndexOptions Options;
  std::vector<std::string> Fields;
};

// With the AutoInc primary index "ID", 26 indexes.
const std::vector<IndexDef> kIndexes = {
    {"IBH", tiUnique, {"BH"}},
    {"ISName", tiCaseInsensitive, {"SName"}},
    {"ISRName", 0, {"SRName"}},
    {"ISPhone", 0, {"SPhone"}},
    {"ISMobile", 0, {"SMobile"}},
    {"ISProvince", 0, {"SProvince"}},
    {"ISCity", 0, {"SCity"}},
    {"ISAddr", 0, {"SAddr"}},
    {"IKDName", 0, {"KDName"}},
    {"ISKDDH", 0, {"SKDDH"}},
    {"ISOrderDate", tiDescending, {"SOrderDate"}},
    {"ISJJDate", 0, {"SJJDate"}},
    {"IPrintDate", 0, {"PrintDate"}},
    {"IJE", 0, {"JE"}},
    {"ISL", 0, {"SL"}},
    {"ISEL", 0, {"SEL"}},
    {"IPrintFlag", 0, {"PrintFlag"}},
    {"ISendFlag", 0, {"SendFlag"}},
    {"ISPLBH", 0, {"SPLBH"}},
    {"IKFNAME", 0, {"KFNAME"}},
    {"IShopName", tiCaseInsensitive, {"ShopName"}},
    {"IUserName", 0, {"UserName"}},
    {"IColorCode", 0, {"ColorCode"}},
    {"ISPBM", 0, {"SPBM"}},
    {"INameDate", 0, {"SName", "SOrderDate"}},
};

const char* kHan =
    "张王李赵刘陈杨黄吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
    "姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
    "省市区县镇村路街道号楼室单元小花园大厦广场中心东南西北新华人民建设解放和平幸福光明胜利文化";
const char* kProvinces[] = {"广东省", "浙江省", "江苏省", "北京市", "上海市", "四川省", "湖北省", "山东省"};
const char* kCities[] = {"广州市", "杭州市", "南京市", "深圳市", "成都市", "武汉市", "济南市", "苏州市"};
const char* kCouriers[] = {"申通快递", "圆通速递", "中通快递", "韵达快递", "顺丰速运", "EMS"};

std::string HanText(std::mt19937& rng, int minChars, int maxChars) {
  static const std::vector<std::string> chars = [] {
    std::vector<std::string> out;
    std::string_view all(kHan);
    for (std::size_t i = 0; i + 3 <= all.size(); i += 3) out.emplace_back(all.substr(i, 3));
    return out;
  }();
  int n = minChars + int(rng() % unsigned(maxChars - minChars + 1));
  std::string s;
  for (int i = 0; i < n; ++i) s += chars[rng() % chars.size()];
  return s;
}

std::string Digits(std::mt19937& rng, const char* prefix, int count) {
  std::string s = prefix;
  for (int i = 0; i < count; ++i) s += char('0' + rng() % 10);
  return s;
}

// One order's values, texts in UTF-8.
struct Order {
  std::vector<std::string> Texts;  // by column, for text and blob columns
  std::vector<double> Numbers;     // by column, for the others
};

Order MakeOrder(uint32_t seed, const std::string& orderNo) {
  std::mt19937 rng(seed);
  Order o;
  o.Texts.resize(kColumns.size());
  o.Numbers.assign(kColumns.size(), 0);
  auto set = [&](const char* name, std::string text) {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (std::strcmp(kColumns[c].Name, name) == 0) o.Texts[c] = std::move(text);
  };
  auto num = [&](const char* name, double v) {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (std::strcmp(kColumns[c].Name, name) == 0) o.Numbers[c] = v;
  };
  const int province = int(rng() % 8);
  set("BH", orderNo);
  set("SName", (rng() % 3 == 0 ? "tb_" + Digits(rng, "", 6) : HanText(rng, 2, 4)));
  set("SRName", HanText(rng, 2, 3));
  set("SPhone", Digits(rng, "0", 10));
  set("SMobile", Digits(rng, "13", 9));
  set("SProvince", kProvinces[province]);
  set("SCity", kCities[province]);
  set("SArea", HanText(rng, 2, 3) + "区");
  set("SAddr", std::string(kProvinces[province]) + kCities[province] + HanText(rng, 8, 24) + std::to_string(rng() % 999) + "号");
  set("SPost", Digits(rng, "", 6));
  set("FName", "旗舰店发货部");
  set("FPhone", "0571-88886666");
  set("FAddr", "浙江省杭州市余杭区文一西路" + std::to_string(rng() % 999) + "号");
  set("KDName", kCouriers[rng() % 6]);
  set("SKDDH", rng() % 2 ? Digits(rng, "", 12) : "");
  set("SFKDate", "2013-05-0" + std::to_string(1 + rng() % 9));
  set("SPLBH", rng() % 4 == 0 ? "201305060001" : "");
  set("Memo1", rng() % 3 == 0 ? HanText(rng, 4, 30) : "");
  set("Memo2", "");
  set("KFNAME", rng() % 5 == 0 ? "TSOK" : "");
  set("SMDD", rng() % 5 == 0 ? "-" + HanText(rng, 2, 4) : "");
  set("ShopName", rng() % 2 ? "Quillo旗舰店" : "quillo小店");
  set("UserName", rng() % 2 ? "admin" : "店员" + std::to_string(rng() % 5));
  set("PayType", rng() % 2 ? "支付宝" : "货到付款");
  set("GoodsTitle", HanText(rng, 10, 40) + " 包邮 " + std::to_string(rng() % 100) + "件");
  set("SPBM", Digits(rng, "SP", 8));
  set("Remark", rng() % 2 ? HanText(rng, 5, 60) : "");
  set("Extra", rng() % 4 == 0 ? std::string(200, 'x') + HanText(rng, 5, 20) : "");
  const double day = 734900 + double(rng() % 400);  // 2013..2014
  num("SOrderDate", day * 86400000.0 + double(rng() % 86400000));
  num("SJJDate", day);
  num("PrintDate", rng() % 2 ? (day + 1) * 86400000.0 + double(rng() % 86400000) : 0);
  num("JE", double(rng() % 100000) / 100.0);
  num("YF", double(rng() % 2000) / 100.0);
  num("ZL", double(rng() % 5000) / 100.0);
  num("SL", double(1 + rng() % 5));
  num("SEL", double(rng() % 2));
  num("PrintFlag", double(rng() % 2));
  num("SendFlag", double(rng() % 2));
  num("ColorCode", double(rng() % 8));
  return o;
}

std::string OrderNo(int64_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%014lld", static_cast<long long>(i));
  return buf;
}

// ---- the engine ----

// A record's values in the table I/O's form.
class EngineRow {
 public:
  EngineRow() {
    for (const auto& c : kColumns) {
      if (IsBlobFieldType(c.Type)) {
        slots_.emplace_back();
        blobs_.push_back(std::make_unique<TOptimBlobStream>());
      } else {
        slots_.emplace_back(std::size_t(GetFieldDataSize(c.Type, c.Size)), 0);
        blobs_.push_back(nullptr);
      }
    }
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      blobs_[c] ? buffers_.AddBlob(blobs_[c].get(), kColumns[c].Type)
                : buffers_.Add(slots_[c].data(), kColumns[c].Type, int(slots_[c].size()));
  }
  void Set(const Order& o) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const int type = kColumns[c].Type;
      auto& slot = slots_[c];
      if (blobs_[c]) {
        blobs_[c]->Clear();
        blobs_[c]->WriteString(Utf8ToGbk(o.Texts[c]));
      } else if (type == ftString) {
        std::fill(slot.begin(), slot.end(), 0);
        std::string gbk = Utf8ToGbkLimited(o.Texts[c], slot.size() - 1);
        std::memcpy(slot.data(), gbk.data(), gbk.size());
      } else {
        SetNumber(int(c), o.Numbers[c]);
      }
    }
  }
  void SetText(int c, const std::string& utf8) {
    auto& slot = slots_[std::size_t(c)];
    std::fill(slot.begin(), slot.end(), 0);
    std::string gbk = Utf8ToGbkLimited(utf8, slot.size() - 1);
    std::memcpy(slot.data(), gbk.data(), gbk.size());
  }
  void SetNumber(int c, double v) {
    auto& slot = slots_[std::size_t(c)];
    switch (kColumns[std::size_t(c)].Type) {
      case ftBoolean: {
        uint16_t b = v != 0;
        std::memcpy(slot.data(), &b, 2);
        break;
      }
      case ftInteger:
      case ftAutoInc:
      case ftDate: {
        int32_t i = int32_t(v);
        std::memcpy(slot.data(), &i, 4);
        break;
      }
      default:
        std::memcpy(slot.data(), &v, 8);
    }
  }
  TFieldBuffers& Buffers() { return buffers_; }

 private:
  std::vector<std::vector<uint8_t>> slots_;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs_;
  TFieldBuffers buffers_;
};

int ColumnNo(const char* name) {
  for (std::size_t c = 0; c < kColumns.size(); ++c)
    if (std::strcmp(kColumns[c].Name, name) == 0) return int(c);
  throw std::runtime_error("no column");
}

// ---- detail lines ----

constexpr int kLinesPerOrder = 3;

// fhd: three lines per order, found by the order number (BH) and line number.
struct LineRow {
  int32_t id = 0, xh = 0, sl = 0;
  char bh[31] = {}, name[41] = {};
  double dj = 0, je = 0;
  TFieldBuffers buffers;
  LineRow() {
    buffers.Add(&id, ftAutoInc, 4);
    buffers.Add(bh, ftString, 31);
    buffers.Add(&xh, ftInteger, 4);
    buffers.Add(name, ftString, 41);
    buffers.Add(&sl, ftInteger, 4);
    buffers.Add(&dj, ftFloat, 8);
    buffers.Add(&je, ftFloat, 8);
  }
  void Set(int order, int line) {
    id = 0;
    std::memset(bh, 0, sizeof bh);
    std::memset(name, 0, sizeof name);
    const std::string no = OrderNo(order), goods = Utf8ToGbk("商品" + std::to_string((order + line) % 313));
    std::memcpy(bh, no.data(), no.size());
    std::memcpy(name, goods.data(), std::min(goods.size(), sizeof name - 1));
    xh = line;
    sl = 1 + (order + line) % 3;
    dj = 9.5;
    je = sl * dj;
  }
};

struct Engine {
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table, lines;
  explicit Engine(const std::string& file) {
    io = std::make_unique<TKelpDBFileIO>();
    io->Open(file, mtDisk, false);
    if (!io->CheckPassword(kPassword)) throw std::runtime_error("password");
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("fhm");
    table->Open();
  }
  TKelpTableIO& Lines() {
    if (!lines) {
      lines = std::make_unique<TKelpTableIO>(*io);
      lines->SetTableName("fhd");
      lines->Open();
    }
    return *lines;
  }
};

void CreateEngineFile(const std::string& file) {
  TKelpDBFileIO io;
  if (!io.CreateDatabase(file, {.CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = kPassword}))
    throw std::runtime_error("create");
  io.Open(file, mtDisk, false);
  io.CheckPassword(kPassword);
  std::vector<TKelpFieldDesc> fields;
  for (const auto& c : kColumns) fields.push_back({c.Name, c.Type, c.Size, 0});
  io.CreateTable("fhm", fields);
  for (const auto& x : kIndexes) io.CreateIndex("fhm", x.Name, x.Options, x.Fields);
  io.CreateTable("fhd", {{"ID", ftAutoInc, 0, 0},
                         {"BH", ftString, 30, 0},
                         {"XH", ftInteger, 0, 0},
                         {"HWName", ftString, 40, 0},
                         {"SL", ftInteger, 0, 0},
                         {"DJ", ftFloat, 0, 0},
                         {"JE", ftFloat, 0, 0}});
  io.CreateIndex("fhd", "IBHXH", 0, {"BH", "XH"});
}

// ---- SQLite ----

std::string LiteType(int type) {
  switch (type) {
    case ftString: return "TEXT";
    case ftMemo: return "BLOB";
    case ftFloat:
    case ftDateTime: return "REAL";
    default: return "INTEGER";
  }
}

void CreateLiteFile(const std::string& file) {
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  std::string sql = "CREATE TABLE fhm (";
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    if (c) sql += ", ";
    sql += std::string(kColumns[c].Name) + " " + (c == 0 ? "INTEGER PRIMARY KEY" : LiteType(kColumns[c].Type));
  }
  lite.Exec(sql + ")");
  for (const auto& x : kIndexes) {
    std::string cols;
    for (const auto& f : x.Fields) {
      if (!cols.empty()) cols += ", ";
      cols += f;
      if (x.Options & tiCaseInsensitive) cols += " COLLATE NOCASE";
      if (x.Options & tiDescending) cols += " DESC";
    }
    lite.Exec(std::string("CREATE ") + ((x.Options & tiUnique) ? "UNIQUE " : "") + "INDEX " + x.Name + " ON fhm(" +
              cols + ")");
  }
  lite.Exec("CREATE TABLE fhd (ID INTEGER PRIMARY KEY, BH TEXT, XH INTEGER, HWName TEXT, SL INTEGER, DJ REAL, JE REAL)");
  lite.Exec("CREATE INDEX IBHXH ON fhd(BH, XH)");
}

void BindOrder(sqlite3_stmt* s, const Order& o) {
  for (std::size_t c = 1; c < kColumns.size(); ++c) {
    int type = kColumns[c].Type;
    int at = int(c);
    if (type == ftString)
      sqlite3_bind_text(s, at, o.Texts[c].data(), int(o.Texts[c].size()), SQLITE_TRANSIENT);
    else if (type == ftMemo)
      sqlite3_bind_blob(s, at, o.Texts[c].data(), int(o.Texts[c].size()), SQLITE_TRANSIENT);
    else if (type == ftFloat || type == ftDateTime)
      sqlite3_bind_double(s, at, o.Numbers[c]);
    else
      sqlite3_bind_int64(s, at, int64_t(o.Numbers[c]));
  }
}

std::string InsertSql() {
  std::string sql = "INSERT INTO fhm (";
  std::string marks;
  for (std::size_t c = 1; c < kColumns.size(); ++c) {
    if (c > 1) sql += ", ", marks += ", ";
    sql += kColumns[c].Name;
    marks += "?" + std::to_string(c);
  }
  return sql + ") VALUES (" + marks + ")";
}

// Every column of the row, as the program would read it.
void ReadLiteRow(sqlite3_stmt* s) {
  for (int c = 0; c < sqlite3_column_count(s); ++c) benchmark::DoNotOptimize(sqlite3_column_blob(s, c));
}

// ---- filled files ----

// FNV-1a of everything that shapes the base files: the generator, the
// columns and indexes, and the engine's format words.
uint64_t ShapeHash() {
  std::string text = std::string(kGeneratorVersion) + "|" + kelpdb::kVersion + "|" +
                     std::to_string(kelpdb::kPrologueSize) + "|" + std::to_string(kelpdb::kTableHeaderSize) + "|" +
                     sqlite3_libversion() + "|" + std::to_string(kLinesPerOrder);
  for (const auto& c : kColumns) text += std::string(c.Name) + ":" + std::to_string(c.Type) + ":" + std::to_string(c.Size) + ";";
  for (const auto& x : kIndexes) {
    text += std::string(x.Name) + ":" + std::to_string(x.Options);
    for (const auto& f : x.Fields) text += "," + f;
    text += ";";
  }
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  return h;
}

// The run's private folder, removed at exit.
const fs::path& BenchDir() {
  static const struct Dir {
    fs::path path;
    Dir() {
      char hash[17];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(ShapeHash()));
      path = fs::temp_directory_path() / ("quillo-peer-" + std::string(hash) + "-" + std::to_string(::getpid()));
      fs::create_directories(path);
      ::chmod(path.c_str(), 0700);
    }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

std::string BaseFile(const char* kind, int rows) {
  return (BenchDir() / (std::string(kind) + "-" + std::to_string(rows))).string();
}

const std::string& EngineBase(int rows) {
  static std::map<int, std::string> files;
  auto& file = files[rows];
  if (!file.empty()) return file;
  file = BaseFile("kelp", rows);
  CreateEngineFile(file);
  Engine e(file);
  EngineRow row;
  for (int i = 0; i < rows; ++i) {
    row.Set(MakeOrder(uint32_t(i), OrderNo(i)));
    row.SetNumber(0, 0);
    e.table->AppendRecord(row.Buffers(), false);
  }
  LineRow line;
  for (int l = 1; l <= kLinesPerOrder; ++l)
    for (int i = 0; i < rows; ++i) {
      line.Set(i, l);
      e.Lines().AppendRecord(line.buffers, false);
    }
  return file;
}

const std::string& LiteBase(int rows) {
  static std::map<int, std::string> files;
  auto& file = files[rows];
  if (!file.empty()) return file;
  file = BaseFile("sqlite", rows);
  CreateLiteFile(file);
  Lite lite(file);
  lite.Exec("PRAGMA synchronous=OFF");
  lite.Exec("BEGIN");
  sqlite3_stmt* s = lite.Prepare(InsertSql());
  for (int i = 0; i < rows; ++i) {
    BindOrder(s, MakeOrder(uint32_t(i), OrderNo(i)));
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_stmt* line = lite.Prepare("INSERT INTO fhd (BH, XH, HWName, SL, DJ, JE) VALUES (?, ?, ?, ?, 9.5, ?)");
  for (int l = 1; l <= kLinesPerOrder; ++l)
    for (int i = 0; i < rows; ++i) {
      const std::string no = OrderNo(i), goods = "商品" + std::to_string((i + l) % 313);
      const int sl = 1 + (i + l) % 3;
      sqlite3_bind_text(line, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(line, 2, l);
      sqlite3_bind_text(line, 3, goods.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(line, 4, sl);
      sqlite3_bind_double(line, 5, sl * 9.5);
      sqlite3_step(line);
      sqlite3_reset(line);
    }
  sqlite3_finalize(line);
  lite.Exec("COMMIT");
  return file;
}

// A fresh copy of a base file (the engine's companion file, if any, is not copied).
std::string WorkCopy(const std::string& base) {
  std::string work = base + ".work";
  std::error_code ec;
  for (const char* extra : {".work-journal", ".work-wal", ".work-shm", ".work.kdl", ".work.lck"})
    fs::remove(base + extra, ec);
  fs::copy_file(base, work, fs::copy_options::overwrite_existing);
  return work;
}

// A dataset on a table of the engine's file, as the program opens one.
std::unique_ptr<TKelpTable> OpenTable(const std::string& file, const char* table, const char* index,
                                      const std::string& filter = "") {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(file);
  t->SetPassword(kPassword);
  t->SetTableName(table);
  t->SetIndexName(index);
  if (!filter.empty()) {
    t->SetFilter(filter);
    t->SetFiltered(true);
  }
  t->Open();
  return t;
}

constexpr int kScreenRows = 40;

// Reads up to rows records from the current one on, every field as text.
int ReadScreen(TKelpTable& t, int rows) {
  int n = 0;
  for (; n < rows && !t.Eof(); ++n, t.Next())
    for (const auto& f : t.Fields()) benchmark::DoNotOptimize(f->AsString());
  return n;
}

// ---- workloads ----

constexpr int kAppends = 10000, kModifies = 5000, kDeletes = 1000, kScrolls = 100;

std::vector<Order> NewOrders(int rows) {
  std::vector<Order> orders;
  for (int i = 0; i < kAppends; ++i) orders.push_back(MakeOrder(uint32_t(rows + i) * 7919u, "N" + OrderNo(i)));
  return orders;
}

// First screen ready, nothing open before.
void BM_Kelp_OpenFirstScreen(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  for (auto _ : state) {
    auto t = OpenTable(file, "fhm", "IBH");
    if (ReadScreen(*t, kScreenRows) != kScreenRows) throw std::runtime_error("screen");
  }
}

// The same while another dataset holds the table open (the program's data
// module does), so the table I/O is loaded already.
void BM_Kelp_OpenFirstScreenHeld(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  auto held = OpenTable(file, "fhm", "");
  for (auto _ : state) {
    auto t = OpenTable(file, "fhm", "IBH");
    if (ReadScreen(*t, kScreenRows) != kScreenRows) throw std::runtime_error("screen");
  }
}

// SQLite's first screen: the ordered select, its first rows read.
void ReadLiteFirstScreen(Lite& lite) {
  sqlite3_stmt* s = lite.Prepare("SELECT * FROM fhm ORDER BY BH");
  int n = 0;
  for (; n < kScreenRows && sqlite3_step(s) == SQLITE_ROW; ++n) ReadLiteRow(s);
  sqlite3_finalize(s);
  if (n != kScreenRows) throw std::runtime_error("screen");
}

void BM_Lite_OpenFirstScreen(benchmark::State& state) {
  const std::string& file = LiteBase(int(state.range(0)));
  for (auto _ : state) {
    Lite lite(file);
    ReadLiteFirstScreen(lite);
  }
}

// The peer of the held first screen: the connection stays open (schema read,
// cache warm), each pass prepares and reads anew.
void BM_Lite_OpenFirstScreenHeld(benchmark::State& state) {
  Lite lite(LiteBase(int(state.range(0))));
  for (auto _ : state) ReadLiteFirstScreen(lite);
}

// The same plus the row count a grid's scroll bar needs, which our open has
// counted by the time its first screen is ready (RecordCount).
void BM_Lite_OpenFirstScreenCounted(benchmark::State& state) {
  const int rows = int(state.range(0));
  const std::string& file = LiteBase(rows);
  for (auto _ : state) {
    Lite lite(file);
    sqlite3_stmt* c = lite.Prepare("SELECT COUNT(*) FROM fhm");
    if (sqlite3_step(c) != SQLITE_ROW || sqlite3_column_int(c, 0) != rows) throw std::runtime_error("count");
    sqlite3_finalize(c);
    ReadLiteFirstScreen(lite);
  }
}

// The program's "BH=n": one order by its AutoInc number (here ID, with its
// primary index), the whole table held open elsewhere.
int MiddleId(int rows) { return rows / 2 + 321; }

void BM_Kelp_OpenOneBH(benchmark::State& state) {
  const int rows = int(state.range(0));
  const std::string& file = EngineBase(rows);
  auto held = OpenTable(file, "fhm", "");
  const std::string filter = "ID=" + std::to_string(MiddleId(rows));
  for (auto _ : state) {
    auto t = OpenTable(file, "fhm", "", filter);
    if (ReadScreen(*t, kScreenRows) != 1) throw std::runtime_error("BH");
  }
}

void BM_Lite_OpenOneBH(benchmark::State& state) {
  const int rows = int(state.range(0));
  Lite lite(LiteBase(rows));
  for (auto _ : state) {
    sqlite3_stmt* s = lite.Prepare("SELECT * FROM fhm WHERE ID=?1");
    sqlite3_bind_int(s, 1, MiddleId(rows));
    int n = 0;
    for (; sqlite3_step(s) == SQLITE_ROW; ++n) ReadLiteRow(s);
    sqlite3_finalize(s);
    if (n != 1) throw std::runtime_error("BH");
  }
}

// The lines of 100 orders, master/detail (opening not timed).
void BM_Kelp_MasterDetailScroll(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  auto master = OpenTable(file, "fhm", "IBH");
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail = std::make_unique<TKelpTable>();
  detail->SetDatabaseName(file);
  detail->SetPassword(kPassword);
  detail->SetTableName("fhd");
  detail->SetIndexName("IBHXH");
  detail->SetMasterSource(&source);
  detail->SetMasterFields("BH");
  detail->Open();
  for (auto _ : state) {
    int lines = 0;
    master->First();
    for (int i = 0; i < kScrolls; ++i, master->Next()) lines += ReadScreen(*detail, 1000);
    if (lines != kScrolls * kLinesPerOrder) throw std::runtime_error("lines");
  }
}

void BM_Lite_MasterDetailScroll(benchmark::State& state) {
  const std::string& file = LiteBase(int(state.range(0)));
  Lite lite(file);
  sqlite3_stmt* heads = lite.Prepare("SELECT * FROM fhm ORDER BY BH LIMIT ?1");
  sqlite3_stmt* lines = lite.Prepare("SELECT * FROM fhd WHERE BH=?1 ORDER BY XH");
  for (auto _ : state) {
    int n = 0;
    sqlite3_bind_int(heads, 1, kScrolls);
    while (sqlite3_step(heads) == SQLITE_ROW) {
      ReadLiteRow(heads);
      sqlite3_bind_text(lines, 1, reinterpret_cast<const char*>(sqlite3_column_text(heads, 1)), -1,
                        SQLITE_TRANSIENT);
      for (; sqlite3_step(lines) == SQLITE_ROW; ++n) ReadLiteRow(lines);
      sqlite3_reset(lines);
    }
    sqlite3_reset(heads);
    if (n != kScrolls * kLinesPerOrder) throw std::runtime_error("lines");
  }
  sqlite3_finalize(heads);
  sqlite3_finalize(lines);
}

// March 2013 (day numbers 734928 .. 734958) and a surname in the receiver.
const char* const kRangeFilter = "SJJDate >= '2013-03-01' AND SJJDate < '2013-04-01' AND SName LIKE '%张%'";
const char* const kRangeSql =
    "SELECT * FROM fhm WHERE SJJDate >= 734928 AND SJJDate < 734959 AND SName LIKE '%张%' ORDER BY BH";

void BM_Kelp_DateRangeText(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  auto held = OpenTable(file, "fhm", "");
  int rows = 0;
  for (auto _ : state) {
    auto t = OpenTable(file, "fhm", "IBH", kRangeFilter);
    rows = t->RecordCount();
    ReadScreen(*t, kScreenRows);
  }
  state.counters["rows"] = rows;
}

void BM_Lite_DateRangeText(benchmark::State& state) {
  Lite lite(LiteBase(int(state.range(0))));
  int rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* s = lite.Prepare(kRangeSql);
    rows = 0;
    for (; sqlite3_step(s) == SQLITE_ROW; ++rows)
      if (rows < kScreenRows) ReadLiteRow(s);
    sqlite3_finalize(s);
  }
  state.counters["rows"] = rows;
}

// The table I/O's own load (record list and the lists it loads at open).
void BM_Kelp_Load(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  for (auto _ : state) {
    Engine e(file);
    benchmark::DoNotOptimize(e.table->IndexList(0).Count());
  }
}

void BM_Kelp_Append(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto orders = NewOrders(rows);
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(EngineBase(rows));
    auto e = std::make_unique<Engine>(work);
    EngineRow row;
    state.ResumeTiming();
    for (const auto& o : orders) {
      row.Set(o);
      row.SetNumber(0, 0);
      e->table->AppendRecord(row.Buffers(), false);
    }
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

// SQLite's writes: range(1) 1 = every statement its own transaction, 0 = one
// transaction; range(2) the journal mode (PERSIST is the companion file's
// peer), shown as the case's label.
const char* const kJournalModes[] = {"PERSIST", "DELETE", "WAL"};

void SetJournal(benchmark::State& state, Lite& lite) {
  const char* mode = kJournalModes[state.range(2)];
  lite.JournalMode(mode);
  state.SetLabel(std::string(mode) + (state.range(1) ? "" : " one transaction"));
}

void BM_Lite_Append(benchmark::State& state) {
  const int rows = int(state.range(0));
  const bool each = state.range(1) != 0;
  auto orders = NewOrders(rows);
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    SetJournal(state, *lite);
    sqlite3_stmt* s = lite->Prepare(InsertSql());
    state.ResumeTiming();
    if (!each) lite->Exec("BEGIN");
    for (const auto& o : orders) {
      BindOrder(s, o);
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(lite->db));
      sqlite3_reset(s);
    }
    if (!each) lite->Exec("COMMIT");
    sqlite3_finalize(s);
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}

void BM_Kelp_Modify(benchmark::State& state) {
  const int rows = int(state.range(0));
  const int skddh = ColumnNo("SKDDH"), printFlag = ColumnNo("PrintFlag"), printDate = ColumnNo("PrintDate"),
            kfname = ColumnNo("KFNAME");
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(EngineBase(rows));
    auto e = std::make_unique<Engine>(work);
    EngineRow row;
    std::mt19937 rng(5);
    state.ResumeTiming();
    for (int i = 0; i < kModifies; ++i) {
      int32_t pos = int32_t(rng() % uint32_t(e->table->IndexList(0).Count()));
      e->table->ReadRecord(row.Buffers(), e->table->IndexList(0), pos);
      row.SetText(skddh, "8" + OrderNo(i));
      row.SetNumber(printFlag, 1);
      row.SetNumber(printDate, 735300.0 * 86400000.0 + i);
      row.SetText(kfname, i % 2 ? "TSOK" : "TSERR");
      e->table->ModifyRecord(row.Buffers(), pos, false);
    }
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

void BM_Lite_Modify(benchmark::State& state) {
  const int rows = int(state.range(0));
  const bool each = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    SetJournal(state, *lite);
    sqlite3_stmt* read = lite->Prepare("SELECT * FROM fhm WHERE ID=?1");
    sqlite3_stmt* update =
        lite->Prepare("UPDATE fhm SET SKDDH=?1, PrintFlag=1, PrintDate=?2, KFNAME=?3 WHERE ID=?4");
    std::mt19937 rng(5);
    state.ResumeTiming();
    if (!each) lite->Exec("BEGIN");
    for (int i = 0; i < kModifies; ++i) {
      int64_t id = 1 + int64_t(rng() % uint32_t(rows));
      sqlite3_bind_int64(read, 1, id);
      while (sqlite3_step(read) == SQLITE_ROW) ReadLiteRow(read);
      sqlite3_reset(read);
      std::string no = "8" + OrderNo(i);
      sqlite3_bind_text(update, 1, no.data(), int(no.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(update, 2, 735300.0 * 86400000.0 + i);
      sqlite3_bind_text(update, 3, i % 2 ? "TSOK" : "TSERR", -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 4, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    if (!each) lite->Exec("COMMIT");
    sqlite3_finalize(read);
    sqlite3_finalize(update);
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}

void BM_Kelp_Delete(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(EngineBase(rows));
    auto e = std::make_unique<Engine>(work);
    std::mt19937 rng(9);
    state.ResumeTiming();
    for (int i = 0; i < kDeletes; ++i)
      e->table->DeleteRecord(int32_t(rng() % uint32_t(e->table->IndexList(0).Count())), false);
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

void BM_Lite_Delete(benchmark::State& state) {
  const int rows = int(state.range(0));
  const bool each = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    SetJournal(state, *lite);
    sqlite3_stmt* del = lite->Prepare("DELETE FROM fhm WHERE ID=?1");
    std::vector<int64_t> ids;
    for (int64_t id = 1; id <= rows; ++id) ids.push_back(id);
    std::mt19937 rng(9);
    state.ResumeTiming();
    if (!each) lite->Exec("BEGIN");
    for (int i = 0; i < kDeletes; ++i) {
      std::size_t at = rng() % ids.size();
      sqlite3_bind_int64(del, 1, ids[at]);
      sqlite3_step(del);
      sqlite3_reset(del);
      ids.erase(ids.begin() + std::ptrdiff_t(at));
    }
    if (!each) lite->Exec("COMMIT");
    sqlite3_finalize(del);
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}

// The nearest like work to our delete (which marks the record and leaves the
// indexes to compaction): an update of one unindexed column.
void BM_Lite_UpdateUnindexed(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    SetJournal(state, *lite);
    sqlite3_stmt* mark = lite->Prepare("UPDATE fhm SET Memo2=?1 WHERE ID=?2");
    std::mt19937 rng(9);
    state.ResumeTiming();
    if (!state.range(1)) lite->Exec("BEGIN");
    for (int i = 0; i < kDeletes; ++i) {
      sqlite3_bind_text(mark, 1, "deleted", -1, SQLITE_STATIC);
      sqlite3_bind_int64(mark, 2, 1 + int64_t(rng() % uint32_t(rows)));
      sqlite3_step(mark);
      sqlite3_reset(mark);
    }
    if (!state.range(1)) lite->Exec("COMMIT");
    sqlite3_finalize(mark);
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}

// Pins the calling thread, and every thread it starts, to the core it runs
// on while it lives (when asked to).
class OneCore {
 public:
  explicit OneCore(bool pin) : pinned_(pin) {
    if (!pinned_) return;
    ::sched_getaffinity(0, sizeof old_, &old_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCore() {
    if (pinned_) ::sched_setaffinity(0, sizeof old_, &old_);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

 private:
  bool pinned_;
  cpu_set_t old_{};
};

// Compaction and VACUUM: range(1) 1 = both pinned to one core.
void BM_Kelp_Compact(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string work = WorkCopy(EngineBase(rows));
    auto db = std::make_unique<TKelpDatabase>();
    db->SetDatabaseName("PeerCompact");
    db->SetFileName(work);
    db->SetPassword(kPassword);
    db->SetKeepConnection(true);
    db->Open();
    OneCore pin(state.range(1) != 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(db->Compact());
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}

void BM_Lite_Vacuum(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    // Compaction flushes its new file: VACUUM at the same durability.
    lite->Exec("PRAGMA synchronous=FULL");
    lite->JournalMode("PERSIST");
    OneCore pin(state.range(1) != 0);
    state.ResumeTiming();
    lite->Exec("VACUUM");
    state.PauseTiming();
    lite.reset();
    state.ResumeTiming();
  }
}

// ---- memory and sizes ----

// VmRSS and VmHWM of this process in bytes.
std::pair<int64_t, int64_t> RssAndPeak() {
  std::ifstream status("/proc/self/status");
  std::string line;
  int64_t rss = 0, hwm = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stoll(line.substr(6)) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::stoll(line.substr(6)) * 1024;
  }
  return {rss, hwm};
}

// The peak resident memory work adds, measured in a child process whose
// free heap was given back first (so earlier cases do not hide or add any).
double PeakMegabytes(const std::function<void()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM := VmRSS
    const int64_t before = RssAndPeak().first;
    double mb = -1;
    try {
      work();
      mb = double(RssAndPeak().second - before) / (1024.0 * 1024.0);
    } catch (...) {
    }
    if (::write(fds[1], &mb, sizeof mb) != sizeof mb) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  double mb = -1;
  if (::read(fds[0], &mb, sizeof mb) != sizeof mb) mb = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return mb;
}

// The work of a fresh process started with --peak-of what file: compact
// (our database opened and compacted) or vacuum (SQLite's at the same
// durability).
void RunPeakWork(const std::string& what, const std::string& file) {
  if (what == "compact") {
    TKelpDatabase db;
    db.SetDatabaseName("PeerCompactMemory");
    db.SetFileName(file);
    db.SetPassword(kPassword);
    db.Open();
    db.Compact();
  } else if (what == "vacuum") {
    Lite lite(file);
    lite.Exec("PRAGMA synchronous=FULL");
    lite.JournalMode("PERSIST");
    lite.Exec("VACUUM");
  } else {
    throw std::runtime_error("unknown work " + what);
  }
}

// In the fresh process: the peak resident memory the work adds, in MB, on
// standard output.
int PeakWorkMain(const std::string& what, const std::string& file) {
  std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM := VmRSS
  const int64_t before = RssAndPeak().first;
  try {
    RunPeakWork(what, file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%.3f\n", double(RssAndPeak().second - before) / (1024.0 * 1024.0));
  return 0;
}

// This program started again (not forked) to run one work; -1 on failure.
double PeakOfFreshProcess(const std::string& what, const std::string& file) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl("/proc/self/exe", "bench_engine_peer", "--peak-of", what.c_str(), file.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[64];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1;
  return std::stod(out);
}

// Opening the heads and the lines, first screen of each, held open together.
void BM_Kelp_PeakMemoryOpen(benchmark::State& state) {
  const std::string& file = EngineBase(int(state.range(0)));
  double mb = 0;
  for (auto _ : state) mb = PeakMegabytes([&] {
    auto heads = OpenTable(file, "fhm", "IBH");
    auto lines = OpenTable(file, "fhd", "IBHXH");
    ReadScreen(*heads, kScreenRows);
    ReadScreen(*lines, kScreenRows);
  });
  state.counters["peakMB"] = mb;
}

void BM_Lite_PeakMemoryOpen(benchmark::State& state) {
  const std::string& file = LiteBase(int(state.range(0)));
  double mb = 0;
  for (auto _ : state) mb = PeakMegabytes([&] {
    Lite lite(file);
    sqlite3_stmt* heads = lite.Prepare("SELECT * FROM fhm ORDER BY BH");
    sqlite3_stmt* lines = lite.Prepare("SELECT * FROM fhd ORDER BY BH, XH");
    for (int n = 0; n < kScreenRows && sqlite3_step(heads) == SQLITE_ROW; ++n) ReadLiteRow(heads);
    for (int n = 0; n < kScreenRows && sqlite3_step(lines) == SQLITE_ROW; ++n) ReadLiteRow(lines);
    sqlite3_finalize(heads);
    sqlite3_finalize(lines);
  });
  state.counters["peakMB"] = mb;
}

// 10 000 appends to a work copy of the base file, the file opened and closed
// inside the measure.
void BM_Kelp_PeakMemoryAppend(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto orders = NewOrders(rows);
  const std::string work = WorkCopy(EngineBase(rows));
  double mb = 0;
  for (auto _ : state) mb = PeakMegabytes([&] {
    Engine e(work);
    EngineRow row;
    for (const auto& o : orders) {
      row.Set(o);
      row.SetNumber(0, 0);
      e.table->AppendRecord(row.Buffers(), false);
    }
  });
  state.counters["peakMB"] = mb;
}

// range(1): SQLite's page cache in MB, 0 = its default.
void BM_Lite_PeakMemoryAppend(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto orders = NewOrders(rows);
  const std::string work = WorkCopy(LiteBase(rows));
  double mb = 0;
  for (auto _ : state) mb = PeakMegabytes([&] {
    Lite lite(work);
    lite.JournalMode("PERSIST");
    if (state.range(1)) lite.Exec("PRAGMA cache_size=-" + std::to_string(state.range(1) * 1024));
    sqlite3_stmt* s = lite.Prepare(InsertSql());
    for (const auto& o : orders) {
      BindOrder(s, o);
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(lite.db));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  });
  state.counters["peakMB"] = mb;
}

// Compaction and VACUUM of a work copy of the base file: the peak resident
// memory they add, each measured in a fresh process of its own (this
// program started again with --peak-of; see PeakOfFreshProcess) that only
// opens the file and compacts or vacuums it: its peak RSS minus its RSS
// before the open. A child forked from this process would re-touch the
// heap the earlier cases left behind (the appends' trimmed arenas) and count
// it as the compaction's.
void BM_Kelp_PeakMemoryCompact(benchmark::State& state) {
  const std::string work = WorkCopy(EngineBase(int(state.range(0))));
  double mb = 0;
  for (auto _ : state) mb = PeakOfFreshProcess("compact", work);
  state.counters["peakMB"] = mb;
}

void BM_Lite_PeakMemoryVacuum(benchmark::State& state) {
  const std::string work = WorkCopy(LiteBase(int(state.range(0))));
  double mb = 0;
  for (auto _ : state) mb = PeakOfFreshProcess("vacuum", work);
  state.counters["peakMB"] = mb;
}

// File sizes, and where the engine's bytes go (counters in MB).
void BM_Sizes(benchmark::State& state) {
  const int rows = int(state.range(0));
  const std::string& kelp = EngineBase(rows);
  const std::string& lite = LiteBase(rows);
  for (auto _ : state) benchmark::DoNotOptimize(rows);
  const double mb = 1024.0 * 1024.0;
  Engine e(kelp);
  auto chunks = [](int n) { return double((n + 1023) / 1024); };
  const double headRecords = double(rows) * e.table->RecordSize();
  const double lineRecords = double(rows) * kLinesPerOrder * e.Lines().RecordSize();
  const double headIndexTabs = double(e.table->IndexDefs().size()) * chunks(rows) * 8196;
  const double lineIndexTabs = double(e.Lines().IndexDefs().size()) * chunks(rows * kLinesPerOrder) * 8196;
  const double recordTabs = (chunks(rows) + chunks(rows * kLinesPerOrder)) * 5124;
  const double total = double(fs::file_size(kelp));
  state.counters["kelpMB"] = total / mb;
  state.counters["liteMB"] = double(fs::file_size(lite)) / mb;
  state.counters["ratio"] = total / double(fs::file_size(lite));
  state.counters["headRecMB"] = headRecords / mb;
  state.counters["lineRecMB"] = lineRecords / mb;
  state.counters["idxTabMB"] = (headIndexTabs + lineIndexTabs) / mb;
  state.counters["recTabMB"] = recordTabs / mb;
  state.counters["blobMB"] = (total - headRecords - lineRecords - headIndexTabs - lineIndexTabs - recordTabs) / mb;
}

#define PEER(fn) BENCHMARK(fn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
#define MEDIAN5 Repetitions(5)->ReportAggregatesOnly(true)
#define WRITES(fn) PEER(fn)->Iterations(1)->MEDIAN5
// Each statement its own transaction in PERSIST, DELETE and WAL; one
// transaction in PERSIST.
#define LITE_WRITES(fn)                                                                          \
  BENCHMARK(fn)                                                                                  \
      ->ArgsProduct({{10000, 100000}, {1}, {0, 1, 2}})                                           \
      ->Args({10000, 0, 0})                                                                      \
      ->Args({100000, 0, 0})                                                                     \
      ->Unit(benchmark::kMillisecond)                                                            \
      ->Iterations(1)                                                                            \
      ->MEDIAN5
#define COMPACTION(fn) \
  BENCHMARK(fn)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1)->MEDIAN5
PEER(BM_Kelp_OpenFirstScreen)->MEDIAN5;
PEER(BM_Kelp_OpenFirstScreenHeld)->MEDIAN5;
PEER(BM_Lite_OpenFirstScreenHeld)->MEDIAN5;
PEER(BM_Lite_OpenFirstScreen)->MEDIAN5;
PEER(BM_Lite_OpenFirstScreenCounted)->MEDIAN5;
PEER(BM_Kelp_OpenOneBH)->MEDIAN5;
PEER(BM_Lite_OpenOneBH)->MEDIAN5;
PEER(BM_Kelp_MasterDetailScroll)->MEDIAN5;
PEER(BM_Lite_MasterDetailScroll)->MEDIAN5;
PEER(BM_Kelp_DateRangeText)->MEDIAN5;
PEER(BM_Lite_DateRangeText)->MEDIAN5;
PEER(BM_Kelp_Load)->MEDIAN5;
WRITES(BM_Kelp_Append);
LITE_WRITES(BM_Lite_Append);
WRITES(BM_Kelp_Modify);
LITE_WRITES(BM_Lite_Modify);
WRITES(BM_Kelp_Delete);
LITE_WRITES(BM_Lite_Delete);
LITE_WRITES(BM_Lite_UpdateUnindexed);
COMPACTION(BM_Kelp_Compact);
COMPACTION(BM_Lite_Vacuum);
PEER(BM_Kelp_PeakMemoryOpen)->Iterations(1);
PEER(BM_Lite_PeakMemoryOpen)->Iterations(1);
PEER(BM_Kelp_PeakMemoryAppend)->Iterations(1);
BENCHMARK(BM_Lite_PeakMemoryAppend)->ArgsProduct({{10000, 100000}, {0, 64}})->Iterations(1);
PEER(BM_Kelp_PeakMemoryCompact)->Iterations(1);
PEER(BM_Lite_PeakMemoryVacuum)->Iterations(1);
PEER(BM_Sizes)->Iterations(1);

}  // namespace
}  // namespace quillo

// Repetitions of all cases randomly interleaved unless the command line says
// otherwise, so ours and SQLite's runs share the machine's load.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-of") == 0) return quillo::PeakWorkMain(argv[2], argv[3]);
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  if (!given) args.insert(args.begin() + 1, interleave.data());
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
