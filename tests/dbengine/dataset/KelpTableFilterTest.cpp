// Filters on tables: the filter text over stored records, the setters and
// what a failed change leaves, OnFilterRecord with the text, progress and
// the wait cursor, and FindFirst/FindNext/FindPrior/FindLast.
#include <gtest/gtest.h>

#include <stdexcept>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "platform/text/DateTime.h"
#include "platform/ports/ScreenCursor.h"

namespace quillo::testing {
namespace {

// "goods": ID Integer (index ByID), NAME String(20), SL Integer, A and B
// Boolean, RQ Date, DT DateTime, NOTE Memo.
TableSpec GoodsTable() {
  return {"goods",
          {{"ID", ftInteger, 0, 0},
           {"NAME", ftString, 20, 0},
           {"SL", ftInteger, 0, 0},
           {"A", ftBoolean, 0, 0},
           {"B", ftBoolean, 0, 0},
           {"RQ", ftDate, 0, 0},
           {"DT", ftDateTime, 0, 0},
           {"NOTE", ftMemo, 0, 0}},
          {{"ByID", 0, {"ID"}}, {"BySL", tiDescending, {"SL"}}}};
}

struct Good {
  int id;
  const char* name;
  int sl;
  bool a, b;
  TDateTime rq;
  TDateTime dt;
  const char* note;
};

const TDateTime kNoon = EncodeDate(2012, 5, 1) + EncodeTime(12, 0, 0, 0);

const Good kGoods[] = {
    {1, "abcdef", 3, false, false, EncodeDate(2012, 4, 30), kNoon, "plain"},
    {2, "abc", 7, true, false, EncodeDate(2012, 5, 1), kNoon + EncodeTime(0, 0, 0, 999), "中文备注"},
    {3, "XSFY", 9, false, true, EncodeDate(2012, 5, 2), kNoon + EncodeTime(0, 0, 1, 0), ""},
    {4, "abc*", 1, true, true, EncodeDate(2011, 1, 1), kNoon - 1, "note sf"},
    {5, "中文名", 6, false, false, EncodeDate(2013, 1, 1), kNoon, "中"},
};

class KelpTableFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = CreateDatabaseWith(dir, {GoodsTable()}, "test.kdb", password);
    auto t = Goods();
    for (const Good& g : kGoods) {
      t->Append();
      t->FieldByName("ID").SetAsInteger(g.id);
      t->FieldByName("NAME").SetAsString(g.name);
      t->FieldByName("SL").SetAsInteger(g.sl);
      t->FieldByName("A").SetAsBoolean(g.a);
      t->FieldByName("B").SetAsBoolean(g.b);
      t->FieldByName("RQ").SetAsDateTime(g.rq);
      t->FieldByName("DT").SetAsDateTime(g.dt);
      t->FieldByName("NOTE").SetAsString(g.note);
      t->Post();
    }
  }

  std::unique_ptr<TKelpTable> Goods(const std::string& index = "") {
    auto t = MakeTable(file, "goods", "Goods");
    if (!password.empty()) t->SetPassword(password);
    t->SetIndexName(index);
    t->Open();
    return t;
  }
  static std::vector<int> Ids(TKelpTable& t) {
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    return ids;
  }

  void CheckFilterTexts();

  TempFolder dir;
  std::string file;
  std::string password;
};

// The same records in an encrypted file.
class EncryptedKelpTableFilterTest : public KelpTableFilterTest {
 protected:
  void SetUp() override {
    password = "pw";
    KelpTableFilterTest::SetUp();
  }
};

TEST_F(KelpTableFilterTest, FilterTextsKeepTheRecordsTheyHoldFor) { CheckFilterTexts(); }
TEST_F(EncryptedKelpTableFilterTest, FilterTextsKeepTheRecordsTheyHoldFor) {
  ASSERT_EQ(ReadFile(file).find("XSFY"), std::string::npos);
  CheckFilterTexts();
}

