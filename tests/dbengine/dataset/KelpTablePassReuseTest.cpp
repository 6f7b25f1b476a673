// Passes over a held table that take what an earlier pass found: a filter
// reopened with the same text under another index, and the record images a
// short pass read. Whatever another writer changed in between is seen.
#include <gtest/gtest.h>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

// Keys appended out of key order, so physical and key order differ.
const char* const kKeys[] = {"k07", "k02", "k09", "k04", "k00", "k05", "k03", "k08", "k01", "k06"};
const char* const kFilter = "K >= 'k02' AND K <= 'k06'";

std::string ShuffledFile(const TempFolder& dir) {
  const std::string file = dir / "t.kdb";
  CreateDatabase(file, {});
  {
    auto io = OpenDatabase(file);
    CreateSafetyTable(*io);
  }
  SafetyTable t(file);
  for (const char* key : kKeys) t.Append(key, 100);
  return file;
}

std::unique_ptr<TKelpTable> OpenT(const std::string& file, const std::string& index, const std::string& filter) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(file);
  t->SetTableName("T");
  t->SetIndexName(index);
  if (!filter.empty()) {
    t->SetFilter(filter);
    t->SetFiltered(true);
  }
  t->Open();
  return t;
}

void Reopen(TKelpTable& t, const std::string& index) {
  t.Close();
  t.SetIndexName(index);
  t.Open();
}

// The keys as a grid's pass reads them (PeekRecords), then by navigation.
std::string Keys(TKelpTable& t) {
  std::string peeked, walked;
  t.PeekRecords(1, t.RecordCount(), [&](int) { peeked += t.FieldByName("K").AsString() + " "; });
  for (t.First(); !t.Eof(); t.Next()) walked += t.FieldByName("K").AsString() + " ";
  EXPECT_EQ(peeked, walked);
  return walked;
}

TEST(KelpTablePassReuse, AFilterReopenedUnderAnotherIndexKeepsItsRecordsInThatIndexOrder) {
  TempFolder dir;
  const std::string file = ShuffledFile(dir);
  auto held = OpenT(file, "", "");
  auto t = OpenT(file, "K", kFilter);
  EXPECT_EQ(Keys(*t), "k02 k03 k04 k05 k06 ");
  Reopen(*t, "");
  EXPECT_EQ(Keys(*t), "k02 k04 k05 k03 k06 ");
  Reopen(*t, "K");
  EXPECT_EQ(Keys(*t), "k02 k03 k04 k05 k06 ");
  // Other options, other text: tested afresh.
  t->SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Keys(*t), "k02 k03 k04 k05 k06 ");
  t->SetFilter("K >= 'k05'");
  Reopen(*t, "");
  EXPECT_EQ(Keys(*t), "k07 k09 k05 k08 k06 ");
}

// Between two passes another process, another database object of this
// process and another dataset on the held table each change which records
// pass; the next pass, a reopen under another index and a grid pass over
// the same records show each change.
TEST(KelpTablePassReuse, ARecordChangedBetweenTwoPassesIsTestedAndShownAfresh) {
  TempFolder dir;
  const std::string file = ShuffledFile(dir);
  auto held = OpenT(file, "", "");
  auto t = OpenT(file, "K", kFilter);
  ASSERT_EQ(Keys(*t), "k02 k03 k04 k05 k06 ");

  ASSERT_EQ(InChild([&] { SafetyTable(file).Modify(4, "k04x", 100); }), 0);  // id 4 is k04
  Reopen(*t, "");
  EXPECT_EQ(Keys(*t), "k02 k04x k05 k03 k06 ");

  SafetyTable(file).Modify(1, "k02z", 100);  // k07 comes in
  Reopen(*t, "K");
  EXPECT_EQ(Keys(*t), "k02 k02z k03 k04x k05 k06 ");

  ASSERT_TRUE(held->Locate("K", Variant(std::string("k03")), 0));
  held->Edit();
  held->FieldByName("K").SetAsString("a03");
  held->Post();
  Reopen(*t, "");
  EXPECT_EQ(Keys(*t), "k02z k02 k04x k05 k06 ");
}

// A handler's answer may change with the same records: its pass is never
// taken from the last one.
TEST(KelpTablePassReuse, AFilterWithAHandlerIsTestedAtEveryOpen) {
  TempFolder dir;
  const std::string file = ShuffledFile(dir);
  auto held = OpenT(file, "", "");
  auto t = std::make_unique<TKelpTable>();
  std::string unwanted = "k03";
  t->OnFilterRecord = [&](TDataSet& d, bool& accept) { accept = d.FieldByName("K").AsString() != unwanted; };
  t->SetDatabaseName(file);
  t->SetTableName("T");
  t->SetIndexName("K");
  t->SetFilter(kFilter);
  t->SetFiltered(true);
  t->Open();
  EXPECT_EQ(Keys(*t), "k02 k04 k05 k06 ");
  unwanted = "k05";
  Reopen(*t, "");
  EXPECT_EQ(Keys(*t), "k02 k04 k03 k06 ");
}

}  // namespace
}  // namespace quillo::testing
