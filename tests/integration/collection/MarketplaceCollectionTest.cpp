// The delivered marketplace rules over the pages of fixtures/marketplace, end
// to end through GetHtml and the real order save: each page against its
// expected file, the rule-set choice for both markups and marker pairs before
// and after the repair switch, the collection options, duplicates, the
// download and the batch ways.
#include "MarketplaceFixture.h"

namespace quillo::collecttest {
namespace {

// The pages the repair and restore buttons switch between markups, with the
// choice for each variant of the rows.
struct SwitchedPage {
  const char* name;
  const char* delivered;  // lower-case page, rows as delivered (restored)
  const char* repaired;   // upper-case twin, rows repaired
};
const SwitchedPage kSwitchedPages[] = {
    {"taobao-detail", "80#淘宝", "1#淘宝"},
    {"mall-detail", "81#淘宝", "50#淘宝"},
    {"wholesale-detail", "40#alibaba", "20#alibaba"},
};

// The choice for a page in its own marker pair, by the kind its name starts
// with; the repaired page tests take only the upper-case markup.
std::string ChoiceOf(const std::string& name, bool repaired = false) {
  for (const SwitchedPage& p : kSwitchedPages) {
    if (name.rfind(p.name, 0) == 0) return repaired ? "" : p.delivered;
  }
  if (name.rfind("consign", 0) == 0) return "600#淘宝";
  if (name.rfind("distributor-order", 0) == 0) return "610#淘宝分销";
  if (name.rfind("multi-order", 0) == 0) return "620#淘宝";
  return "";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(MarketplaceTest, EachPageStoresTheOrdersOfItsExpectedFile) {
  const std::vector<std::string> names = MarketplacePageNames();
  ASSERT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    const MarketplacePage page = ReadMarketplacePage(name);
    ExpectStored(page, page.capture);
  }
}

TEST_F(MarketplaceTest, UpperCaseTwinsStoreTheSameOrdersOnceTheRowsAreRepaired) {
  SwitchRuleSets(RepairedRuleSets());
  for (const SwitchedPage& p : kSwitchedPages) {
    const MarketplacePage page = ReadMarketplacePage(p.name);
    const std::string twin = UpperCaseTwin(page.capture);
    ASSERT_NE(twin, page.capture);
    ExpectStored(page, twin);
  }
}

TEST_F(MarketplaceTest, ChoiceMatrixOfPagesMarkupsAndMarkerPairs) {
  struct Variant {
    const char* name;
    const std::vector<DeliveredRuleSet>& rows;
    bool repaired;
  } variants[] = {{"repaired", RepairedRuleSets(), true}, {"restored", DeliveredRuleSets(), false}};
  for (const Variant& v : variants) {
    SwitchRuleSets(v.rows);
    for (const std::string& name : MarketplacePageNames()) {
      const MarketplacePage page = ReadMarketplacePage(name);
      const bool download = page.capture.rfind("DOWNALLWEBS", 0) == 0;
      const std::string otherPair = download ? WithMarkers(page.capture, "KVSOFTIE9S", "KVSOFTIE9E")
                                             : WithMarkers(page.capture, "KVSOFTALLWEBS", "KVSOFTALLWEBE");
      std::string lower = ChoiceOf(name, v.repaired);
      for (const SwitchedPage& p : kSwitchedPages) {
        if (name != p.name) continue;
        const std::string twin = UpperCaseTwin(page.capture);
        lower = v.repaired ? "" : p.delivered;
        // The delivered page tests take either letter case; the repaired ones
        // only the upper-case markup.
        EXPECT_EQ(Choice(twin), v.repaired ? p.repaired : p.delivered) << v.name << " " << name << " upper-case";
        EXPECT_EQ(Choice(WithMarkers(twin, "KVSOFTALLWEBS", "KVSOFTALLWEBE")), "") << v.name << " " << name;
        // The repaired rows collect only the upper-case markup, the delivered
        // rows both; the other pair is collected after the marker swap.
        const std::string captures[] = {page.capture, otherPair, twin};
        for (int i = 0; i < 3; ++i) {
          EmptyOrders();
          Collect(captures[i]);
          const bool fits = !v.repaired || i == 2;
          EXPECT_EQ(OrderCount(), fits ? 1u : 0u) << v.name << " " << name << " capture " << i;
        }
      }
      EXPECT_EQ(Choice(page.capture), lower) << v.name << " " << name;
      EXPECT_EQ(Choice(otherPair), "") << v.name << " " << name << " other pair";
    }
  }
}

TEST_F(MarketplaceTest, CollectionOptionsOnTheDetailPage) {
  const MarketplacePage page = ReadMarketplacePage("taobao-detail");
  main.PostNameBox.SetItems({"默认发货人", "代发"});
  program.DefPostName = "默认发货人";
  TWebCJFormState webcj;
  struct Case {
    const char* name;
    std::vector<TCheckBoxState*> options;
    const char* sender;
    bool shortNames;   // sptable knows the first title's short name and code
    bool windowCodes;  // the browser window lists a merchant code for the second snapshot
    const char* expected;  // SDW | SSPName | HWName of the lines | SPBM of the lines
  } cases[] = {
      {"nick as unit", {&main.IECCB1}, "代发", false, false,
       "tb小张2019||纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"nick only for the default sender", {&main.IECCB1, &main.IECCB9}, "代发", false, false,
       "||纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"default sender", {&main.IECCB1, &main.IECCB9}, "默认发货人", false, false,
       "tb小张2019||纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"titles", {&main.IECCB11}, "默认发货人", false, false,
       "|纯棉短袖T恤男款\\n牛仔短裤\\n帆布鞋经典款|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"quantities", {&main.IECCB11, &main.IECCB4}, "默认发货人", false, false,
       "|纯棉短袖T恤男款 (2件)\\n牛仔短裤 (1件)\\n帆布鞋经典款 (1件)|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,"
       "FB-042"},
      {"unit prices", {&main.IECCB11, &main.IECCB10}, "默认发货人", false, false,
       "|纯棉短袖T恤男款 (59.00元/件)\\n牛仔短裤 (89.00元/件)\\n帆布鞋经典款 (146.00元/件)|纯棉短袖T恤男款,牛仔短裤,"
       "帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"attributes", {&main.IECCB11, &main.IECCB7}, "默认发货人", false, false,
       "|纯棉短袖T恤男款 [颜色分类：白色；尺码：XL]\\n牛仔短裤 [颜色分类：浅蓝；尺码：32]\\n帆布鞋经典款 [颜色分类：黑色；鞋码："
       "42]|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"codes", {&main.IECCB11, &main.IECCB13}, "默认发货人", false, false,
       "|TS-001 纯棉短袖T恤男款\\nJN-032 牛仔短裤\\nFB-042 帆布鞋经典款|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,"
       "JN-032,FB-042"},
      {"codes from the short-name table", {&main.IECCB11, &main.IECCB13}, "默认发货人", true, false,
       "|TS-001 SP-001纯棉短袖T恤男款\\nJN-032 牛仔短裤\\nFB-042 帆布鞋经典款|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,"
       "JN-032,FB-042"},
      {"short names in the goods text", {&main.IECCB11, &main.IECCB5}, "默认发货人", true, false,
       "|白T恤\\n牛仔短裤\\n帆布鞋经典款|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"short names in the lines", {&main.IECCB11, &main.IECCB6}, "默认发货人", true, false,
       "|纯棉短袖T恤男款\\n牛仔短裤\\n帆布鞋经典款|白T恤,牛仔短裤,帆布鞋经典款|TS-001,JN-032,FB-042"},
      {"codes from the browser window", {&main.IECCB11, &main.IECCB13}, "默认发货人", false, true,
       "|TS-001 纯棉短袖T恤男款\\nJN-032 WIN-JN牛仔短裤\\nFB-042 帆布鞋经典款|纯棉短袖T恤男款,牛仔短裤,帆布鞋经典款|TS-001,"
       "JN-032,FB-042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TCheckBoxState* box : {&main.IECCB1, &main.IECCB4, &main.IECCB5, &main.IECCB6, &main.IECCB7, &main.IECCB9,
                                &main.IECCB10, &main.IECCB11, &main.IECCB13}) {
      box->SetChecked(false);
    }
    for (TCheckBoxState* box : c.options) box->SetChecked(true);
    main.PostNameBox.SetText(c.sender);
    Table("sptable")->EmptyTable();
    if (c.shortNames) Add("sptable", {{"SPName", "纯棉短袖T恤男款"}, {"SPJC", "白T恤"}, {"SPBM", "SP-001"}});
    webcj.PageSnapshotIds = {"9001102"};
    webcj.PageMerchantCodes = {"WIN-JN"};
    windows.WebCJForm = c.windowCodes ? &webcj : nullptr;
    EmptyOrders();
    Collect(page.capture);

    const std::vector<std::string> head = Rows("fhm", {}, {"BH", "SDW", "SSPName"});
    ASSERT_EQ(head.size(), 1u) << trace;
    const std::string bh = head[0].substr(0, head[0].find('|'));
    std::string names, codes;
    for (const std::string& line : Rows("fhd", "BH=" + bh, {"HWName", "SPBM"}, "XH_index")) {
      names += (names.empty() ? "" : ",") + line.substr(0, line.find('|'));
      codes += (codes.empty() ? "" : ",") + line.substr(line.find('|') + 1);
    }
    EXPECT_EQ(OneLine(head[0].substr(bh.size() + 1)) + "|" + names + "|" + codes, c.expected) << trace;
    // A code taken from the window's lists is used up.
    if (c.windowCodes) {
      EXPECT_TRUE(webcj.PageSnapshotIds.empty() && webcj.PageMerchantCodes.empty());
    }
  }
  windows.WebCJForm = nullptr;
}

TEST_F(MarketplaceTest, DuplicatesGoThroughTheOrderSave) {
  const std::string paid = ReadMarketplacePage("taobao-detail").capture;
  const auto head = [&] {
    std::vector<std::string> rows = Rows("fhm", {}, {"BH", "SZT", "SOrderMemo"});
    for (std::string& row : rows) row = OneLine(row);
    return rows;
  };
  const auto bhOf = [](const std::string& row) { return row.substr(0, row.find('|')); };
  const std::string memoChanged = Replaced(paid, "送小礼品", "送小礼品，加急");

  // The same page twice: one order, updated in place.
  Collect(paid);
  const std::vector<std::string> first = head();
  ASSERT_EQ(first.size(), 1u);
  Collect(memoChanged);
  EXPECT_EQ(head(), (std::vector<std::string>{bhOf(first[0]) + "|买家已付款|送小礼品，加急"})) << trace;

  // Waiting for payment, then paid: the stored order is replaced by a new one.
  EmptyOrders();
  Collect(Replaced(paid, ">买家已付款<", ">等待买家付款<"));
  const std::vector<std::string> waiting = head();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0], bhOf(waiting[0]) + "|等待买家付款|送小礼品");
  Collect(paid);
  const std::vector<std::string> replaced = head();
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_NE(bhOf(replaced[0]), bhOf(waiting[0]));
  EXPECT_EQ(replaced[0], bhOf(replaced[0]) + "|买家已付款|送小礼品");
  EXPECT_EQ(Rows("fhd", {}, {"XH"}).size(), 3u);

  // Asked, and answered "不保存该记录": nothing is stored.
  EmptyOrders();
  main.IECCB3.SetChecked(true);
  Collect(paid, {}, false);
  const std::vector<std::string> kept = head();
  ASSERT_EQ(kept.size(), 1u);
  dialogs.Expect("TSaveTXForm", {ScriptedDialogs::Click("OKBtn")});  // RB3 is checked by default
  Collect(memoChanged, {}, false);
  EXPECT_EQ(head(), kept);
  EXPECT_EQ(Rows("fhd", {}, {"XH"}).size(), 3u);
}

