// Tables as datasets: opening, record defaults, placement of new records,
// navigation edges, writing through two datasets, blobs, read-only files.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "platform/text/DateTime.h"

namespace quillo::testing {
namespace {

// Each test gets a fresh database in its own temp folder, holding the People table and the fhm
// table built from OrderTable().
class KelpTableTest : public ::testing::Test {
 protected:
  void SetUp() override { file = CreateDatabaseWith(dir, {PeopleTable(), OrderTable()}); }

  // Sets ID by hand; Append or Insert decides where the record is placed, which the tests read
  // back through Ids.
  void AddPerson(TKelpTable& t, int id, const std::string& name, bool append = true) {
    if (append) t.Append();
    else t.Insert();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("NAME").SetAsString(name);
    t.Post();
  }
  // Collects IDs from First to Eof in the current order and leaves the cursor at Eof.
  static std::vector<int> Ids(TKelpTable& t) {
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    return ids;
  }
  // The dataset name given here prefixes the error messages, for example "People: ...".
  std::unique_ptr<TKelpTable> People(const std::string& name = "People") {
    auto t = MakeTable(file, "People", name);
    t->Open();
    return t;
  }
  std::unique_ptr<TKelpTable> Orders(const std::string& name = "Orders") {
    auto t = MakeTable(file, "fhm", name);
    t->Open();
    return t;
  }

  TempFolder dir;
  std::string file;
};

TEST_F(KelpTableTest, OpenFillsFieldAndIndexDefinitionsFromTheFile) {
  auto t = Orders();
  // fhm has ten fields. ID at index 0 is AutoInc with Size 0, and BH is a 20-character text that
  // is not Required.
  ASSERT_EQ(t->FieldDefs().Count(), 10);
  EXPECT_EQ(t->FieldDefs()[1].Name, "BH");
  EXPECT_EQ(t->FieldDefs()[1].Size, 20);
  EXPECT_EQ(t->FieldDefs()[0].DataType, ftAutoInc);
  EXPECT_EQ(t->FieldDefs()[0].Size, 0);
  EXPECT_FALSE(t->FieldDefs()[1].Required);
  // The AutoInc field brings a primary index; ByBH follows it.
  ASSERT_EQ(t->IndexDefs().size(), 2u);
  // The primary index brought by the AutoInc field comes first in IndexDefs.
  EXPECT_EQ(t->IndexDefs()[0].Options & tiPrimary, tiPrimary);
  EXPECT_EQ(t->IndexDefs()[1].Name, "ByBH");
  EXPECT_EQ(t->IndexDefs()[1].Fields, "BH");
  EXPECT_TRUE(t->CanModify());
}

TEST_F(KelpTableTest, UnknownTableIsNamedInTheMessageAndReleasesTheDatabase) {
  auto t = MakeTable(file, "nope", "Orders");
  // The message names the dataset, Orders, and the missing table, nope.
  EXPECT_EQ(ErrorOf([&] { t->Open(); }), "Orders: Table 'nope' not found");
  EXPECT_FALSE(t->Active());
  // A failed Open must not leave the database registered in the default session.
  EXPECT_EQ(DefaultSession().FindDatabase(file), nullptr);
}

TEST_F(KelpTableTest, NewRecordDefaults) {
  const TDateTime now = EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 53, 500);
  // ScopedClock fixes the current time, so the defaults can be compared exactly.
  ScopedClock clock(now);
  auto t = Orders();
  t->Append();
  // RQ defaults to today's date without the time, and SJ to the time of day without the date.
  EXPECT_EQ(t->FieldByName("RQ").AsDateTime(), EncodeDate(2026, 3, 14));
  EXPECT_NEAR(t->FieldByName("SJ").AsDateTime(), EncodeTime(9, 26, 53, 500), 1e-9);
  EXPECT_EQ(t->FieldByName("DT").AsDateTime(), 0.0);  // 1899-12-30 00:00:00
  EXPECT_EQ(t->FieldByName("BH").AsString(), "");
  EXPECT_FALSE(t->FieldByName("SEL").AsBoolean());
  // After Append no field is null, not even the empty text ones.
  for (const auto& f : t->Fields()) EXPECT_FALSE(f->IsNull()) << f->FieldName();
  t->Post();
  // ID 1 is the first AutoInc value in the empty table, read back after Post.
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 1);  // AutoInc assigned and read back
}

