// "采集标题" on a scripted browser and HTTP client: pages walked by the page
// script, titles located or appended through the run's title map, short
// names from an item attribute.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/DataModuleFixture.h"
#include "core/datamodule/MarketHosts.h"
#include "integration/browser/WebCJBatch.h"
#include "integration/browser/WebCJForm.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/ports/ProgressPort.h"
#include "platform/testing/ScriptedHttp.h"
#include "support/TestMarketplace.h"

namespace quillo {
namespace {

// Runs the titles collection only from this selling-list page; other pages are refused.
const std::string kSellingUrl = "http://seller.market.test/auction/merchandise/auction_list.htm";

struct TItem {
  std::string id, title, code;
};

// Builds a selling-list page: one row per item with its link, title and code label, and optional
// current_page and max_page script variables, max_page held as a quoted string.
std::string SellingPage(const std::vector<TItem>& items, int page, int last, bool variables = true) {
  std::string html = "<table>";
  for (const TItem& i : items)
    html += "<tr><td class=\"desc\"><p><a title=\"宝贝\" href=\"http://item.market.test/item.htm?id=" + i.id +
            "\" target=\"_blank\">" + i.title + "</a></p><a href=\"#\">复制链接</a></td><td><label for=\"selectedIds:" +
            i.id + "\">商家编码：" + i.code + "</label></td></tr>";
  html += "</table>";
  if (variables)
    html += "<script>var current_page = " + std::to_string(page) + ";\nvar max_page = \"" + std::to_string(last) +
            "\";</script>";
  return html + "<p>关于</p>";
}

class WebCJTitlesTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    std::ofstream(Path("hosts.ini")) << testing::TestMarketplace::HostSettings();
    MarketHosts().Load(Path("hosts.ini"));
    b1.Pump = &pump;
    b1.LoadMs = 200;
    form = std::make_unique<TWebCJForm>(*dm, state, b1, b2, temp);
  }
  void TearDown() override {
    EXPECT_TRUE(http.AllAnswered()) << (http.Failures().empty() ? "" : http.Failures()[0]);
    form.reset();
    MarketHosts() = TMarketHosts();
    DataModuleTest::TearDown();
  }
  // Rows from sptable ordered by ID, as "name|short name|code".
  std::vector<std::string> Titles() { return Rows("sptable", "", {"SPName", "SPJC", "SPBM"}, "ID"); }
  void Run(const std::string& done = {}) {
    prompts.ExpectMessage(kTitlesQuestion, IDOK);
    if (!done.empty()) prompts.ExpectMessage(done);
    state.Click("CJSPTBItem");
  }

  TVirtualEventPump pump;
  ScopedEventPump installedPump{pump};
  ScriptedHttp http;
  ScopedPort<IHttpClient> httpPort{http};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  TFakeBrowser b1, b2, temp;
  TWebCJFormState state;
  std::unique_ptr<TWebCJForm> form;
};

TEST_F(WebCJTitlesTest, TwoPagesWithShortNamesFromTheItemPages) {
  // A known title with a short name and code, to show how existing rows are updated.
  Add("sptable", {{"SPName", "旧标题"}, {"SPJC", "旧"}, {"SPBM", "OLD"}});
  b1.Pages[kSellingUrl] = SellingPage({{"111", "新 品", "C111"}, {"222", "旧标题", ""}}, 1, 2);
  // The fifth item has an empty title, so it is not collected and its page is not fetched.
  b1.Pages[kSellingUrl + "?page=2"] = SellingPage({{"333", "旧标题", "NEW"}, {"444", "杯子", ""}, {"555", "", "X"}}, 2, 2);
  b1.OnScript["gotoPage('2')"] = [](TFakeBrowser& b) { b.Navigate(kSellingUrl + "?page=2"); };
  b1.Navigate(kSellingUrl);
  // SPCJBox on fetches each item page; the short name comes from the 货号 attribute chosen in
  // HHEdit.
  state.SPCJBox.SetChecked(true);
  state.HHEdit.SetItemIndex(state.HHEdit.IndexOf("货号"));
  // Four replies, one per titled item in order 111, 222, 333, 444: only the first and third hold
  // 货号, and the fourth is empty.
  http.ExpectReply("<meta charset=\"utf-8\"><ul><li>货号:&nbsp;HH-111</li></ul>")
      .ExpectReply("<meta charset=\"utf-8\"><ul><li>颜色:红</li></ul>")
      .ExpectReply("<meta charset=\"utf-8\"><ul><li class=\"attr\">货号: HH-333 </li></ul>")
      .ExpectReply("");
  Run(TitlesDoneMessage(4));
  // The known title is not added again; its code changes only for a
  // non-empty one, its short name only for a value found.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"旧标题|HH-333|NEW", "新品|HH-111|C111", "杯子||"}));
  EXPECT_EQ(http.History()[0].request.Url, "http://item.market.test/item.htm?id=111");
  EXPECT_TRUE(std::filesystem::exists(program.LogPath + "SPList"));
  const auto& events = progress.Events();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const RecordingProgress::Event& e) {
    // The progress box title shows page 2 of 2, with a stop button.
    return e.kind == RecordingProgress::Kind::Show && e.title == TitlesProgressTitle(2, 2) && e.stopButton;
  }));
  EXPECT_FALSE(dm->BatchRunning());
}

TEST_F(WebCJTitlesTest, APageWithoutPageVariablesIsCollectedOnce) {
  // Without the page variables, the single page is collected once and no page script is run.
  b1.Pages[kSellingUrl] = SellingPage({{"1", "单页", "A"}}, 0, 0, false);
  b1.Navigate(kSellingUrl);
  Run(TitlesDoneMessage(1));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"单页||A"}));
  EXPECT_TRUE(std::none_of(b1.Log.begin(), b1.Log.end(), [](const std::string& l) { return l.starts_with("script"); }));
}

TEST_F(WebCJTitlesTest, OtherPagesAreRefusedAndTheThirdMarketplaceEndsSilently) {
  b1.Navigate("http://trade.market.test/trade/itemlist/list_sold_items.htm");
  // The sold-items list is refused for title collection.
  prompts.ExpectMessage(kTitlesQuestion, IDOK).ExpectMessage(kNotTitlesPageMessage);
  state.Click("CJSPTBItem");
  // A page on the other marketplace host ends with no message and no rows.
  b1.Navigate("http://my.paipai.test/cgi-bin/mypaipai/selling?isSellLink=02");
  Run();
  EXPECT_TRUE(Titles().empty());
}

TEST(ItemAttribute, ThreeTriesAndTheNameMatchesOnlyItself) {
  struct {
    const char* page;
    const char* name;
    const char* value;
  } cases[] = {
      {"<ul><li>货号:&nbsp;A-1&nbsp;</li></ul>", "货号", "A-1"},
      {"<li title=\"货号: 货号\">货号: B-2</li>", "货号", "B-2"},
      {"<li class=\"x\">货号:C-3</li>", "货号", "C-3"},
      {"<LI>货号:D-4</LI>", "货号", "D-4"},  // case-less
      {"<li>款号:E-5</li>", "货号", ""},
      {"<li>ISBNx编号:F-6</li>", "ISBN.编号", ""},  // "." is a point
      {"<li>ISBN.编号:G-7</li>", "ISBN.编号", "G-7"},
  };
  // Each page is searched for the named attribute: &nbsp; and spaces are trimmed, tags are matched
  // regardless of case, and the name is matched literally, so "." matches only a period.
  for (const auto& c : cases) EXPECT_EQ(ItemAttribute(c.page, c.name), c.value) << c.page;
}

}  // namespace
}  // namespace quillo
