/*
 * Runs dm->GetHtml over small captures against rule sets written in SetUp: set 10 (class W) and
 * set 20 (class D) share step set 1 for a detail page, and set 30 (class E) uses step set 3 for a
 * list of orders. Each test hands the capture in either as the text argument or, when that is
 * empty, on the clipboard. It then checks the orders saved to fhm and fhd through Stored(), the
 * form's lines through FormLines(), the prompts and progress events, and that helper state such as
 * SnapshotIds, SPJCQ, DD and OrderBusy is cleared after every path, including errors and
 * re-entrant calls.
 */
#include "integration/collection/CollectionEngine.h"

#include "CollectionFixture.h"
#include "platform/text/ConvertError.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo::collecttest {
namespace {

// A detail page: receiver, mobile, one goods line of 2 × 50 and its snapshot id.
const std::string kDetailHtml =
    "<div>\r\n  单号：12 收货人：张三<br>手机：13800000000<br>\r\n<i>苹果</i><q>2</q><p>50</p><s>77</s></div>";
// The same page in two marker pairs: kDetailW fits set 10 directly, while kDetailE is collected
// only after the marker swap.
const std::string kDetailW = "KVSOFTALLWEBShttp://t/detail.htmKVSOFTALLWEBE" + kDetailHtml;
const std::string kDetailE = "KVSOFTIE9Shttp://t/detail.htmKVSOFTIE9E" + kDetailHtml;
// A sold-items page of three orders, before them the shop.
const std::string kSoldThree =
    "KVSOFTIE9Shttp://t/sold.htmKVSOFTIE9E店：s1<li>收货人：甲<br><i>a1</i><q>1</q><i>a2</i><q>2</q></li>"
    "<li>收货人：乙<br><i>b1</i><q>3</q></li><li>收货人：丙<br><i>c1</i><q>4</q></li>";

class CollectionEngineTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    // Detail pages of class W (and D, sharing its steps), lists of class E.
    AddSet(10, 1, "W", "taobao", "detail");
    AddSet(20, 1, "D", "taobao分销", "consign");
    AddSet(30, 3, "E", "paipai", "sold");
    AddStep(1, "", "(?<=收货人：).*?(?=<)", "M", "", "姓名;", "N");
    AddStep(1, "", "(?<=手机：)\\d+", "M", "", "手机;", "N");
    AddStep(1, "", "(?<=单号：)\\d+", "M", "", "订单编号;", "N");
    // F steps take every match, one per goods line; the list page's first block shows this with
    // its lines a1 and a2.
    AddStep(1, "F", "(?<=<i>).*?(?=</i>)", "M", "", "商品名称;", "N");
    AddStep(1, "F", "(?<=<q>)\\d+", "M", "", "件数;", "N");
    AddStep(1, "F", "(?<=<p>)\\d+", "M", "", "单价;", "N");
    AddStep(1, "F", "(?<=<s>)\\d+", "M", "", "快照编号;", "N");
    AddStep(3, "", "(?<=店：)\\w+", "M", "", "帐户名;", "N");
    // This D step cuts the page into blocks at either pattern, and the steps after it run once per
    // block, so each block becomes one order.
    AddStep(3, "", "<li>.*?</li>##<ol>.*?</ol>", "D", "", "", "");
    AddStep(3, "", "(?<=收货人：).*?(?=<)", "M", "", "姓名;", "N");
    AddStep(3, "F", "(?<=<i>).*?(?=</i>)", "M", "", "商品名称;", "N");
    AddStep(3, "F", "(?<=<q>)\\d+", "M", "", "件数;", "N");

  }

  // The stored orders in BH order: name@source and their lines' goods.
  std::vector<std::string> Stored() const {
    std::vector<std::string> orders;
    // Rows joins the fields with '|', so "7|张三|淘宝" becomes "张三@淘宝"; an empty DASOURCE leaves
    // "王五@".
    for (const std::string& head : Rows("fhm", "", {"BH", "SName", "DASOURCE"}, "BH")) {
      const std::size_t bar = head.find('|');
      std::string order = head.substr(bar + 1);
      order[order.find('|')] = '@';
      // The goods follow in XH_index order, one word per detail row.
      for (const std::string& line : Rows("fhd", "BH=" + head.substr(0, bar), {"HWName"}, "XH_index"))
        order += " " + line;
      orders.push_back(order);
    }
    return orders;
  }
  // The goods of the form's lines.
  std::string FormLines() const {
    std::string lines;
    // Walks the form's detail dataset rather than the tables, so it also shows lines that were
    // never saved.
    for (dm->FHDataSet.First(); !dm->FHDataSet.Eof(); dm->FHDataSet.Next())
      lines += (lines.empty() ? "" : " ") + dm->FHDataSet.FieldByName("HWName").AsString();
    return lines;
  }
};

