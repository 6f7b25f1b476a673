// Table I/O on an order-head-shaped table (40 fields, 26 indexes, encrypted
// records and compressed blobs, Chinese texts) at 10 000 and 100 000 rows:
// loading the table, 10 000 appends, 5 000 modifications (read, change four
// fields, write) and 1 000 deletions. Beside each, the same rows, columns and
// indexes in SQLite with synchronous off, one statement per operation.
//
// The filled files are built once per size in the temp folder and copied
// before each run (the copy is not timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "SqlitePeer.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/KelpDB.h"
#include "platform/FieldType.h"
#include "platform/TextCodec.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "bench";
constexpr const char* kBuildTag = "v1";

// Size is the byte capacity for ftString columns and 0 for the rest. GetFieldDataSize turns type
// and size into the slot width EngineRow allocates.
struct Column {
  const char* Name;
  int Type;
  int Size;
};

// Positions matter. Column 0 must be the AutoInc ID: CreateLiteFile makes it the INTEGER PRIMARY
// KEY, BindOrder and InsertSql skip it, and SQL parameter ?N binds column N.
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

// Options is a bit set. CreateLiteFile turns tiUnique into UNIQUE, and tiCaseInsensitive and
// tiDescending into COLLATE NOCASE and DESC on every field of the index.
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

// HanText cuts this into 3-byte pieces, so every character added here must be three bytes long in
// UTF-8.
const char* kHan =
    "张王李赵刘陈杨黄吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
    "姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
    "省市区县镇村路街道号楼室单元小花园大厦广场中心东南西北新华人民建设解放和平幸福光明胜利文化";
// Provinces and cities are paired by position. MakeOrder picks both with one rng() % 8 draw, so
// each array needs exactly eight entries.
const char* kProvinces[] = {"广东省", "浙江省", "江苏省", "北京市", "上海市", "四川省", "湖北省", "山东省"};
const char* kCities[] = {"广州市", "杭州市", "南京市", "深圳市", "成都市", "武汉市", "济南市", "苏州市"};
// Six entries, matching the rng() % 6 pick in MakeOrder.
const char* kCouriers[] = {"申通快递", "圆通速递", "中通快递", "韵达快递", "顺丰速运", "EMS"};

// Returns from minChars to maxChars characters, inclusive. For example, (2, 4) gives n = 2 + rng()
// % 3, which is 2, 3 or 4. The character table is built once, on the first call.
std::string HanText(std::mt19937& rng, int minChars, int maxChars) {
  static const std::vector<std::string> chars = [] {
    std::vector<std::string> out;
    std::string_view all(kHan);
    for (std::size_t i = 0; i + 3 <= all.size(); i += 3) out.emplace_back(all.substr(i, 3));
    return out;
  }();
  // maxChars - minChars + 1 counts the possible lengths, so callers pass maxChars >= minChars.
  int n = minChars + int(rng() % unsigned(maxChars - minChars + 1));
  std::string s;
  for (int i = 0; i < n; ++i) s += chars[rng() % chars.size()];
  return s;
}

// The prefix followed by count random decimal digits. For example, ("13", 9) gives an 11-character
// mobile number.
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

// The result depends only on seed and orderNo, so the engine and SQLite base files get identical
// rows for the same i. Values are drawn from rng in statement order, so inserting or reordering a
// draw changes every value after it.
Order MakeOrder(uint32_t seed, const std::string& orderNo) {
  std::mt19937 rng(seed);
  Order o;
  o.Texts.resize(kColumns.size());
  o.Numbers.assign(kColumns.size(), 0);
  // Looks the column up by name on each call. A name missing from kColumns is ignored without an
  // error.
  auto set = [&](const char* name, std::string text) {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (std::strcmp(kColumns[c].Name, name) == 0) o.Texts[c] = std::move(text);
  };
  auto num = [&](const char* name, double v) {
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (std::strcmp(kColumns[c].Name, name) == 0) o.Numbers[c] = v;
  };
  // One draw serves both SProvince and SCity, so the city always belongs to the chosen province.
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
  // A date-time is the day count times 86 400 000 ms, plus a random millisecond within that day.
  // SJJDate keeps only the day count. PrintDate lands on the next day half the time and is 0
  // otherwise.
  num("SOrderDate", day * 86400000.0 + double(rng() % 86400000));
  num("SJJDate", day);
  num("PrintDate", rng() % 2 ? (day + 1) * 86400000.0 + double(rng() % 86400000) : 0);
  // Whole cents divided by 100. For example, 12345 becomes 123.45.
  num("JE", double(rng() % 100000) / 100.0);
  num("YF", double(rng() % 2000) / 100.0);
  num("ZL", double(rng() % 5000) / 100.0);
  num("SL", double(1 + rng() % 5));
  // Flags are kept as 0.0 or 1.0 here. SetNumber writes them as 2-byte booleans, and BindOrder
  // binds them as integers.
  num("SEL", double(rng() % 2));
  num("PrintFlag", double(rng() % 2));
  num("SendFlag", double(rng() % 2));
  num("ColorCode", double(rng() % 8));
  return o;
}