void KelpTableFilterTest::CheckFilterTexts() {
  ScopedClock clock(EncodeDate(2026, 5, 6));
  struct Case {
    const char* text;
    TFilterOptions options;
    std::vector<int> ids;
  } cases[] = {
      {"NAME = 'abc*'", 0, {1, 2, 4}},
      {"NAME = 'abc*'", foNoPartialCompare, {4}},
      {"NAME LIKE '%sf%'", foCaseInsensitive, {3}},
      {"NAME LIKE '%sf%'", 0, {}},
      {"NAME LIKE '中%'", 0, {5}},
      {"NOT A AND NOT B", 0, {1, 5}},
      {"A = True", 0, {2, 4}},
      {"RQ >= '2012-05-01'", 0, {2, 3, 5}},
      {"RQ >= '5/1/12'", 0, {2, 3, 5}},
      {"DT = '2012-05-01 12:00:00'", 0, {1, 2, 5}},
      {"DT > '2012-05-01 12:00:00'", 0, {3}},
      {"ID IN (1, 2, 3)", 0, {1, 2, 3}},
      {"SL > 5 AND ID <> 3", 0, {2, 5}},
      {"NOTE LIKE '%备注'", 0, {2}},
      {"NOTE LIKE '%SF'", foCaseInsensitive, {4}},
      {"ID > 0", 0, {1, 2, 3, 4, 5}},
      {"ID > 99", 0, {}},
      // Key chains answered through ByID, and one term beyond the field's range.
      {"ID = 4 OR ID = 2 OR 9 = ID", 0, {2, 4}},
      {"ID = 4294967298", 0, {}},
      {"SL = 7 OR SL = 1", 0, {2, 4}},
  };
  auto t = Goods();
  t->SetFiltered(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->SetFilterOptions(c.options);
    t->SetFilter(c.text);
    EXPECT_EQ(Ids(*t), c.ids);
    EXPECT_EQ(t->RecordCount(), int(c.ids.size()));
  }
  t->SetFiltered(false);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 5}));
}

// A comparison that reads one field on both sides holds both values at once:
// long converted texts (not ASCII) show whether the first was kept.
TEST_F(KelpTableFilterTest, AFieldReadTwiceInOneComparisonKeepsBothValues) {
  auto t = Goods();
  for (int id : {6, 7}) {
    t->Append();
    t->FieldByName("ID").SetAsInteger(id);
    t->FieldByName("NAME").SetAsString(id == 6 ? "中文名称很长的货物名" : "长的货物名");
    t->FieldByName("NOTE").SetAsString(std::string(id == 6 ? "这是一段很长的中文备注，" : "备注") + " 结束 ");
    t->Post();
  }
  t->SetFiltered(true);
  for (const char* text : {"NAME = NAME", "NOTE = NOTE", "NOTE <= NOTE", "TRIM(NOTE) <> NOTE OR ID < 6",
                           "NAME >= NAME AND NOTE >= NOTE"}) {
    SCOPED_TRACE(text);
    t->SetFilter(text);
    EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  }
  for (const char* text : {"NAME <> NAME", "NOTE <> NOTE", "NOTE < NOTE", "TRIM(NOTE) = NOTE AND ID >= 6"}) {
    SCOPED_TRACE(text);
    t->SetFilter(text);
    EXPECT_EQ(Ids(*t), std::vector<int>{});
  }
}

TEST_F(KelpTableFilterTest, ParseErrorsLeaveTextAndRecordsAsTheyWere) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"ID = 1 = 2", "Filter expression incorrectly terminated"},
      {"NAME = 'abc", "Unterminated string constant"},
      {"ID IN ()", "IN predicate list may not be empty"},
      {"A > False", "Type mismatch in expression"},
      {"SL + 1", "Type mismatch in expression"},
      {"NOPE = 1", "Goods: Field 'NOPE' not found"},
  };
  auto t = Goods();
  t->SetFilter("SL > 5");
  t->SetFiltered(true);
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { t->SetFilter(c.text); }), c.message);
    EXPECT_EQ(t->Filter(), "SL > 5");
    EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 5}));
  }
  // On a closed dataset the text is only stored; the open that applies it
  // reports the error and shows no record.
  t->Close();
  t->SetFilter("ID = 1 = 2");
  EXPECT_EQ(ErrorOf([&] { t->Open(); }), "Filter expression incorrectly terminated");
  EXPECT_EQ(t->RecordCount(), 0);
}

