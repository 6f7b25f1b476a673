// The main window's SMS page and the order page's single SMS, headless.
#include "MainFormHandlersFixture.h"
#include "core/state/MainFormState.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedHttp.h"

namespace quillo::formstest {
namespace {

// The reply the scripted SMS service gives for a delivered message; its result=0 is what the page
// treats as success, while line-level tests below use a non-zero result for a refused send.
const std::string kDelivered = "result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6";  // 发送短信成功

// Each test starts from a created main window whose settings file names an SMS host, with account,
// mobile, recipient name and a template holding a placeholder already filled in; TearDown then
// fails the test if any scripted HTTP reply or dialog was left unused.
class MainFormSMSTest : public MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    Created();
    // The send builds its request URL from this [SMS] HOST value, and the scripted client answers
    // it instead of a network.
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", "http://sms.test");
    main.SMSUserEdit.SetText("u");
    main.SMSPWDEdit.SetText("p");
    main.MobileEdit.SetText("13800000009");
    main.NameEdit.SetText("李四");
    main.HFMBMemo.SetText("[收件人姓名]您好");
  }
  void TearDown() override {
    // The streamed message is only evaluated when the check fails, so the first failure is read
    // only when the list is not empty.
    EXPECT_TRUE(http.Failures().empty()) << http.Failures()[0];
    EXPECT_TRUE(dialogs.AllAnswered());
    MainFormHandlersFixture::TearDown();
  }
  // Adds an order row with recipient 李四 and order id T1 and returns its number, which a test can
  // make the current order through program.CurBH.
  int32_t StoredOrder() {
    return Add("fhm", {{"SName", Variant("李四")}, {"SOrderID", Variant("T1")}});
  }
  // Each row reads as "SOrderID|YSMS", so an unmarked T1 shows as "T1|False".
  std::vector<std::string> Marks() { return Rows("fhm", "", {"SOrderID", "YSMS"}); }

  // The scripted objects are declared before the ports that install them, so each is built before
  // its port and outlives it on destruction.
  ScriptedHttp http;
  ScopedHttpClient httpPort{http};
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
};

TEST_F(MainFormSMSTest, SingleSMSChecksThenSendsAndMarksTheStoredOrder) {
  struct Case {
    const char* mobile;
    const char* user;
    const char* message;
  };
  // No reply is scripted for these clicks, so each must stop at its message: an empty mobile
  // first, then an empty account user.
  for (const Case& c : {Case{"", "u", "请输入手机号再进行发送短信"}, Case{"138", "", "请在系统设置中设置好短信帐号"}}) {
    main.MobileEdit.SetText(c.mobile);
    main.SMSUserEdit.SetText(c.user);
    prompts.ExpectMessage(c.message);
    main.Click("SMS_ABtn");
  }
  main.MobileEdit.SetText("13800000009");
  main.SMSUserEdit.SetText("u");

  // An order not yet saved: the reply is shown, nothing marked.
  program.CurBH = 0;
  const int32_t bh = StoredOrder();
  http.ExpectReply(kDelivered);
  prompts.ExpectMessage("发送短信成功");
  main.Click("SMS_ABtn");
  // The & on both sides makes the search match the whole percent-encoded content parameter rather
  // than a prefix of a longer one.
  EXPECT_NE(http.History().back().request.Url.find("&content=%C0%EE%CB%C4%C4%FA%BA%C3&"), std::string::npos);
  EXPECT_EQ(Marks(), std::vector<std::string>{"T1|False"});

  // A failed send marks nothing either; a delivered one marks the order shown.
  program.CurBH = bh;
  // A non-zero result: its description is shown as the message and the order stays unmarked.
  http.ExpectReply("result=4&description=%C7%B7%B7%D1");
  prompts.ExpectMessage("欠费");
  main.Click("SMS_ABtn");
  EXPECT_EQ(Marks(), std::vector<std::string>{"T1|False"});
  http.ExpectReply(kDelivered);
  prompts.ExpectMessage("发送短信成功");
  main.Click("SMS_ABtn");
  EXPECT_EQ(Marks(), std::vector<std::string>{"T1|True"});
}