// Zero-padded to 14 digits, so 42 gives "00000000000042". Distinct i give distinct BH values,
// which the unique IBH index needs.
std::string OrderNo(int64_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%014lld", static_cast<long long>(i));
  return buf;
}

// ---- the engine ----

// A record's values in the table I/O's form.
class EngineRow {
 public:
  // Gives each fixed-size column a zeroed byte slot and each blob column its own stream. Only
  // after all are built does it register them with buffers_ in column order, so buffers_ refers to
  // these slots and streams, and their widths must not change afterwards.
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
  // Converts the UTF-8 order into the engine's GBK form. Blob streams are cleared and rewritten,
  // string slots are zeroed and then filled, and every other type goes through SetNumber. The ID
  // therefore gets Numbers[0], which MakeOrder leaves at 0.
  void Set(const Order& o) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      const int type = kColumns[c].Type;
      auto& slot = slots_[c];
      if (blobs_[c]) {
        blobs_[c]->Clear();
        blobs_[c]->WriteString(Utf8ToGbk(o.Texts[c]));
      } else if (type == ftString) {
        std::fill(slot.begin(), slot.end(), 0);
        // The limit is one byte less than the slot, so the last byte of the zeroed slot stays 0
        // after the copy.
        std::string gbk = Utf8ToGbkLimited(o.Texts[c], slot.size() - 1);
        std::memcpy(slot.data(), gbk.data(), gbk.size());
      } else {
        SetNumber(int(c), o.Numbers[c]);
      }
    }
  }
  // Same as the string branch of Set, for one column. It is meant for ftString columns, since blob
  // columns have empty slots.
  void SetText(int c, const std::string& utf8) {
    auto& slot = slots_[std::size_t(c)];
    std::fill(slot.begin(), slot.end(), 0);
    std::string gbk = Utf8ToGbkLimited(utf8, slot.size() - 1);
    std::memcpy(slot.data(), gbk.data(), gbk.size());
  }
  // The width written depends on the type. ftBoolean takes 2 bytes of 0 or 1, and integer, AutoInc
  // and date columns take a truncated 4-byte int (3.7 becomes 3). Everything else, such as ftFloat
  // and ftDateTime, takes the 8-byte double.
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
  // The same buffers serve AppendRecord, ReadRecord and ModifyRecord. After a read, the slots hold
  // that record, so a modify changes only the fields set in between.
  TFieldBuffers& Buffers() { return buffers_; }

 private:
  std::vector<std::vector<uint8_t>> slots_;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs_;
  TFieldBuffers buffers_;
};

// Throws on an unknown name, so a misspelt column stops the benchmark during setup instead of
// writing the wrong column.
int ColumnNo(const char* name) {
  for (std::size_t c = 0; c < kColumns.size(); ++c)
    if (std::strcmp(kColumns[c].Name, name) == 0) return int(c);
  throw std::runtime_error("no column");
}

// table is built from *io and declared after it, so it is destroyed first, while io is still
// alive.
struct Engine {
  std::unique_ptr<TKelpDBFileIO> io;
  std::unique_ptr<TKelpTableIO> table;
  explicit Engine(const std::string& file) {
    io = std::make_unique<TKelpDBFileIO>();
    io->Open(file, mtDisk, false);
    if (!io->CheckPassword(kPassword)) throw std::runtime_error("password");
    table = std::make_unique<TKelpTableIO>(*io);
    table->SetTableName("fhm");
    table->Open();
  }
};

// Builds an encrypted, blob-compressed file holding the fhm table with kColumns and every entry of
// kIndexes.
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
}

// ---- SQLite ----


std::string LiteType(int type) {
  // strings map to TEXT, memos to BLOB, and float and date-time to REAL. Every other type,
  // including boolean, date, integer and AutoInc, maps to INTEGER.
  switch (type) {
    case ftString: return "TEXT";
    case ftMemo: return "BLOB";
    case ftFloat:
    case ftDateTime: return "REAL";
    default: return "INTEGER";
  }
}