TEST_F(CollectionEngineTest, AClipboardCaptureIsCollectedAndSaved) {
  main.NameEdit.SetText("left over");
  clipboard.SetAsText(kDetailW);
  EXPECT_TRUE(dm->GetHtml(false, "", true, ""));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"张三@淘宝 苹果"}));
  // SJE is 2 × 50 = 100 from the one goods line.
  EXPECT_EQ(Rows("fhm", "", {"SMobile", "SOrderID", "SJE"}), (std::vector<std::string>{"13800000000|12|100"}));
  // CurBH is left pointing at the order just saved.
  EXPECT_EQ(std::to_string(program.CurBH), Rows("fhm", "", {"BH"})[0]);
  EXPECT_EQ(clipboard.AsText(), "");  // the capture is consumed
  EXPECT_TRUE(dm->SnapshotIds.empty());
  EXPECT_FALSE(dm->SPJCQ.Active());
  EXPECT_FALSE(dm->DD.Active());
  EXPECT_FALSE(dm->OrderBusy());
  EXPECT_TRUE(progress.Events().empty());
}

TEST_F(CollectionEngineTest, CollectingWhileAStoredOrderIsShownKeepsItsLines) {
  const int32_t bh = Add("fhm", {{"SName", "王五"}});
  for (int xh : {1, 2}) Add("fhd", {{"BH", bh}, {"XH", xh}, {"HWName", "货" + std::to_string(xh)}});
  program.CurBH = bh;
  // Loads the stored order into the form; collecting afterwards must save a new order and leave
  // the shown order's lines in the table.
  dm->CZFHInfo("SHOW");
  ASSERT_EQ(FormLines(), "货1 货2");
  EXPECT_TRUE(dm->GetHtml(false, kDetailW, true, ""));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"王五@ 货1 货2", "张三@淘宝 苹果"}));
}

TEST_F(CollectionEngineTest, NoTextOrNoSetClearsTheFormAndSavesNothing) {
  // Covers an empty text, text without markers, and a marked capture whose address fits no set.
  for (const std::string& text : {std::string(), std::string("hello"), std::string("KVSOFTIE9SuKVSOFTIE9E<p>")}) {
    main.NameEdit.SetText("left over");
    program.CurBH = 5;
    clipboard.SetAsText(text);
    EXPECT_TRUE(dm->GetHtml(false, "", true, "")) << text;
    EXPECT_EQ(main.NameEdit.Text(), "") << text;
    // Each of these cases resets CurBH from 5 to 0.
    EXPECT_EQ(program.CurBH, 0);
    EXPECT_EQ(clipboard.AsText(), "");
    EXPECT_FALSE(dm->SPJCQ.Active());
  }
  EXPECT_TRUE(Stored().empty());
}

TEST_F(CollectionEngineTest, AnECaptureOnlyAWSetFitsIsCollectedAfterTheSwap) {
  clipboard.SetAsText("kept");
  EXPECT_TRUE(dm->GetHtml(true, kDetailE, false, ""));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"张三@淘宝 苹果"}));
  EXPECT_EQ(clipboard.AsText(), "kept");  // a text argument leaves the clipboard alone
}

