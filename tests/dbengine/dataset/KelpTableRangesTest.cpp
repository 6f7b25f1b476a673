// Index choice, master/detail ranges and their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "platform/data/DataSource.h"

namespace quillo::testing {
namespace {

// The master table has an AutoInc ID and a BH text under a unique index; detail datasets are
// matched to its current BH through SetMasterFields("BH").
TableSpec MasterSpec() {
  return {"fhm", {{"ID", ftAutoInc, 0, 0}, {"BH", ftString, 20, 0}}, {{"BH_Index", tiUnique, {"BH"}}}};
}

// Detail lines with an ascending and a descending index led by the order number.
TableSpec DetailSpec() {
  // Both detail indexes are keyed on (BH, XH), so lines of one BH come out by XH ascending under
  // BH_Index and by XH descending under BH_Desc; the tests reverse their expected lists for
  // BH_Desc.
  return {"fhd",
          {{"ID", ftAutoInc, 0, 0}, {"BH", ftString, 20, 0}, {"XH", ftInteger, 0, 0}, {"SL", ftInteger, 0, 0}},
          {{"BH_Index", 0, {"BH", "XH"}}, {"BH_Desc", tiDescending, {"BH", "XH"}}}};
}

using Line = std::pair<std::string, int>;

// Each test gets a fresh database in its own temp folder, holding the master, the detail and
// People tables, filled with four masters and nine lines.
class KelpTableRangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = CreateDatabaseWith(dir, {MasterSpec(), DetailSpec(), PeopleTable()});
    auto m = MakeTable(file, "fhm", "Fill");
    m->Open();
    // The masters are appended out of key order, so their physical order differs from BH_Index
    // order.
    for (const char* bh : {"A02", "A01", "A04", "A03"}) {
      m->Append();
      m->FieldByName("BH").SetAsString(bh);
      m->Post();
    }
    auto d = MakeTable(file, "fhd", "FillLines");
    d->Open();
    // Out of order on purpose; A03 has no lines, B09 has no order.
    const Line lines[] = {{"A02", 2}, {"A01", 3}, {"A04", 1}, {"A01", 1}, {"B09", 1},
                          {"A02", 1}, {"A01", 2}, {"A04", 2}, {"A02", 3}};
    // Nine lines in all: three each for A01 and A02, two for A04 and one for B09. The ApplyRange
    // test counts these nine when no range keys are set.
    for (const auto& [bh, xh] : lines) {
      d->Append();
      d->FieldByName("BH").SetAsString(bh);
      d->FieldByName("XH").SetAsInteger(xh);
      d->FieldByName("SL").SetAsInteger(xh * 3);
      d->Post();
    }
  }

  // Walks from First to Eof collecting (BH, XH), so the result reflects the current range, filter
  // and index order; it leaves the cursor at Eof.
  static std::vector<Line> Shown(TKelpTable& t) {
    std::vector<Line> out;
    for (t.First(); !t.Eof(); t.Next()) out.emplace_back(t.FieldByName("BH").AsString(), t.FieldByName("XH").AsInteger());
    return out;
  }

  TempFolder dir;
  std::string file;
};

