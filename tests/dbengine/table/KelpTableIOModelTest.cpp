// Random appends, modifies, deletes and empties against an independent model
// of the table: plain vectors of record numbers ordered by a straightforward
// binary search over the values. After every step the lists of the writer,
// the lists of a fresh load of the file and the stored values must all match
// the model. Two table I/O objects on two database objects write in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>

#include "dbengine/support/TableIOTestUtil.h"
#include "platform/text/Collation.h"

namespace quillo::testing {
namespace {

// The numbers follow the column order given to CreateTable, so they double as Row field indexes.
enum Field { fID, fName, fCode, fDay, fAmount, fNote, fFlag, fBig, fCount };

// An ID of 0 asks the AutoInc counter for the value.
struct Values {
  int32_t ID = 0;
  std::string Name;  // as stored (cut to the field)
  int32_t Code = 0;
  int32_t Day = 0;
  double Amount = 0;
  std::string Note;
  bool Flag = false;
  int64_t Big = 0;
};

// Descending and CaseInsensitive apply to every field of the index.
struct ModelIndex {
  std::vector<Field> Fields;
  bool Descending = false, CaseInsensitive = false, Unique = false;
};

// Entry i is checked against the writer's index list i + 1, since list 0 is physical order. The
// first entry has no CreateTable counterpart, and the other eight follow the order of the indexes
// given there.
const std::vector<ModelIndex> kIndexes = {
    {{fID}, false, false, true},                 // the AutoInc primary index
    {{fName}, false, true, false},               // case-insensitive text
    {{fCode, fDay}, true, false, false},         // descending, integer and date
    {{fBig}, false, false, true},                // unique Largeint
    {{fDay, fAmount, fName}, false, false, false},
    {{fNote}, true, true, false},                // a blob as text, descending
    {{fFlag, fCode}, false, false, false},
    {{fName, fID}, false, true, false},          // holds the primary index: keys never equal
    {{fFlag, fBig}, true, false, false},         // holds the unique Largeint, descending
};

// Collation results are reduced to -1, 0 or 1, so a descending index can flip them.
int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }
template <typename T>
int Cmp(T a, T b) {
  // The == test comes first, so 0.0 and -0.0 from kAmounts compare equal.
  return a == b ? 0 : a < b ? -1 : 1;
}

// The first field that differs decides, and a descending index negates the result. Example: in
// ByCodeDay, Code 1 against 2 gives -1, which is returned as 1, so Code 2 sorts first.
int CompareValues(const ModelIndex& x, const Values& a, const Values& b) {
  for (Field f : x.Fields) {
    int c = 0;
    switch (f) {
      case fID: c = Cmp(a.ID, b.ID); break;
      case fName: c = CompareDBStrings(a.Name, b.Name, false, 0, x.CaseInsensitive); break;
      case fCode: c = Cmp(a.Code, b.Code); break;
      case fDay: c = Cmp(a.Day, b.Day); break;
      case fAmount: c = Cmp(a.Amount, b.Amount); break;
      case fNote: c = CompareDBStrings(a.Note, b.Note, false, 0, x.CaseInsensitive); break;
      case fFlag: c = Cmp(a.Flag, b.Flag); break;
      case fBig: c = Cmp(a.Big, b.Big); break;
      default: break;
    }
    if (c != 0) return x.Descending ? -Sign(c) : Sign(c);
  }
  return 0;
}

// A record number is an index into Records and is not reused until Empty. Deleted records stay in
// Records, so Records.size() matches the header's RecordCount.
class Model {
 public:
  std::vector<Values> Records;  // by record number
  std::vector<bool> Deleted;
  // Record numbers in physical order, as index list 0 holds them.
  std::vector<int32_t> Physical;
  std::vector<std::vector<int32_t>> Orders = std::vector<std::vector<int32_t>>(kIndexes.size());
  int32_t LastAutoInc = 0;

