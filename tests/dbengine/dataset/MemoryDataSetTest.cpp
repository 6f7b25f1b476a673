// The in-memory dataset: order by index fields, filters in the engine's
// language, Locate, emptying and the life of the stored records.
#include "dbengine/dataset/MemoryDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/text/DateTime.h"

namespace quillo::testing {
namespace {

// One row for the fixture. Add writes each member into the column named in its trailing comment.
struct Line {
  int id;
  std::string name;  // HWName
  std::string attr;  // SPATT
  double qty;        // SL
  bool picked;       // MXHave
  TDateTime day;     // SDate
};

// SetUp defines six fields and calls CreateDataSet, so each test starts with an open, empty
// dataset named "Lines". That name appears in field-not-found messages.
class MemoryDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.SetName("Lines");
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("HWName", ftString, 200);
    ds.FieldDefs().Add("SPATT", ftString, 50);
    ds.FieldDefs().Add("SL", ftFloat);
    ds.FieldDefs().Add("MXHave", ftBoolean);
    ds.FieldDefs().Add("SDate", ftDate);
    ds.CreateDataSet();
  }

  // Each row goes through Append and Post, so it takes the full post path: events, placement by
  // the current index, and the filter test. The posted record is left current.
  void Add(const Line& l) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(l.id);
    ds.FieldByName("HWName").SetAsString(l.name);
    ds.FieldByName("SPATT").SetAsString(l.attr);
    ds.FieldByName("SL").SetAsFloat(l.qty);
    ds.FieldByName("MXHave").SetAsBoolean(l.picked);
    ds.FieldByName("SDate").SetAsDateTime(l.day);
    ds.Post();
  }
  void AddAll(const std::vector<Line>& lines) {
    for (const Line& l : lines) Add(l);
  }
  int Id() { return ds.FieldByName("ID").AsInteger(); }
  // Walks from First to Eof, giving the IDs in the current index and filter order. It leaves the
  // cursor at Eof, so callers reposition before reading Id().
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(Id());
    return ids;
  }
  // ASSERT in a void helper ends only the helper; the calling test keeps running after a miss.
  void GoTo(int id) { ASSERT_TRUE(ds.Locate("ID", id, 0)) << id; }
  void SetName(int id, const std::string& name) {
    GoTo(id);
    ds.Edit();
    ds.FieldByName("HWName").SetAsString(name);
    ds.Post();
  }

  TMemoryDataSet ds;
};

const TDateTime May1 = EncodeDate(2012, 5, 1);
const TDateTime Apr30 = EncodeDate(2012, 4, 30);

// Byte order would put 中 before 北 before 阿 and "Banana" before "apple";
// the collation sorts by pinyin and letter.
const std::vector<Line> Goods = {
    {1, "中国结", "红", 1, false, May1}, {2, "北京烤鸭", "大", 2, true, Apr30},
    {3, "阿胶", "", 3, false, May1},     {4, "Banana", "x", 4, false, May1},
    {5, "apple", "y", 5, true, Apr30},   {6, "北京烤鸭", "小", 6, false, May1},
    {7, "北京烤鸭", "大", 7, false, May1}};

