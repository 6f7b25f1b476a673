#include "integration/collection/CollectionEngine.h"

#include "CollectionFixture.h"
#include "platform/ConvertError.h"

namespace quillo::collecttest {
namespace {

// A detail page: receiver, mobile, one goods line of 2 × 50 and its snapshot id.
const std::string kDetailHtml =
    "<div>\r\n  收货人：张三<br>手机：13800000000<br>\r\n<i>苹果</i><q>2</q><p>50</p><s>77</s></div>";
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
    AddStep(1, "F", "(?<=<i>).*?(?=</i>)", "M", "", "商品名称;", "N");
    AddStep(1, "F", "(?<=<q>)\\d+", "M", "", "件数;", "N");
    AddStep(1, "F", "(?<=<p>)\\d+", "M", "", "单价;", "N");
    AddStep(1, "F", "(?<=<s>)\\d+", "M", "", "快照编号;", "N");
    AddStep(3, "", "(?<=店：)\\w+", "M", "", "帐户名;", "N");
    AddStep(3, "", "<li>.*?</li>##<ol>.*?</ol>", "D", "", "", "");
    AddStep(3, "", "(?<=收货人：).*?(?=<)", "M", "", "姓名;", "N");
    AddStep(3, "F", "(?<=<i>).*?(?=</i>)", "M", "", "商品名称;", "N");
    AddStep(3, "F", "(?<=<q>)\\d+", "M", "", "件数;", "N");

    dm->OrderSaveSeam = [this](std::string_view mode, bool quiet) {
      Save s{std::string(mode), quiet, main.NameEdit.Text(), main.DASOURCEEdit.Text(), {}};
      for (dm->FHDataSet.First(); !dm->FHDataSet.Eof(); dm->FHDataSet.Next())
        s.lines.push_back(dm->FHDataSet.FieldByName("HWName").AsString());
      saves.push_back(s);
      if (mode == "APPE") program.CurBH = static_cast<int32_t>(saves.size());
    };
  }

  struct Save {
    std::string mode;
    bool quiet;
    std::string name, source;
    std::vector<std::string> lines;
  };
  std::vector<std::string> Saved() const {
    std::vector<std::string> out;
    for (const Save& s : saves) {
      std::string text = s.mode + (s.quiet ? " quiet " : " ") + s.name + "@" + s.source;
      for (const std::string& line : s.lines) text += " " + line;
      out.push_back(text);
    }
    return out;
  }

  std::vector<Save> saves;
};

TEST_F(CollectionEngineTest, AClipboardCaptureIsCollectedAndSaved) {
  main.NameEdit.SetText("left over");
  clipboard.SetAsText(kDetailW);
  EXPECT_TRUE(dm->GetHtml(false, "", true, ""));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE 张三@淘宝 苹果"}));
  EXPECT_EQ(main.MobileEdit.Text(), "13800000000");
  EXPECT_EQ(clipboard.AsText(), "");  // the capture is consumed
  EXPECT_TRUE(dm->SnapshotIds.empty());
  EXPECT_FALSE(dm->SPJCQ.Active());
  EXPECT_FALSE(dm->DD.Active());
  EXPECT_TRUE(progress.Events().empty());
}

TEST_F(CollectionEngineTest, CollectingWhileAStoredOrderIsShownKeepsItsLines) {
  const int32_t bh = Add("fhm", {{"SName", "王五"}});
  dm->SetFHDataSetEvents(false);
  for (int xh : {1, 2}) {
    const int32_t id = Add("fhd", {{"BH", bh}, {"XH", xh}, {"HWName", "货" + std::to_string(xh)}});
    dm->FHDataSet.Append();
    dm->FHDataSet.FieldByName("ID").SetAsInteger(id);
    dm->FHDataSet.FieldByName("XH").SetAsInteger(xh);
    dm->FHDataSet.Post();
  }
  dm->SetFHDataSetEvents(true);
  program.CurBH = bh;
  EXPECT_TRUE(dm->GetHtml(false, kDetailW, true, ""));
  EXPECT_EQ(Rows("fhd", "BH=" + std::to_string(bh), {"HWName"}), (std::vector<std::string>{"货1", "货2"}));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE 张三@淘宝 苹果"}));
}

TEST_F(CollectionEngineTest, NoTextOrNoSetClearsTheFormAndSavesNothing) {
  for (const std::string& text : {std::string(), std::string("hello"), std::string("KVSOFTIE9SuKVSOFTIE9E<p>")}) {
    main.NameEdit.SetText("left over");
    program.CurBH = 5;
    clipboard.SetAsText(text);
    EXPECT_TRUE(dm->GetHtml(false, "", true, "")) << text;
    EXPECT_EQ(main.NameEdit.Text(), "") << text;
    EXPECT_EQ(program.CurBH, 0);
    EXPECT_EQ(clipboard.AsText(), "");
    EXPECT_FALSE(dm->SPJCQ.Active());
  }
  EXPECT_TRUE(saves.empty());
}

TEST_F(CollectionEngineTest, AnECaptureOnlyAWSetFitsIsCollectedAfterTheSwap) {
  clipboard.SetAsText("kept");
  EXPECT_TRUE(dm->GetHtml(true, kDetailE, false, ""));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE quiet 张三@淘宝 苹果"}));
  EXPECT_EQ(clipboard.AsText(), "kept");  // a text argument leaves the clipboard alone
}