  // The writer's binary search: stops at the first equal key it meets.
  std::pair<int, int> Search(std::size_t i, const Values& v, int32_t skip) const {
    std::vector<int32_t> list;
    for (int32_t r : Orders[i])
      if (r != skip) list.push_back(r);
    int low = 0, high = int(list.size()) - 1, result = -1, compare = -2;
    while (low <= high) {
      int mid = (low + high) / 2;
      int c = CompareValues(kIndexes[i], v, Records[std::size_t(list[std::size_t(mid)])]);
      result = mid;
      if (c == 0) {
        compare = 0;
        break;
      }
      compare = c;
      if (c < 0)
        high = mid - 1;
      else
        low = mid + 1;
    }
    return {result, compare};
  }
  // Equal keys go after the one found. Example: with values [10, 20] and v = 15, mid 0 gives 1 and
  // mid 1 gives -1, so the position is 1. With v = 20 the search stops at mid 1 with 0, so the
  // position is 2.
  int InsertPos(std::size_t i, const Values& v, int32_t skip) const {
    auto [pos, compare] = Search(i, v, skip);
    return compare == -2 ? 0 : compare == -1 ? pos : pos + 1;
  }
  // Only unique indexes are checked. With skip -1 the list equals Orders[i], so pos indexes it
  // directly. An equal key held by self, as when a modify keeps its key, is no conflict.
  bool Conflicts(const Values& v, int32_t self) const {
    for (std::size_t i = 0; i < kIndexes.size(); ++i) {
      if (!kIndexes[i].Unique) continue;
      auto [pos, compare] = Search(i, v, -1);
      if (compare == 0 && Orders[i][std::size_t(pos)] != self) return true;
    }
    return false;
  }

  // Answers whether the append is refused.
  bool Append(Values v) {
    // LastAutoInc is set only after the conflict check, so a refused append leaves it unchanged.
    // An explicit ID above it raises it.
    int32_t last = LastAutoInc;
    if (v.ID == 0)
      v.ID = last = LastAutoInc + 1;
    else if (v.ID > last)
      last = v.ID;
    if (Conflicts(v, -1)) return true;
    LastAutoInc = last;
    int32_t n = int32_t(Records.size());
    std::vector<int> pos;
    // Positions are found before push_back, so the new record is not in the lists it is searched
    // against.
    for (std::size_t i = 0; i < kIndexes.size(); ++i) pos.push_back(InsertPos(i, v, -1));
    Records.push_back(v);
    Deleted.push_back(false);
    Physical.push_back(n);
    for (std::size_t i = 0; i < kIndexes.size(); ++i) Orders[i].insert(Orders[i].begin() + pos[i], n);
    return false;
  }

  // An ID of 0 keeps the stored ID, and a refusal leaves the model untouched. Each position is
  // searched without n, which matches the list after n is erased.
  bool Modify(int physPos, Values v) {
    int32_t n = Physical[std::size_t(physPos)];
    if (v.ID == 0) v.ID = Records[std::size_t(n)].ID;
    if (Conflicts(v, n)) return true;
    if (v.ID > LastAutoInc) LastAutoInc = v.ID;
    for (std::size_t i = 0; i < kIndexes.size(); ++i) {
      int j = InsertPos(i, v, n);
      auto& order = Orders[i];
      order.erase(std::find(order.begin(), order.end(), n));
      order.insert(order.begin() + j, n);
    }
    Records[std::size_t(n)] = v;
    return false;
  }

  // Only the physical list and the orders drop the record, while Records keeps it, so the count
  // stays.
  void Delete(int physPos) {
    int32_t n = Physical[std::size_t(physPos)];
    Deleted[std::size_t(n)] = true;
    Physical.erase(Physical.begin() + physPos);
    for (auto& order : Orders) order.erase(std::find(order.begin(), order.end(), n));
  }