TEST_F(CollectionEngineTest, ExtrasSetNickFreightAndTheWholeOrderDiscount) {
  // A download capture whose address contains "consign" is chosen by set 20.
  const std::string capture = "DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE" + kDetailHtml;
  // Extras are "Name:value" pieces split at "##"; the final piece, "RealJE:1", follows the last
  // "##" and is not read.
  EXPECT_TRUE(dm->GetHtml(true, capture, false, "DWEdit:abc##YFEdit:10##RealJE:95##RealJE:1"));
  EXPECT_EQ(main.DWEdit.Text(), "abc");
  EXPECT_EQ(main.YFEdit.Text(), "10");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-15");  // 95 − (goods 100 + freight 10); text after the last ## ignored
  EXPECT_EQ(Rows("fhm", "", {"SDW", "SYF", "SALLYHJE", "DASOURCE"}), (std::vector<std::string>{"abc|10|-15|淘宝"}));
}

TEST_F(CollectionEngineTest, ExtrasThatDoNotReadCountZero) {
  const std::string capture = "DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE" + kDetailHtml;
  // A blank freight gives an empty edit and 0, and "y" reads as 0, so the discount is 0 − (100 +
  // 0) = −100.
  EXPECT_TRUE(dm->GetHtml(true, capture, false, " YFEdit: ## RealJE:y##"));
  EXPECT_EQ(main.YFEdit.Text(), "");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-100");
}

TEST_F(CollectionEngineTest, NoReceiverNameSavesNothingAndReturnsFalse) {
  const std::string noName = "KVSOFTALLWEBShttp://t/detail.htmKVSOFTALLWEBE<i>苹果</i><s>77</s>";
  // The same nameless page runs with messages and then without; the prompt history of 1 shows the
  // quiet run says nothing.
  for (bool messages : {true, false}) {
    if (messages) prompts.ExpectMessage("没有采集到姓名,系统放弃保存此订单");
    EXPECT_FALSE(dm->GetHtml(false, noName, messages, ""));
    EXPECT_EQ(FormLines(), "苹果");  // the form keeps what was collected
    // The early exit leaves nothing behind for the next page.
    EXPECT_TRUE(dm->SnapshotIds.empty());
    EXPECT_FALSE(dm->SPJCQ.Active());
  }
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(prompts.History().size(), 1u);
}

TEST_F(CollectionEngineTest, ThreeBlocksAreThreeOrders) {
  prompts.ExpectMessage("共采集数据:3条,请点击数据按钮进行查看");
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"甲@拍拍 a1 a2", "乙@拍拍 b1", "丙@拍拍 c1"}));
  EXPECT_EQ(progress.Events().front().title, "正在进行批量采集数据");
  // The window moves after the first and second of three blocks, which fits k × 100 / 3 truncated
  // to 33 and 66.
  EXPECT_EQ(progress.Positions(), (std::vector<int>{33, 66}));
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
  // The last order is shown.
  EXPECT_EQ(main.NameEdit.Text(), "丙");
  EXPECT_EQ(FormLines(), "c1");
}

TEST_F(CollectionEngineTest, OnlyTheFirstBlockWithIECCB8AndItsNameIsTested) {
  main.IECCB8.SetChecked(true);
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  // With IECCB8 only the first block is collected, and no progress window appears.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"甲@拍拍 a1 a2"}));
  EXPECT_TRUE(progress.Events().empty());

  prompts.ExpectMessage("没有采集到姓名,系统放弃保存此订单");
  const std::string firstNameless = "KVSOFTIE9Shttp://t/sold.htmKVSOFTIE9E<li><i>x</i></li><li>收货人：乙<br></li>";
  // The first block has no name, so the run fails even though the second block has one; the
  // earlier order is all that stays stored.
  EXPECT_FALSE(dm->GetHtml(false, firstNameless, true, ""));
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CollectionEngineTest, APageWithoutBlocksIsOneOrderAndCountsZero) {
  prompts.ExpectMessage("共采集数据:0条,请点击数据按钮进行查看");
  // With no block to cut, the whole page is one order, yet the count message reports 0.
  const std::string noBlocks = "KVSOFTIE9Shttp://t/sold.htmKVSOFTIE9E店：s1 收货人：丁<br><i>d1</i><q>1</q>";
  EXPECT_TRUE(dm->GetHtml(false, noBlocks, true, ""));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"丁@拍拍 d1"}));
}

