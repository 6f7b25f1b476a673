// The batch-shipping window on a scripted browser and a virtual clock: the
// list it shows, every way a consign page can answer, stopping, the shipped
// check, the SMS after shipping, scanning, the menu and the settings.
#include "integration/browser/SelFHForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/DataModuleFixture.h"
#include "core/datamodule/MarketHosts.h"
#include "core/state/WebCJFormState.h"
#include "integration/browser/ConsignCodes.h"
#include "platform/files/AtomicFileWrite.h"
#include "platform/testing/FakeBrowser.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/NoticePorts.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedHttp.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

using datamtest::Row;

// The window's seller nick. AddOrder gives every order this WEBUSER so that it is listed.
constexpr const char* kNick = "小店";
// The page every confirm click leads to; OnConfirm puts each case's result text on it.
constexpr const char* kResultUrl = "https://wuliu.taobao.com/user/consign_result.htm";
// Three tabs, in order a[0] to a[2]. The cases expect a click on a[1] in the own-courier mode, on
// a[2] for no logistics, and none for the online tab, which is already selected.
constexpr const char* kTabs =
    "<ul class=\"logis:tab\"><li class=\"logis:tab logis:recommend selected\"><a href=\"#r\">在线下单</a></li>"
    "<li class=\"logis:tab logis:offline\"><a href=\"#o\">自己联系物流</a></li>"
    "<li class=\"logis:tab logis:dummy\"><a href=\"#d\">无需物流</a></li></ul>";
// The confirm buttons in page order are button[0] (online SF), button[1] (LTS), button[2] (offline
// SF), button[3] (J_Other) and button[4]. Two buttons share the id SF, so OnConfirm("SF", ...)
// answers whichever of them is clicked.
constexpr const char* kForms =
    "<input id=\"onlineMailNoSF\"><button id=\"SF\" class=\"confirm logis:onlineConfirm small-btn\">确认</button>"
    "<input id=\"offlineMailNoLTS\"><button id=\"LTS\" class=\"confirm logis:offlineConfirm small-btn\">确认</button>"
    "<input id=\"offlineMailNoSF\"><button id=\"SF\" class=\"confirm logis:offlineConfirm small-btn\">确认</button>"
    "<select id=\"logis:LeSelector\"><option value=\"a\">安能物流</option><option value=\"q\">其他</option></select>"
    "<input id=\"logis:LeText\"><input id=\"logis:other\">"
    "<button id=\"J_Other\" class=\"confirm logis:otherConfirm small-btn\">确认</button>"
    "<button id=\"logis:noLogis\" class=\"confirm small-btn\">无需物流发货</button>";

std::string ConsignUrl(const std::string& id) {
  // The id is appended as it is, with no encoding.
  return MarketHosts().Url(TMarketRole::Logistics, "/user/consign.htm?trade_id=") + id;
}
std::string ConsignPage(const std::string& id) {
  // Every page ends with the same 关于 paragraph, which Page adds to any other body too.
  return kTabs + std::string("<p>订单号：") + id + "</p>" + kForms + "<p>关于</p>";
}
std::string Page(const std::string& body) { return body + "<p>关于</p>"; }

class SelFHFormTest : public datamtest::DataModuleTest {
 public:
  // Each test gets a fresh data module, a log folder, a fake browser on the virtual pump that
  // loads in 100 ms, and the window bound to that browser.
  void SetUp() override {
    DataModuleTest::SetUp();
    program.LogPath = program.ExePath + "Log/";
    std::filesystem::create_directories(program.LogPath);
    browser.Pump = &pump;
    browser.LoadMs = 100;
    cj.SellerNick = kNick;
    form = std::make_unique<TSelFHFormState>(*dm, cj);
    form->SetBrowser(&browser);
  }
  void TearDown() override {
    form.reset();
    // Every scripted dialog and HTTP reply must have been used by the test. The form is reset
    // first so that nothing it does on destruction is missed.
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(http.AllAnswered()) << (http.Failures().empty() ? "unused replies" : http.Failures()[0]);
    DataModuleTest::TearDown();
  }

