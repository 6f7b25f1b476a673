// A grid's footers (the sum list) over the two datasets the program lists
// in grids: an in-memory dataset and a filtered, index-ordered table. Each
// step is checked against a walk of the records; single writes must be
// followed without a full pass, everything else with exactly the passes it
// needs, and the cursor must stay where the step left it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"

namespace quillo::testing {
namespace {

TableSpec OrdersTable() {
  return {"orders",
          {{"ID", ftInteger, 0, 0}, {"KIND", ftString, 4, 0}, {"SJE", ftFloat, 0, 0}, {"SYF", ftFloat, 0, 0}},
          {{"ByID", 0, {"ID"}}}};
}

struct Row {
  int id;
  const char* kind;
  double je;
  double yf;  // < 0: no value
};

// Stored in an order the ID index changes; kinds A are listed at first.
const Row kRows[] = {{5, "A", 10, 1}, {2, "B", 20, 2}, {9, "A", 30, -1}, {1, "A", 0.5, 4}, {7, "C", 100, 5},
                     {3, "A", 2.25, 6}};

void Fill(TDataSet& ds) {
  for (const Row& r : kRows) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(r.id);
    ds.FieldByName("KIND").SetAsString(r.kind);
    ds.FieldByName("SJE").SetAsFloat(r.je);
    if (r.yf >= 0) ds.FieldByName("SYF").SetAsFloat(r.yf);
    ds.Post();
  }
}

// The two datasets, closed, holding kRows, ordered by ID and filtered to kind A.
struct Listing {
  virtual ~Listing() = default;
  virtual TDataSet& DataSet() = 0;
};

struct MemoryListing : Listing {
  TMemoryDataSet ds;
  MemoryListing() {
    ds.SetName("Orders");
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("KIND", ftString, 4);
    ds.FieldDefs().Add("SJE", ftFloat);
    ds.FieldDefs().Add("SYF", ftFloat);
    ds.CreateDataSet();
    Fill(ds);
    ds.SetIndexFieldNames("ID");
    ds.SetFilter("KIND='A'");
    ds.SetFiltered(true);
    ds.Close();
  }
  TDataSet& DataSet() override { return ds; }
};

struct TableListing : Listing {
  TempFolder dir;
  std::unique_ptr<TKelpTable> table;
  TableListing() {
    const std::string file = CreateDatabaseWith(dir, {OrdersTable()});
    table = MakeTable(file, "orders", "Orders");
    table->Open();
    Fill(*table);
    table->Close();
    table->SetIndexName("ByID");
    table->SetFilter("KIND='A'");
    table->SetFiltered(true);
  }
  TDataSet& DataSet() override { return *table; }
};

struct Totals {
  double je = 0, yf = 0;
  int count = 0;
};

// A walk of the listed records, the grid kept out of it; the cursor goes back.
Totals Walk(TDataSet& ds, TDataSource& source) {
  Totals t;
  if (!ds.Active()) return t;
  source.SetEnabled(false);
  const TBookmark at = ds.GetBookmark();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    t.je += ds.FieldByName("SJE").AsFloat();
    if (!ds.FieldByName("SYF").IsNull()) t.yf += ds.FieldByName("SYF").AsFloat();
    ++t.count;
  }
  if (!at.empty()) ds.GotoBookmark(at);
  source.SetEnabled(true);
  return t;
}

int CurrentId(TDataSet& ds) { return ds.Active() && !ds.IsEmpty() ? ds.FieldByName("ID").AsInteger() : -1; }