// Column 0 becomes the INTEGER PRIMARY KEY, so a freshly filled table numbers its rows 1..rows.
// BM_Lite_Modify and BM_Lite_Delete pick IDs on that basis.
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
    // For example, IBH gives "CREATE UNIQUE INDEX IBH ON fhm(BH)", and INameDate gives "CREATE
    // INDEX INameDate ON fhm(SName, SOrderDate)".
    lite.Exec(std::string("CREATE ") + ((x.Options & tiUnique) ? "UNIQUE " : "") + "INDEX " + x.Name + " ON fhm(" +
              cols + ")");
  }
}

// Binds columns 1..n-1 to parameters of the same number and leaves ID to SQLite. Texts go in as
// UTF-8, not GBK. SQLITE_TRANSIENT makes SQLite copy them, so the Order may be gone before the
// step.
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

// Builds, for example, "INSERT INTO fhm (BH, SName, …) VALUES (?1, ?2, …)". The numbers start at 1
// for BH, matching BindOrder.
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

// ---- filled files ----

std::string BaseFile(const char* kind, int rows) {
  // For example, the temp folder plus "quillo-bench-v1-kelp-10000".
  return (fs::temp_directory_path() / ("quillo-bench-" + std::string(kBuildTag) + "-" + kind + "-" +
                                       std::to_string(rows)))
      .string();
}

// Cached per row count for the process. A file already present under the final name is reused as
// it is. Building goes into ".part" and is renamed only when filled, so an interrupted build never
// leaves a half-filled file under the final name.
const std::string& EngineBase(int rows) {
  static std::map<int, std::string> files;
  auto& file = files[rows];
  if (!file.empty()) return file;
  file = BaseFile("kelp", rows);
  if (fs::exists(file)) return file;
  std::string building = file + ".part";
  fs::remove(building);
  CreateEngineFile(building);
  {
    // This scope closes the table and file before the rename.
    Engine e(building);
    EngineRow row;
    for (int i = 0; i < rows; ++i) {
      row.Set(MakeOrder(uint32_t(i), OrderNo(i)));
      // The ID slot is 0 for every appended record.
      row.SetNumber(0, 0);
      e.table->AppendRecord(row.Buffers(), false);
    }
  }
  fs::rename(building, file);
  return file;
}

// Same scheme as EngineBase, with the same seeds, so both files hold the same rows. All inserts
// run in one transaction, so the build is not committed row by row.
const std::string& LiteBase(int rows) {
  static std::map<int, std::string> files;
  auto& file = files[rows];
  if (!file.empty()) return file;
  file = BaseFile("sqlite", rows);
  if (fs::exists(file)) return file;
  std::string building = file + ".part";
  fs::remove(building);
  CreateLiteFile(building);
  {
    Lite lite(building);
    lite.Exec("PRAGMA synchronous=OFF");
    lite.Exec("BEGIN");
    sqlite3_stmt* s = lite.Prepare(InsertSql());
    for (int i = 0; i < rows; ++i) {
      BindOrder(s, MakeOrder(uint32_t(i), OrderNo(i)));
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    lite.Exec("COMMIT");
  }
  fs::rename(building, file);
  return file;
}

// Each run works on base + ".work", overwriting the previous copy. This leaves the base files
// unchanged and starts every run from the same rows.
std::string WorkCopy(const std::string& base) {
  std::string work = base + ".work";
  fs::copy_file(base, work, fs::copy_options::overwrite_existing);
  return work;
}

// ---- workloads ----

constexpr int kAppends = 10000, kModifies = 5000, kDeletes = 1000;

// Seeds start at rows × 7919, for example 79 190 000 for 10 000 rows, so they never repeat a base
// row's seed. The "N" prefix keeps their BH values apart from the base rows' under the unique
// index. Built outside the timed loop.
std::vector<Order> NewOrders(int rows) {
  std::vector<Order> orders;
  for (int i = 0; i < kAppends; ++i) orders.push_back(MakeOrder(uint32_t(rows + i) * 7919u, "N" + OrderNo(i)));
  return orders;
}

// Times opening the file and table. Reading an index count keeps the work from being optimised
// away.
void BM_Kelp_Load(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::string file = EngineBase(rows);
  for (auto _ : state) {
    Engine e(file);
    benchmark::DoNotOptimize(e.table->IndexList(1).Count());
  }
}

// The count query makes the SQLite side touch the table, instead of timing only the connection
// open.
void BM_Lite_Load(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::string file = LiteBase(rows);
  for (auto _ : state) {
    Lite lite(file);
    lite.Exec("PRAGMA synchronous=OFF");
    sqlite3_stmt* s = lite.Prepare("SELECT count(*) FROM fhm");
    sqlite3_step(s);
    benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
  }
}

// The copy, open and row setup are paused. Engine is destroyed at the end of the loop body with
// timing running, so closing the file is included in the measurement.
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
  }
}