  // Adds a listable, printed Taobao order of kNick with both a courier and a number. extra
  // overrides or adds fields, and the returned key is the one read back as BH.
  int32_t AddOrder(const std::string& ids, const std::string& courier, const std::string& number, Row extra = {}) {
    Row row{{"SOrderID", Variant(ids)},   {"SName", Variant("张三")},   {"SDW", Variant("买家")},
            {"SKDD", Variant(courier)},   {"SKDDH", Variant(number)},   {"SMobile", Variant("13800000001")},
            {"DASOURCE", Variant("淘宝")}, {"WEBUSER", Variant(kNick)}, {"YDY", Variant(true)}};
    for (auto& [k, v] : extra) row[k] = v;
    return Add("fhm", row);
  }
  // The confirm button's click leads to a result page.
  void OnConfirm(const std::string& button, const std::string& result) {
    browser.Pages[kResultUrl] = Page(result);
    browser.OnClickId[button] = [](TFakeBrowser& b) { b.Navigate(kResultUrl); };
  }
  // 0, 1 and 2 select RB1, RB2 and RB3, the same order as the mode names in Run.
  void SelectMode(int mode) { (mode == 0 ? form->RB1 : mode == 1 ? form->RB2 : form->RB3).SetChecked(true); }
  // Shows the list, ticks every row and starts the run in the mode.
  void Run(int mode) {
    form->FormCreate();
    SelectMode(mode);
    form->FormShow();
    form->SetALLSel(true);
    const char* names[] = {"在线下单", "自已联系的物流", "无需物流"};
    // The question names the mode, so the expected text is built from the same index, and IDOK
    // lets the run start.
    prompts.ExpectMessage(std::string("将已选择的订单按:") + names[mode] + "方式进行自动发货,是否继续?", IDOK);
    form->Click("PLFHBtn");
  }
  std::vector<std::string> LogLines() const { return form->LogMemo.Lines().ToVector(); }
  // The lines between the two rules (the run's own lines).
  std::vector<std::string> RunLines() const {
    std::vector<std::string> lines = LogLines();
    if (lines.size() < 2) return lines;
    lines.erase(lines.begin(), lines.begin() + 2);
    if (lines.size() >= 2 && lines[lines.size() - 2] == "==================================")
      lines.resize(lines.size() - 2);
    return lines;
  }
  // The summary is the last line of a finished run.
  std::string Summary() const { return LogLines().empty() ? "" : LogLines().back(); }
  bool Dumped(const std::string& name) const { return std::filesystem::exists(program.LogPath + name); }
  std::string Dump(const std::string& name) const {
    std::string bytes;
    ReadWholeFile(program.LogPath + name, bytes);
    return bytes;
  }
  bool Did(const std::string& entry) const {
    return std::find(browser.Log.begin(), browser.Log.end(), entry) != browser.Log.end();
  }
  // Returns the row's YFH and YSMS, for example "True|False".
  std::string Flags(int32_t bh) const { return Rows("fhm", "BH=" + std::to_string(bh), {"YFH", "YSMS"})[0]; }

  TVirtualEventPump pump;
  ScopedEventPump installedPump{pump};
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
  ScriptedHttp http;
  ScopedHttpClient httpPort{http};
  TFakeBrowser browser;
  TWebCJFormState cj;
  std::unique_ptr<TSelFHFormState> form;
};

// Failures are the rest of the total: Summary(2, 1) ends in 失败订单数：1.
std::string Summary(int total, int shipped) {
  return "淘宝自动发货完成  本次共需发货订单数：" + std::to_string(total) + "；  成功发货订单数：" +
         std::to_string(shipped) + "；  失败订单数：" + std::to_string(total - shipped);
}

// Codes depend on the mode: 佳吉 has one online only, 联昊通 offline only. Names are compared exactly,
// and the no-logistics mode has no codes. Ids are split on ";" and trimmed, with empty parts
// dropped.
TEST(ConsignCodesTest, TheTableByModeAndTheOrderIds) {
  EXPECT_EQ(ConsignCode("顺丰", cmOnline), "SF");
  EXPECT_EQ(ConsignCode("宅急送A", cmOffline), "ZJS");
  EXPECT_EQ(ConsignCode("佳吉", cmOnline), "CNEX");
  EXPECT_EQ(ConsignCode("佳吉", cmOffline), std::nullopt);
  EXPECT_EQ(ConsignCode("联昊通", cmOnline), std::nullopt);
  EXPECT_EQ(ConsignCode("联昊通", cmOffline), "LTS");
  EXPECT_EQ(ConsignCode(" 顺丰", cmOnline), std::nullopt);  // compared exactly
  EXPECT_EQ(ConsignCode("顺丰", cmNoLogistics), std::nullopt);
  EXPECT_EQ(ConsignOrderIds(" A ; B;;C; "), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ConsignOrderIds("A"), (std::vector<std::string>{"A"}));
}