// Runs check over each listing (closed, holding kRows) with a grid of live
// footers on it: column 0 counts the rows as "合计:0 条", SJE and SYF are
// summed.
void ForBothListingsWithFooters(const std::function<void(TDataSet&, TDataSource&, TDBGridState&)>& check) {
  const std::function<std::unique_ptr<Listing>()> makers[] = {
      [] { return std::make_unique<MemoryListing>(); }, [] { return std::make_unique<TableListing>(); }};
  for (const auto& make : makers) {
    std::unique_ptr<Listing> listing = make();
    TDataSet& ds = listing->DataSet();
    SCOPED_TRACE(dynamic_cast<TKelpTable*>(&ds) ? "table" : "memory");
    TDataSource source;
    source.SetDataSet(&ds);
    TDBGridState grid(nullptr, "DBGridEh1");
    grid.AddColumn("ID", "编号");
    grid.AddFooter("ID", TFooterValueType::Count);
    grid.EditLayout([](TGridLayout& l) { l.Columns[0].Footer.DisplayFormat = "合计:0 条"; });
    grid.AddFooter("SJE", TFooterValueType::Sum);
    grid.AddFooter("SYF", TFooterValueType::Sum);
    grid.SetLiveFooters(true);
    grid.SetDataSource(&source);
    check(ds, source, grid);
  }
}


TEST(GridFooters, FollowOpensFiltersWritesDisabledLoopsAndCloseOverBothDatasets) {
  ForBothListingsWithFooters([](TDataSet& ds, TDataSource& source, TDBGridState& grid) {
    struct Step {
      const char* what;
      std::function<void()> act;
      int passes;      // full passes the step may cost; -1: not counted
      int currentId;   // the record current afterwards; 0: not checked
    };
    auto setAmount = [&](double je) {
      ds.Edit();
      ds.FieldByName("SJE").SetAsFloat(je);
      ds.Post();
    };
    const Step steps[] = {
        {"open", [&] { ds.Open(); }, 1, 1},
        {"filter change", [&] { ds.SetFilter("KIND='A' OR KIND='B'"); }, 1, 1},
        {"locate", [&] { ds.Locate("ID", Variant(5), {}); }, 0, 5},
        {"record number", [&] { ds.SetRecNo(3); }, 0, 3},
        {"bookmark", [&] { const TBookmark b = ds.GetBookmark(); ds.SetRecNo(1); ds.GotoBookmark(b); }, 0, 3},
        {"find next", [&] { ds.SetRecNo(1); ds.FindNext(); }, 0, 2},
        {"post of a changed amount", [&] { setAmount(25); }, 0, 2},
        {"insert with no freight (adds 0)",
         [&] {
           ds.Append();
           ds.FieldByName("ID").SetAsInteger(4);
           ds.FieldByName("KIND").SetAsString("A");
           ds.FieldByName("SJE").SetAsFloat(7);
           ds.Post();
         },
         0, 4},
        {"cancelled edit", [&] { ds.Edit(); ds.FieldByName("SJE").SetAsFloat(999); ds.Cancel(); }, 0, 4},
        {"delete", [&] { ds.Delete(); }, 0, 0},
        {"disabled loop of posts",
         [&] {
           ds.DisableControls();
           for (ds.First(); !ds.Eof(); ds.Next()) setAmount(ds.FieldByName("SJE").AsFloat() + 1);
           ds.First();
           ds.EnableControls();
         },
         1, 1},
        {"switched off and on", [&] { grid.SetLiveFooters(false); grid.SetLiveFooters(true); }, 1, 1},
        {"grid loop writing no summed field",
         [&] {
           grid.BeginUpdate();
           for (ds.First(); !ds.Eof(); ds.Next()) {
             ds.Edit();
             ds.FieldByName("KIND").SetAsString("B");
             ds.Post();
           }
           ds.First();
           grid.EndUpdateKeepingSums();
         },
         0, 1},
        {"grid loop writing no summed field that takes a record out",
         [&] {
           grid.BeginUpdate();
           ds.Last();
           ds.Edit();
           ds.FieldByName("KIND").SetAsString("C");
           ds.Post();
           ds.First();
           grid.EndUpdateKeepingSums();
         },
         -1, 1},  // a table lists the record until it is read again; either way the sums hold
        {"post that takes the record out of the filter", [&] { ds.Edit(); ds.FieldByName("KIND").SetAsString("C"); ds.Post(); }, -1, 0},
        {"refresh", [&] { ds.Refresh(); }, 1, 0},
        {"close", [&] { ds.Close(); }, 0, -1},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const int before = grid.FooterPasses();
      step.act();
      const int passes = grid.FooterPasses() - before;
      const int current = CurrentId(ds);
      // The footers as the step left them: the walk's disabling of the source takes them again.
      const double je = grid.FooterSum("SJE"), yf = grid.FooterSum("SYF");
      const double count = grid.Layout().Columns[0].Footer.Value;
      const Totals want = Walk(ds, source);
      EXPECT_DOUBLE_EQ(je, want.je);
      EXPECT_DOUBLE_EQ(yf, want.yf);
      EXPECT_EQ(count, want.count);
      if (step.passes >= 0) {
        EXPECT_EQ(passes, step.passes);
      }
      if (step.currentId != 0) {
        EXPECT_EQ(current, step.currentId);
      }
      EXPECT_EQ(grid.FooterParams(0).Text, ds.Active() ? "合计:" + std::to_string(want.count) + " 条" : "");
    }
  });
}