// An open holds the file's lock once from catching up with other writers to
// its first record; no handler runs under it, and a narrowed open shows the
// first record that passes.
TEST_F(KelpTableFilterTest, OpeningShowsTheFirstPassingRecordAndRunsNoHandlerUnderTheLock) {
  auto held = Goods();  // the table I/O loaded already: the open catches up
  struct Case {
    const char* filter;
    int firstId;  // 0: no record
  };
  for (const Case& c : {Case{"", 1}, Case{"SL > 5", 2}, Case{"SL > 100", 0}}) {
    SCOPED_TRACE(c.filter);
    auto t = MakeTable(file, "goods", "Goods");
    if (!password.empty()) t->SetPassword(password);
    t->SetIndexName("ByID");
    t->SetFilter(c.filter);
    t->SetFiltered(true);
    int underLock = 0, filtered = 0;
    auto locked = [&](TDataSet&) { underLock += held->Database()->FileIO()->LockHeld(); };
    t->BeforeOpen = locked;
    t->AfterOpen = locked;
    t->AfterScroll = locked;
    t->OnFilterRecord = [&](TDataSet& ds, bool&) {
      ++filtered;
      locked(ds);
    };
    t->Open();
    EXPECT_EQ(underLock, 0);
    EXPECT_GT(filtered, 0);
    EXPECT_FALSE(t->Database()->FileIO()->LockHeld());
    EXPECT_EQ(t->Database(), held->Database());
    EXPECT_EQ(t->IsEmpty() ? 0 : t->FieldByName("ID").AsInteger(), c.firstId);
    EXPECT_TRUE(t->Bof());
  }
}

TEST_F(KelpTableFilterTest, PassFailingMidwayKeepsTheRecordsShownBefore) {
  auto t = Goods("ByID");
  t->SetFilter("SL > 5");
  t->SetFiltered(true);
  t->Last();
  int calls = 0;
  bool failing = true;
  t->OnFilterRecord = [&](TDataSet&, bool&) {
    if (failing && ++calls == 3) throw EDatabaseError("Lock time-out");
  };
  // A new text: the old one comes back, the new options stay.
  EXPECT_EQ(ErrorOf([&] { t->SetFilter("SL < 5"); }), "Lock time-out");
  EXPECT_EQ(t->Filter(), "SL > 5");
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 5}));
  calls = 0;
  EXPECT_EQ(ErrorOf([&] { t->SetFilterOptions(foCaseInsensitive); }), "Lock time-out");
  EXPECT_EQ(t->FilterOptions(), TFilterOptions(foCaseInsensitive));
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 5}));
  // A refresh.
  calls = 0;
  EXPECT_EQ(ErrorOf([&] { t->Refresh(); }), "Lock time-out");
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(t->Filtered());
  // Switching on: Filtered stays off with every record.
  t->SetFiltered(false);
  calls = 0;
  EXPECT_EQ(ErrorOf([&] { t->SetFiltered(true); }), "Lock time-out");
  EXPECT_FALSE(t->Filtered());
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(t->State(), dsBrowse);
  failing = false;
  t->SetFiltered(true);
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 5}));
}

TEST_F(KelpTableFilterTest, OnFilterRecordComesFirstAndTheTextDecidesWhatItAccepts) {
  auto t = Goods();
  std::vector<int> seen;
  t->OnFilterRecord = [&](TDataSet& ds, bool& accept) {
    EXPECT_EQ(ds.State(), dsFilter);
    seen.push_back(ds.FieldByName("ID").AsInteger());
    accept = ds.FieldByName("ID").AsInteger() != 2;
  };
  t->SetFilter("SL > 5");
  t->SetFiltered(true);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Ids(*t), (std::vector<int>{3, 5}));
  // Without a text the handler alone decides.
  t->SetFilter("");
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3, 4, 5}));
}

