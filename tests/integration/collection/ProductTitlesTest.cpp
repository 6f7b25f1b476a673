/*
 * Runs the product-title collection end to end over a copied selling-list page and checks what
 * lands in sptable. Each test puts a capture on the fixture's clipboard, triggers the collection
 * and reads the table back through Titles. Item and Label build the listing cells and
 * merchant-code labels that the collection pairs by item id, so a test can give an item a title, a
 * code, both or neither.
 */
#include "integration/collection/ProductTitles.h"

#include "CollectionFixture.h"

namespace quillo::collecttest {
namespace {

std::string Item(const std::string& id, const std::string& title) {
  return "<TD class=desc><P><A title=\"t\" href=\"http://item.taobao.com/item.htm?id=" + id +
         "\" target=_blank>" + title + "</A> </P><A href=#>复制链接</A></TD>";
}

std::string Label(const std::string& id, const std::string& code) {
  return "<LABEL for=selectedIds:" + id + ">商家编码：" + code + "</LABEL>";
}

// A capture counts as the selling list only when it opens with this address between its markers;
// the third test feeds other addresses, or none, and nothing changes.
const std::string kListAddress = "KVSOFTALLWEBShttp://sell.taobao.com/auction/merchandise/auction_list.htmKVSOFTALLWEBE";

class ProductTitlesTest : public CollectionTest {
 protected:
  // Rows joined as SPName|SPJC|SPBM in ID order, so appended titles follow the rows a test adds
  // first.
  std::vector<std::string> Titles() const { return Rows("sptable", "", {"SPName", "SPJC", "SPBM"}, "ID"); }
};

TEST_F(ProductTitlesTest, TitlesAreAppendedOrGivenTheirNewCode) {
  Add("sptable", {{"SPName", "旧标题"}, {"SPJC", "旧"}, {"SPBM", "OLD"}});
  Add("sptable", {{"SPName", "旧标题二"}, {"SPJC", "旧二"}, {"SPBM", "OLD2"}});
  // The short-name window shows a search that holds none of the known titles.
  ASSERT_TRUE(dm->OpenTable(dm->SPJCQ, dm->DatabasePath(), "sptable", "SPName LIKE '%新%'", "ID", true));
  ASSERT_EQ(dm->SPJCQ.RecordCount(), 0);
  TFormState shortNames("TSPJCForm");
  windows.base_spjcForm = &shortNames;
  // Item 111 is new and padded with spaces, 222 and 333 already exist, and 444 has no title; 222's
  // label carries no code.
  const std::string capture = kListAddress + "<table>" + Item("111", " 新 品 标题 ") + Item("222", "旧标题") +
                              Item("333", "旧标题二") + Item("444", "") + "</table>" + Label("111", "C111") +
                              Label("222", "") + Label("333", "C333");
  clipboard.SetAsText(capture);
  main.NameEdit.SetText("a shown order");
  prompts.ExpectMessage("本页商品标题名称采集完毕,共采集4条商品!提示:请在出售中的宝贝点击下一页继续采集其它商品标题!");

  EXPECT_TRUE(dm->GetHtml(false, "", true, ""));

  // Traced: 222 keeps OLD because its code is empty, 333 takes C333, and 111 is appended as 新品标题
  // with its spaces removed, no short name and code C111; 444 adds nothing.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"旧标题|旧|OLD", "旧标题二|旧二|C333", "新品标题||C111"}));
  EXPECT_EQ(dm->SPJCQ.RecordCount(), 1);  // refreshed: the new title is in the search
  EXPECT_EQ(clipboard.AsText(), capture);
  EXPECT_EQ(main.NameEdit.Text(), "a shown order");  // no order was collected
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events().front().title, kTitleProgressTitle);
  // Four items give four steps of 25.
  EXPECT_EQ(progress.Positions(), (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
}

TEST_F(ProductTitlesTest, LowerCaseMarkupToo) {
  clipboard.SetAsText(
      "KVSOFTIE9Shttp://sell.taobao.com/auction/merchandise/auction_list.htm?x=1KVSOFTIE9E"
      "<td class=\"desc\"><p><a title=\"t\" href=\"http://item.taobao.com/item.htm?id=5\" target=\"_blank\">小 号</a></p>"
      "<a>复制链接</a></td><label for=\"selectedIds:5\">商家编码：C5</label>");
  prompts.ExpectMessage();
  GetALLSPName(*dm);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"小号||C5"}));
}

TEST_F(ProductTitlesTest, APageThatIsNoSellingListChangesNothing) {
  for (const std::string& text : {std::string("KVSOFTALLWEBShttp://t/detail.htmKVSOFTALLWEBE") + Item("1", "x"),
                                  std::string(), Item("1", "x")}) {
    clipboard.SetAsText(text);
    GetALLSPName(*dm);
    EXPECT_TRUE(Titles().empty());
    EXPECT_TRUE(progress.Events().empty());
    EXPECT_EQ(clipboard.AsText(), text);
  }
}

}  // namespace
}  // namespace quillo::collecttest
