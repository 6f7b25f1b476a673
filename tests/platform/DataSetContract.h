/*
 * The contract's fixture asks the factory for a fresh dataset and opens it before every test. Its
 * helpers append rows, list IDs, move to an ID and log every dataset event by name. RecordingLink
 * writes down what a data link is told, so the tests can check control notifications apart from
 * dataset events. Every TYPED_TEST_P must also be named in REGISTER_TYPED_TEST_SUITE_P at the end
 * for factories to run it.
 */
#pragma once
// The dataset contract: navigation, editing, events, bookmarks and
// DisableControls/EnableControls as every dataset of the program must keep
// them. It is a typed GoogleTest suite over a factory, so each dataset
// (test array, in-memory, table) runs the same checks:
//
//   struct MyFactory {
//     // A closed dataset with the fields ID (Integer) and NAME (String, 20)
//     // and no records. The factory lives as long as the test.
//     std::unique_ptr<TDataSet> Create();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, DataSetContract, ::testing::Types<MyFactory>);
//
// Records are added through Append; the contract relies on appended records
// following each other in the order they were appended.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

namespace quillo::testing {

// Writes what a data link hears as short words.
class RecordingLink : public TDataLink {
 public:
  // Entries in the order the link was told; tests clear it between steps and then compare it
  // whole.
  std::vector<std::string> log;

 protected:
  // Each override reads the link's state when it is called, so active/inactive and
  // editing/browsing record the state after the change.
  void ActiveChanged() override { log.push_back(Active() ? "active" : "inactive"); }
  void EditingChanged() override { log.push_back(Editing() ? "editing" : "browsing"); }
  void DataSetChanged() override { log.push_back("changed"); }
  void DataSetScrolled(int distance) override { log.push_back("scrolled " + std::to_string(distance)); }
  // A null field stands for a change to the whole record and is logged as "record -".
  void RecordChanged(TField* field) override { log.push_back("record " + (field ? field->FieldName() : std::string("-"))); }
};

template <class Factory>
class DataSetContract : public ::testing::Test {
 protected:
  // Opening here means every test starts with an active, empty dataset in browse state.
  void SetUp() override {
    ds_ = factory_.Create();
    ds_->Open();
  }

  TDataSet& ds() { return *ds_; }
  int Id() { return ds().FieldByName("ID").AsInteger(); }