TEST_F(MarketplaceTest, DownloadCaptureTakesTheKnownValuesAndTheChangedReceiver) {
  const MarketplacePage plain = ReadMarketplacePage("consign");
  const MarketplacePage modified = ReadMarketplacePage("consign-modified");
  const std::vector<std::string> fields = {"SName", "SAddress", "SDW", "SYF", "SALLYHJE", "DASOURCE"};
  Collect(plain.capture, plain.extras);
  Collect(modified.capture, modified.extras);
  EXPECT_EQ(Rows("fhm", {}, fields, "BH"),
            (std::vector<std::string>{"张三|浙江省 杭州市 西湖区 文三路100号 华星大厦8楼|tb小张2019|10|-27|淘宝",
                                      "张三|浙江省 杭州市 滨江区 江南大道588号|tb小张2019|10|-10|淘宝"}))
      << trace;
}

TEST_F(MarketplaceTest, BatchCapturesInTheOlderPairAreCollectedAfterTheMarkerSwap) {
  const MarketplacePage page = ReadMarketplacePage("taobao-detail");
  ExpectStored(page, WithMarkers(page.capture, "KVSOFTALLWEBS", "KVSOFTALLWEBE"));
  SwitchRuleSets(RepairedRuleSets());
  ExpectStored(page, WithMarkers(UpperCaseTwin(page.capture), "KVSOFTALLWEBS", "KVSOFTALLWEBE"));
}

TEST_F(MarketplaceTest, OnlyTheFirstOrderOfAMultiOrderPageWithTheFirstOnlyOption) {
  main.IECCB8.SetChecked(true);
  Collect(ReadMarketplacePage("multi-order").capture);
  EXPECT_EQ(OneLine(Rows("fhm", {}, {"SName", "SOrderID", "SSPName"}).at(0)),
            "钱七|6100000000000001|蓝牙耳机 (1件)")
      << trace;
}

TEST_F(MarketplaceTest, AnEmojiInTheBuyerMessageIsStoredAsAQuestionMark) {
  const std::string capture =
      Replaced(ReadMarketplacePage("taobao-detail").capture, "请尽快发货，谢谢！", "请尽快发货\xF0\x9F\x98\x80谢谢");
  Collect(capture);
  EXPECT_EQ(OneLine(Rows("fhm", {}, {"SName", "SJE", "SCust"}).at(0)), "张三|338|请尽快发货?谢谢")
      << trace;
  EXPECT_EQ(Rows("fhd", {}, {"XH"}).size(), 3u);
}

}  // namespace
}  // namespace quillo::collecttest