// One order in every way a consign page can answer.
struct TCase {
  const char* name;
  int mode;
  const char* ids;
  const char* courier;
  const char* number;
  std::function<void(SelFHFormTest&)> pages;
  std::vector<std::string> lines;        // the run's lines
  std::vector<std::string> browserActs;  // entries the browser's log must hold
  std::vector<std::string> dumps;
  bool yfh;
  int total, shipped;
};

// A fresh fixture per case of the table.
class SelFHCasesTest : public SelFHFormTest {
 public:
  using SelFHFormTest::SetUpTestSuite;
  void TestBody() override {}
};

// Each case gets its own fixture, so no page, row or dump of one case is seen by the next.
TEST(SelFHFormCases, EveryAnswerOfTheConsignPage) {
  const std::string ok = "恭喜您，操作成功";
  const TCase cases[] = {
      {"mode 2 without courier or number", 2, "T1", "", "",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // In no-logistics mode the third tab is clicked, then logis:noLogis is clicked by its id.
         t.OnConfirm("logis:noLogis", ok);
       },
       {"订单编号:T1,快递单号:,准备开始...", "发货成功--订单编号:T1  买家昵称:买家"},
       {"click a[2]", "click logis:noLogis"}, {"FHScuess_T1"}, true, 1, 1},
      {"mode 0 online courier", 0, "T1", "顺丰", "SF100",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         t.OnConfirm("SF", ok);
       },
       {"订单编号:T1,快递单号:SF100,准备开始...", "发货成功--订单编号:T1  买家昵称:买家"},
       {"set onlineMailNoSF=SF100", "click button[0]"}, {"FHScuess_T1"}, true, 1, 1},
      {"unknown mode-0 courier", 0, "T1", "火星快递", "M1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1"); },
       {"订单编号:T1,快递单号:M1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  未找到此物流公司进行发货"},
       {}, {"FHErr_Fill"}, false, 1, 0},
      {"联昊通 fills offlineMailNoLTS", 1, "T1", "联昊通", "L1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         t.OnConfirm("LTS", ok);
       },
       {"订单编号:T1,快递单号:L1,准备开始...", "发货成功--订单编号:T1  买家昵称:买家"},
       {"click a[1]", "set offlineMailNoLTS=L1", "click button[1]"}, {"FHScuess_T1"}, true, 1, 1},
      {"selector option of the courier", 1, "T1", "安能", "A1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // 安能 selects option 0, 安能物流, and the number goes into logis:other.
         t.OnConfirm("J_Other", ok);
       },
       {"订单编号:T1,快递单号:A1,准备开始...", "发货成功--订单编号:T1  买家昵称:买家"},
       {"select logis:LeSelector=0", "set logis:other=A1", "click button[3]"}, {"FHScuess_T1"}, true, 1, 1},
      {"其他 with the courier's name typed", 1, "T1", "小马快运", "X1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // 小马快运 is in no option, so 其他 is selected and the courier's name is typed into
         // logis:LeText.
         t.OnConfirm("J_Other", ok);
       },
       {"订单编号:T1,快递单号:X1,准备开始...", "发货成功--订单编号:T1  买家昵称:买家"},
       {"select logis:LeSelector=1", "set logis:LeText=小马快运", "set logis:other=X1", "click button[3]"},
       {"FHScuess_T1"}, true, 1, 1},
      {"mode 1 with neither the courier nor 其他", 1, "T1", "小马快运", "X1",
       [&](SelFHFormTest& t) {
         std::string page = ConsignPage("T1");
         // Renaming 其他 leaves neither a matching option nor that fallback, so nothing is filled
         // and FHErr_Fill is dumped.
         page.replace(page.find("其他"), std::string("其他").size(), "安能2");
         t.browser.Pages[ConsignUrl("T1")] = page;
       },
       {"订单编号:T1,快递单号:X1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  未找到此物流公司进行发货"},
       {}, {"FHErr_Fill"}, false, 1, 0},
      {"already shipped", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = Page("<p>T1</p><p>物流编号：123 已发货</p>"); },
       {"订单编号:T1,快递单号:SF1,准备开始...", "发货成功--订单编号:T1  买家昵称:买家  此订单已经发货"}, {}, {},
       true, 1, 1},
      {"page without the order's id", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T9"); },
       {"订单编号:T1,快递单号:SF1,准备开始...", "订单编号:T1,运单号:SF1不一致",
        "发货失败--订单编号:T1  买家昵称:买家  未找到此物流公司进行发货"},
       {}, {"FDHFail_T1", "FHErr_Fill"}, false, 1, 0},
      {"closed", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = Page("<p>该订单已关闭</p>"); },
       {"订单编号:T1,快递单号:SF1,准备开始...",
        "发货失败--订单编号:T1  买家昵称:买家  [顺丰 SF1]  此订单交易已关闭,请到该单不要发货"},
       {}, {}, false, 1, 0},
      {"missing", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = Page("<p>不存在该条订单</p>"); },
       {"订单编号:T1,快递单号:SF1,准备开始...",
        "发货失败--订单编号:T1  买家昵称:买家  [顺丰 SF1]  此订单不存在,请到该单不要发货"},
       {}, {}, false, 1, 0},
      {"sorry picture", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) {
         // The sorry picture alone marks the page as missing.
         t.browser.Pages[ConsignUrl("T1")] = Page("<img src=\"https://img.alicdn.com/tps/new/sorry.gif\">");
       },
       {"订单编号:T1,快递单号:SF1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  此订单页面不存在"}, {}, {},
       false, 1, 0},
      {"no sender address", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = Page("<p>T1 请补充你的发货地址</p>"); },
       {"订单编号:T1,快递单号:SF1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  没有设置发货地址"}, {}, {},
       false, 1, 0},
      {"page that never opens", 0, "T1", "顺丰", "SF1", [](SelFHFormTest&) {},
       {"订单编号:T1,快递单号:SF1,准备开始...",
        "发货失败--订单编号:T1  买家昵称:买家  未能正常打开发货页面或该订单已关闭"},
       {}, {}, false, 1, 0},
      {"waybill number refused", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // The error paragraph's text becomes the end of the failure line.
         t.OnConfirm("SF", "<p class=\"error\">运单号不符合规则</p>");
       },
       {"订单编号:T1,快递单号:SF1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  运单号不符合规则"}, {}, {},
       false, 1, 0},
      {"buyer's mobile refused", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // Upper-case markup is read too, and this message is reported as the buyer's mobile being
         // refused.
         t.OnConfirm("SF", "<P class=error>手机号码必须由8到16位数字构成</P>");
       },
       {"订单编号:T1,快递单号:SF1,准备开始...",
        "发货失败--订单编号:T1  买家昵称:买家  买家手机必须由8到16位数字构成"},
       {}, {}, false, 1, 0},
      {"another error text", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) {
         t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
         // An error text that no case knows leaves no result line and dumps FHErr_ALERT, yet still
         // counts as failed.
         t.OnConfirm("SF", "<p class=\"error\">系统繁忙</p>");
       },
       {"订单编号:T1,快递单号:SF1,准备开始..."}, {}, {"FHErr_ALERT"}, false, 1, 0},
      {"no result after confirming", 0, "T1", "顺丰", "SF1",
       [&](SelFHFormTest& t) { t.browser.Pages[ConsignUrl("T1")] = ConsignPage("T1"); },
       {"订单编号:T1,快递单号:SF1,准备开始...", "发货失败--订单编号:T1  买家昵称:买家  发货确认时异常",
        "发货失败--订单编号:T1  买家昵称:买家  发货确认时异常", "发货失败--订单编号:T1  买家昵称:买家  发货确认时异常"},
       {}, {"FHErr_Retrn"}, false, 1, 0},
      {"A;B with B failing", 0, "A1;B1", "顺丰", "SF1",
       [&](SelFHFormTest& t) {
         // A1 ships and B1 is closed. Both ids are counted, and the row's YFH stays False because
         // B1 failed.
         t.browser.Pages[ConsignUrl("A1")] = ConsignPage("A1");
         t.browser.Pages[ConsignUrl("B1")] = Page("<p>该订单已关闭</p>");
         t.OnConfirm("SF", ok);
       },
       {"订单编号:A1,快递单号:SF1,准备开始...", "发货成功--订单编号:A1  买家昵称:买家",
        "订单编号:B1,快递单号:SF1,准备开始...",
        "发货失败--订单编号:B1  买家昵称:买家  [顺丰 SF1]  此订单交易已关闭,请到该单不要发货"},
       {}, {"FHScuess_A1"}, false, 2, 1},
  };
  // Called once here, since the cases call SetUp and TearDown themselves.
  SelFHCasesTest::SetUpTestSuite();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelFHCasesTest t;
    t.SetUp();
    // The mode-2 order has neither courier nor number. Unticking these two filter boxes lets such
    // an order into the list.
    if (c.mode == 2) {
      t.cj.FH_CB3.SetChecked(false);
      t.cj.FH_CB4.SetChecked(false);
    }
    const int32_t bh = t.AddOrder(c.ids, c.courier, c.number);
    c.pages(t);
    t.Run(c.mode);
    EXPECT_EQ(t.RunLines(), c.lines);
    EXPECT_EQ(t.Summary(), Summary(c.total, c.shipped));
    for (const std::string& act : c.browserActs) EXPECT_TRUE(t.Did(act)) << act;
    for (const std::string& dump : c.dumps) EXPECT_TRUE(t.Dumped(dump)) << dump;
    // A row is marked shipped only when every id in it shipped, and YSMS stays False in every
    // case.
    EXPECT_EQ(t.Flags(bh), c.yfh ? "True|False" : "False|False");
    // Whatever the outcome, the button caption and the grid come back after the run.
    EXPECT_EQ(t.form->PLFHBtn.Caption(), kStartShippingCaption);
    EXPECT_TRUE(t.form->DBGridEh1.Enabled());
    t.TearDown();
  }
}

