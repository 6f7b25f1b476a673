// The data module's table access on the delivered database: opening tables
// (errors leave them closed), the field lists, the account list and the
// first-row reads.
#include "DataModuleFixture.h"
#include "platform/ports/ProgressPort.h"

namespace quillo::datamtest {
namespace {

using Items = std::vector<std::string>;

TEST_F(DataModuleTest, OpenTableLeavesTheTableClosedOnAnyErrorAndListsGiveOnlyTheFirstItem) {
  Add("mastpost", {{"postname", "家"}, {"bz", "N"}});
  // A refused filter, a missing table, a missing field or a missing database file all make
  // OpenTable return false.
  EXPECT_TRUE(dm->OpenTable(dm->TempQ, dm->DatabasePath(), "mastpost", "bz='N'", "", true));
  EXPECT_EQ(dm->TempQ.RecordCount(), 1);

  struct Case {
    const char* what;
    std::string database, table, filter;
  } cases[] = {
      {"filter the engine refuses", dm->DatabasePath(), "mastpost", "bz = = 'N'"},
      {"missing table", dm->DatabasePath(), "nosuchtable", ""},
      {"missing field in the filter", dm->DatabasePath(), "mastpost", "nofield='x'"},
      {"missing database file", Path("none.tdb"), "mastpost", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(dm->OpenTable(dm->TempQ, c.database, c.table, c.filter, "", true));
    EXPECT_FALSE(dm->TempQ.Active());
    // The list checks only run on the program's own database file.
    if (c.database != dm->DatabasePath()) continue;
    Items items{"old"};
    dm->GetBDFieldList(c.table, "", "postname", c.filter, "全部", items);
    // The old list contents are discarded, and a failed read leaves only the given first item.
    EXPECT_EQ(items, Items{"全部"});
    EXPECT_FALSE(dm->TempQ.Active());
  }
  Items items{"old"};
  dm->GetBDFieldList("nosuchtable", "", "postname", "", "", items);
  // With an empty first item, the failed read leaves the list empty.
  EXPECT_TRUE(items.empty());
}

TEST_F(DataModuleTest, FieldListsFollowTheIndexAndTheLastMarkedRowWins) {
  for (const char* name : {"乙", "甲", "丙"}) Add("kdgs", {{"KDGSName", name}, {"BZ", "N"}});
  Add("mastpost", {{"postname", "一"}, {"bz", "Y"}});
  Add("mastpost", {{"postname", "二"}, {"bz", "N"}});
  Add("mastpost", {{"postname", "三"}, {"bz", "Y"}});
  Add("mastpost", {{"postname", "四"}, {"bz", "y"}});  // marks compare exactly

  Items items;
  std::string marked = "stale";
  // Without an index the rows come in insertion order. The marked name is the last row whose bz is
  // exactly "Y": "三", not "一", and not "四" with lowercase "y".
  dm->GetBDFieldListA("mastpost", "", "postname", "", "", "bz", "Y", items, marked);
  EXPECT_EQ(items, (Items{"一", "二", "三", "四"}));
  EXPECT_EQ(marked, "三");
  dm->GetBDFieldListA("mastpost", "", "postname", "bz='N'", "请选择", "bz", "Y", items, marked);
  EXPECT_EQ(items, (Items{"请选择", "二"}));
  EXPECT_EQ(marked, "");  // cleared first

  // The ID index orders rows by key, here their insertion order, so "甲" comes before "丙".
  dm->GetBDFieldList("kdgs", "ID", "KDGSName", "KDGSName='甲' or KDGSName='丙'", "", items);
  EXPECT_EQ(items, (Items{"甲", "丙"}));
}

TEST_F(DataModuleTest, UserListTextsByMode) {
  const int32_t a = Add("logintable", {{"USERNAME", "卖家a"}, {"LOGINWEB", "淘宝网"}});
  const int32_t b = Add("logintable", {{"USERNAME", "shop b"}, {"LOGINWEB", "拍拍网"}});
  Items items{"old"};
  dm->GetUserList(items, 0);
  // Mode 0 gives "key： name --site" per account; mode 1 gives "全部" then the names; mode 2 gives
  // nothing.
  EXPECT_EQ(items, (Items{std::to_string(a) + "： 卖家a --淘宝网", std::to_string(b) + "： shop b --拍拍网"}));
  dm->GetUserList(items, 1);
  EXPECT_EQ(items, (Items{"全部", "卖家a", "shop b"}));
  dm->GetUserList(items, 2);
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(dm->TempQ.Active());
}

TEST_F(DataModuleTest, FirstRowReadsGiveTheDefaultWithoutRows) {
  const int32_t bh = Add("fhm", {{"SName", "张三"}, {"YDY", true}});
  const std::string filter = "BH=" + std::to_string(bh);
  // The default is returned when no row matches or the filter is refused; an empty filter reads
  // the first row.
  EXPECT_EQ(dm->ResultDBFieldStr("", "fhm", filter, "BH", "SName", "无"), "张三");
  EXPECT_EQ(dm->ResultDBFieldStr("", "fhm", "BH=0", "BH", "SName", "无"), "无");
  EXPECT_EQ(dm->ResultDBFieldStr("", "fhm", "BH=", "BH", "SName", "无"), "无");  // a refused filter
  EXPECT_EQ(dm->ResultDBFieldStr("", "fhm", "", "", "SName", "无"), "张三");     // no filter: first row
  EXPECT_TRUE(dm->ResultDBFieldBool("", "fhm", filter, "BH", "YDY", false));
  EXPECT_FALSE(dm->ResultDBFieldBool("", "fhm", "BH=0", "BH", "YDY", false));
  // With no row the given default is returned as it is, true as well as false.
  EXPECT_TRUE(dm->ResultDBFieldBool("", "fhm", "BH=0", "BH", "YDY", true));
  EXPECT_FALSE(dm->TempQ.Active());
}

TEST_F(DataModuleTest, TableExistenceThroughTheDatabaseComponent) {
  EXPECT_TRUE(dm->IsTableExists("fhm"));
  EXPECT_TRUE(dm->IsTableExists("USERLIST"));
  // GZTable is not in the program's database file, so it is reported as missing.
  EXPECT_FALSE(dm->IsTableExists("GZTable"));  // in the other file
  EXPECT_FALSE(dm->KelpDatabase.Connected());
  EXPECT_EQ(dm->KelpDatabase.DatabaseName(), "QuilloDB");

  RecordingProgress progress;
  ScopedPort<ProgressPort> installed(progress);
  // The database component's progress event is passed on to the installed ProgressPort, which
  // records the position unchanged.
  dm->KelpDatabase.OnOperationProgress(dm->KelpDatabase, 40);
  ASSERT_EQ(progress.Positions(), std::vector<int>{40});
}

}  // namespace
}  // namespace quillo::datamtest
