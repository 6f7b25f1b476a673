// A record read by navigation keeps its stored bytes and decodes each field
// when the field is first read. Whatever reads or writes the record buffer
// afterwards — a later field read after other writers changed the record,
// Edit and Post, filters, searches, ranges, keys — sees the values the
// record had when it was read, or the ones set since; plain and encrypted.
#include <gtest/gtest.h>

#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpTableTestFiles.h"
#include "dbengine/support/WriteSafetyTable.h"
#include "platform/data/DataSource.h"

namespace quillo::testing {
namespace {

constexpr int kRows = 40;

std::string NameOf(int id) { return "name" + std::to_string(100 + id) + (id % 3 ? "" : " 张"); }
std::string CityOf(int id) { return "city" + std::to_string(id % 5); }

class KelpTableDeferredDecodeTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    file = CreateDatabaseWith(dir,
                              {{"T",
                                {{"ID", ftInteger, 0, 0},
                                 {"NAME", ftString, 30, 0},
                                 {"CITY", ftString, 20, 0},
                                 {"AMT", ftFloat, 0, 0},
                                 {"MEMO", ftMemo, 0, 0}},
                                {{"ByName", 0, {"NAME"}}, {"ByCity", 0, {"CITY", "ID"}}}},
                               {"L", {{"CITY", ftString, 20, 0}, {"N", ftInteger, 0, 0}}, {{"ByCity", 0, {"CITY", "N"}}}}},
                              "t.kdb", GetParam());
    auto t = Open("T");
    for (int id = 1; id <= kRows; ++id) {
      t->Append();
      t->FieldByName("ID").SetAsInteger(id);
      t->FieldByName("NAME").SetAsString(NameOf(id));
      t->FieldByName("CITY").SetAsString(CityOf(id));
      t->FieldByName("AMT").SetAsFloat(id * 1.5);
      t->FieldByName("MEMO").SetAsString(id % 2 ? "" : "memo" + std::to_string(id));
      t->Post();
    }
    auto l = Open("L");
    for (int c = 0; c < 5; ++c)
      for (int n = 1; n <= c; ++n) {
        l->Append();
        l->FieldByName("CITY").SetAsString("city" + std::to_string(c));
        l->FieldByName("N").SetAsInteger(n);
        l->Post();
      }
  }

  std::unique_ptr<TKelpTable> Open(const std::string& table, const std::string& index = "") {
    auto t = MakeTable(file, table, "D" + std::to_string(++opened));
    if (!GetParam().empty()) t->SetPassword(GetParam());
    t->SetIndexName(index);
    t->Open();
    return t;
  }

  static void ExpectRow(TKelpTable& t, int id, const std::string& name, const std::string& city) {
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), id);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), name) << id;
    EXPECT_EQ(t.FieldByName("CITY").AsString(), city) << id;
    EXPECT_DOUBLE_EQ(t.FieldByName("AMT").AsFloat(), id * 1.5) << id;
    EXPECT_EQ(t.FieldByName("MEMO").AsString(), id % 2 ? "" : "memo" + std::to_string(id)) << id;
  }

  // Sets NAME and CITY of record `id` through a dataset of its own.
  void Rename(TKelpTable& t, int id, const std::string& name, const std::string& city) {
    ASSERT_TRUE(t.Locate("ID", Variant(id), 0));
    t.Edit();
    t.FieldByName("NAME").SetAsString(name);
    t.FieldByName("CITY").SetAsString(city);
    t.Post();
  }

  TempFolder dir;
  std::string file;
  int opened = 0;
};