  // Append, set both fields, then Post. EditingAppendsChangesCancelsAndDeletes checks that the
  // posted record becomes the current one.
  void AppendRow(int id, const std::string& name) {
    ds().Append();
    ds().FieldByName("ID").SetAsInteger(id);
    ds().FieldByName("NAME").SetAsString(name);
    ds().Post();
  }
  // Fill(3) adds IDs 1, 2 and 3 named n1, n2 and n3 in that order. The tests rely on ID and
  // position matching, for example record number 3 holding ID 3.
  void Fill(int count) {
    for (int i = 1; i <= count; ++i) AppendRow(i, "n" + std::to_string(i));
  }
  // Walks from First to Eof, so the dataset is left on its last record at Eof. Callers that need a
  // position move afterwards.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (ds().First(); !ds().Eof(); ds().Next()) ids.push_back(Id());
    return ids;
  }
  bool HasId(int id) {
    std::vector<int> ids = Ids();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // Searches from First. A missing ID records a fatal failure, but FAIL only returns from this
  // helper, so the calling test goes on from the last record.
  void GoTo(int id) {
    for (ds().First(); !ds().Eof(); ds().Next())
      if (Id() == id) return;
    FAIL() << "no record " << id;
  }
  // Logs every dataset event by name.
  std::vector<std::string>& Record() {
    // log makes one handler per event name, and each handler appends that name to events_.
    auto log = [this](const char* name) { return [this, name](TDataSet&) { events_.push_back(name); }; };
    TDataSet& d = ds();
    d.BeforeOpen = log("BeforeOpen");
    d.AfterOpen = log("AfterOpen");
    d.BeforeClose = log("BeforeClose");
    d.AfterClose = log("AfterClose");
    d.BeforeInsert = log("BeforeInsert");
    d.AfterInsert = log("AfterInsert");
    d.BeforeEdit = log("BeforeEdit");
    d.AfterEdit = log("AfterEdit");
    d.BeforePost = log("BeforePost");
    d.AfterPost = log("AfterPost");
    d.BeforeCancel = log("BeforeCancel");
    d.AfterCancel = log("AfterCancel");
    d.BeforeDelete = log("BeforeDelete");
    d.AfterDelete = log("AfterDelete");
    d.BeforeScroll = log("BeforeScroll");
    d.AfterScroll = log("AfterScroll");
    d.BeforeRefresh = log("BeforeRefresh");
    d.AfterRefresh = log("AfterRefresh");
    d.OnNewRecord = log("OnNewRecord");
    // Cleared after the handlers are set so that setting them leaves no entries. The returned
    // reference is the fixture's own vector, so tests clear it between steps instead of calling
    // Record again.
    events_.clear();
    return events_;
  }

  std::vector<std::string> events_;
  Factory factory_;
  std::unique_ptr<TDataSet> ds_;
};

TYPED_TEST_SUITE_P(DataSetContract);

TYPED_TEST_P(DataSetContract, EmptyDataSetSitsAtBothEnds) {
  TDataSet& d = this->ds();
  EXPECT_TRUE(d.Active());
  EXPECT_EQ(d.State(), dsBrowse);
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_TRUE(d.Bof());
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(d.RecordCount(), 0);
  // On an empty dataset every move is accepted and leaves Bof and Eof both true.
  d.Next();
  d.Prior();
  d.Last();
  d.First();
  EXPECT_TRUE(d.Bof() && d.Eof() && d.IsEmpty());
  EXPECT_TRUE(d.GetBookmark().empty());
  // With no current record there is nothing to bookmark, and Delete throws instead of doing
  // nothing.
  EXPECT_THROW(d.Delete(), EDatabaseError);
  d.Close();
  EXPECT_FALSE(d.Active());
  // A closed dataset refuses navigation with EDatabaseError.
  EXPECT_THROW(d.First(), EDatabaseError);
}

TYPED_TEST_P(DataSetContract, AFreshOpenSitsOnTheFirstRecordAtBof) {
  TDataSet& d = this->ds();
  this->Fill(3);
  d.Last();
  d.Close();
  auto& events = this->Record();
  d.Open();
  EXPECT_TRUE(d.Bof());
  EXPECT_FALSE(d.Eof());
  EXPECT_EQ(this->Id(), 1);
  EXPECT_EQ(d.RecNo(), 1);
  // Opening fires AfterScroll with no BeforeScroll, because there was no earlier record to leave.
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll"}));
  d.Prior();  // already first: stays, still at Bof
  EXPECT_TRUE(d.Bof());
  EXPECT_EQ(this->Id(), 1);
  d.Next();
  EXPECT_FALSE(d.Bof());
  EXPECT_EQ(this->Id(), 2);
}

TYPED_TEST_P(DataSetContract, NavigatesForwardBackwardAndByDistance) {
  TDataSet& d = this->ds();
  this->Fill(5);
  EXPECT_EQ(d.RecordCount(), 5);
  // Listing the IDs walks to the end, which explains the Eof and ID 5 checks that follow.
  EXPECT_EQ(this->Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(this->Id(), 5);  // running off the end keeps the last record
  d.Next();
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(this->Id(), 5);

  d.First();
  EXPECT_TRUE(d.Bof());
  EXPECT_FALSE(d.Eof());
  EXPECT_EQ(d.RecNo(), 1);
  d.Prior();
  EXPECT_TRUE(d.Bof());
  EXPECT_EQ(this->Id(), 1);

  d.Last();
  EXPECT_TRUE(d.Eof());
  EXPECT_EQ(this->Id(), 5);
  EXPECT_EQ(d.RecNo(), 5);
  std::vector<int> backwards;
  for (; !d.Bof(); d.Prior()) backwards.push_back(this->Id());
  EXPECT_EQ(backwards, (std::vector<int>{5, 4, 3, 2, 1}));

  struct Move {
    int distance, moved, id;
    bool bof, eof;
  };
  d.First();
  // From record 1, MoveBy(3) reaches ID 4. MoveBy(-10) can only go back 3, to ID 1, and sets Bof.
  // MoveBy(10) moves 4, to ID 5, and sets Eof. MoveBy(0) moves nothing and keeps Eof. MoveBy(-1)
  // reaches ID 4 and clears both flags. The return value is the distance actually moved.
  for (Move m : {Move{3, 3, 4, false, false}, Move{-10, -3, 1, true, false}, Move{10, 4, 5, false, true},
                 Move{0, 0, 5, false, true}, Move{-1, -1, 4, false, false}}) {
    SCOPED_TRACE(m.distance);
    EXPECT_EQ(d.MoveBy(m.distance), m.moved);
    EXPECT_EQ(this->Id(), m.id);
    EXPECT_EQ(d.Bof(), m.bof);
    EXPECT_EQ(d.Eof(), m.eof);
  }

  d.SetRecNo(3);
  EXPECT_EQ(this->Id(), 3);
  EXPECT_EQ(d.RecNo(), 3);
  d.SetRecNo(99);  // beyond the records: nothing happens
  EXPECT_EQ(this->Id(), 3);
}

TYPED_TEST_P(DataSetContract, EditingAppendsChangesCancelsAndDeletes) {
  TDataSet& d = this->ds();
  this->Fill(3);

  d.Append();
  EXPECT_EQ(d.State(), dsInsert);
  EXPECT_FALSE(d.IsEmpty());
  d.FieldByName("ID").SetAsInteger(4);
  d.FieldByName("NAME").SetAsString("四号");
  // Field writes while inserting mark the record Modified before it is posted.
  EXPECT_TRUE(d.Modified());
  d.Post();
  EXPECT_EQ(d.State(), dsBrowse);
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_EQ(this->Id(), 4);  // the appended record is current
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "四号");

  this->GoTo(2);
  d.Edit();
  EXPECT_EQ(d.State(), dsEdit);
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "n2");
  d.FieldByName("NAME").SetAsString("two");
  d.Post();
  this->GoTo(2);
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "two");

  d.Edit();
  d.FieldByName("NAME").SetAsString("discarded");
  d.Cancel();
  EXPECT_EQ(d.State(), dsBrowse);
  EXPECT_EQ(this->Id(), 2);
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "two");

  d.Append();
  d.FieldByName("ID").SetAsInteger(50);
  // Cancelling an append drops the new record, so the count stays at 4 and ID 50 never appears.
  d.Cancel();
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_FALSE(this->HasId(50));

  this->GoTo(3);
  d.Insert();
  EXPECT_EQ(d.State(), dsInsert);
  d.FieldByName("ID").SetAsInteger(99);
  d.Post();
  EXPECT_EQ(d.RecordCount(), 5);
  EXPECT_TRUE(this->HasId(99));

  this->GoTo(3);
  d.Delete();
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_FALSE(d.IsEmpty());
  EXPECT_FALSE(this->HasId(3));

  d.Last();
  int beforeLast = -1;
  d.Prior();
  beforeLast = this->Id();
  d.Last();
  d.Delete();  // deleting the last record lands on the new last one
  EXPECT_EQ(this->Id(), beforeLast);
  EXPECT_EQ(d.RecordCount(), 3);

  // Writes outside edit mode are refused and change nothing.
  EXPECT_THROW(d.FieldByName("NAME").SetAsString("x"), EDatabaseError);
  // Post with nothing being edited or inserted throws EDatabaseError.
  EXPECT_THROW(d.Post(), EDatabaseError);
  while (!d.IsEmpty()) d.Delete();
  EXPECT_EQ(d.RecordCount(), 0);
  EXPECT_TRUE(d.Eof() && d.Bof());
}