// FHCHECK=1 adds a GET of the detail page after each confirm. T1's page still says it is waiting,
// so T1 is logged as not shipped, dumped as FHErr_CheckT1, left unshipped and counted as failed,
// even though its line says 发货成功.
TEST_F(SelFHFormTest, TheShippedCheckTakesBackAnIdTheDetailPageDoesNotShowShipped) {
  TIniFile(Path("QuilloSet.ini")).WriteStrings({{"SELFH", "FHCHECK", "1"}});
  const int32_t failing = AddOrder("T1", "顺丰", "SF1");
  const int32_t passing = AddOrder("T2", "顺丰", "SF2");
  browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
  browser.Pages[ConsignUrl("T2")] = ConsignPage("T2");
  OnConfirm("SF", "恭喜您，操作成功");
  // Replies are used in request order and are GBK bytes.
  http.ExpectReply(Utf8ToGbk("<p>等待卖家发货</p>"));
  http.ExpectReply(Utf8ToGbk("<p>卖家已发货</p>"));
  Run(0);
  EXPECT_TRUE(form->FHCheck());
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"订单编号:T1,快递单号:SF1,准备开始...",
                                                  "发货成功--订单编号:T1  买家昵称:买家  检测发货不成功",
                                                  "订单编号:T2,快递单号:SF2,准备开始...",
                                                  "发货成功--订单编号:T2  买家昵称:买家"}));
  EXPECT_EQ(Summary(), quillo::Summary(2, 1));
  EXPECT_TRUE(Dumped("FHErr_CheckT1"));
  EXPECT_EQ(Flags(failing), "False|False");
  EXPECT_EQ(Flags(passing), "True|False");
  ASSERT_EQ(http.History().size(), 2u);
  // The check reads the logistics host's order_detail_new page for the trade id.
  EXPECT_EQ(http.History()[0].request.Url, MarketHosts().Url(TMarketRole::Logistics, "/user/order_detail_new.htm?trade_id=T1"));
  // Bounded: the check's GET used to wait without limit.
  EXPECT_EQ(http.History()[0].options.TransferTimeoutMs, kShippedCheckTimeoutMs);
}