// Worked order for "HWName;SPATT": apple(5), Banana(4), 阿胶(3), then the three 北京烤鸭 rows with 大
// before 小 (2 and 7 in adding order, then 6), and 中国结(1) last. "hwname" shows that field names
// match case-insensitively.
TEST_F(MemoryDataSetTest, SortsByTwoKeysInCollationOrderKeepingInsertionOrderOfEqualKeys) {
  AddAll(Goods);
  struct Case {
    const char* index;
    std::vector<int> ids;
  };
  // "MXHave;SL" puts false before true: 1, 3, 4, 6, 7 by SL, then 2 and 5. " SPATT ; ID " shows
  // that spaces are trimmed and that the empty attribute of 3 sorts first.
  for (const Case& c : {Case{"", {1, 2, 3, 4, 5, 6, 7}}, Case{"HWName;SPATT", {5, 4, 3, 2, 7, 6, 1}},
                        Case{"hwname", {5, 4, 3, 2, 6, 7, 1}}, Case{"MXHave;SL", {1, 3, 4, 6, 7, 2, 5}},
                        Case{" SPATT ; ID ", {3, 4, 5, 2, 7, 1, 6}}, Case{"SDate;HWName", {5, 2, 4, 3, 6, 7, 1}}}) {
    SCOPED_TRACE(c.index);
    ds.SetIndexFieldNames(c.index);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(ds.RecordCount(), 7);
  }

  // A record without a value sorts first; a posted record moves to its place and stays current.
  ds.SetIndexFieldNames("HWName;SPATT");
  // Record 8 gets only an ID, so its null HWName and SPATT put it ahead of every named row.
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(8);
  ds.Post();
  EXPECT_EQ(Ids().front(), 8);
  SetName(8, "中国结");
  // The rename moves record 8 in the index, yet it stays current.
  EXPECT_EQ(Id(), 8);
  EXPECT_EQ(Ids(), (std::vector<int>{5, 4, 3, 2, 7, 6, 8, 1}));  // no attribute before 红

  // Changing the order keeps the current record; an unknown field changes nothing.
  GoTo(3);
  ds.SetIndexFieldNames("ID");
  EXPECT_EQ(Id(), 3);
  // RecNo is the position in the new ID order, which here equals the ID.
  EXPECT_EQ(ds.RecNo(), 3);
  // The bad field is detected before anything changes, so the index and the current record stay as
  // they were.
  EXPECT_THROW(ds.SetIndexFieldNames("HWName;NOPE"), EDatabaseError);
  EXPECT_EQ(ds.IndexFieldNames(), "ID");
  EXPECT_EQ(Id(), 3);

  // The index is kept across closing; the order without one is the order of adding.
  ds.Close();
  ds.Open();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // An empty index string returns to adding order. Insert then places 9 before the current record
  // 3, between 2 and 3.
  ds.SetIndexFieldNames("");
  GoTo(3);
  ds.Insert();  // inserted before the current record
  ds.FieldByName("ID").SetAsInteger(9);
  ds.Post();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 9, 3, 4, 5, 6, 7, 8}));
}

TEST_F(MemoryDataSetTest, FiltersWithTheEngineLanguage) {
  AddAll(Goods);
  ds.SetIndexFieldNames("ID");
  struct Case {
    const char* filter;
    TFilterOptions options;
    std::vector<int> ids;
  };
  // Worked case: NOT MXHave leaves 1, 3, 4, 6 and 7, and SL >= 3 drops 1. In "app*" a trailing
  // asterisk is a partial match unless foNoPartialCompare makes it literal. 'SL / 2 = 3' matches
  // only record 6.
  for (const Case& c : {
           Case{"HWName='北京烤鸭' AND SPATT<>'大'", 0, {6}},
           Case{"HWName LIKE '%an%'", 0, {4}},
           Case{"HWName LIKE '%AN%'", foCaseInsensitive, {4}},
           Case{"HWName = 'app*'", 0, {5}},
           Case{"HWName = 'app*'", foNoPartialCompare, {}},
           Case{"NOT MXHave AND SL >= 3", 0, {3, 4, 6, 7}},
           Case{"SDate >= '5/1/2012' AND (SPATT='' OR SPATT='红')", 0, {1, 3}},
           Case{"ID IN (2, 5, 9) OR SL / 2 = 3", 0, {2, 5, 6}},
           Case{"MXHave", 0, {2, 5}},
       }) {
    SCOPED_TRACE(c.filter);
    // Options are set before the text and are cleared again for the next case.
    ds.SetFilterOptions(c.options);
    ds.SetFilter(c.filter);
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.ids.size()));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 7);
  }

  // OnFilterRecord rejects first; the text then decides.
  ds.SetFilterOptions(0);
  // SetFilter while Filtered is on applies at once. With OnFilterRecord keeping odd IDs, record 7
  // is dropped by SL < 6 (its SL is 7). Clearing the text brings 7 back.
  ds.SetFilter("SL < 6");
  ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("ID").AsInteger() % 2 == 1; };
  ds.SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  ds.SetFilter("");
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5, 7}));
}