  // Record numbering and LastAutoInc restart too, which EmptyTable must match.
  void Empty() { *this = Model(); }
};

// Case variants, CJK text, empty text and text longer than the String(12) field exercise
// collation, case-insensitivity and cutting.
const std::vector<std::string> kNames = {"abc", "ABC", "Abd", "张三", "李四", "zhang", "", "b", "abcdefghijklmnop",
                                         "abcdefghij张三"};
const std::vector<std::string> kNotes = {"", "note", "NOTE", "备注一", std::string(300, 'x'), "z"};
const std::vector<double> kAmounts = {0.0, -0.0, 1.5, -2.25, 100.0, 1e-3};

// The text as a String(12) field stores it: cut at a GBK character boundary.
std::string StoredName(const std::string& utf8) { return GbkToUtf8(Utf8ToGbkLimited(utf8, 12)); }

// Small value sets make equal keys common. Explicit IDs 1 to 200 can collide on the unique ID
// index. Big takes 40 values from -20000000000 up to 39 * 1000000007 - 20000000000 = 19000000273,
// beyond 32 bits, and can collide on UBig.
Values RandomValues(std::mt19937& rng, bool autoId) {
  auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
  Values v;
  v.ID = autoId ? 0 : int32_t(pick(200) + 1);
  v.Name = StoredName(kNames[pick(kNames.size())]);
  v.Code = int32_t(pick(5)) - 2;
  v.Day = 730120 + int32_t(pick(4));
  v.Amount = kAmounts[pick(kAmounts.size())];
  v.Note = kNotes[pick(kNotes.size())];
  v.Flag = pick(2) == 1;
  v.Big = int64_t(pick(40)) * 1000000007LL - 20000000000LL;
  return v;
}

// The flag consumes rng, so every Fill shifts the random sequence that follows.
void Fill(Row& row, const Values& v, std::mt19937& rng) {
  row.Set<int32_t>(fID, v.ID);
  row.SetText(fName, v.Name);
  row.Set<int32_t>(fCode, v.Code);
  row.Set<int32_t>(fDay, v.Day);
  row.Set<double>(fAmount, v.Amount);
  row.SetBlob(fNote, v.Note);
  row.Set<uint16_t>(fFlag, v.Flag ? uint16_t(1 + rng() % 3) : 0);  // any non-zero is true
  row.Set<int64_t>(fBig, v.Big);
}

// Records are read through the table's physical list, whose record numbers are asserted first, so
// each pos maps to the same model record.
void ExpectValues(TKelpTableIO& table, const Model& m, const std::string& where) {
  const auto& physical = table.IndexList(0);
  ASSERT_EQ(RecordNos(physical), m.Physical) << where;
  for (int32_t pos = 0; pos < physical.Count(); ++pos) {
    Row row(table);
    table.ReadRecord(row.Buffers(), physical, pos);
    const Values& v = m.Records[std::size_t(m.Physical[std::size_t(pos)])];
    EXPECT_EQ(row.Get<int32_t>(fID), v.ID) << where;
    EXPECT_EQ(row.Text(fName), v.Name) << where;
    EXPECT_EQ(row.Get<int32_t>(fCode), v.Code) << where;
    EXPECT_EQ(row.Get<int32_t>(fDay), v.Day) << where;
    EXPECT_EQ(row.Get<double>(fAmount), v.Amount) << where;
    EXPECT_EQ(row.Blob(fNote), v.Note) << where;
    EXPECT_EQ(row.Get<uint16_t>(fFlag) != 0, v.Flag) << where;
    EXPECT_EQ(row.Get<int64_t>(fBig), v.Big) << where;
  }
}

// List 0 is compared with the physical order and list i + 1 with Orders[i]. RecordCount includes
// deleted records.
void ExpectLists(const TKelpTableIO& table, const Model& m, const std::string& where) {
  ASSERT_EQ(RecordNos(table.IndexList(0)), m.Physical) << where;
  for (std::size_t i = 0; i < kIndexes.size(); ++i)
    ASSERT_EQ(RecordNos(table.IndexList(int(i) + 1)), m.Orders[i]) << where << " index " << i;
  EXPECT_EQ(table.Header().LastAutoInc, m.LastAutoInc) << where;
  EXPECT_EQ(table.Header().RecordCount, int32_t(m.Records.size())) << where;
}

// Where a writer's own list, as it last saw the file, holds a record: that is
// the position a dataset on that writer would hand over. A record the writer
// has never seen needs a reload first, as its dataset would refresh.
int32_t CallerPosition(TKelpTableIO& w, int32_t recordNo) {
  int32_t pos = w.IndexList(0).PosOfRecord(recordNo);
  if (pos < 0) {
    w.Reload();
    pos = w.IndexList(0).PosOfRecord(recordNo);
  }
  return pos;
}

// The setup block closes its database object before a and b open the file.
void RunModel(DbKind kind, unsigned seed, int steps) {
  TempFolder dir;
  std::string file = CreateDatabase(dir / "model.kdb", kind);
  {
    auto io = OpenDatabase(file);
    CreateTable(*io, "T",
                {{"ID", ftAutoInc, 0, 0},
                 {"Name", ftString, 12, 0},
                 {"Code", ftInteger, 0, 0},
                 {"Day", ftDate, 0, 0},
                 {"Amount", ftFloat, 0, 0},
                 {"Note", ftMemo, 0, 0},
                 {"Flag", ftBoolean, 0, 0},
                 {"Big", ftLargeint, 0, 0}},
                {{"ByName", tiCaseInsensitive, {"Name"}},
                 {"ByCodeDay", tiDescending, {"Code", "Day"}},
                 {"UBig", tiUnique, {"Big"}},
                 {"ByDayAmountName", 0, {"Day", "Amount", "Name"}},
                 {"ByNote", TKDIndexOptions(tiDescending | tiCaseInsensitive), {"Note"}},
                 {"ByFlagCode", 0, {"Flag", "Code"}},
                 {"ByNameID", tiCaseInsensitive, {"Name", "ID"}},
                 {"ByFlagBig", tiDescending, {"Flag", "Big"}}});
  }
  auto ioA = OpenDatabase(file), ioB = OpenDatabase(file);
  TKelpTableIO a(*ioA), b(*ioB);
  a.SetTableName("T");
  // b names the table in lower case, and the checks hold only if both writers reach the same
  // table.
  b.SetTableName("t");
  a.Open();
  b.Open();

  std::mt19937 rng(seed);
  Model m;
  for (int step = 0; step < steps; ++step) {
    // b writes about one step in three, so each writer often works on a file that the other has
    // changed.
    TKelpTableIO& w = rng() % 3 == 0 ? b : a;
    const std::string where = "step " + std::to_string(step);
    unsigned op = rng() % 100;
    Row row(w);
    // Modify and delete need a record, so an empty table always appends.
    if (op < 50 || m.Physical.empty()) {
      // Three appends in four leave the ID at 0 for the counter.
      Values v = RandomValues(rng, rng() % 4 != 0);
      Fill(row, v, rng);
      bool refused = m.Append(v);
      // The writer must report an error exactly when the model finds a unique conflict.
      std::string error = ErrorOf([&] { w.AppendRecord(row.Buffers(), false); });
      ASSERT_EQ(!error.empty(), refused) << where << " " << error;
      if (!refused) {
        // The row must hold the ID that the model assigned, including one taken from the counter.
        EXPECT_EQ(row.Get<int32_t>(fID), m.Records.back().ID) << where;
      }
    } else if (op < 85) {
      int pos = int(rng() % m.Physical.size());
      Values v = RandomValues(rng, rng() % 2 == 0);
      if (rng() % 2 == 0) {
        // Most fields as stored: many keys stay as they were.
        Values kept = m.Records[std::size_t(m.Physical[std::size_t(pos)])];
        // An ID of 0 makes both the model and the writer keep the stored ID.
        kept.ID = rng() % 2 ? 0 : kept.ID;
        switch (rng() % 4) {
          case 0: kept.Code = v.Code; break;
          case 1: kept.Name = v.Name; break;
          case 2: kept.Note = v.Note; break;
          default: kept.Amount = v.Amount; break;
        }
        v = kept;
      }
      Fill(row, v, rng);
      bool refused = m.Modify(pos, v);
      // The model's position becomes a record number and then the writer's own position, which
      // differs when the writer's list is stale.
      const int32_t wpos = CallerPosition(w, m.Physical[std::size_t(pos)]);
      std::string error = ErrorOf([&] { w.ModifyRecord(row.Buffers(), wpos, false); });
      ASSERT_EQ(!error.empty(), refused) << where << " " << error;
    } else if (op < 98) {
      int pos = int(rng() % m.Physical.size());
      // Taken before m.Delete, which removes the entry from m.Physical.
      const int32_t wpos = CallerPosition(w, m.Physical[std::size_t(pos)]);
      m.Delete(pos);
      w.DeleteRecord(wpos, false);
    } else {
      // About two steps in a hundred empty the table.
      m.Empty();
      w.EmptyTable();
    }
    ExpectLists(w, m, where);
    // A fresh load from the file sees the same.
    auto ioC = OpenDatabase(file);
    TKelpTableIO fresh(*ioC);
    fresh.SetTableName("T");
    fresh.Open();
    ExpectLists(fresh, m, where + " (reloaded)");
    // Stored values are compared at step 0, at every tenth step and at the last step.
    if (step % 10 == 0 || step == steps - 1) ExpectValues(fresh, m, where);
  }
}

// Fixed seeds make each run repeat the same steps. DbKind{true} gives the encrypted and compressed
// file.
TEST(KelpTableIOModel, PlainFile) { RunModel(DbKind{false}, 1234, 400); }

TEST(KelpTableIOModel, EncryptedAndCompressedFile) { RunModel(DbKind{true}, 99, 250); }

}  // namespace
}  // namespace quillo::testing