// Fields read only after other writers changed the record show the record
// as it was read (every field from that one moment) until the next read of
// it, which shows the change: another dataset, another database object,
// another process; walking forward and back.
TEST_P(KelpTableDeferredDecodeTest, FieldsReadLateShowTheRecordAsReadUntilItIsReadAgain) {
  auto t = Open("T");
  t->First();
  ASSERT_EQ(t->FieldByName("ID").AsInteger(), 1);  // NAME and CITY still coded
  auto other = Open("T");
  Rename(*other, 1, "renamed1", "elsewhere");
  ExpectRow(*t, 1, NameOf(1), CityOf(1));
  t->Next();
  t->Prior();
  ExpectRow(*t, 1, "renamed1", "elsewhere");

  t->Next();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);
  {
    TKelpDatabase second;  // a second database object on the same file
    second.SetDatabaseName("Second");
    second.SetFileName(file);
    auto other2 = MakeTable("Second", "T", "OnSecond");
    if (!GetParam().empty()) other2->SetPassword(GetParam());
    other2->Open();
    ASSERT_NE(other2->Database(), t->Database());
    Rename(*other2, 3, "renamed3", "far");
  }
  ASSERT_EQ(InChild([&] {
              auto child = Open("T");
              Rename(*child, 4, "renamed4", "away");
            }),
            0);
  ExpectRow(*t, 2, NameOf(2), CityOf(2));
  t->Next();
  ExpectRow(*t, 3, "renamed3", "far");
  t->Next();
  ExpectRow(*t, 4, "renamed4", "away");
  ASSERT_EQ(InChild([&] {
              auto child = Open("T");
              Rename(*child, 2, "renamed2", "back");
            }),
            0);
  t->Prior();
  t->Prior();
  ExpectRow(*t, 2, "renamed2", "back");
}

// Edit and Post with fields never read: a field set before it was ever read
// keeps the value set (it is not decoded over it), the fields not set are
// stored as they were, and Cancel brings the stored values back.
TEST_P(KelpTableDeferredDecodeTest, EditAndPostOfFieldsNeverReadKeepTheStoredOthers) {
  auto t = Open("T", "ByName");
  ASSERT_TRUE(t->Locate("ID", Variant(7), 0));
  t->Edit();
  t->FieldByName("CITY").SetAsString("set before read");
  EXPECT_EQ(t->FieldByName("CITY").AsString(), "set before read");
  t->Post();
  ExpectRow(*t, 7, NameOf(7), "set before read");

  // A key change moves the record in the index order (the key fields come
  // from the record buffer).
  ASSERT_TRUE(t->Locate("ID", Variant(8), 0));
  t->Edit();
  t->FieldByName("NAME").SetAsString("aaa first");
  t->Post();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 8);
  t->First();
  ExpectRow(*t, 8, "aaa first", CityOf(8));

  ASSERT_TRUE(t->Locate("ID", Variant(9), 0));
  t->Edit();
  t->FieldByName("AMT").SetAsFloat(-1);
  t->Cancel();
  ExpectRow(*t, 9, NameOf(9), CityOf(9));

  auto fresh = Open("T");
  for (int id = 1; id <= kRows; ++id, fresh->Next())
    ExpectRow(*fresh, id, id == 8 ? "aaa first" : NameOf(id), id == 7 ? "set before read" : CityOf(id));
}

