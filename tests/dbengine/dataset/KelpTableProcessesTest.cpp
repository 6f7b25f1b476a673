// A dataset and a writer in another process on one table file.
#include <gtest/gtest.h>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

std::unique_ptr<TKelpTable> OpenT(const std::string& file, const std::string& index) {
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(file);
  t->SetTableName("T");
  t->SetIndexName(index);
  t->Open();
  return t;
}

std::vector<std::string> Keys(TKelpTable& t) {
  std::vector<std::string> keys;
  for (t.First(); !t.Eof(); t.Next()) keys.push_back(t.FieldByName("K").AsString());
  return keys;
}

TEST(KelpTableProcesses, AnAppendInAnotherProcessIsSeenByADatasetOpenedBeforeIt) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  auto byId = OpenT(file, "");  // physical order: the K chain is not loaded yet
  ASSERT_EQ(byId->RecordCount(), 10);
  ASSERT_EQ(InChild([&] { SafetyTable(file).Append("k05x", 3000); }), 0);

  // Switching to K loads its chain from the file as it is now, with a fresh
  // record list beside it.
  byId->SetIndexName("K");
  EXPECT_EQ(byId->RecordCount(), 11);
  const std::vector<std::string> keys = Keys(*byId);
  ASSERT_EQ(keys.size(), 11u);
  EXPECT_EQ(keys[6], "k05x");

  // A dataset whose lists are loaded sees the next append after Refresh, and
  // a second dataset opened on the held table sees it at once.
  ASSERT_EQ(InChild([&] { SafetyTable(file).Append("a", 100); }), 0);
  byId->Refresh();
  EXPECT_EQ(byId->RecordCount(), 12);
  EXPECT_EQ(Keys(*byId).front(), "a");
  ASSERT_EQ(InChild([&] { SafetyTable(file).Append("b", 100); }), 0);
  auto second = OpenT(file, "K");
  EXPECT_EQ(second->RecordCount(), 13);
  EXPECT_EQ(Keys(*second)[1], "b");
  EXPECT_TRUE(second->Locate("K", Variant(std::string("k05x")), 0));

  // Writing through the first dataset keeps every chain whole.
  byId->Append();
  byId->FieldByName("K").SetAsString("k99");
  byId->Post();
  EXPECT_EQ(WalkChains(file), "");
}

// Navigation reads the records a list shows next under one lock. A record
// that another process, another database object of this process or another
// dataset changes after that read is shown changed by the next read, as
// when every record was read on its own.
TEST(KelpTableProcesses, ARecordChangedAfterTheReadAheadIsShownChanged) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  auto t = OpenT(file, "");
  t->First();
  ASSERT_EQ(t->FieldByName("K").AsString(), "k00");
  ASSERT_EQ(InChild([&] { SafetyTable(file).Modify(2, "k01x", 100); }), 0);
  t->Next();
  EXPECT_EQ(t->FieldByName("K").AsString(), "k01x");
  SafetyTable(file).Modify(3, "k02y", 100);
  t->Next();
  EXPECT_EQ(t->FieldByName("K").AsString(), "k02y");
  auto other = OpenT(file, "");
  ASSERT_TRUE(other->Locate("K", Variant(std::string("k03")), 0));
  other->Edit();
  other->FieldByName("K").SetAsString("k03z");
  other->Post();
  t->Next();
  EXPECT_EQ(t->FieldByName("K").AsString(), "k03z");
  // Walking back reads the changed records too.
  ASSERT_EQ(InChild([&] { SafetyTable(file).Modify(1, "k00w", 100); }), 0);
  t->Prior();
  t->Prior();
  t->Prior();
  EXPECT_EQ(t->FieldByName("K").AsString(), "k00w");
}

}  // namespace
}  // namespace quillo::testing