TEST_F(KelpTableRangesTest, MasterScrollShowsExactlyTheDetailRowsOfItsKey) {
  // Lists the nine lines in BH_Index order. For each master BH the expected rows are the slice
  // with that BH, reversed under BH_Desc: for A01 that gives (A01,1),(A01,2),(A01,3), or the same
  // three in reverse.
  const std::vector<Line> all = {{"A01", 1}, {"A01", 2}, {"A01", 3}, {"A02", 1}, {"A02", 2},
                                 {"A02", 3}, {"A04", 1}, {"A04", 2}, {"B09", 1}};
  for (const char* index : {"BH_Index", "BH_Desc"}) {
    SCOPED_TRACE(index);
    // The same flag decides which dataset opens first, so each opening order is run once.
    const bool descending = std::string(index) == "BH_Desc";
    auto master = MakeTable(file, "fhm", "Master");
    master->SetIndexName("BH_Index");
    TDataSource source;
    source.SetDataSet(master.get());
    auto detail = MakeTable(file, "fhd", "Detail");
    detail->SetIndexName(index);
    detail->SetMasterSource(&source);
    detail->SetMasterFields("BH");
    // Either may open first.
    if (descending) detail->Open();
    master->Open();
    if (!descending) detail->Open();
    // Each master scroll re-ranges the detail. A03 expects an empty list because it has no lines,
    // and B09 never shows because no master carries it.
    for (master->First(); !master->Eof(); master->Next()) {
      const std::string bh = master->FieldByName("BH").AsString();
      std::vector<Line> expected;
      std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [&](const Line& l) { return l.first == bh; });
      if (descending) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Shown(*detail), expected) << bh;
      EXPECT_TRUE(detail->RangeActive());
    }
    // The master closing ends the range: every line again.
    master->Close();
    // Under BH_Desc the unranged list is `all` reversed, so it starts at (B09,1).
    EXPECT_FALSE(detail->RangeActive());
    std::vector<Line> every = all;
    if (descending) std::reverse(every.begin(), every.end());
    EXPECT_EQ(Shown(*detail), every);
  }
}

// Runs of equal keys of many lengths, at the start, inside and at the end of
// the index: each master shows its whole run and nothing of its neighbours'.
TEST_F(KelpTableRangesTest, RangesCoverRunsOfEveryLengthAnywhereInTheIndex) {
  // The run lengths range from 0 to 33. "0A" sorts before every C key and "ZZ" after D01, which
  // puts runs at both ends of the index. C08 has no lines and must show an empty list.
  const std::pair<const char*, int> runs[] = {{"0A", 9},  {"C01", 1}, {"C02", 2},  {"C03", 4},  {"C04", 5},
                                              {"C05", 7}, {"C06", 8}, {"C07", 16}, {"C08", 0},  {"C09", 17},
                                              {"C10", 3}, {"C11", 33}, {"D01", 6}, {"ZZ", 12}};
  {
    auto m = MakeTable(file, "fhm", "Runs");
    m->Open();
    for (const auto& [bh, n] : runs) {
      m->Append();
      m->FieldByName("BH").SetAsString(bh);
      m->Post();
    }
    auto d = MakeTable(file, "fhd", "RunLines");
    d->Open();
    for (int round = 0; round < 40; ++round)  // interleaved, so no run is contiguous in the file
      for (const auto& [bh, n] : runs)
        if (round < n) {
          d->Append();
          d->FieldByName("BH").SetAsString(bh);
          d->FieldByName("XH").SetAsInteger(round);
          d->Post();
        }
  }
  for (const char* index : {"BH_Index", "BH_Desc"}) {
    SCOPED_TRACE(index);
    auto master = MakeTable(file, "fhm", "Master");
    master->SetIndexName("BH_Index");
    master->Open();
    TDataSource source;
    source.SetDataSet(master.get());
    auto detail = MakeTable(file, "fhd", "Detail");
    detail->SetIndexName(index);
    detail->SetMasterSource(&source);
    detail->SetMasterFields("BH");
    detail->Open();
    for (const auto& [bh, n] : runs) {
      ASSERT_TRUE(master->Locate("BH", Variant(bh), 0)) << bh;
      std::vector<Line> expected;
      for (int x = 0; x < n; ++x) expected.emplace_back(bh, x);
      if (std::string(index) == "BH_Desc") std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Shown(*detail), expected) << bh;
    }
  }
}