TEST_F(KelpTableTest, DateTimeValuesRoundTripInTheirStoredForms) {
  auto t = Orders();
  t->Append();
  t->FieldByName("RQ").SetAsDateTime(EncodeDate(2024, 2, 29) + 0.75);  // time of day dropped
  t->FieldByName("SJ").SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(18, 0, 1, 2));  // date dropped
  t->FieldByName("DT").SetAsDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 999));
  t->Post();
  // Close and Open read the values again from the file, so they come back from their stored forms.
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldByName("RQ").AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_NEAR(t->FieldByName("SJ").AsDateTime(), EncodeTime(18, 0, 1, 2), 1e-9);
  EXPECT_NEAR(t->FieldByName("DT").AsDateTime(), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 999), 1e-9);
}

TEST_F(KelpTableTest, RecNoEdges) {
  auto t = People();
  for (int i = 1; i <= 3; ++i) AddPerson(*t, i, "p" + std::to_string(i));
  t->Last();
  t->SetRecNo(0);  // lands on the first record
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(t->RecNo(), 1);
  t->SetRecNo(3);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);
  t->SetRecNo(4);  // beyond RecordCount: nothing
  t->SetRecNo(-1);
  // Both out-of-range calls left the cursor where SetRecNo(3) put it.
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(KelpTableTest, NewRecordsInPhysicalOrderGoToTheEnd) {
  auto t = People();
  AddPerson(*t, 1, "a");
  AddPerson(*t, 2, "b");
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);  // after Append the new record is current
  t->First();
  AddPerson(*t, 3, "c", /*append=*/false);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 1);  // after Insert the former record stays current
  // The inserted record still went to the end of the physical order.
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3}));
}

TEST_F(KelpTableTest, NewRecordsUnderAnIndexGoAfterEqualKeysAndBecomeCurrent) {
  auto t = People();
  t->SetIndexName("ByName");
  AddPerson(*t, 1, "m");
  AddPerson(*t, 2, "c");
  AddPerson(*t, 3, "x");
  t->First();
  // A second "m" is placed after the existing one, giving c(2), m(1), m(4), x(3); the new record
  // becomes current at RecNo 3.
  AddPerson(*t, 4, "m", /*append=*/false);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 1, 4, 3}));
  // A modified key moves the record and the cursor follows it.
  t->First();
  t->Edit();
  // Renaming "c" to "z" moves record 2 to the end, and the cursor follows it to RecNo 4.
  t->FieldByName("NAME").SetAsString("z");
  t->Post();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(t->RecNo(), 4);
  t->SetIndexName("");
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(KelpTableTest, NarrowedListPlacesNewAndMovedRecordsByKey) {
  // While Filtered is on, new and moved records are placed by a key search
  // in the dataset's own list (no filter parser is attached here).
  auto t = People();
  t->SetIndexName("ByName");
  t->SetFiltered(true);
  for (auto [id, name] : {std::pair{1, "m"}, {2, "c"}, {3, "x"}, {4, "m"}}) AddPerson(*t, id, name);
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 1, 4, 3}));
  t->First();
  t->Edit();
  // "n" sorts between the two m records and x, so record 2 moves to third place.
  t->FieldByName("NAME").SetAsString("n");
  t->Post();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 4, 2, 3}));
}

TEST_F(KelpTableTest, RecordAppendedUnderAFilterStaysVisibleUntilTheFilterIsApplied) {
  auto t = People();
  for (int i = 1; i <= 4; ++i) AddPerson(*t, i, "p");
  // The filter accepts odd IDs only.
  t->OnFilterRecord = [](TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() % 2 == 1; };
  t->SetFiltered(true);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3}));
  // ID 6 is even, yet it shows: a record appended under a filter stays listed until the filter
  // runs again.
  AddPerson(*t, 6, "p");
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3, 6}));
  // Refresh runs the filter again and drops ID 6.
  t->Refresh();
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3}));
  t->SetFiltered(false);
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2, 3, 4, 6}));
  // The hook a filter parser attaches works the same way.
  t->OnFilterRecord = nullptr;
  // RecordFilter returns its answer instead of setting a flag; IDs above 3 leave 4 and 6.
  t->RecordFilter = [](TKDEDataSet& ds) { return ds.FieldByName("ID").AsInteger() > 3; };
  t->SetFiltered(true);
  EXPECT_EQ(Ids(*t), (std::vector<int>{4, 6}));
}

