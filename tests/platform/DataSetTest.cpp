// Dataset behaviour beyond the shared contract: calculated fields,
// persistent fields, error events, read-only data, data sources and the
// master data link.
#include <gtest/gtest.h>

#include "platform/ArrayDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDataLink.h"

namespace quillo::testing {
namespace {

// Two storage columns shared by most tests. When no persistent fields are added before Open, these
// become the default fields, which is why a plainly opened dataset reports two fields.
std::vector<ArrayColumn> IdName() { return {{"ID", ftInteger}, {"NAME", ftString, 20}}; }

// Appends and posts one row and leaves the cursor on it. After three calls on the master, the
// current key is therefore the last one appended, 30.
void AppendRow(TDataSet& ds, int id, const std::string& name) {
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(id);
  ds.FieldByName("NAME").SetAsString(name);
  ds.Post();
}

// Turns an expected EDatabaseError into its message so a test can compare text. Other exception
// types pass through, and a missing throw returns a marker that fails any comparison with a real
// message.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(DataSet, CalculatedFieldsFollowTheirRecord) {
  TArrayDataSet ds(IdName());
  // Adding persistent fields before Open replaces the default fields, so these five, data and
  // calculated, make up the dataset's whole field list.
  ds.Fields().Add(std::make_unique<TIntegerField>("ID"));
  ds.Fields().Add(std::make_unique<TStringField>("NAME", 20));
  TField& label = ds.Fields().Add(std::make_unique<TStringField>("LABEL", 30));
  label.SetFieldKind(TFieldKind::fkCalculated);
  TField& twice = ds.Fields().Add(std::make_unique<TIntegerField>("TWICE"));
  twice.SetFieldKind(TFieldKind::fkCalculated);
  TField& unset = ds.Fields().Add(std::make_unique<TFloatField>("UNSET"));
  unset.SetFieldKind(TFieldKind::fkCalculated);
  int calcRuns = 0;
  // The handler runs while the dataset is in dsCalcFields, the state in which calculated fields
  // accept writes. It never assigns UNSET, so UNSET stays null.
  ds.OnCalcFields = [&](TDataSet& d) {
    ++calcRuns;
    EXPECT_EQ(d.State(), dsCalcFields);
    d.FieldByName("LABEL").SetAsString(d.FieldByName("NAME").AsString() + "#" + d.FieldByName("ID").AsString());
    d.FieldByName("TWICE").SetAsInteger(d.FieldByName("ID").AsInteger() * 2);
  };
  ds.Open();
  // A calculated field has no storage column, so its FieldNo is 0, while data fields number from
  // 1.
  EXPECT_EQ(label.FieldNo(), 0);
  AppendRow(ds, 1, "a");
  AppendRow(ds, 2, "b");
  // Scrolling reruns the handler for the new current record, so each row shows its own values: row
  // 2 gives b#2 and TWICE 2 * 2 = 4.
  ds.First();
  EXPECT_EQ(label.AsString(), "a#1");
  ds.Next();
  EXPECT_EQ(label.AsString(), "b#2");
  EXPECT_EQ(twice.AsInteger(), 4);
  EXPECT_TRUE(unset.IsNull());
  EXPECT_FALSE(label.IsNull());

  // Typing into a data field recomputes at once; without AutoCalcFields only the post does.
  ds.Edit();
  ds.FieldByName("NAME").SetAsString("c");
  EXPECT_EQ(label.AsString(), "c#2");
  ds.Post();
  ds.SetAutoCalcFields(false);
  ds.Edit();
  ds.FieldByName("NAME").SetAsString("d");
  EXPECT_EQ(label.AsString(), "c#2");
  ds.Post();
  EXPECT_EQ(label.AsString(), "d#2");
  EXPECT_FALSE(ds.Modified());

  EXPECT_GT(calcRuns, 0);
  // Outside the handler the dataset is back in browse state, so even a calculated field refuses
  // writes with the edit-mode message.
  EXPECT_EQ(ErrorOf([&] { label.SetAsString("x"); }), "Dataset not in edit or insert mode");
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 5);  // persistent fields stay after closing
}