TEST_F(KelpTableRangesTest, DetailFollowsIndexSwitchAndRefreshKeepsTheRange) {
  auto master = MakeTable(file, "fhm", "Master");
  master->SetIndexName("BH_Index");
  master->Open();
  // The master already sits on A02 before the detail opens, so the detail opens already ranged to
  // A02.
  master->Locate("BH", Variant("A02"), 0);
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail = MakeTable(file, "fhd", "Detail");
  detail->SetIndexName("BH_Index");
  detail->SetFiltered(true);  // a master range switches the filter off
  detail->SetMasterSource(&source);
  detail->SetMasterFields("BH");
  detail->Open();
  EXPECT_FALSE(detail->Filtered());
  EXPECT_EQ(Shown(*detail), (std::vector<Line>{{"A02", 1}, {"A02", 2}, {"A02", 3}}));
  // The lower-case name still selects BH_Desc. The A02 range stays in force and only the order
  // flips.
  detail->SetIndexName("bh_desc");
  EXPECT_EQ(Shown(*detail), (std::vector<Line>{{"A02", 3}, {"A02", 2}, {"A02", 1}}));

  // A line added through another dataset shows after a refresh, inside the range.
  auto other = MakeTable(file, "fhd", "Other");
  other->Open();
  // A02/4 falls inside the range. A05/1 has no master and stays outside it.
  for (const Line& l : {Line{"A02", 4}, Line{"A05", 1}}) {
    other->Append();
    other->FieldByName("BH").SetAsString(l.first);
    other->FieldByName("XH").SetAsInteger(l.second);
    other->Post();
  }
  // Refresh reloads the lines and applies the A02 range again, so the new line shows first in
  // descending order.
  detail->Refresh();
  EXPECT_EQ(Shown(*detail), (std::vector<Line>{{"A02", 4}, {"A02", 3}, {"A02", 2}, {"A02", 1}}));
  // A line appended through the detail itself stays in view.
  detail->Append();
  detail->FieldByName("BH").SetAsString("A02");
  detail->FieldByName("XH").SetAsInteger(0);
  detail->Post();
  // The line appended through the detail carries BH A02, so it stays inside the range: the four
  // earlier A02 lines plus this one make five.
  EXPECT_EQ(detail->RecordCount(), 5);
}

TEST_F(KelpTableRangesTest, IndexNameIgnoresCaseAndFallsBackToPrimaryOrPhysicalOrder) {
  struct Case {
    const char* table;
    const char* indexName;
    int expected;
  };
  // fhd: 0 = the AutoInc primary index, 1 = BH_Index; People has no primary index.
  const Case cases[] = {{"fhd", "bh_index", 1}, {"fhd", "BH_INDEX", 1}, {"fhd", "nosuch", 0},
                        {"fhd", "", 0},         {"People", "nosuch", -1}, {"People", "byname", 0}};
  for (const Case& c : cases) {
    auto t = MakeTable(file, c.table, "T");
    t->SetIndexName(c.indexName);
    t->Open();
    EXPECT_EQ(t->CurrentIndex(), c.expected) << c.table << " " << c.indexName;
    // The table first switches away to BH_Index, so the next call really changes the index on an
    // open table instead of repeating the same name.
    t->SetIndexName("BH_Index");
    t->SetIndexName(c.indexName);  // switching on an open table alike
    EXPECT_EQ(t->CurrentIndex(), c.expected) << c.table << " " << c.indexName;
  }
}

TEST_F(KelpTableRangesTest, SwitchingTheIndexOfAnOpenTableGoesToItsFirstRecord) {
  auto t = MakeTable(file, "fhd", "T");
  t->SetIndexName("BH_Index");
  t->Open();
  // The cursor starts in the middle of the list, at (A02,2).
  ASSERT_TRUE(t->Locate("BH;XH", VarArrayOf({Variant("A02"), Variant(2)}), 0));
  int scrolls = 0;
  t->AfterScroll = [&](TDataSet&) { ++scrolls; };
  // After the switch the cursor is at record 1 under BH_Desc, which is B09, and AfterScroll has
  // fired exactly once.
  t->SetIndexName("BH_Desc");
  EXPECT_EQ(t->RecNo(), 1);
  EXPECT_EQ(t->FieldByName("BH").AsString(), "B09");
  EXPECT_EQ(scrolls, 1);
  t->SetIndexName("");  // the primary index: records in the order they came
  EXPECT_EQ(t->RecNo(), 1);
  // In physical order the first record is (A02,2), the first line SetUp appended.
  EXPECT_EQ(t->FieldByName("BH").AsString(), "A02");
  EXPECT_EQ(t->FieldByName("XH").AsInteger(), 2);
}