// A narrowed list places a record whose key changed by the key fields of
// the record buffer; filters, Locate and Lookup read the filter buffer; a
// detail range reads the master's key field as its only field.
TEST_P(KelpTableDeferredDecodeTest, FiltersSearchesAndRangesReadTheRecordsValues) {
  auto t = Open("T", "ByCity");
  t->SetFilter("CITY = 'city2'");
  t->SetFiltered(true);
  ASSERT_EQ(t->RecordCount(), 8);
  t->First();
  t->Edit();
  t->FieldByName("ID").SetAsInteger(99);  // moves it to the end of the list
  t->Post();
  t->Last();
  EXPECT_EQ(t->FieldByName("ID").AsInteger(), 99);
  EXPECT_EQ(t->FieldByName("NAME").AsString(), NameOf(2));
  t->SetFiltered(false);
  t->SetFilter("");

  t->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("CITY").AsString() == "city3"; };
  t->SetFiltered(true);
  std::vector<int> ids;
  for (t->First(); !t->Eof(); t->Next()) ids.push_back(t->FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{3, 8, 13, 18, 23, 28, 33, 38}));
  t->SetFiltered(false);
  t->OnFilterRecord = nullptr;
  t->SetFilter("NAME LIKE '%张%' AND CITY = 'city1'");
  t->SetFiltered(true);
  ids.clear();
  for (t->First(); !t->Eof(); t->Next()) ids.push_back(t->FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{6, 21, 36}));
  t->SetFiltered(false);

  EXPECT_EQ(t->Lookup("NAME", Variant(NameOf(12)), "CITY").ToString(), CityOf(12));
  ASSERT_TRUE(t->Locate("NAME", Variant(NameOf(15)), 0));
  ExpectRow(*t, 15, NameOf(15), CityOf(15));

  auto master = Open("T");
  TDataSource source;
  source.SetDataSet(master.get());
  auto lines = MakeTable(file, "L", "Lines");
  if (!GetParam().empty()) lines->SetPassword(GetParam());
  lines->SetIndexName("ByCity");
  lines->SetMasterSource(&source);
  lines->SetMasterFields("CITY");
  lines->Open();
  for (int id = 1; id <= 10; ++id, master->Next()) EXPECT_EQ(lines->RecordCount(), id % 5) << id;
}

// A memo is read as the file holds it when the memo is first read: the
// bytes the record's read brought along (its blob area lies between the
// records) serve only while no writer has changed the table. Every memo
// walking forward and back is the stored one; a memo another dataset,
// database object or process changed after its record was read, but before
// the memo was, shows the change.
TEST_P(KelpTableDeferredDecodeTest, MemosReadLateShowTheMemoStoredThen) {
  auto memoOf = [](int id) { return id % 2 ? std::string() : "memo" + std::to_string(id); };
  auto t = Open("T");
  for (int id = 1; id <= kRows; ++id, t->Next()) EXPECT_EQ(t->FieldByName("MEMO").AsString(), memoOf(id)) << id;
  t->Last();
  for (int id = kRows; id >= 1; --id, t->Prior()) EXPECT_EQ(t->FieldByName("MEMO").AsString(), memoOf(id)) << id;

  auto setMemo = [](TKelpTable& d, int id, const std::string& memo) {
    ASSERT_TRUE(d.Locate("ID", Variant(id), 0));
    d.Edit();
    d.FieldByName("MEMO").SetAsString(memo);
    d.Post();
  };
  const std::string longer(300, 'm');
  t->First();
  t->Next();
  ASSERT_EQ(t->FieldByName("ID").AsInteger(), 2);  // the memo not read yet
  auto other = Open("T");
  setMemo(*other, 2, "by another dataset");
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "by another dataset");

  t->Next();
  t->Next();
  ASSERT_EQ(t->FieldByName("ID").AsInteger(), 4);
  {
    TKelpDatabase second;
    second.SetDatabaseName("Second");
    second.SetFileName(file);
    auto other2 = MakeTable("Second", "T", "OnSecond");
    if (!GetParam().empty()) other2->SetPassword(GetParam());
    other2->Open();
    setMemo(*other2, 4, "by a second database object " + longer);
  }
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "by a second database object " + longer);

  t->Next();
  t->Next();
  ASSERT_EQ(t->FieldByName("ID").AsInteger(), 6);
  ASSERT_EQ(InChild([&] {
              auto child = Open("T");
              setMemo(*child, 6, "m6");  // fits the area it had
            }),
            0);
  EXPECT_EQ(t->FieldByName("MEMO").AsString(), "m6");
}

INSTANTIATE_TEST_SUITE_P(Files, KelpTableDeferredDecodeTest, ::testing::Values(std::string(), std::string("pa55")),
                         [](const auto& info) { return info.param.empty() ? "Plain" : "Encrypted"; });

}  // namespace
}  // namespace quillo::testing