// Reads rows by position the slow way, through the base's walk from the first record.
class WalkingDataSet : public TArrayDataSet {
 public:
  WalkingDataSet() : TArrayDataSet(IdName()) {}

 protected:
  // Forwarding to TDataSet::GetRecordAt bypasses the array's own positional read, so every read by
  // record number goes through the base class's walk from the first record.
  TGetResult GetRecordAt(TRecordBuffer buffer, int recNo) override { return TDataSet::GetRecordAt(buffer, recNo); }
};

TEST(DataSet, PeekComputesCalculatedFieldsOfThePeekedRecord) {
  WalkingDataSet ds;
  ds.Fields().Add(std::make_unique<TIntegerField>("ID"));
  TField& twice = ds.Fields().Add(std::make_unique<TIntegerField>("TWICE"));
  twice.SetFieldKind(TFieldKind::fkCalculated);
  ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("TWICE").SetAsInteger(d.FieldByName("ID").AsInteger() * 2); };
  ds.Open();
  for (int i = 1; i <= 4; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i);
    ds.Post();
  }
  ds.First();
  int seen = 0;
  // PeekRecord loads record 3 for the callback and runs the calc handler for it, so the callback
  // sees TWICE = 3 * 2 = 6. Afterwards the current record 1 still shows 2.
  EXPECT_TRUE(ds.PeekRecord(3, [&] { seen = twice.AsInteger(); }));
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(twice.AsInteger(), 2);
  // Record 5 lies past the four rows, so PeekRecord returns false without calling the callback,
  // and seen keeps 6.
  EXPECT_FALSE(ds.PeekRecord(5, [&] { seen = -1; }));
  EXPECT_EQ(seen, 6);
  // Zero direct reads shows that the peek used the base walk and not the array's positional
  // access.
  EXPECT_EQ(ds.directReads, 0);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);  // the cursor came back
}

TEST(DataSet, PersistentFieldsMustMatchTheStorage) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TField>()> make;
    const char* message;
  };
  // Open must reject each of these fields: a name absent from storage, a type that differs from
  // the stored type, and a memo marked calculated. Each message is prefixed with the dataset name.
  const std::vector<Case> cases = {
      {"missing", [] { return std::make_unique<TIntegerField>("NOPE"); }, "Rows: Field 'NOPE' not found"},
      {"wrong type", [] { return std::make_unique<TFloatField>("ID"); },
       "Rows: Type mismatch for field 'ID', expecting: Float actual: Integer"},
      {"blob calculated",
       [] {
         auto f = std::make_unique<TMemoField>("NOTE");
         f->SetFieldKind(TFieldKind::fkCalculated);
         return f;
       },
       "Rows: Calculated field 'NOTE' cannot be of type Memo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArrayDataSet ds(IdName());
    ds.SetName("Rows");
    ds.Fields().Add(c.make());
    EXPECT_EQ(ErrorOf([&] { ds.Open(); }), c.message);
    // A rejected field leaves the dataset fully closed and inactive, not half open.
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.State(), dsInactive);
  }
  TArrayDataSet ds(IdName());
  ds.SetName("Rows");
  ds.Fields().Add(std::make_unique<TIntegerField>("ID"));
  // Field names compare without case, so 'id' collides with 'ID'. The message quotes the name as
  // it was passed.
  EXPECT_EQ(ErrorOf([&] { ds.Fields().Add(std::make_unique<TIntegerField>("id")); }),
            "Rows: Duplicate field name 'id'");
  ds.Open();
  // The field list cannot change while the dataset is open.
  EXPECT_EQ(ErrorOf([&] { ds.Fields().Add(std::make_unique<TIntegerField>("X")); }),
            "Rows: Cannot perform this operation on an open dataset");
  EXPECT_EQ(ds.FieldCount(), 1);  // only the persistent field, no default ones
}