TEST_F(KelpTableTest, PeekRecordReadsARowWithoutMoving) {
  auto t = People();
  for (int i = 1; i <= 3; ++i) AddPerson(*t, i, "p" + std::to_string(i));
  t->First();
  std::string seen;
  // PeekRecord loads record 3 into the fields only while the callback runs, then returns the
  // cursor to RecNo 1.
  EXPECT_TRUE(t->PeekRecord(3, [&] { seen = t->FieldByName("NAME").AsString(); }));
  EXPECT_EQ(seen, "p3");
  EXPECT_EQ(t->RecNo(), 1);
  // A record number past RecordCount returns false.
  EXPECT_FALSE(t->PeekRecord(4, [] {}));
}

TEST_F(KelpTableTest, DeletingTheLastRecordMovesToTheNewLast) {
  auto t = People();
  for (int i = 1; i <= 3; ++i) AddPerson(*t, i, "p");
  t->Last();
  // Deleting the last record moves the cursor to the new last record, ID 2, rather than to Eof.
  t->Delete();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(t->RecordCount(), 2);
  t->Close();
  // Reopening shows that the delete reached the file.
  t->Open();
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 2}));
}

TEST_F(KelpTableTest, OtherDatasetsSeeChangesAfterRefresh) {
  auto a = People("A");
  auto b = People("B");
  AddPerson(*a, 1, "a");
  // b loaded its list at Open, so it does not see a's append until Refresh.
  EXPECT_EQ(b->RecordCount(), 0);
  b->Refresh();
  EXPECT_EQ(b->RecordCount(), 1);
  EXPECT_EQ(b->FieldByName("NAME").AsString(), "a");
}

TEST_F(KelpTableTest, AWriteAfterAnotherConnectionsWriteShowsBothRecords) {
  // Two connections to one file: each has its own table I/O, as another
  // process would.
  TKelpDatabase other;
  // A second database object on the same file, registered under the name "Other", which MakeTable
  // is given in place of the file.
  other.SetDatabaseName("Other");
  other.SetFileName(file);
  auto a = MakeTable("Other", "People", "A");
  a->Open();
  auto b = People("B");
  ASSERT_NE(a->Database(), b->Database());
  AddPerson(*a, 1, "from a");
  AddPerson(*b, 2, "from b");
  // b's record is current with ID 2, and both records are listed, so b's write did not overwrite
  // a's.
  EXPECT_EQ(b->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(Ids(*b), (std::vector<int>{1, 2}));
}

TEST_F(KelpTableTest, WritesToARecordDeletedElsewhereFailAndWriteNothing) {
  auto a = People("A");
  AddPerson(*a, 1, "one");
  AddPerson(*a, 2, "two");
  auto b = People("B");
  b->First();
  a->First();
  a->Delete();  // record 1, still listed in b

  b->Edit();
  b->FieldByName("NAME").SetAsString("changed");
  // Post fails and the dataset stays in dsEdit, so the edit can still be cancelled.
  EXPECT_EQ(ErrorOf([&] { b->Post(); }), "Record not found or changed by another user");
  EXPECT_EQ(b->State(), dsEdit);
  b->Cancel();
  EXPECT_EQ(ErrorOf([&] { b->Delete(); }), "Record not found or changed by another user");

  // After Refresh, b no longer lists record 1 and stands on record 2.
  b->Refresh();
  EXPECT_EQ(Ids(*b), (std::vector<int>{2}));
  EXPECT_EQ(b->FieldByName("NAME").AsString(), "two");
}

TEST_F(KelpTableTest, PostWritesOnlyFieldsChangedSinceEdit) {
  auto list = Orders("List");
  list->Append();
  list->FieldByName("BH").SetAsString("B1");
  list->Post();
  auto printer = Orders("Printer");  // another dataset with its own copy of the order
  list->Edit();
  list->FieldByName("SEL").SetAsBoolean(true);  // the user ticks the order ...
  printer->Edit();
  printer->FieldByName("PRINTED").SetAsBoolean(true);  // ... while printing marks it
  printer->Post();
  list->Post();  // must not undo the printed mark with its old copy
  list->Close();
  list->Open();
  // Both flags are set, and BH is unchanged: each Post wrote only the field its own dataset
  // changed.
  EXPECT_TRUE(list->FieldByName("SEL").AsBoolean());
  EXPECT_TRUE(list->FieldByName("PRINTED").AsBoolean());
  EXPECT_EQ(list->FieldByName("BH").AsString(), "B1");
}

TEST_F(KelpTableTest, PersistentFieldsLeaveTheOtherTableFieldsAlone) {
  {
    auto t = People();
    AddPerson(*t, 7, "seven");
  }
  auto t = MakeTable(file, "People");
  // With a persistent NAME field, the dataset shows only that one field.
  t->Fields().Add(CreateField(ftString, "NAME", 20));
  t->Open();
  EXPECT_EQ(t->FieldCount(), 1);
  t->Edit();
  t->FieldByName("NAME").SetAsString("renamed");
  t->Post();
  t->Append();
  t->FieldByName("NAME").SetAsString("new");
  t->Post();
  t->Close();
  auto all = People();
  // Record 7 kept its ID while its NAME changed. The appended record, whose ID was never written,
  // reads back as 0.
  EXPECT_EQ(Ids(*all), (std::vector<int>{7, 0}));
  all->First();
  EXPECT_EQ(all->FieldByName("NAME").AsString(), "renamed");
}

TEST_F(KelpTableTest, MemoAndBlobFieldsGoThroughStreams) {
  auto t = Orders();
  t->Append();
  t->FieldByName("BH").SetAsString("B1");
  // The memo is written and read through streams, and its multibyte text comes back unchanged
  // after a reopen.
  t->FieldByName("MEMO").SetAsString("收件人：张三");
  t->Post();
  t->Append();
  t->FieldByName("BH").SetAsString("B2");
  t->Post();
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "收件人：张三");
  t->Edit();
  t->FieldByName("MEMO").SetAsString("");
  t->Post();
  t->Next();
  // B2 never got a memo and reads empty. Reading the first record again shows its memo cleared.
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "");
  t->First();
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "");
  // Blob data is not field data.
  std::string raw;
  // GetData on a memo field raises "General error".
  EXPECT_EQ(ErrorOf([&] { t->FieldByName("MEMO").GetData(raw.data()); }), "General error");
}