TEST_F(MemoryDataSetTest, FilterErrorsChangeNothing) {
  AddAll(Goods);
  ds.SetFilter("MXHave");
  ds.SetFiltered(true);
  ASSERT_EQ(Ids(), (std::vector<int>{2, 5}));

  struct Case {
    const char* filter;
    const char* message;
  };
  // Messages are compared exactly, and the unknown-field message carries the dataset name as a
  // prefix.
  for (const Case& c : {Case{"SL = 1 = 2", "Filter expression incorrectly terminated"},
                        Case{"HWName = 'x", "Unterminated string constant"},
                        Case{"SL", "Type mismatch in expression"},
                        Case{"NOPE = 1", "Lines: Field 'NOPE' not found"}}) {
    SCOPED_TRACE(c.filter);
    try {
      ds.SetFilter(c.filter);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A text that fails to parse leaves both the stored filter and the shown records untouched.
    EXPECT_EQ(ds.Filter(), "MXHave");
    EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
  }

  // A failure while filtering keeps the old text and the records shown.
  int calls = 0;
  // The event throws on its fourth call, partway through applying "SL > 1", so the test covers a
  // failure in the middle of a pass.
  ds.OnFilterRecord = [&](TDataSet&, bool&) {
    if (++calls == 4) DatabaseError("read failed");
  };
  EXPECT_THROW(ds.SetFilter("SL > 1"), EDatabaseError);
  EXPECT_EQ(ds.Filter(), "MXHave");
  ds.OnFilterRecord = nullptr;
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));

  // A post whose filter test fails stores nothing.
  ds.OnFilterRecord = [](TDataSet&, bool&) { DatabaseError("read failed"); };
  ds.First();
  ds.Edit();
  ds.FieldByName("SL").SetAsFloat(99);
  EXPECT_THROW(ds.Post(), EDatabaseError);
  ds.Cancel();
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(20);
  EXPECT_THROW(ds.Post(), EDatabaseError);
  ds.Cancel();
  ds.OnFilterRecord = nullptr;
  // Seven stored records means the appended ID 20 was not kept. SL 2 on record 2 means the edit to
  // 99 was not written.
  EXPECT_EQ(ds.StoredRecordCount(), 7);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
  ds.First();
  EXPECT_EQ(ds.FieldByName("SL").AsFloat(), 2);
}

TEST_F(MemoryDataSetTest, PostsAndDeletesFollowTheFilter) {
  AddAll(Goods);
  TDataSource source;
  source.SetDataSet(&ds);
  // Only the three 北京烤鸭 rows (2, 6, 7) contain 京.
  ds.SetFilter("HWName LIKE '%京%'");
  ds.SetFiltered(true);
  ASSERT_EQ(Ids(), (std::vector<int>{2, 6, 7}));

  // An edit that no longer passes leaves the view; the next record becomes current.
  ds.First();
  ds.Edit();
  ds.FieldByName("HWName").SetAsString("上海");
  ds.Post();
  EXPECT_EQ(Id(), 6);
  ds.Edit();
  ds.FieldByName("HWName").SetAsString("南京盐水鸭");
  ds.Post();
  // 南京盐水鸭 still contains 京, so record 6 stays shown and current.
  EXPECT_EQ(Id(), 6);
  EXPECT_EQ(Ids(), (std::vector<int>{6, 7}));

  // A new record that does not pass is stored but not shown.
  Add({10, "天津", "", 1, false, May1});
  Add({11, "东京", "", 1, false, May1});
  EXPECT_EQ(Id(), 11);
  EXPECT_EQ(Ids(), (std::vector<int>{6, 7, 11}));
  EXPECT_EQ(ds.StoredRecordCount(), 9);

  // Taking every matching record out, one after the other, from the first.
  for (ds.First(); !ds.IsEmpty();) ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.SetFiltered(false);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 10}));
}

TEST_F(MemoryDataSetTest, LocateFindsTheFirstShownRecordCaseInsensitiveOrPartial) {
  AddAll(Goods);
  ds.SetIndexFieldNames("HWName;SPATT");
  struct Case {
    const char* fields;
    Variant key;
    TLocateOptions options;
    int id;  // -1: not found
  };
  // In the index order 5, 4, 3, 2, 7, 6, 1, the first 北京烤鸭 is 2. "HWName;SL" uses a field outside
  // the index and matches 7 through its SL.
  for (const Case& c : {Case{"HWName", "北京烤鸭", 0, 2}, Case{"HWName", "北京", 0, -1},
                        Case{"HWName", "北京", loPartialKey, 2}, Case{"HWName", "APPLE", 0, -1},
                        Case{"HWName", "APPLE", loCaseInsensitive, 5},
                        Case{"HWName", "BAN", loCaseInsensitive | loPartialKey, 4},
                        Case{"HWName;SPATT", VarArrayOf({"北京烤鸭", "小"}), 0, 6},
                        Case{"HWName;SL", VarArrayOf({"北京烤鸭", 7}), 0, 7}}) {
    SCOPED_TRACE(std::string(c.fields) + " " + std::to_string(c.options));
    ds.First();
    EXPECT_EQ(ds.Locate(c.fields, c.key, c.options), c.id >= 0);
    // A miss leaves the cursor where First put it, which in this index is record 5.
    EXPECT_EQ(Id(), c.id >= 0 ? c.id : 5);
  }

  // Records the filter hides are not found.
  ds.SetFilter("SPATT <> '大'");
  ds.SetFiltered(true);
  EXPECT_TRUE(ds.Locate("HWName", "北京烤鸭", 0));
  EXPECT_EQ(Id(), 6);
  EXPECT_FALSE(ds.Locate("ID", 2, 0));
}