// The totals a full pass reads, taken without the grid hearing of it.
Totals Peeked(TDataSet& ds) {
  Totals t;
  if (!ds.Active()) return t;
  TField& je = ds.FieldByName("SJE");
  TField& yf = ds.FieldByName("SYF");
  t.count = ds.PeekRecords(1, ds.RecordCount(), [&](int) {
    t.je += je.AsFloat();
    if (!yf.IsNull()) t.yf += yf.AsFloat();
  });
  return t;
}

TEST(GridFooters, RandomCursorMovesAndWritesShowWhatAFullPassShows) {
  ForBothListingsWithFooters([](TDataSet& ds, TDataSource&, TDBGridState& grid) {
    ds.Open();
    std::mt19937 random(57);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* const kinds[] = {"A", "B", "C"};
    int nextId = 100;
    int moves = 0;
    for (int step = 0; step < 400; ++step) {
      const int count = ds.RecordCount();
      const int what = pick(11);
      const int passesBefore = grid.FooterPasses();
      SCOPED_TRACE("step " + std::to_string(step) + ", action " + std::to_string(what));
      switch (what) {
        case 0: if (count > 0) ds.SetRecNo(1 + pick(count)); break;
        case 1: ds.Locate("KIND", Variant(std::string(kinds[pick(3)])), {}); break;
        case 2: ds.FindPrior(); break;
        case 3: ds.Locate("ID", Variant(pick(nextId)), {}); break;
        case 4: if (count > 0) { const TBookmark b = ds.GetBookmark(); ds.SetRecNo(1); ds.GotoBookmark(b); } break;
        case 5:  // an amount changed, or a freight cleared or set
          if (count == 0) break;
          ds.Edit();
          ds.FieldByName("SJE").SetAsFloat(pick(1000) / 4.0);
          if (pick(3) == 0) ds.FieldByName("SYF").Clear();
          else ds.FieldByName("SYF").SetAsFloat(pick(50));
          ds.Post();
          break;
        case 6:  // a kind changed: the record may leave the list
          if (count == 0) break;
          ds.Edit();
          ds.FieldByName("KIND").SetAsString(kinds[pick(3)]);
          ds.Post();
          break;
        case 7:
          ds.Append();
          ds.FieldByName("ID").SetAsInteger(nextId++);
          ds.FieldByName("KIND").SetAsString(kinds[pick(3)]);
          ds.FieldByName("SJE").SetAsFloat(pick(400) / 8.0);
          if (pick(2)) ds.FieldByName("SYF").SetAsFloat(pick(20));
          ds.Post();
          break;
        case 8: if (count > 0) ds.Delete(); break;
        case 9:
          if (count == 0) break;
          ds.Edit();
          ds.FieldByName("SJE").SetAsFloat(-1);
          ds.Cancel();
          break;
        case 10: ds.SetFilter(pick(2) ? "KIND='A'" : "KIND<>'C'"); break;
      }
      if (what <= 4) moves += grid.FooterPasses() - passesBefore;
      const Totals want = Peeked(ds);
      ASSERT_NEAR(grid.FooterSum("SJE"), want.je, 1e-9);
      ASSERT_NEAR(grid.FooterSum("SYF"), want.yf, 1e-9);
      ASSERT_EQ(grid.Layout().Columns[0].Footer.Value, want.count);
    }
    EXPECT_EQ(moves, 0) << "a cursor move took a full pass";
  });
}