TEST_F(KelpTableFilterTest, PassReportsProgressAndShowsTheWaitCursor) {
  auto t = Goods();
  std::vector<int> percents;
  std::vector<TCursor> cursors, cursorsDuringPass;
  auto previous = SetScreenCursorHandler([&](TCursor c) { cursors.push_back(c); });
  t->OnFilterProgress = [&](TKelpTable& sender, int percent) {
    EXPECT_EQ(&sender, t.get());
    cursorsDuringPass.push_back(ScreenCursor());
    percents.push_back(percent);
  };
  t->SetFilter("SL > 5");
  t->SetFiltered(true);
  EXPECT_EQ(percents, (std::vector<int>{0, 20, 40, 60, 80}));
  EXPECT_EQ(cursors, (std::vector<TCursor>{crSQLWait, crDefault}));
  EXPECT_EQ(cursorsDuringPass, std::vector<TCursor>(5, crSQLWait));
  // The session can turn the wait cursor off.
  cursors.clear();
  t->GetDBSession()->SetSQLHourGlass(false);
  t->Refresh();
  EXPECT_TRUE(cursors.empty());
  EXPECT_EQ(percents.size(), 10u);
  t->GetDBSession()->SetSQLHourGlass(true);
  SetScreenCursorHandler(previous);
}

TEST_F(KelpTableFilterTest, FindWalksTheRecordTestWhetherFilteredOrNot) {
  auto t = Goods();
  t->SetFilter("SL > 5");
  ASSERT_FALSE(t->Filtered());
  std::vector<int> found;
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet&) { ++scrolls; };
  for (bool more = t->FindFirst(); more; more = t->FindNext()) found.push_back(t->FieldByName("ID").AsInteger());
  EXPECT_EQ(found, (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(scrolls, 3);
  // FindNext after the last match: false, still on it.
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
  EXPECT_EQ(t->RecordCount(), 5);
  ASSERT_TRUE(t->FindLast());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
  ASSERT_TRUE(t->FindPrior());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);
  ASSERT_TRUE(t->FindPrior());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  EXPECT_FALSE(t->FindPrior());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  t->SetFilter("ID > 99");
  EXPECT_FALSE(t->FindFirst());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
}

TEST_F(KelpTableFilterTest, AFilterReadingTheClockSeesTheClockOfEachSearchAndRefresh) {
  // A filter text is parsed once per change, but GETDATE stands for the
  // moment of each search and each refresh, as if parsed again.
  auto t = Goods("ByID");
  t->SetFilter("RQ >= GETDATE()");
  {
    ScopedClock clock(EncodeDate(2012, 5, 2));
    ASSERT_TRUE(t->FindFirst());
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);
    t->SetFiltered(true);
    EXPECT_EQ(Ids(*t), (std::vector<int>{3, 5}));
  }
  ScopedClock later(EncodeDate(2012, 6, 1));
  t->Refresh();
  EXPECT_EQ(Ids(*t), (std::vector<int>{5}));
  t->SetFiltered(false);
  ASSERT_TRUE(t->FindFirst());
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 5);
}

TEST_F(KelpTableFilterTest, CalculatedFieldsAreOperandsAsComputedForEachRecord) {
  auto t = MakeTable(file, "goods", "Goods");
  t->Fields().Add(std::make_unique<TIntegerField>("ID"));
  t->Fields().Add(std::make_unique<TIntegerField>("SL"));
  TField& label = t->Fields().Add(std::make_unique<TStringField>("LABEL", 30));
  label.SetFieldKind(TFieldKind::fkCalculated);
  t->OnCalcFields = [](TDataSet& d) {
    d.FieldByName("LABEL").SetAsString("货" + d.FieldByName("SL").AsString());
  };
  t->Open();
  t->SetFilter("LABEL LIKE '货_' AND ID > 1");
  t->SetFiltered(true);
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 4, 5}));
  t->SetFilter("LABEL = '货9' OR LABEL = '货1'");
  EXPECT_EQ(Ids(*t), (std::vector<int>{3, 4}));
}