TEST_F(CollectionEngineTest, ExtrasSetNickFreightAndTheWholeOrderDiscount) {
  const std::string capture = "DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE" + kDetailHtml;
  EXPECT_TRUE(dm->GetHtml(true, capture, false, "DWEdit:abc##YFEdit:10##RealJE:95##RealJE:1"));
  EXPECT_EQ(main.DWEdit.Text(), "abc");
  EXPECT_EQ(main.YFEdit.Text(), "10");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-15");  // 95 − (goods 100 + freight 10); text after the last ## ignored
  EXPECT_EQ(main.DASOURCEEdit.Text(), "淘宝");
  ASSERT_EQ(saves.size(), 1u);
}

TEST_F(CollectionEngineTest, ExtrasThatDoNotReadCountZero) {
  const std::string capture = "DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE" + kDetailHtml;
  EXPECT_TRUE(dm->GetHtml(true, capture, false, " YFEdit:x ## RealJE:y##"));
  EXPECT_EQ(main.YFEdit.Text(), "x");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-100");
}

TEST_F(CollectionEngineTest, NoReceiverNameSavesNothingAndReturnsFalse) {
  const std::string noName = "KVSOFTALLWEBShttp://t/detail.htmKVSOFTALLWEBE<i>苹果</i><s>77</s>";
  for (bool messages : {true, false}) {
    if (messages) prompts.ExpectMessage("没有采集到姓名,系统放弃保存此订单");
    EXPECT_FALSE(dm->GetHtml(false, noName, messages, ""));
    // The form keeps what was collected.
    ASSERT_EQ(dm->FHDataSet.RecordCount(), 1);
    EXPECT_EQ(dm->FHDataSet.FieldByName("HWName").AsString(), "苹果");
    // The early exit leaves nothing behind for the next page.
    EXPECT_TRUE(dm->SnapshotIds.empty());
    EXPECT_FALSE(dm->SPJCQ.Active());
  }
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(prompts.History().size(), 1u);
}

TEST_F(CollectionEngineTest, ThreeBlocksAreThreeOrders) {
  prompts.ExpectMessage("共采集数据:3条,请点击数据按钮进行查看");
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE quiet 甲@拍拍 a1 a2", "APPE quiet 乙@拍拍 b1",
                                               "APPE quiet 丙@拍拍 c1", "SHOW 丙@拍拍 c1"}));
  EXPECT_EQ(progress.Events().front().title, "正在进行批量采集数据");
  EXPECT_EQ(progress.Positions(), (std::vector<int>{33, 66}));
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
}

TEST_F(CollectionEngineTest, OnlyTheFirstBlockWithIECCB8AndItsNameIsTested) {
  main.IECCB8.SetChecked(true);
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE 甲@拍拍 a1 a2"}));
  EXPECT_TRUE(progress.Events().empty());

  saves.clear();
  prompts.ExpectMessage("没有采集到姓名,系统放弃保存此订单");
  const std::string firstNameless = "KVSOFTIE9Shttp://t/sold.htmKVSOFTIE9E<li><i>x</i></li><li>收货人：乙<br></li>";
  EXPECT_FALSE(dm->GetHtml(false, firstNameless, true, ""));
  EXPECT_TRUE(saves.empty());
}

TEST_F(CollectionEngineTest, APageWithoutBlocksIsOneOrderAndCountsZero) {
  prompts.ExpectMessage("共采集数据:0条,请点击数据按钮进行查看");
  const std::string noBlocks = "KVSOFTIE9Shttp://t/sold.htmKVSOFTIE9E店：s1 收货人：丁<br><i>d1</i><q>1</q>";
  EXPECT_TRUE(dm->GetHtml(false, noBlocks, true, ""));
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE quiet 丁@拍拍 d1", "SHOW 丁@拍拍 d1"}));
}

TEST_F(CollectionEngineTest, ARunEnteredDuringAnotherChangesNothing) {
  // A request handled while the batch's progress window lets events run.
  struct ReenteringProgress : RecordingProgress {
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
    inner.push_back(dm->GetHtml(false, kDetailW, true, ""));
    EXPECT_EQ(main.NameEdit.Text(), name);
  };
  prompts.ExpectMessage("共采集数据:3条,请点击数据按钮进行查看");
  EXPECT_TRUE(dm->GetHtml(false, kSoldThree, true, ""));
  EXPECT_EQ(inner, (std::vector<bool>{false, false}));
  EXPECT_EQ(saves.size(), 4u);
  EXPECT_FALSE(dm->OrderBusy());
}

TEST_F(CollectionEngineTest, AnErrorInABatchHidesTheProgressAndReachesTheCaller) {
  // The second block reaches the pattern's empty alternative, an error.
  AddStep(3, "", "甲&&&", "M", "", "", "N");
  EXPECT_THROW(dm->GetHtml(false, kSoldThree, true, ""), ERegExError);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"APPE quiet 甲@拍拍 a1 a2"}));  // saved blocks stay
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
  EXPECT_FALSE(dm->SPJCQ.Active());
  EXPECT_FALSE(dm->DD.Active());
  EXPECT_FALSE(dm->OrderBusy());
  EXPECT_TRUE(dm->SnapshotIds.empty());
}

}  // namespace
}  // namespace quillo::collecttest
