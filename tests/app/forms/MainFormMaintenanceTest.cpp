// The maintenance buttons through the real data module on a temporary
// program folder: compaction with its progress, emptying all orders after a
// backup copy, the two markups of three collection rule sets, the outside tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "MainFormHandlersFixture.h"
#include "core/rules/SwitchedRuleSets.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/ProgressPort.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// The fixture plus a recording progress port, so tests can check the sequence of progress events.
class Maintenance : public formstest::MainFormHandlersFixture {
 protected:
  // count orders, every second one deleted again; each with a line.
  void StoreThenDeleteHalf(int count) {
    {
      auto fhm = Table("fhm");
      auto fhd = Table("fhd");
      for (int i = 1; i <= count; ++i) {
        fhm->Append();
        fhm->FieldByName("SName").SetAsString("收件人" + std::to_string(i));
        fhm->FieldByName("SAddress").SetAsString("浙江省杭州市西湖区文三路" + std::to_string(i) + "号");
        fhm->Post();
        fhd->Append();
        // Each line takes its order's BH, read back after Post has given the order its number.
        fhd->FieldByName("BH").SetAsInteger(fhm->FieldByName("BH").AsInteger());
        fhd->FieldByName("HWName").SetAsString("商品" + std::to_string(i));
        fhd->Post();
      }
    }
    auto fhm = Table("fhm");
    // Delete moves to the next row by itself, so Next runs only when nothing was deleted; removing
    // even BH values leaves 500 of 1000, as asserted below.
    for (fhm->First(); !fhm->Eof();) {
      if (fhm->FieldByName("BH").AsInteger() % 2 == 0) fhm->Delete();
      else fhm->Next();
    }
  }
  std::vector<std::string> AllOrders() { return Rows("fhm", {}, {"BH", "SName", "SAddress"}); }
  // The size of the database file, the measure of what compaction gives back.
  std::uintmax_t FileSize() { return fs::file_size(Path("regulation.tdb")); }

  // Installed as the progress port for the fixture's lifetime; progressPort is declared after
  // progress, so it is destroyed first.
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
};

TEST_F(Maintenance, CompactionShrinksTheFileKeepsEveryRowAndEndsItsProgress) {
  Created();
  StoreThenDeleteHalf(1000);
  const auto before = AllOrders();
  ASSERT_EQ(before.size(), 500u);
  const auto sizeBefore = FileSize();

  prompts.ExpectMessage("是否对数据进行整理?", IDCANCEL);
  handlers->PackBtnClick();
  // Cancelled: no progress is shown and the file size is unchanged.
  EXPECT_TRUE(progress.Events().empty());
  EXPECT_EQ(FileSize(), sizeBefore);

  prompts.ExpectMessage("是否对数据进行整理?", IDOK).ExpectMessage("数据整理成功");
  main.Click("PackBtn");
  EXPECT_LT(FileSize(), sizeBefore);
  EXPECT_EQ(AllOrders(), before);
  const auto& events = progress.Events();
  // At least the show, a position and the hide.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().kind, RecordingProgress::Kind::Show);
  EXPECT_EQ(events.front().title, "正在对数据进行整理");
  // The show's value of 100 is also where the last position must end.
  EXPECT_EQ(events.front().value, 100);
  EXPECT_FALSE(events.front().stopButton);
  EXPECT_EQ(progress.Positions().back(), 100);
  EXPECT_EQ(events.back().kind, RecordingProgress::Kind::Hide);
  // The database is left disconnected after compaction.
  EXPECT_FALSE(dm->KelpDatabase.Connected());
}

TEST_F(Maintenance, ATableHeldOpenRefusesWithTheReasonAndLeavesTheFile) {
  Created();
  StoreThenDeleteHalf(20);
  const std::string bytes = ReadFile(Path("regulation.tdb"));
  // An open table on the file makes compaction throw EDatabaseError; only a non-empty reason is
  // required.
  auto held = Table("fhm");  // another connection on the file
  prompts.ExpectMessage("是否对数据进行整理?", IDOK);
  try {
    handlers->PackBtnClick();
    ADD_FAILURE() << "the compaction went ahead";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()), "");
  }
  held.reset();
  // Same bytes as before, and even on failure the progress ends with a hide and the database is
  // disconnected.
  EXPECT_EQ(ReadFile(Path("regulation.tdb")), bytes);
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
  EXPECT_FALSE(dm->KelpDatabase.Connected());
}