// Bounds on a DateTime field led by an index (descending, as the order
// table's collection time, or ascending) keep exactly what a scan of every
// record keeps, in the list's order: times next to midnight, bounds with a
// time of day, strict and loose, the constant on either side.
TEST(KelpTableDateTimeBounds, TheIndexKeepsWhatAScanKeeps) {
  TempFolder dir;
  const TDateTime base = EncodeDate(2026, 3, 1);
  const std::string file = CreateDatabaseWith(
      dir, {{"stamps",
             {{"N", ftInteger, 0, 0}, {"DT", ftDateTime, 0, 0}, {"UP", ftDateTime, 0, 0}, {"NOTE", ftString, 10, 0}},
             {{"ByN", 0, {"N"}}, {"ByDTDown", tiDescending, {"DT"}}, {"ByUP", 0, {"UP"}}}}});
  {
    auto t = MakeTable(file, "stamps", "Fill");
    t->Open();
    // 40 days, three stamps a day: just after midnight, noon, just before the next midnight.
    const TDateTime times[] = {EncodeTime(0, 0, 0, 400), EncodeTime(12, 0, 0, 0), EncodeTime(23, 59, 59, 600)};
    int n = 0;
    for (int day = 0; day < 40; ++day)
      for (TDateTime time : times) {
        t->Append();
        t->FieldByName("N").SetAsInteger(++n);
        t->FieldByName("DT").SetAsDateTime(base + day + time);
        t->FieldByName("UP").SetAsDateTime(base + (39 - day) + time);
        t->FieldByName("NOTE").SetAsString(n % 2 ? "odd" : "even");
        t->Post();
      }
  }
  const char* const filters[] = {
      "DT >= '2026-03-05' AND DT <= '2026-03-08'",
      "(DT>='2026-03-05' AND DT<='2026-03-08')\r\nAND (NOTE LIKE '%o%')",
      "DT > '2026-03-05 12:00:00' AND DT < '2026-03-07 00:00:00.400'",
      "DT >= '2026-03-05 23:59:59' AND DT <= '2026-03-06 00:00:01'",
      "'2026-03-10' >= DT AND '2026-03-09' < DT",
      "DT = '2026-03-12 12:00:00'",
      "DT >= '2026-03-08' AND DT <= '2026-03-07'",
      "DT >= '2026-02-01' AND DT <= '2026-03-02'",
      "DT >= '2026-04-08' AND DT <= '2026-05-01'",
      "UP >= '2026-03-05' AND UP < '2026-03-09' AND NOTE = 'even'",
  };
  for (const char* index : {"ByN", "ByDTDown", ""}) {
    auto indexed = MakeTable(file, "stamps", "Indexed");
    auto scanned = MakeTable(file, "stamps", "Scanned");
    scanned->OnFilterRecord = [](TDataSet&, bool&) {};  // every record read and tested
    for (auto* t : {indexed.get(), scanned.get()}) {
      t->SetIndexName(index);
      t->Open();
      t->SetFiltered(true);
    }
    for (const char* text : filters) {
      SCOPED_TRACE(std::string(text) + " [" + index + "]");
      std::vector<std::vector<int>> kept;
      for (auto* t : {indexed.get(), scanned.get()}) {
        t->SetFilter(text);
        std::vector<int> numbers;
        for (t->First(); !t->Eof(); t->Next()) numbers.push_back(t->FieldByName("N").AsInteger());
        kept.push_back(numbers);
      }
      EXPECT_EQ(kept[0], kept[1]);
    }
  }
}

}  // namespace
}  // namespace quillo::testing