// The stop comes at 50 ms, while T1's page is still loading. The log ends with 批量发货终止 and no
// summary, and T2 is never opened.
TEST_F(SelFHFormTest, AStopDuringALoadEndsTheRunWithoutTheSummary) {
  AddOrder("T1", "顺丰", "SF1");
  AddOrder("T2", "顺丰", "SF2");
  browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
  pump.After(50, [this] { form->Click("PLFHBtn"); });  // the consign page takes 100 ms
  Run(0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"正在进行自动无人值守发货,请稍候...",
                                                  "==================================",
                                                  "订单编号:T1,快递单号:SF1,准备开始...", "批量发货终止"}));
  EXPECT_FALSE(Did("navigate " + ConsignUrl("T2")));
  EXPECT_EQ(form->PLFHBtn.Caption(), kStartShippingCaption);
  EXPECT_TRUE(form->DBGridEh1.Enabled());
  EXPECT_FALSE(form->Running());
}

// Asked during the wait before confirming, CloseQuery stops the run and allows the close, and no
// confirm click follows.
TEST_F(SelFHFormTest, ClosingDuringARunStopsItFirst) {
  AddOrder("T1", "顺丰", "SF1");
  browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
  OnConfirm("SF", "恭喜您，操作成功");
  bool mayClose = false;
  pump.After(1000, [&] { mayClose = form->CloseQuery(); });  // during the wait before confirming
  Run(0);
  EXPECT_TRUE(mayClose);
  EXPECT_EQ(LogLines().back(), "批量发货终止");
  EXPECT_FALSE(Did("click button[0]"));  // nothing confirmed after the stop
  EXPECT_FALSE(form->Running());
}