// In an encrypted file a text slot is decoded only up to the text's end and
// an empty memo is not fetched: texts ending around the decoder's 32-byte
// pieces and a full slot read back as written, and a record's empty memo
// never shows the memo of the record read before it.
TEST_F(KelpTableTest, EncryptedTextsAndMemosReadBackAsWrittenInBothDirections) {
  TempFolder secretDir;
  // An encrypted database in its own folder. Its tables open only after SetPassword is given the
  // same password.
  const std::string secret = CreateDatabaseWith(
      secretDir, {{"Notes", {{"ID", ftInteger, 0, 0}, {"ADDR", ftString, 200, 0}, {"MEMO", ftMemo, 0, 0}}, {}}},
      "secret.kdb", "pa55");
  std::vector<std::pair<std::string, std::string>> rows;
  // The lengths sit around the decoder's 32-byte pieces (31, 32, 33, 64) and at the field limit
  // (199, 200). Odd lengths get empty memos; the text for length 31 is 31 copies of 'f'.
  for (int length : {0, 1, 31, 32, 33, 64, 199, 200})
    rows.emplace_back(std::string(std::size_t(length), char('a' + length % 26)), length % 2 ? "" : "备注" + std::to_string(length));
  std::string han;  // 200 GBK bytes: as long as the field allows
  for (int i = 0; i < 100; ++i) han += "张";
  rows.emplace_back(han, "");
  auto open = [&] {
    auto table = MakeTable(secret, "Notes");
    table->SetPassword("pa55");
    table->Open();
    return table;
  };
  auto t = open();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    t->Append();
    t->FieldByName("ID").SetAsInteger(int(i));
    t->FieldByName("ADDR").SetAsString(rows[i].first);
    t->FieldByName("MEMO").SetAsString(rows[i].second);
    t->Post();
  }
  t->Close();
  t = open();
  auto expectRow = [&](std::size_t i) {
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), int(i));
    EXPECT_EQ(t->FieldByName("ADDR").AsString(), rows[i].first) << i;
    EXPECT_EQ(t->FieldByName("MEMO").AsString(), rows[i].second) << i;
  };
  // Reads forward and then backward, so every empty memo is read right after each of its
  // neighbours.
  for (std::size_t i = 0; i < rows.size(); ++i, t->Next()) expectRow(i);
  t->Last();
  // `i-- > 0` counts down from the last index to 0, with Prior after each row.
  for (std::size_t i = rows.size(); i-- > 0; t->Prior()) expectRow(i);
}