TEST_F(MemoryDataSetTest, FindRecordWalksTheFilterMatchesWithoutFiltering) {
  AddAll(Goods);
  // The filter text is set but Filtered is off. The Find calls walk the matching records 3, 4, 6
  // and 7 in adding order, while RecordCount stays 7.
  ds.SetFilter("SL > 2 AND NOT MXHave");
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(Id(), 3);
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(Id(), 4);
  EXPECT_TRUE(ds.FindLast());
  EXPECT_EQ(Id(), 7);
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(Id(), 6);
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_EQ(Id(), 4);
  EXPECT_TRUE(ds.FindPrior());
  // A failed FindPrior leaves the cursor on the last match it reached.
  EXPECT_FALSE(ds.FindPrior());
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(ds.RecordCount(), 7);
}

TEST_F(MemoryDataSetTest, AFilterReadingTheClockSeesTheClockOfEachSearch) {
  // A filter text is parsed once per change, but GETDATE and date literals
  // stand for the moment of each search, as if parsed again.
  AddAll(Goods);
  // Every record is dated 30 Apr or 1 May 2012. With the clock at 30 Apr, record 1 is the first
  // match. At 2 May no record passes.
  ds.SetFilter("SDate >= GETDATE()");
  {
    ScopedClock clock(EncodeDate(2012, 4, 30));
    EXPECT_TRUE(ds.FindFirst());
    EXPECT_EQ(Id(), 1);
  }
  {
    ScopedClock clock(EncodeDate(2012, 5, 2));
    EXPECT_FALSE(ds.FindFirst());
  }
}

TEST_F(MemoryDataSetTest, EmptyingFiresNoRecordEventsAndRecordsOutliveClosing) {
  AddAll(Goods);
  std::vector<std::string> events;
  // Each call makes a handler that keeps its own event name and appends it to the shared log.
  auto log = [&](const char* name) { return [&events, name](TDataSet&) { events.push_back(name); }; };
  ds.BeforePost = log("BeforePost");
  ds.AfterPost = log("AfterPost");
  ds.BeforeDelete = log("BeforeDelete");
  ds.AfterDelete = log("AfterDelete");
  TDataSource source;
  source.SetDataSet(&ds);

  // Closing and reopening keeps the stored records, so the count is still 7 before emptying.
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 7);
  ds.EmptyDataSet();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_EQ(ds.StoredRecordCount(), 0);

  events.clear();
  Add(Goods[0]);
  EXPECT_EQ(events, (std::vector<std::string>{"BeforePost", "AfterPost"}));
  ds.Edit();
  ds.FieldByName("SL").SetAsFloat(9);
  ds.EmptyDataSet();  // a pending edit is dropped, not posted
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecordCount(), 0);

  Add(Goods[0]);
  // CreateDataSet on an active dataset leaves it open but empty.
  ds.CreateDataSet();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 0);

  // A different field layout drops the stored records; a field without a value reads as null.
  Add(Goods[1]);
  // The field definitions may change only while the dataset is closed. Opening with the added SPBM
  // finds a different layout and starts with no records.
  ds.Close();
  ds.FieldDefs().Add("SPBM", ftString, 50);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(1);
  ds.Post();
  EXPECT_TRUE(ds.FieldByName("SPBM").IsNull());
  EXPECT_FALSE(ds.FieldByName("ID").IsNull());
}