TEST_F(SelFHFormTest, ADocumentErrorRestoresTheWindowAndReachesTheCaller) {
  AddOrder("T1", "顺丰", "SF1");
  browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
  // The click throws. The error leaves Click, and the caption, the grid and the running state are
  // restored on the way out.
  browser.OnClickId["SF"] = [](TFakeBrowser&) { throw EBrowserError("拒绝访问"); };
  form->FormCreate();
  form->RB1.SetChecked(true);
  form->FormShow();
  form->SetALLSel(true);
  prompts.ExpectMessage("", IDOK);
  EXPECT_THROW(form->Click("PLFHBtn"), EBrowserError);
  EXPECT_EQ(form->PLFHBtn.Caption(), kStartShippingCaption);
  EXPECT_TRUE(form->DBGridEh1.Enabled());
  EXPECT_FALSE(form->Running());
}

// Cancelling the question starts nothing and writes no log. The run after it fails the three
// orders on their own fields without opening any page.
TEST_F(SelFHFormTest, PreChecksAndCancellingTheQuestion) {
  AddOrder("", "顺丰", "SF1");
  // Unticked so that the orders with no courier or no number are listed and reach the pre-checks.
  cj.FH_CB3.SetChecked(false);
  cj.FH_CB4.SetChecked(false);
  AddOrder("T2", "", "SF2");
  AddOrder("T3", "顺丰", "");
  form->FormCreate();
  form->FormShow();
  form->SetALLSel(true);
  prompts.ExpectMessage("", IDCANCEL);
  form->Click("PLFHBtn");
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(form->PLFHBtn.Caption(), kStartShippingCaption);
  Run(1);
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"发货失败--收货人:张三 该订单无订单编号",
                                                  "发货失败--订单编号:T2 未填写物流公司",
                                                  "发货失败--订单编号:T3 未填写物流运单号"}));
  EXPECT_EQ(Summary(), quillo::Summary(3, 0));
  EXPECT_TRUE(browser.Log.empty());
}

// T1's reply has result=0 and sets YSMS; T2's result=4 leaves it False. Both descriptions are
// appended to the success lines.
TEST_F(SelFHFormTest, TheShippingSMSGoesOutAfterAShippedOrder) {
  main.SMSAutoCB.SetChecked(true);
  TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", "http://sms.test");
  main.SMSUserEdit.SetText("卖家1");
  main.SMSPWDEdit.SetText("pw");
  main.FHMBMemo.SetText("您的包裹已由[快递公司]发出");
  const int32_t delivered = AddOrder("T1", "顺丰", "SF1");
  const int32_t refused = AddOrder("T2", "顺丰", "SF2", {{"SMobile", Variant("13800000002")}});
  browser.Pages[ConsignUrl("T1")] = ConsignPage("T1");
  browser.Pages[ConsignUrl("T2")] = ConsignPage("T2");
  OnConfirm("SF", "恭喜您，操作成功");
  http.ExpectReply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");  // 发送短信成功
  http.ExpectReply("result=4&description=%C7%B7%B7%D1");                                   // 欠费
  Run(0);
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"订单编号:T1,快递单号:SF1,准备开始...",
                                                  "发货成功--订单编号:T1  买家昵称:买家  发送短信成功",
                                                  "订单编号:T2,快递单号:SF2,准备开始...",
                                                  "发货成功--订单编号:T2  买家昵称:买家  欠费"}));
  EXPECT_EQ(Flags(delivered), "True|True");
  EXPECT_EQ(Flags(refused), "True|False");
  ASSERT_EQ(http.History().size(), 2u);
  // The request address carries the order's mobile number.
  EXPECT_NE(http.History()[0].request.Url.find("13800000001"), std::string::npos);
}