TYPED_TEST_P(DataSetContract, MovingAwayPostsChangesAndCancelsUntouchedInserts) {
  TDataSet& d = this->ds();
  this->Fill(3);
  this->GoTo(1);
  d.Edit();
  d.FieldByName("NAME").SetAsString("kept");
  d.Next();  // leaving the record posts the change
  EXPECT_EQ(d.State(), dsBrowse);
  this->GoTo(1);
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "kept");

  d.Append();  // nothing typed: leaving cancels the new record
  d.First();
  // The count stays at 3 because the untouched append was cancelled, not posted, when First moved
  // away.
  EXPECT_EQ(d.RecordCount(), 3);

  d.Edit();
  d.Close();  // closing discards a pending edit
  d.Open();
  EXPECT_EQ(d.RecordCount(), 3);
}

TYPED_TEST_P(DataSetContract, EventsFireInOrder) {
  TDataSet& d = this->ds();
  this->Fill(2);
  auto& events = this->Record();
  using Steps = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void()> run;
    Steps expected;
  };
  // The cases share one dataset and run in order, so each starts where the last left it: open
  // follows close, and delete removes the record the edits left current. In append, BeforeScroll
  // comes right after BeforeInsert as the cursor leaves its record, and OnNewRecord runs before
  // AfterInsert. Delete fires BeforeScroll between BeforeDelete and AfterDelete.
  std::vector<Case> cases = {
      {"close", [&] { d.Close(); }, Steps{"BeforeClose", "AfterClose"}},
      {"open", [&] { d.Open(); }, Steps{"BeforeOpen", "AfterOpen", "AfterScroll"}},
      {"next", [&] { d.Next(); }, Steps{"BeforeScroll", "AfterScroll"}},
      {"append",
       [&] {
         d.Append();
         d.FieldByName("ID").SetAsInteger(3);
         d.Post();
       },
       Steps{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost",
             "AfterPost"}},
      {"edit and cancel",
       [&] {
         d.Edit();
         d.Cancel();
       },
       Steps{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
      {"edit and post",
       [&] {
         d.Edit();
         d.FieldByName("NAME").SetAsString("x");
         d.Post();
       },
       Steps{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
      {"delete", [&] { d.Delete(); }, Steps{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
      {"refresh", [&] { d.Refresh(); }, Steps{"BeforeRefresh", "AfterRefresh"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    c.run();
    EXPECT_EQ(events, c.expected);
  }
}

TYPED_TEST_P(DataSetContract, AbortInBeforeEventsStopsTheOperationSilently) {
  TDataSet& d = this->ds();
  this->Fill(2);
  d.BeforePost = [](TDataSet&) { Abort(); };
  d.Edit();
  d.FieldByName("NAME").SetAsString("never");
  // Abort in BeforePost throws EAbort and keeps dsEdit with the typed value still pending. Cancel
  // then throws it away.
  EXPECT_THROW(d.Post(), EAbort);
  EXPECT_EQ(d.State(), dsEdit);  // still editing, nothing written
  d.Cancel();
  EXPECT_NE(d.FieldByName("NAME").AsString(), "never");
  // Each handler is reset to nullptr after its part, so later operations are not aborted as well.
  d.BeforePost = nullptr;

  d.BeforeDelete = [](TDataSet&) { Abort(); };
  EXPECT_THROW(d.Delete(), EAbort);
  EXPECT_EQ(d.RecordCount(), 2);
  d.BeforeDelete = nullptr;

  d.BeforeInsert = [](TDataSet&) { Abort(); };
  EXPECT_THROW(d.Append(), EAbort);
  EXPECT_EQ(d.State(), dsBrowse);
  d.BeforeInsert = nullptr;

  d.BeforeEdit = [](TDataSet&) { Abort(); };
  EXPECT_THROW(d.Edit(), EAbort);
  EXPECT_EQ(d.State(), dsBrowse);
  d.BeforeEdit = nullptr;

  // OnNewRecord sets defaults that show before the post; aborting in it
  // leaves the dataset browsing its former record.
  d.OnNewRecord = [](TDataSet& ds) { ds.FieldByName("NAME").SetAsString("default"); };
  d.Append();
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "default");
  // Values set in OnNewRecord do not count as changes, so Modified stays false right after Append.
  EXPECT_FALSE(d.Modified());
  d.Cancel();
  d.First();
  d.OnNewRecord = [](TDataSet&) { Abort(); };
  EXPECT_THROW(d.Insert(), EAbort);
  EXPECT_EQ(d.State(), dsBrowse);
  EXPECT_EQ(d.RecordCount(), 2);
  // Abort in OnNewRecord undoes the insert: the state returns to browse, no record is added, and
  // ID 1, current before Insert, is current again.
  EXPECT_EQ(this->Id(), 1);
}

TYPED_TEST_P(DataSetContract, BookmarksReturnToTheirRecord) {
  TDataSet& d = this->ds();
  this->Fill(5);
  this->GoTo(3);
  TBookmark mark = d.GetBookmark();
  ASSERT_FALSE(mark.empty());
  EXPECT_TRUE(d.BookmarkValid(mark));
  d.Last();
  this->AppendRow(6, "n6");
  // The bookmark still leads to ID 3 after a later append, so appending does not invalidate it.
  d.GotoBookmark(mark);
  EXPECT_EQ(this->Id(), 3);

  d.Append();
  EXPECT_TRUE(d.GetBookmark().empty());  // a record not yet posted has none
  d.Cancel();

  d.GotoBookmark(mark);
  d.Delete();
  EXPECT_FALSE(d.BookmarkValid(mark));
  int before = this->Id();
  // After its record is deleted the bookmark is invalid and GotoBookmark throws. Resync(0) then
  // leaves the dataset browsing.
  EXPECT_THROW(d.GotoBookmark(mark), EDatabaseError);
  d.Resync(0);
  EXPECT_EQ(d.State(), dsBrowse);
  (void)before;
  d.Close();
  // Closing the dataset invalidates every bookmark.
  EXPECT_FALSE(d.BookmarkValid(mark));
}

TYPED_TEST_P(DataSetContract, DisabledControlsHearNothingUntilEnabled) {
  TDataSet& d = this->ds();
  this->Fill(3);
  TDataSource source;
  source.SetDataSet(&d);
  RecordingLink link;
  link.SetDataSource(&source);
  // Attaching the link through a source to an open dataset reports "active" at once.
  EXPECT_EQ(link.log, (std::vector<std::string>{"active"}));
  int scrolls = 0;
  d.AfterScroll = [&](TDataSet&) { ++scrolls; };

  link.log.clear();
  d.DisableControls();
  // The calls nest, so two DisableControls need two EnableControls before links hear anything
  // again.
  d.DisableControls();
  d.First();
  d.Next();
  d.Edit();
  d.FieldByName("NAME").SetAsString("quiet");
  d.Post();
  this->AppendRow(4, "n4");
  d.Last();
  EXPECT_TRUE(link.log.empty());
  EXPECT_GT(scrolls, 0);  // dataset events still fire
  d.EnableControls();
  EXPECT_TRUE(link.log.empty());  // one more EnableControls is owed
  d.EnableControls();
  // The last EnableControls sends a single "changed" in place of everything that was held back.
  EXPECT_EQ(link.log, (std::vector<std::string>{"changed"}));
  EXPECT_FALSE(d.ControlsDisabled());

  // Enabled again, the link hears scrolls, edits and field changes.
  link.log.clear();
  d.First();
  d.Next();
  d.Edit();
  d.FieldByName("NAME").SetAsString("loud");
  d.Post();
  d.Close();
  // First from the last record logs "changed" rather than a scroll, while Next by one logs
  // "scrolled 1". Edit logs "editing" and a whole-record change, and the field write logs "record
  // NAME". Post logs "browsing" then "changed", and Close logs "inactive".
  EXPECT_EQ(link.log, (std::vector<std::string>{"changed", "scrolled 1", "editing", "record -", "record NAME",
                                                "browsing", "changed", "inactive"}));
}

TYPED_TEST_P(DataSetContract, PeekShowsOtherRecordsWithoutMovingOrEvents) {
  TDataSet& d = this->ds();
  this->Fill(5);
  TDataSource source;
  source.SetDataSet(&d);
  RecordingLink link;
  link.SetDataSource(&source);
  this->GoTo(2);
  auto& events = this->Record();
  link.log.clear();
  // Returns -1 when PeekRecord reports no such record; 0 and 6 fall outside records 1 to 5.
  auto peekId = [&](int recNo) {
    int id = -1;
    bool found = d.PeekRecord(recNo, [&] { id = this->Id(); });
    return found ? id : -1;
  };

  EXPECT_EQ(peekId(4), 4);
  EXPECT_EQ(peekId(1), 1);
  EXPECT_EQ(peekId(0), -1);
  EXPECT_EQ(peekId(6), -1);
  EXPECT_EQ(this->Id(), 2);
  EXPECT_EQ(d.RecNo(), 2);
  // Peeking fires no dataset events and tells the link nothing.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(link.log.empty());
  d.Next();
  EXPECT_EQ(this->Id(), 3);

  // Peeking in the middle of an edit or insert leaves the pending record alone.
  d.Edit();
  d.FieldByName("NAME").SetAsString("edited");
  EXPECT_EQ(peekId(5), 5);
  // Peeking while editing leaves the pending value in place, and Post then writes it to the record
  // that was current.
  EXPECT_EQ(d.FieldByName("NAME").AsString(), "edited");
  d.Post();
  EXPECT_EQ(this->Id(), 3);
  std::string fifth;
  d.PeekRecord(5, [&] { fifth = d.FieldByName("NAME").AsString(); });
  EXPECT_EQ(fifth, "n5");

  d.Insert();
  EXPECT_EQ(peekId(1), 1);
  d.Cancel();
  EXPECT_EQ(this->Id(), 3);
  d.Append();
  d.FieldByName("ID").SetAsInteger(77);
  EXPECT_EQ(peekId(2), 2);
  d.Post();
  EXPECT_EQ(this->Id(), 77);
  EXPECT_EQ(d.RecordCount(), 6);
  // A field write inside a peek is refused with EDatabaseError, and the dataset stays in browse
  // state.
  EXPECT_THROW(d.PeekRecord(1, [&] { d.FieldByName("NAME").SetAsString("no"); }), EDatabaseError);
  EXPECT_EQ(d.State(), dsBrowse);
}

TYPED_TEST_P(DataSetContract, LocateAndLookupFindTheFirstMatch) {
  TDataSet& d = this->ds();
  this->Fill(4);
  this->AppendRow(5, "N2");
  this->GoTo(1);
  auto& events = this->Record();
  struct Case {
    const char* fields;
    Variant key;
    TLocateOptions options;
    int id;  // -1: not found
  };
  // NAME "N2" matches exactly only at ID 5. Without case it finds n2 at ID 2 first, because the
  // first match in record order wins. The partial key "n" matches n1, while the exact key "n"
  // matches nothing. A key over two fields needs both values to match.
  for (const Case& c : {Case{"ID", 3, 0, 3}, Case{"ID", 9, 0, -1}, Case{"NAME", "N2", 0, 5},
                        Case{"NAME", "N2", loCaseInsensitive, 2}, Case{"NAME", "n", loPartialKey, 1},
                        Case{"NAME", "n", 0, -1}, Case{"ID;NAME", VarArrayOf({4, "n4"}), 0, 4},
                        Case{"ID;NAME", VarArrayOf({4, "n3"}), 0, -1}}) {
    SCOPED_TRACE(std::string(c.fields) + " " + (c.key.IsArray() ? "[...]" : c.key.ToString()) + " " +
                 std::to_string(c.options));
    this->GoTo(1);
    events.clear();
    bool found = d.Locate(c.fields, c.key, c.options);
    EXPECT_EQ(found, c.id >= 0);
    EXPECT_EQ(this->Id(), found ? c.id : 1);  // not found: the current record stays
    // Locate fires BeforeScroll on every call and AfterScroll only when a record is found.
    std::vector<std::string> expected{"BeforeScroll"};
    if (found) expected.push_back("AfterScroll");
    EXPECT_EQ(events, expected);
  }

  this->GoTo(2);
  events.clear();
  // Lookup reads other records without moving or firing events. No match gives Null, and several
  // result fields give an array in the order named.
  EXPECT_EQ(d.Lookup("ID", 4, "NAME"), Variant("n4"));
  EXPECT_TRUE(d.Lookup("ID", 42, "NAME").IsNull());
  Variant both = d.Lookup("NAME", "n3", "ID;NAME");
  ASSERT_EQ(both.Items().size(), 2u);
  EXPECT_EQ(both.Items()[0], Variant(3));
  EXPECT_EQ(this->Id(), 2);
  EXPECT_TRUE(events.empty());
  // An unknown field name throws EDatabaseError and leaves the dataset browsing.
  EXPECT_THROW(d.Locate("NOPE", 1, 0), EDatabaseError);
  EXPECT_EQ(d.State(), dsBrowse);
  d.Next();
  EXPECT_EQ(this->Id(), 3);  // the cursor is where the current record is
}

// Only the tests named here make up the suite that each factory instantiates.
REGISTER_TYPED_TEST_SUITE_P(DataSetContract, EmptyDataSetSitsAtBothEnds, AFreshOpenSitsOnTheFirstRecordAtBof,
                            NavigatesForwardBackwardAndByDistance,
                            EditingAppendsChangesCancelsAndDeletes, MovingAwayPostsChangesAndCancelsUntouchedInserts,
                            EventsFireInOrder, AbortInBeforeEventsStopsTheOperationSilently,
                            BookmarksReturnToTheirRecord, DisabledControlsHearNothingUntilEnabled,
                            PeekShowsOtherRecordsWithoutMovingOrEvents, LocateAndLookupFindTheFirstMatch);

}  // namespace quillo::testing