TEST_F(KelpTableRangesTest, ApplyRangeNarrowsAfreshOrRefusesPhysicalOrder) {
  auto master = MakeTable(file, "fhm", "Master");
  master->SetIndexName("BH_Index");
  master->Open();
  master->Locate("BH", Variant("A01"), 0);
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail = MakeTable(file, "fhd", "Detail");
  detail->SetIndexName("BH_Index");
  detail->SetMasterSource(&source);
  detail->SetMasterFields("BH");
  detail->Open();
  // The cursor goes to the last A01 line; ApplyRange then starts afresh at record 1 rather than
  // keeping that position.
  detail->Last();
  detail->ApplyRange();
  EXPECT_TRUE(detail->RangeActive());
  EXPECT_EQ(detail->RecNo(), 1);
  EXPECT_EQ(Shown(*detail), (std::vector<Line>{{"A01", 1}, {"A01", 2}, {"A01", 3}}));

  // Without range keys the range is the whole index.
  auto all = MakeTable(file, "fhd", "All");
  all->SetIndexName("BH_Index");
  all->Open();
  all->ApplyRange();
  // With no range keys, all nine lines count, including B09, which has no master.
  EXPECT_EQ(all->RecordCount(), 9);

  auto people = MakeTable(file, "People", "People");
  people->Open();
  ASSERT_EQ(people->CurrentIndex(), -1);
  // The message is prefixed with the dataset's own name.
  EXPECT_EQ(ErrorOf([&] { people->ApplyRange(); }), "People: No index currently active");
}

TEST_F(KelpTableRangesTest, LinkErrorsLeaveTheLinkAsItWas) {
  auto master = MakeTable(file, "fhm", "Master");
  master->Open();
  TDataSource masterSource;
  masterSource.SetDataSet(master.get());
  auto detail = MakeTable(file, "fhd", "Detail");
  detail->SetIndexName("BH_Index");
  detail->SetMasterSource(&masterSource);
  detail->SetMasterFields("BH");
  detail->Open();

  // An unknown master field raises EDatabaseError, and MasterFields keeps its earlier "BH".
  try {
    detail->SetMasterFields("NOSUCH");
    FAIL() << "no error";
  } catch (const EDatabaseError&) {
  }
  EXPECT_EQ(detail->MasterFields(), "BH");

  TDataSource detailSource;
  detailSource.SetDataSet(detail.get());
  for (TDataSource* circular : {&detailSource}) {
    try {
      // A refused SetMasterSource leaves the master with no source, as it had before the call.
      master->SetMasterSource(circular);  // master would follow its own detail
      FAIL() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Master: Circular datalinks are not allowed");
    }
    EXPECT_EQ(master->MasterSource(), nullptr);
  }
  try {
    // A detail following its own data source is refused as circular too, and it keeps
    // masterSource.
    detail->SetMasterSource(&detailSource);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Detail: Circular datalinks are not allowed");
  }
  EXPECT_EQ(detail->MasterSource(), &masterSource);

  // A range on an index that is then switched to physical order cannot be
  // applied again.
  auto people = MakeTable(file, "People", "People");
  // People opens ranged on ByName by the master's current BH.
  people->SetIndexName("ByName");
  people->SetMasterSource(&masterSource);
  people->SetMasterFields("BH");
  people->Open();
  EXPECT_TRUE(people->RangeActive());
  people->SetIndexName("nosuch");  // no primary index: physical order
  EXPECT_EQ(people->CurrentIndex(), -1);
  // Refresh applies the range again, which needs an index, so it fails with the same message
  // ApplyRange gives.
  EXPECT_EQ(ErrorOf([&] { people->Refresh(); }), "People: No index currently active");
}

}  // namespace
}  // namespace quillo::testing