TEST(MemoryDataSetFields, PersistentCalculatedAndMemoFields) {
  TMemoryDataSet ds;
  ds.Fields().Add(CreateField(ftInteger, "BH"));
  ds.Fields().Add(CreateField(ftMemo, "Note"));
  auto twice = CreateField(ftInteger, "Twice");
  twice->SetFieldKind(TFieldKind::fkCalculated);
  ds.Fields().Add(std::move(twice));
  // Twice is a calculated field, so it is filled on each record read and is not among the field
  // definitions.
  ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("Twice").SetAsInteger(2 * d.FieldByName("BH").AsInteger()); };
  ds.CreateDataSet();
  EXPECT_EQ(ds.FieldDefs().Count(), 2);  // from the data fields

  for (int bh : {3, 1, 2}) {
    ds.Append();
    ds.FieldByName("BH").SetAsInteger(bh);
    ds.FieldByName("Note").SetAsString("备注" + std::string(bh, 'z'));
    ds.Post();
  }
  // The notes are 备注zzz, 备注z and 备注zz, so ordering on the memo field puts BH 1, 2, 3 in turn.
  ds.SetIndexFieldNames("Note");
  ds.First();
  EXPECT_EQ(ds.FieldByName("BH").AsInteger(), 1);
  EXPECT_EQ(ds.FieldByName("Note").AsString(), "备注z");
  EXPECT_EQ(ds.FieldByName("Twice").AsInteger(), 2);

  // Twice >= 4 keeps BH 2 (4) and BH 3 (6), and both notes contain zz. The current record becomes
  // BH 2, the first in Note order.
  ds.SetFilter("Twice >= 4 AND Note LIKE '%zz%'");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.FieldByName("BH").AsInteger(), 2);
  // A calculated field cannot be an index field.
  EXPECT_THROW(ds.SetIndexFieldNames("Twice"), EDatabaseError);
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

// Locate through the index must find what a walk over the shown records finds.
TEST(MemoryDataSetLocate, IndexedLocateFindsTheFirstShownMatch) {
  TMemoryDataSet ds;
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("NAME", ftString, 10);
  ds.FieldDefs().Add("N", ftSmallint);
  ds.CreateDataSet();
  const std::vector<std::string> names = {"a", "A", "ab", "北", "北京", "Ab", ""};
  uint32_t seed = 7;
  // A linear congruential step that wraps in uint32 and takes the upper 16 bits modulo n. From
  // seed 7 the first draw gives 3429651764, then 52332, and 52332 % 8 = 4.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int id = 1; id <= 300; ++id) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    // About one row in eight leaves NAME null, and the same holds for N. N otherwise ranges from
    // -2 to 2.
    if (next(8) != 0) ds.FieldByName("NAME").SetAsString(names[next(names.size())]);
    if (next(8) != 0) ds.FieldByName("N").SetAsInteger(static_cast<int>(next(5)) - 2);
    ds.Post();
  }
  // The ID at the end of the index breaks ties, so the shown order is fully fixed.
  ds.SetIndexFieldNames("NAME;N;ID");
  ds.SetFilter("ID > 20");
  ds.SetFiltered(true);

  struct Row {
    int id;
    Variant name, n;
  };
  std::vector<Row> rows;
  for (ds.First(); !ds.Eof(); ds.Next())
    rows.push_back({ds.FieldByName("ID").AsInteger(), ds.FieldByName("NAME").Value(), ds.FieldByName("N").Value()});
  // A cleared (null) value equals only another null, never an empty string or a zero.
  auto same = [](const Variant& a, const Variant& b) { return a.IsClear() ? b.IsClear() : !b.IsClear() && a == b; };

  // The key list adds null plus "x" and "9", which are never stored, so misses are checked too. An
  // N of 7 lies outside every stored value.
  std::vector<Variant> keyNames{Variant::Null(), "x", "9"};
  for (const auto& n : names) keyNames.emplace_back(n);
  for (const Variant& name : keyNames) {
    for (const Variant& n : {Variant::Null(), Variant(-2), Variant(0), Variant(2), Variant(7)}) {
      SCOPED_TRACE(name.ToString() + " / " + n.ToString());
      int expectOne = -1, expectTwo = -1;
      for (const Row& r : rows) {
        // The expected answer is the first shown row that matches, found by a plain walk in index
        // order under the ID > 20 filter.
        if (expectOne < 0 && same(name, r.name)) expectOne = r.id;
        if (expectTwo < 0 && same(name, r.name) && same(n, r.n)) expectTwo = r.id;
      }
      ds.First();
      EXPECT_EQ(ds.Locate("NAME", name, 0) ? ds.FieldByName("ID").AsInteger() : -1, expectOne);
      ds.First();
      EXPECT_EQ(ds.Locate("NAME;N", VarArrayOf({name, n}), 0) ? ds.FieldByName("ID").AsInteger() : -1, expectTwo);
    }
  }
}

}  // namespace
}  // namespace quillo::testing