TEST(DataSet, FailedOpenLeavesTheDataSetClosedAndWithoutDefaultFields) {
  TArrayDataSet ds(IdName());
  ds.SetName("Rows");
  int afterOpen = 0;
  ds.AfterOpen = [&](TDataSet&) { ++afterOpen; };
  ds.FailOpen = "Table 'x' not found";
  // FailOpen makes Open fail with that text, which comes back prefixed by the dataset name.
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }), "Rows: Table 'x' not found");
  EXPECT_FALSE(ds.Active());
  // No default fields survive the failure and AfterOpen does not fire. Once FailOpen is cleared,
  // the next Open creates the two default fields and fires AfterOpen once.
  EXPECT_EQ(ds.FieldCount(), 0);
  EXPECT_EQ(afterOpen, 0);
  ds.FailOpen.clear();
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 2);
  EXPECT_EQ(afterOpen, 1);
}

TEST(DataSet, PostErrorsCanBeRetriedAbortedOrPassedOn) {
  TArrayDataSet ds(IdName());
  ds.Open();
  struct Case {
    TDataAction action;
    bool posted;
  };
  // Each case sets the action the OnPostError handler chooses. daRetry posts again and succeeds
  // because FailNextPost fails only one post, daAbort throws EAbort, and daFail rethrows the
  // original error. In the last two the row stays unposted and the dataset stays in insert.
  for (Case c : {Case{daRetry, true}, Case{daAbort, false}, Case{daFail, false}}) {
    SCOPED_TRACE(c.action);
    int calls = 0;
    ds.OnPostError = [&](TDataSet&, EDatabaseError& e, TDataAction& action) {
      ++calls;
      EXPECT_STREQ(e.what(), "Key violation");
      action = c.action;
    };
    // StoredRows counts rows actually stored, so it grows by one only when the retried post gets
    // through.
    int before = ds.StoredRows();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(1);
    ds.FailNextPost = "Key violation";
    if (c.action == daRetry) {
      ds.Post();
    } else if (c.action == daAbort) {
      EXPECT_THROW(ds.Post(), EAbort);
    } else {
      EXPECT_THROW(ds.Post(), EDatabaseError);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.StoredRows(), before + (c.posted ? 1 : 0));
    EXPECT_EQ(ds.State(), c.posted ? dsBrowse : dsInsert);
    // Cancel drops the unposted row in the failed cases, so the next iteration starts from browse
    // state.
    ds.Cancel();
  }
}

TEST(DataSet, RequiredFieldsAndReadOnlyData) {
  TArrayDataSet ds(IdName());
  ds.SetName("Rows");
  ds.Open();
  AppendRow(ds, 1, "a");
  ds.FieldByName("NAME").ReadOnly = true;
  ds.Edit();
  // The read-only field message carries no dataset-name prefix, unlike the dataset-level errors.
  EXPECT_EQ(ErrorOf([&] { ds.FieldByName("NAME").SetAsString("b"); }), "Field 'NAME' cannot be modified");
  ds.Cancel();
  ds.FieldByName("NAME").ReadOnly = false;

  // ReadOnlyData refuses every editing entry point before the state changes. Each attempt leaves
  // the dataset in browse with its single row.
  ds.ReadOnlyData = true;
  for (auto op : std::vector<std::function<void()>>{[&] { ds.Edit(); }, [&] { ds.Append(); }, [&] { ds.Insert(); },
                                                     [&] { ds.Delete(); }}) {
    EXPECT_EQ(ErrorOf(op), "Rows: Cannot modify a read-only dataset");
    EXPECT_EQ(ds.State(), dsBrowse);
  }
  EXPECT_EQ(ds.RecordCount(), 1);
}

// A dataset that follows a master through a master data link.
class DetailDataSet : public TArrayDataSet {
 public:
  // The link takes this dataset as its owner. OnMasterChange stores the integer of the first key
  // field, or -1 when the link has none, and counts calls so tests can see when the master
  // notifies.
  DetailDataSet() : TArrayDataSet(IdName()), link(this) {
    link.OnMasterChange = [this] {
      ++changes;
      lastKey = link.Fields().empty() ? -1 : link.Fields()[0]->AsInteger();
    };
    link.OnMasterDisable = [this] { ++disables; };
  }
  TMasterDataLink link;
  int changes = 0, disables = 0, lastKey = -1;