TEST_F(KelpTableTest, UniqueKeyErrorsLeaveTheRecordInEditing) {
  auto t = Orders();
  t->Append();
  t->FieldByName("ID").SetAsInteger(7);
  t->Post();
  t->Append();
  t->FieldByName("ID").SetAsInteger(7);
  // The second ID 7 breaks the unique key. The message quotes the value, and the record stays in
  // dsInsert.
  EXPECT_EQ(ErrorOf([&] { t->Post(); }), "Invalid unique field value '7'");
  EXPECT_EQ(t->State(), dsInsert);
  t->Cancel();
  // Cancel drops the rejected record, leaving one.
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(KelpTableTest, EmptyTableDeletesEveryRecord) {
  auto a = People("A");
  for (int i = 1; i <= 3; ++i) AddPerson(*a, i, "p");
  auto b = People("B");
  a->EmptyTable();
  EXPECT_EQ(a->RecordCount(), 0);
  EXPECT_TRUE(a->Eof());
  EXPECT_TRUE(a->Bof());
  // b was opened with three records and sees none after Refresh.
  b->Refresh();
  EXPECT_EQ(b->RecordCount(), 0);
  AddPerson(*a, 9, "again");
  EXPECT_EQ(Ids(*a), (std::vector<int>{9}));
  // A closed table opens for the time it takes.
  auto c = MakeTable(file, "People", "C");
  c->EmptyTable();
  EXPECT_FALSE(c->Active());
  a->Refresh();
  // a's record 9 is gone as well, so the EmptyTable call on the closed table c really ran against
  // the file.
  EXPECT_EQ(a->RecordCount(), 0);
}

TEST_F(KelpTableTest, ReadOnlyFileRefusesEdits) {
  {
    auto t = People();
    AddPerson(*t, 1, "a");
  }
  // Leaves only read bits on the file, so it must open as not modifiable.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  auto t = People();
  EXPECT_FALSE(t->CanModify());
  EXPECT_EQ(t->FieldByName("NAME").AsString(), "a");
  // The unary + turns each lambda into a plain function pointer, so the braced list has a single
  // type.
  for (auto op : {+[](TKelpTable& x) { x.Append(); }, +[](TKelpTable& x) { x.Edit(); },
                  +[](TKelpTable& x) { x.Delete(); }, +[](TKelpTable& x) { x.EmptyTable(); }})
    EXPECT_EQ(ErrorOf([&] { op(*t); }), "People: Cannot modify a read-only dataset");
  // None of the refused operations removed the record.
  EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(KelpTableTest, ReadOnlyPropertyRefusesEdits) {
  auto t = People();
  t->SetReadOnly(true);
  EXPECT_FALSE(t->CanModify());
  EXPECT_EQ(ErrorOf([&] { t->Append(); }), "People: Cannot modify a read-only dataset");
}

TEST_F(KelpTableTest, DatabaseNameSetterClearsTableAndIndexNames) {
  auto t = MakeTable(file, "People");
  t->SetIndexName("ByName");
  t->SetDatabaseName(file);  // the same value
  // Setting the database name clears the table and index names, even when the value is unchanged.
  EXPECT_EQ(t->TableName(), "");
  EXPECT_EQ(t->IndexName(), "");
  t->SetTableName("People");
  t->Open();
  // The message uses the name Table1 because no dataset name was given to MakeTable here.
  EXPECT_EQ(ErrorOf([&] { t->SetDatabaseName("other"); }),
            "Table1: Cannot perform this operation on an open dataset");
}

TEST_F(KelpTableTest, BookmarkOfARecordNoLongerListed) {
  auto t = People();
  AddPerson(*t, 1, "a");
  AddPerson(*t, 2, "b");
  t->First();
  TBookmark mark = t->GetBookmark();
  EXPECT_TRUE(t->BookmarkValid(mark));
  t->Delete();
  // Once its record is deleted the bookmark is no longer valid, and GotoBookmark raises "Bookmark
  // not found".
  EXPECT_FALSE(t->BookmarkValid(mark));
  EXPECT_EQ(ErrorOf([&] { t->GotoBookmark(mark); }), "Bookmark not found");
}

}  // namespace
}  // namespace quillo::testing