// The nick holds a quote and an asterisk and is matched literally, so o'neil*x and o'neil are not
// listed. 淘宝分销 is listed and 手工 is not, nor are held-back, shipped, unprinted or incomplete
// orders.
TEST_F(SelFHFormTest, TheListHoldsExactlyTheShopUsersOpenOrders) {
  cj.SellerNick = "o'neil*";
  form->CurUserLab.SetCaption("无用户");
  const int32_t listed = AddOrder("T1", "顺丰", "SF1", {{"WEBUSER", Variant("o'neil*")}, {"SEL", Variant(true)}});
  const int32_t supplier = AddOrder("T2", "顺丰", "SF2", {{"WEBUSER", Variant("o'neil*")}, {"DASOURCE", Variant("淘宝分销")}});
  AddOrder("T3", "顺丰", "SF3", {{"WEBUSER", Variant("o'neil*x")}});
  AddOrder("T4", "顺丰", "SF4", {{"WEBUSER", Variant("o'neil")}});
  AddOrder("T5", "顺丰", "SF5", {{"WEBUSER", Variant("o'neil*")}, {"DASOURCE", Variant("手工")}});
  AddOrder("T6", "顺丰", "SF6", {{"WEBUSER", Variant("o'neil*")}, {"STOPFH", Variant(true)}});
  AddOrder("T7", "顺丰", "SF7", {{"WEBUSER", Variant("o'neil*")}, {"YFH", Variant(true)}});
  AddOrder("T8", "顺丰", "SF8", {{"WEBUSER", Variant("o'neil*")}, {"YDY", Variant(false)}});
  AddOrder("T9", "", "SF9", {{"WEBUSER", Variant("o'neil*")}});
  AddOrder("T10", "顺丰", "", {{"WEBUSER", Variant("o'neil*")}});
  form->FormCreate();
  form->FormShow();
  EXPECT_EQ(form->CurUserLab.Caption(), "o'neil*");
  std::vector<int32_t> keys;
  for (form->SELFHMQ.First(); !form->SELFHMQ.Eof(); form->SELFHMQ.Next()) {
    keys.push_back(form->SELFHMQ.FieldByName("BH").AsInteger());
    // Showing unticks every listed row, even T1, which was added with SEL true.
    EXPECT_FALSE(form->SELFHMQ.FieldByName("SEL").AsBoolean());  // unticked on showing
  }
  EXPECT_EQ(keys, (std::vector<int32_t>{listed, supplier}));
  // Without the four filter boxes only the user, the source and the held-back flag count.
  for (TCheckBoxState* box : {&cj.FH_CB2, &cj.FH_CB3, &cj.FH_CB4, &cj.FH_CB5}) box->SetChecked(false);
  form->FormShow();
  // The six rows are T1, T2, T7, T8, T9 and T10.
  EXPECT_EQ(form->SELFHMQ.RecordCount(), 6);
}

// Blank input only asks for a scan. A full number ticks its row, clears the edit and plays OKWAV;
// part of a number matches nothing and plays NOWAV.
TEST_F(SelFHFormTest, ScanningTicksTheOrderOfTheNumber) {
  RecordingNotices notices;
  ScopedPort<NoticePort> noticePort{notices};
  const int32_t bh = AddOrder("T1", "顺丰", "SF1");
  form->FormCreate();
  form->FormShow();
  form->SKDDHEdit.SetText(" ");
  form->SKDDHEditEnter();
  EXPECT_EQ(form->Caption(), "请扫描运单号");
  form->SKDDHEdit.SetText("SF1");
  form->SKDDHEditEnter();
  EXPECT_EQ(form->Caption(), "扫描运单信息：顺丰,SF1   张三   买家");
  EXPECT_EQ(form->SKDDHEdit.Text(), "");
  EXPECT_EQ(Rows("fhm", "BH=" + std::to_string(bh), {"SEL"})[0], "True");
  form->SKDDHEdit.SetText("SF");
  form->SKDDHEditEnter();
  EXPECT_EQ(form->Caption(), "未找到匹配的运单号，请重新扫描");
  EXPECT_EQ(notices.sounds, (std::vector<std::string>{"OKWAV", "NOWAV"}));
}