 protected:
  // Reporting the link's data source as the dataset's own lets IsLinkedTo follow the chain from a
  // detail's source back to the master, which the circle check relies on.
  TDataSource* GetDataSource() const override { return link.DataSource(); }
};

TEST(DataSet, MasterLinkFollowsTheMastersRecordAndKeyFields) {
  TArrayDataSet master(IdName());
  master.SetName("Master");
  master.Open();
  for (int i = 1; i <= 3; ++i) AppendRow(master, i * 10, "m");
  TDataSource masterSource;
  masterSource.SetDataSet(&master);

  DetailDataSet detail;
  detail.Open();
  // Setting the field names resolves them against the master's current record, the last appended
  // row, so the detail sees key 30 at once.
  detail.link.SetDataSource(&masterSource);
  detail.link.SetFieldNames("ID");
  ASSERT_EQ(detail.link.Fields().size(), 1u);
  EXPECT_EQ(detail.lastKey, 30);

  master.First();
  // Moving the master sends a change carrying the new current key.
  EXPECT_EQ(detail.lastKey, 10);
  master.Edit();
  int before = detail.changes;
  master.FieldByName("NAME").SetAsString("other");  // not a key field: no change
  EXPECT_EQ(detail.changes, before);
  master.FieldByName("ID").SetAsInteger(11);  // the key field: the detail follows at once
  EXPECT_EQ(detail.changes, before + 1);
  EXPECT_EQ(detail.lastKey, 11);
  master.Post();

  // An unknown key name is reported with the master's name. The earlier field names and resolved
  // fields stay in place.
  EXPECT_EQ(ErrorOf([&] { detail.link.SetFieldNames("NOPE"); }), "Master: Field 'NOPE' not found");
  EXPECT_EQ(detail.link.FieldNames(), "ID");
  EXPECT_EQ(detail.link.Fields().size(), 1u);

  // While controls are disabled, scrolling sends no changes. EnableControls then sends exactly
  // one, carrying the key of the record reached: 30, after moving from 11 past 20.
  master.DisableControls();
  before = detail.changes;
  master.Next();
  master.Next();
  EXPECT_EQ(detail.changes, before);
  master.EnableControls();
  EXPECT_EQ(detail.changes, before + 1);
  EXPECT_EQ(detail.lastKey, 30);

  // A pending detail edit is posted before the master moves.
  detail.Append();
  detail.FieldByName("ID").SetAsInteger(5);
  master.First();
  EXPECT_EQ(detail.State(), dsBrowse);
  // The appended detail row was stored, giving the detail one record.
  EXPECT_EQ(detail.RecordCount(), 1);

  // Closing the master disables the link once and drops its resolved fields.
  master.Close();
  EXPECT_EQ(detail.disables, 1);
  EXPECT_TRUE(detail.link.Fields().empty());
}

TEST(DataSet, DataSourcesReportStateAndDataAndRefuseCircles) {
  TArrayDataSet master(IdName());
  master.Open();
  TDataSource source;
  source.SetName("DSMaster");
  std::vector<std::string> log;
  // State changes are logged as integer State() values. Data changes are logged with the field's
  // name, or bare when the whole record changed.
  source.OnStateChange = [&](TDataSource& s) { log.push_back("state " + std::to_string(s.State())); };
  source.OnDataChange = [&](TDataSource&, TField* f) { log.push_back(f ? "data " + f->FieldName() : "data"); };
  source.SetDataSet(&master);
  AppendRow(master, 1, "a");
  // The first entry comes from attaching the source to the already open master. Append then gives
  // a state change into insert and a record-wide data change, each SetAs gives a per-field change,
  // and Post gives a state change back and a final record-wide change.
  EXPECT_EQ(log, (std::vector<std::string>{"state 1", "state 3", "data", "data ID", "data NAME", "state 1", "data"}));

  log.clear();
  // Disabling the source reports state 0 once and suppresses the data change that First would
  // otherwise send.
  source.SetEnabled(false);
  master.First();
  EXPECT_EQ(log, (std::vector<std::string>{"state 0"}));
  source.SetEnabled(true);
  // With AutoEdit set, Edit on the source puts the dataset into edit state.
  source.AutoEdit = true;
  source.Edit();
  EXPECT_EQ(master.State(), dsEdit);
  master.Cancel();

  DetailDataSet detail;
  detail.SetName("Detail");
  detail.link.SetDataSource(&source);
  EXPECT_TRUE(master.IsLinkedTo(&source));
  // IsLinkedTo follows from the given source through each dataset's own data source. From source
  // that chain reaches only master, so the detail is not linked to it.
  EXPECT_TRUE(detail.IsLinkedTo(&source) == false);
  TDataSource detailSource;
  detailSource.SetDataSet(&detail);
  EXPECT_TRUE(master.IsLinkedTo(&detailSource));  // detail hangs off master
  // Pointing the master's source at its own detail would make a circle.
  EXPECT_EQ(ErrorOf([&] { source.SetDataSet(&detail); }), "DSMaster: Circular datalinks are not allowed");
  // The refused assignment keeps the source on the master.
  EXPECT_EQ(source.DataSet(), &master);
}