TEST_F(CollectionEngineTest, ARunEnteredDuringTheProgressWindowChangesNothing) {
  // A request handled while the batch's progress window lets events run.
  struct ReenteringProgress : RecordingProgress {
    // The hook runs after each recorded position, that is while the batch is still in progress.
    std::function<void()> during;
    void UpdateProgress(int position) override {
      RecordingProgress::UpdateProgress(position);
      if (during) during();
    }
  } reentering;
  ScopedPort<ProgressPort> port(reentering);
  std::vector<bool> inner;
  reentering.during = [&] {
    const std::string name = main.NameEdit.Text();
    // A nested run must return false and leave the shown form untouched.
    inner.push_back(dm->GetHtml(false, kDetailW, true, ""));
    EXPECT_EQ(main.NameEdit.Text(), name);
  };
  prompts.ExpectMessage("共采集数据:3条,请点击数据按钮进行查看");
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  // One false return per progress update, at 33 and at 66.
  EXPECT_EQ(inner, (std::vector<bool>{false, false}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"甲@拍拍 a1 a2", "乙@拍拍 b1", "丙@拍拍 c1"}));
  EXPECT_FALSE(dm->OrderBusy());
}

TEST_F(CollectionEngineTest, ARunEnteredDuringTheDuplicatePromptChangesNothing) {
  // This stored order matches the capture's name and order id 12, so with IECCB3 checked the save
  // asks what to do.
  Add("fhm", {{"SName", "张三"}, {"SOrderID", "12"}, {"SAddress", "旧址"}});
  main.IECCB3.SetChecked(true);
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> dialogPort(dialogs);
  bool inner = true;
  dialogs.Expect("TSaveTXForm", {[&](TFormState&) {
                                   // The outer save is still busy while the duplicate dialog is
                                   // open, so the nested GetHtml is refused.
                                   EXPECT_TRUE(dm->OrderBusy());
                                   inner = dm->GetHtml(false, kDetailW, true, "");
                                   EXPECT_EQ(main.MobileEdit.Text(), "13800000000");
                                 },
                                 ScriptedDialogs::Check("RB1"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_TRUE(dm->GetHtml(false, kDetailW, true, ""));
  EXPECT_FALSE(inner);
  EXPECT_TRUE(dialogs.AllAnswered());
  // RB1 stores the capture as a second order and leaves the old row as it was.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"张三@", "张三@淘宝 苹果"}));  // RB1: saved as new
}

TEST_F(CollectionEngineTest, AnErrorInABatchHidesTheProgressAndReachesTheCaller) {
  // The second block reaches the pattern's empty alternative, an error.
  AddStep(3, "", "甲&&&", "M", "", "", "N");
  EXPECT_THROW(dm->GetHtml(false, kSoldThree, true, ""), ERegExError);
  // Orders saved before the error are not rolled back, but the progress window is hidden and all
  // run state is cleared.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"甲@拍拍 a1 a2"}));  // saved blocks stay
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
  EXPECT_FALSE(dm->SPJCQ.Active());
  EXPECT_FALSE(dm->DD.Active());
  EXPECT_FALSE(dm->OrderBusy());
  EXPECT_TRUE(dm->SnapshotIds.empty());
}

}  // namespace
}  // namespace quillo::collecttest