TEST_F(Maintenance, EmptyingKeepsABackupThenEmptiesBothTablesTheLogAndTheForm) {
  Created();
  StoreOrder({{"SName", "张三"}}, {"书", "笔"});
  const int32_t shown = StoreOrder({{"SName", "李四"}}, {"茶"});
  // Every file in Log has to be gone after emptying, whatever its name.
  WriteFile(Path("Log/ClipCapture.htm"), "<html>");
  WriteFile(Path("Log/20261213.log"), "x");
  // The second order is put on the form, so emptying must clear the form as well.
  program.CurBH = shown;
  dm->CZFHInfo("SHOW");
  ASSERT_EQ(main.NameEdit.Text(), "李四");

  prompts.ExpectMessage("注意：慎用,将所有订单数据清空,清空后将无法恢复所有数据!", IDCANCEL);
  main.Click("EmptyBtn");
  EXPECT_EQ(OrderCount(), 2u);
  EXPECT_FALSE(fs::exists(Path("Backup")));
  // 取消 is the default button, so Enter alone empties nothing.
  ASSERT_EQ(prompts.History().size(), 1u);
  // The flags make Cancel the default button.
  EXPECT_EQ(prompts.History()[0].flags, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);

  // The success text carries the backup path, so it is checked from History rather than expected
  // word for word.
  prompts.ExpectMessage("注意：慎用,将所有订单数据清空,清空后将无法恢复所有数据!", IDOK).ExpectMessage();
  main.Click("EmptyBtn");
  const std::string done = prompts.History().back().text;
  EXPECT_EQ(done.rfind("清空成功", 0), 0u) << done;
  EXPECT_EQ(OrderCount(), 0u);
  EXPECT_TRUE(Rows("fhd", {}, {"BH"}).empty());
  EXPECT_TRUE(fs::is_empty(Path("Log")));
  EXPECT_EQ(program.CurBH, 0);
  EXPECT_EQ(main.NameEdit.Text(), "");
  EXPECT_EQ(dm->FHDataSet.RecordCount(), 0);
  EXPECT_EQ(Add("fhm", {{"SName", "王五"}}), 1);  // numbering starts again

  // The copy made first holds the orders as they were, for its owner only.
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(Path("Backup"))) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_NE(done.find(backups[0].string()), std::string::npos) << done;  // the message names the copy
  EXPECT_TRUE(backups[0].filename().string().starts_with("regulation-"));
  EXPECT_EQ(backups[0].extension(), ".tdb");
  // stat reads the backup's mode; masking it with 0777 leaves only the permission bits.
  struct stat st {};
  ASSERT_EQ(::stat(backups[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Two orders and three lines (书, 笔, 茶), as they were before emptying.
  for (const auto& [table, count] : {std::pair{"fhm", 2}, std::pair{"fhd", 3}}) {
    TKelpTable t;
    t.SetDatabaseName(backups[0].string());
    // The copy opens with the same fixed password as the live database.
    t.SetPassword(FixedDatabasePassword());
    t.SetTableName(table);
    t.Open();
    EXPECT_EQ(t.RecordCount(), count) << table;
  }
}

TEST_F(Maintenance, WithoutABackupNothingIsEmptied) {
  Created();
  StoreOrder({{"SName", "张三"}}, {"书"});
  // A plain file named Backup leaves no way to create the backup folder, so the backup fails.
  WriteFile(Path("Backup"), "a file where the folder should be");
  prompts.ExpectMessage("注意：慎用,将所有订单数据清空,清空后将无法恢复所有数据!", IDOK)
      .ExpectMessage("");  // the failed backup, with its reason
  main.Click("EmptyBtn");
  EXPECT_TRUE(prompts.History().back().text.starts_with("数据备份失败，订单数据未清空"));
  // After the failed backup, the order and its line are both still there.
  EXPECT_EQ(OrderCount(), 1u);
  EXPECT_EQ(StoredLines(1).size(), 1u);
}

TEST_F(Maintenance, RuleSetsSwitchBetweenTheTwoMarkups) {
  Created();
  // Reads sets 2, 82 and 40 as BH|ID|PageTjStr1|PageTjStr2, or "(none)" when a set is missing.
  auto sets = [&] {
    std::vector<std::string> rows;
    for (int bh : {2, 82, 40}) {
      const auto r = Rows("regm", Filter(bh), {"BH", "ID", "PageTjStr1", "PageTjStr2"});
      rows.push_back(r.empty() ? "(none)" : r[0]);
    }
    return rows;
  };
  // The markup with upper-case tags that ModBtn writes.
  const std::vector<std::string> upper = {"2|1|<H2>订单信息</H2><DIV class=bd|<H2>收货和物流信息</H2>",
                                          "82|50|<H3>订单信息</H3>|<H3>订单状态：",
                                          "40|20|我的阿里</A>|<H3>买家信息</H3>"};
  // The restore button writes back the rows the program is delivered with.
  std::vector<std::string> lower;
  for (const DeliveredRuleSet& s : DeliveredRuleSets())
    lower.push_back(std::to_string(s.bh) + "|" + std::to_string(s.stepSet) + "|" + s.pageTest1 + "|" + s.pageTest2);
  // The delivered database starts in the lower markup.
  ASSERT_EQ(sets(), lower);
  // The regm row count, checked at the end to show that switching neither adds nor removes rows.
  const std::size_t others = Rows("regm", {}, {"BH"}).size();
  // Two presses each way: the second press leaves the sets exactly as the first did.
  for (int press = 0; press < 2; ++press) {
    prompts.ExpectMessage("修复成功");
    main.Click("ModBtn");
    EXPECT_EQ(sets(), upper) << "press " << press;
  }
  for (int press = 0; press < 2; ++press) {
    prompts.ExpectMessage("恢复成功");
    main.Click("RecBtn");
    EXPECT_EQ(sets(), lower) << "press " << press;
  }
  EXPECT_EQ(Rows("regm", {}, {"BH"}).size(), others);

  // A database without the set 82: the other two switch, success all the same.
  Table("regm", Filter(82))->Delete();
  prompts.ExpectMessage("修复成功");
  main.Click("ModBtn");
  EXPECT_EQ(sets(), (std::vector<std::string>{upper[0], "(none)", upper[2]}));
}

TEST_F(Maintenance, AfterRepairAndRestoreADetailPageWithAttributedHeadingsIsCollected) {
  Created();
  // A real collection engine over the data module, not a fake.
  TCollectionEngine engine(*dm);
  prompts.ExpectMessage("修复成功");
  main.Click("ModBtn");
  prompts.ExpectMessage("恢复成功");
  main.Click("RecBtn");
  const std::string page =
      "KVSOFTIE9Shttps://trade.example.com/trade/detail/trade_item_detail.htm?bizOrderId=123456789KVSOFTIE9E\n"
      "<div id=\"page\"><h2 class=\"hd\" data-x=\"1\">订单信息</h2><div class=\"bd\" id=\"o\">"
      "<p>订单编号：123456789</p></div><h2 class=\"hd\">收货和物流信息</h2><div class=\"bd\">"
      "<p><span>收货人：</span><span>周小满</span></p><p><span>手机：</span><span>13700001111</span></p>"
      "<p><span>收货地址：</span><span>江苏省 苏州市 姑苏区 人民路1号</span></p></div>"
      "<ul><li><a href=\"//trade.example.com/trade/detail/tradeSnap.htm?tradeID=1\">竹编收纳篮 大号</a>"
      "<span>￥</span><span>35.00</span><span>×</span><span>2</span></li></ul><a>关于</a></div>";
  // Quiet, without messages; the single order row holds the recipient, phone, address, order
  // number and the quantity 2.
  ASSERT_TRUE(dm->GetHtml(true, page, false, ""));
  EXPECT_EQ(Rows("fhm", {}, {"SName", "SMobile", "SAddress", "SOrderID", "SJS"}),
            (std::vector<std::string>{"周小满|13700001111|江苏省 苏州市 姑苏区 人民路1号|123456789|2"}));
}

TEST_F(Maintenance, TheOutsideCourierToolsAreWindowsPrograms) {
  Created();
  main.JKToolBtn.SetVisible(true);  // the settings show it
  // Both captions get the same refusal message.
  for (const char* caption : {"UCSUS接口", "飞洋接口"}) {
    main.JKToolBtn.SetCaption(caption);
    prompts.ExpectMessage("接口工具为Windows程序，不能在本系统中运行");
    main.Click("JKToolBtn");
  }
}

}  // namespace
}  // namespace quillo