// There is no BEGIN, so each insert commits on its own. A failed step throws, for example a BH
// clashing with the unique index.
void BM_Lite_Append(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto orders = NewOrders(rows);
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    sqlite3_stmt* s = lite->Prepare(InsertSql());
    state.ResumeTiming();
    for (const auto& o : orders) {
      BindOrder(s, o);
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(lite->db));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  }
}

// Reads a record by its position in index 0, changes four fields in the buffers and writes it back
// at the same position. Seed 5 fixes the sequence, so every run touches the same positions.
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
      // Count is re-read each time, so pos stays in 0..Count-1.
      int32_t pos = int32_t(rng() % uint32_t(e->table->IndexList(0).Count()));
      e->table->ReadRecord(row.Buffers(), e->table->IndexList(0), pos);
      row.SetText(skddh, "8" + OrderNo(i));
      row.SetNumber(printFlag, 1);
      row.SetNumber(printDate, 735300.0 * 86400000.0 + i);
      row.SetText(kfname, i % 2 ? "TSOK" : "TSERR");
      e->table->ModifyRecord(row.Buffers(), pos, false);
    }
  }
}

// IDs are 1..rows, and the same seed 5 as the engine side gives the same sequence of draws. The
// read fetches every column so SQLite materialises the row, as ReadRecord does.
void BM_Lite_Modify(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    sqlite3_stmt* read = lite->Prepare("SELECT * FROM fhm WHERE ID=?1");
    sqlite3_stmt* update =
        lite->Prepare("UPDATE fhm SET SKDDH=?1, PrintFlag=1, PrintDate=?2, KFNAME=?3 WHERE ID=?4");
    std::mt19937 rng(5);
    state.ResumeTiming();
    for (int i = 0; i < kModifies; ++i) {
      int64_t id = 1 + int64_t(rng() % uint32_t(rows));
      sqlite3_bind_int64(read, 1, id);
      while (sqlite3_step(read) == SQLITE_ROW)
        for (int c = 0; c < int(kColumns.size()); ++c) benchmark::DoNotOptimize(sqlite3_column_blob(read, c));
      sqlite3_reset(read);
      std::string no = "8" + OrderNo(i);
      sqlite3_bind_text(update, 1, no.data(), int(no.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(update, 2, 735300.0 * 86400000.0 + i);
      // The two literals live for the whole program, so SQLITE_STATIC needs no copy.
      sqlite3_bind_text(update, 3, i % 2 ? "TSOK" : "TSERR", -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 4, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(update);
  }
}

// Each deletion shrinks the count, so every position is drawn against the current count.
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
  }
}

// ids mirrors the rows still present, so each draw deletes an existing row. The erase keeps it in
// step, and building it stays outside the timing.
void BM_Lite_Delete(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string work = WorkCopy(LiteBase(rows));
    auto lite = std::make_unique<Lite>(work);
    sqlite3_stmt* del = lite->Prepare("DELETE FROM fhm WHERE ID=?1");
    std::vector<int64_t> ids;
    for (int64_t id = 1; id <= rows; ++id) ids.push_back(id);
    std::mt19937 rng(9);
    state.ResumeTiming();
    for (int i = 0; i < kDeletes; ++i) {
      std::size_t at = rng() % ids.size();
      sqlite3_bind_int64(del, 1, ids[at]);
      sqlite3_step(del);
      sqlite3_reset(del);
      ids.erase(ids.begin() + std::ptrdiff_t(at));
    }
    sqlite3_finalize(del);
  }
}

// Each benchmark runs at 10 000 and 100 000 rows, one iteration each, because every run needs a
// fresh work copy. Results are in milliseconds.
#define TABLE_BENCH(fn) BENCHMARK(fn)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)
TABLE_BENCH(BM_Kelp_Load);
TABLE_BENCH(BM_Lite_Load);
TABLE_BENCH(BM_Kelp_Append);
TABLE_BENCH(BM_Lite_Append);
TABLE_BENCH(BM_Kelp_Modify);
TABLE_BENCH(BM_Lite_Modify);
TABLE_BENCH(BM_Kelp_Delete);
TABLE_BENCH(BM_Lite_Delete);

}  // namespace
}  // namespace quillo