TEST(DataSet, ObjectsMayGoAwayInAnyOrder) {
  auto ds = std::make_unique<TArrayDataSet>(IdName());
  auto source = std::make_unique<TDataSource>();
  auto link = std::make_unique<TMasterDataLink>(nullptr);
  ds->Open();
  source->SetDataSet(ds.get());
  link->SetDataSource(source.get());
  link->SetFieldNames("ID");
  EXPECT_TRUE(link->Active());
  int closeEvents = 0;
  // Both close events feed one counter, so any close notification during destruction would show.
  ds->BeforeClose = ds->AfterClose = [&](TDataSet&) { ++closeEvents; };
  ds.reset();  // the source forgets the dataset; the link goes inactive
  EXPECT_EQ(closeEvents, 0);  // a dataset going away sends no close events
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_FALSE(link->Active());
  EXPECT_TRUE(link->Fields().empty());
  // Destroying the source in turn clears the link's data source, so the three objects can be
  // destroyed in either order.
  source.reset();
  EXPECT_EQ(link->DataSource(), nullptr);
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

TEST(DataSet, FieldLinkShowsItsFieldAndWritesTypedTextBeforePost) {
  TArrayDataSet ds(IdName());
  ds.Open();
  AppendRow(ds, 1, "one");
  AppendRow(ds, 2, "two");
  TDataSource source;
  source.SetDataSet(&ds);
  TFieldDataLink link;
  std::string shown;  // what the edit control displays
  // The lambdas stand in for an edit control. OnDataChange copies the field's text into shown, or
  // empties it when no field is bound, and OnUpdateData writes shown back into the field.
  link.OnDataChange = [&] { shown = link.Field() ? link.Field()->AsString() : ""; };
  link.OnUpdateData = [&] { link.Field()->SetAsString(shown); };
  link.SetDataSource(&source);
  // The field name matches without case, and binding it sends a data change for the current
  // record, the last appended row.
  link.SetFieldName("name");
  EXPECT_EQ(link.Field(), &ds.FieldByName("NAME"));
  EXPECT_EQ(shown, "two");
  ds.First();
  EXPECT_EQ(shown, "one");

  EXPECT_TRUE(link.Edit());
  shown = "typed";
  // Modified marks the control's text as pending, so Post calls OnUpdateData first and 'typed' is
  // stored.
  link.Modified();
  ds.Post();  // the control's text reaches the record before it is stored
  EXPECT_EQ(ds.FieldByName("NAME").AsString(), "typed");
  EXPECT_EQ(shown, "typed");

  ds.Edit();
  shown = "dropped";
  link.Modified();
  // Reset discards the pending text and resends the data change, so shown goes back to the stored
  // value.
  link.Reset();
  EXPECT_EQ(shown, "typed");
  ds.Cancel();

  // An unknown name leaves the link with no field and nothing to modify. With no field the handler
  // shows an empty string, which is what remains once closing deactivates the link.
  link.SetFieldName("MISSING");
  EXPECT_EQ(link.Field(), nullptr);
  EXPECT_FALSE(link.CanModify());
  ds.Close();
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(shown, "");
}

}  // namespace
}  // namespace quillo::testing