TEST(GridFooters, APassMovesNoCursorAndFiresNoRecordEvent) {
  TableListing listing;
  TDataSet& ds = listing.DataSet();
  ds.Open();
  ds.Last();
  int scrolls = 0, changes = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  TDataSource source;
  source.SetDataSet(&ds);
  source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
  TDBGridState grid(nullptr, "DBGridEh1");
  grid.AddFooter("SJE", TFooterValueType::Sum);
  grid.SetDataSource(&source);
  grid.RecalcFooters();
  EXPECT_DOUBLE_EQ(grid.FooterSum("SJE"), 10 + 30 + 0.5 + 2.25);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9);
  EXPECT_EQ(scrolls + changes, 0);
}

TEST(PeekRecords, ShowsTheListedRunInListOrderAndClipsAtTheEnd) {
  TableListing listing;
  TDataSet& ds = listing.DataSet();
  ds.Open();  // kind A by ID: 1, 3, 5, 9
  ds.Next();
  struct Case {
    int from, count;
    std::vector<int> ids;
  };
  const Case cases[] = {{1, 4, {1, 3, 5, 9}}, {2, 2, {3, 5}}, {3, 10, {5, 9}}, {5, 1, {}}, {0, 2, {}}, {1, 0, {}}};
  for (const Case& c : cases) {
    std::vector<int> ids, recNos;
    const int shown = ds.PeekRecords(c.from, c.count, [&](int recNo) {
      ids.push_back(ds.FieldByName("ID").AsInteger());
      recNos.push_back(recNo);
    });
    EXPECT_EQ(ids, c.ids) << c.from << "+" << c.count;
    EXPECT_EQ(shown, int(c.ids.size()));
    for (size_t i = 0; i < recNos.size(); ++i) EXPECT_EQ(recNos[i], c.from + int(i));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);  // the cursor stayed
  }
  // Reading only some fields gives those fields' values.
  std::vector<TField*> only{&ds.FieldByName("SJE")};
  double sum = 0;
  ds.PeekRecords(1, 4, [&](int) { sum += ds.FieldByName("SJE").AsFloat(); }, &only);
  EXPECT_DOUBLE_EQ(sum, 0.5 + 2.25 + 10 + 30);
}

TEST(PeekRecords, ATextReadOnlyForSomeRecordsShowsEachRecordsOwnText) {
  TableListing listing;
  TKelpTable& table = *listing.table;
  table.SetFiltered(false);
  table.Open();  // by ID: 1 A, 2 B, 3 A, 5 A, 7 C, 9 A
  TField& id = table.FieldByName("ID");
  TField& kind = table.FieldByName("KIND");
  const std::vector<TField*> fields{&id, &kind};
  // Texts stay coded until read: skipped records must not leave theirs to the next.
  std::string odd, every, lastTwo;
  table.PeekRecords(1, 6, [&](int) {
    if (id.AsInteger() % 2) odd += kind.AsString();
  }, &fields);
  table.PeekRecords(1, 6, [&](int) { every += kind.AsString(); }, &fields);
  table.PeekRecords(1, 6, [&](int recNo) {
    if (recNo >= 5) lastTwo += kind.AsString() + id.AsString();
  }, &fields);
  EXPECT_EQ(odd, "AAACA");
  EXPECT_EQ(every, "ABAACA");
  EXPECT_EQ(lastTwo, "C7A9");
  EXPECT_EQ(table.FieldByName("KIND").AsString(), "A");  // the current record (ID 1) again
}

}  // namespace
}  // namespace quillo::testing