// FHTYPE 7 is out of range and reads as RB2. Closing writes RB3 as 2 and stores 12 tries as 10.
// FHCHECK is read but not written, and the grid's layout goes to a separate ini.
TEST_F(SelFHFormTest, SettingsAreReadAtCreationAndWrittenAtClosing) {
  TIniFile ini(Path("QuilloSet.ini"));
  ini.WriteStrings({{"SELFH", "FHTYPE", "7"}, {"SELFH", "WAITBOX", "0"}, {"SELFH", "WAITIME", "5"},
                    {"SELFH", "TRYCS", "4"}});
  form->FormCreate();
  EXPECT_TRUE(form->RB2.Checked());  // out of range reads as 1
  EXPECT_FALSE(form->WaitBox.Checked());
  EXPECT_EQ(form->WaitSeconds(), 5);
  EXPECT_EQ(form->Attempts(), 4);
  EXPECT_FALSE(form->FHCheck());
  form->RB3.SetChecked(true);
  form->CSEdit.SetText("12");
  form->FormClose();
  EXPECT_EQ(ini.ReadString("SELFH", "FHTYPE", ""), "2");
  EXPECT_EQ(ini.ReadString("SELFH", "TRYCS", ""), "10");
  EXPECT_EQ(ini.ReadString("SELFH", "WAITBOX", ""), "0");
  EXPECT_FALSE(ini.ValueExists("SELFH", "FHCHECK"));
  EXPECT_TRUE(TIniFile(Path("QUILLO_SEAR.ini")).SectionExists(kSelFHLayoutSection));  // the grid's layout
}

// N4 ticks rows from the current one onward, here the first two through the dialog's count of 2.
// N3 then holds the ticked rows back, which takes them out of the list and leaves only T3.
TEST_F(SelFHFormTest, TheMenuHoldsBackTicksAndOpensEncodedPages) {
  const int32_t a = AddOrder("T1", "顺丰", "SF1");
  const int32_t b = AddOrder("T2", "顺丰", "SF2");
  AddOrder("T3", "顺丰", "SF3");
  form->FormCreate();
  form->FormShow();
  form->SELFHMQ.First();
  dialogs.Expect("TSelOptionForm", {ScriptedDialogs::Check("RB1"), [](TFormState& f) {
                   f.Control<TEditState>("NumEdit").SetText("2");
                   f.SetModalResult(mrOk);
                 }});
  prompts.ExpectMessage("勾选成功");
  form->N4Click();
  EXPECT_EQ(Rows("fhm", "SEL", {"BH"}), (std::vector<std::string>{std::to_string(a), std::to_string(b)}));
  prompts.ExpectMessage("注意:设置为囤货中将在该列表中不显示该订单信息,是否继续?", IDOK);
  prompts.ExpectMessage("成功批量设置成囤货中");
  form->N3Click();
  EXPECT_EQ(Rows("fhm", "STOPFH", {"BH"}), (std::vector<std::string>{std::to_string(a), std::to_string(b)}));
  EXPECT_EQ(form->SELFHMQ.RecordCount(), 1);
  const std::string page = MarketHosts().Url(TMarketRole::Trade, "/trade/logistics_status.htm?logis_type=1&biz_order_id=");
  // Each ";"-separated id is percent-encoded and followed by biz_type=200, so an id's own & and #
  // cannot change the query.
  EXPECT_EQ(LogisticsStatusUrls("A1;1&biz_type=1#x"),
            (std::vector<std::string>{page + "A1&biz_type=200", page + "1%26biz_type%3D1%23x&biz_type=200"}));
}

// Each line is written in GBK with a CRLF after it, the last line included.
TEST_F(SelFHFormTest, TheLogIsSavedAsGbkLines) {
  ScriptedFileDialogs files;
  ScopedPort<FileDialogPort> filePort{files};
  const std::string file = Path("发货日志.txt");
  files.Expect(TFileDialogKind::Save, file);
  form->LogMemo.Lines().Add("发货成功--订单编号:T1");
  form->LogMemo.Lines().Add("第二行");
  form->Click("OutBtn");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, Utf8ToGbk("发货成功--订单编号:T1\r\n第二行\r\n"));
  EXPECT_TRUE(files.AllAnswered());
}

// The hidden browser refuses new windows, and each double-click on the header toggles whether it
// is shown.
TEST_F(SelFHFormTest, TheHiddenBrowserRefusesNewWindowsAndShowsOnTheHeadersDoubleClick) {
  EXPECT_EQ(browser.OpenNewWindow("http://x.test/"), nullptr);
  std::vector<bool> shown;
  form->OnShowBrowser = [&](bool s) { shown.push_back(s); };
  form->HeaderDblClick();
  form->HeaderDblClick();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace quillo