TEST_F(MainFormSMSTest, WithoutTheTemplateTheContentWindowAsks) {
  // With the template box cleared the send asks for its text in the content window instead of
  // using HFMBMemo.
  main.SMSMBCB.SetChecked(false);
  // Closing the window without OK leaves the content empty, so the send stops with a message and
  // no request is made.
  dialogs.Expect("TSMSNRForm", {ScriptedDialogs::Click("CloseBtn")});
  prompts.ExpectMessage("短信内容为空,发送不成功");
  main.Click("SMS_ABtn");
  EXPECT_TRUE(http.History().empty());

  // Text typed into Memo1 and confirmed with OK becomes the content, placeholder handling
  // included.
  dialogs.Expect("TSMSNRForm", {[](TFormState& f) { f.Control<TMemoState>("Memo1").SetText("到了 [收件人姓名]"); },
                                ScriptedDialogs::Click("OKBtn")});
  http.ExpectReply(kDelivered);
  prompts.ExpectMessage("发送短信成功");
  main.Click("SMS_ABtn");
  EXPECT_NE(http.History().back().request.Url.find("&content=%B5%BD%C1%CB%20%C0%EE%CB%C4&"), std::string::npos);
}

TEST_F(MainFormSMSTest, AccountButtonsAndCounters) {
  prompts.ExpectInput("s3cret", "请输入短信帐户密码");
  main.Click("SETPWDBtn");
  EXPECT_EQ(main.SMSPWDEdit.Text(), "s3cret");

  // The message joins the reply's description and balance, as in "ok:剩余短信120条".
  http.ExpectReply("result=0&description=ok&balance=120");
  prompts.ExpectMessage("ok:剩余短信120条");
  main.Click("QuerySMSBtn");

  // Two parts split at # that differ are refused before any request.
  prompts.ExpectInput("a#b", "请注意新密码请重复输入一次，中间以#隔开");
  prompts.ExpectMessage("新密码与确认密码不一致");
  main.Click("CPWDSMSBtn");

  main.FHMBMemo.SetText("ab中文");
  prompts.ExpectMessage("共计：9个字符(其中汉字7个,英文2个)");
  main.Click("Label65");
  prompts.ExpectMessage("共计：4个字符(其中汉字2个,英文2个)");
  main.Click("F_SMSViewLab");
  prompts.ExpectMessage();
  main.Click("ViewSMSVarBtn");
}

TEST_F(MainFormSMSTest, MenuVariablesGoThroughTheClipboard) {
  std::vector<std::string> pasted;
  // Each paste records the clipboard at that moment, so each menu item must place its variable on
  // the clipboard before pasting; "before" shows it is overwritten.
  main.SMSMBPop.PasteAtCaret = [&] { pasted.push_back(clipboard.AsText()); };
  clipboard.SetAsText("before");
  for (const TMenuItemState& item : main.SMSMBPop.N1.Items) item.Click();
  EXPECT_EQ(pasted, (std::vector<std::string>{"[收件人单位]", "[收件人姓名]", "[寄件人单位]", "[寄件人姓名]",
                                              "[快递公司]", "[快递单号]"}));
  int selected = 0;
  main.SMSMBPop.SelectAll = [&] { ++selected; };
  main.SMSMBPop.N12.Click();
  EXPECT_EQ(selected, 1);
}

TEST_F(MainFormSMSTest, SingleWindowChecksInOrderAndTidiesTheNumbers) {
  // The single window checks in order: a blank mobile list first, then blank content, and only
  // then sends.
  dialogs.Expect("TSMSSendSingleForm", {[&](TFormState& f) {
    auto& mobiles = f.Control<TMemoState>("MobiMemo");
    auto& content = f.Control<TMemoState>("NRMemo");
    prompts.ExpectMessage("请输入手机号");
    mobiles.SetText("  ");
    f.Click("SendSMSBtn");
    prompts.ExpectMessage("请输入短信内容");
    // A full-width comma, line break and spaces between numbers are tidied into one
    // comma-separated mobiles parameter.
    mobiles.SetText("13800000001，\r\n 13800000002");
    content.SetText(" \r\n ");
    f.Click("SendSMSBtn");
    http.ExpectReply(kDelivered);
    // Content is trimmed before sending, and in this window the bracketed placeholder goes into
    // the URL as written.
    content.SetText(" 货到了 [收件人姓名] ");
    f.Click("SendSMSBtn");
    // The log gets one line per reply description.
    EXPECT_EQ(f.Control<TMemoState>("LogMemo").Text(), "发送短信成功\r\n");
  }});
  main.Click("SendSMSBtn");
  EXPECT_NE(http.History().back().request.Url.find(
                "&mobiles=13800000001,13800000002&content=%BB%F5%B5%BD%C1%CB%20[%CA%D5%BC%FE%C8%CB%D0%D5%C3%FB]&"),
            std::string::npos);

  // Without a password the window refuses before any request is made.
  main.SMSPWDEdit.SetText("");
  dialogs.Expect("TSMSSendSingleForm", {[&](TFormState& f) {
    prompts.ExpectMessage("请设置好短信账户信息,或联系旺旺qmvrr");
    f.Click("SendSMSBtn");
  }});
  main.Click("SendSMSBtn");
}

}  // namespace
}  // namespace quillo::formstest
