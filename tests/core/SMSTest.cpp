// The SMS gateway client and the data module's SMS operations against a
// scripted HTTP client; the batch SMS window over ticked orders.
#include <sys/stat.h>

#include "core/DataModuleFixture.h"
#include "core/datamodule/SMSInterFace.h"
#include "core/text/TextScrambling.h"
#include "core/windows/SMSSendPL.h"
#include "core/windows/SMSSendSingle.h"
#include "platform/files/IniFiles.h"
#include "platform/text/Md5.h"
#include "platform/testing/ScriptedHttp.h"

namespace quillo::datamtest {
namespace {

const std::string kHost = "http://127.0.0.1:9";
const std::string kDeliveredGbk = "%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6";  // 发送短信成功

// Each pair is an input and its expected escape: reserved marks and query separators such as & and
// = become percent pairs, "中" becomes its two GBK bytes "%D6%D0", while "/", ":", "?" and the
// letters, digits and "-_." pass unchanged.
TEST(SMSEncodeTest, EscapesTheGatewaysCharactersAndNoMore) {
  const std::pair<const char*, const char*> cases[] = {
      {" ", "%20"}, {"#", "%23"}, {"%", "%25"}, {"*", "%2A"}, {"+", "%2B"}, {"<", "%3C"},  {">", "%3E"},
      {"中", "%D6%D0"}, {"/", "/"}, {":", ":"}, {"?", "?"}, {"&", "%26"}, {"=", "%3D"},   {"ab1-_.", "ab1-_."},
      {"\t", "%09"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(SMSEncode(in), out) << in;
}

// "+" reads as a space, hex digits are accepted in either case, and a "%" whose pair is not hex,
// decodes to zero, or is cut off at the end is dropped along with its pair.
TEST(SMSDecodeTest, ReadsPlusHexPairsAsGbkAndDropsBadPairs) {
  EXPECT_EQ(SMSDecode("a+b"), "a b");
  EXPECT_EQ(SMSDecode("%D6%d0"), "中");
  EXPECT_EQ(SMSDecode("x%zzy"), "xy");
  EXPECT_EQ(SMSDecode("x%00y"), "xy");
  EXPECT_EQ(SMSDecode("end%4"), "end");
}

class SMSTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // The trailing slash is written on purpose: the expected URLs below have exactly one slash
    // before "Api", so the host is used without it.
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", kHost + "/");
    main.SMSUserEdit.SetText("卖家 1");
    main.SMSPWDEdit.SetText("pw&1");
  }
  void TearDown() override {
    // The streamed text is only built when the check fails, so element 0 is read only when a
    // failure exists.
    EXPECT_TRUE(http.Failures().empty()) << http.Failures()[0];
    DataModuleTest::TearDown();
  }
  std::string Url(std::size_t i) const { return http.History().at(i).request.Url; }

  ScriptedHttp http;
  // Declared after http because it is bound to it; members are destroyed in reverse order, so the
  // client is removed before http goes away.
  ScopedHttpClient httpPort{http};
  // Send builds both its digest and its timestamp parameter from this fixed clock, which keeps the
  // expected URL exact.
  ScopedClock clock{EncodeDate(2026, 12, 13) + 0.5};  // 12:00:00
};

TEST_F(SMSTest, SendSignsWithTheLowerCaseDigestAndReadsTheFailList) {
  // The expected message is the reply's description, a colon, then the faillist value copied as it
  // stands.
  http.ExpectReply("result=9&description=%B2%BF%B7%D6%CA%A7%B0%DC&faillist=13800000001,13800000002");
  std::string msg;
  dm->SendSMSInfo("13800000001,13800000002", "您好 A&B=C", msg);
  EXPECT_EQ(msg, "部分失败:13800000001,13800000002");
  // Send signs with the MD5 of the plain password followed by the clock's timestamp, in lower-case
  // hex; Query and ChgPwd instead send the escaped password itself.
  const std::string digest = Md5HexLower("pw&12026-12-13 12:00:00");
  // The space in the timestamp becomes "%20" while its colons stay, matching the encode table
  // above.
  EXPECT_EQ(Url(0), kHost + "/Api/Send.aspx?username=%C2%F4%BC%D2%201&password=" + digest +
                        "&mobiles=13800000001,13800000002&content=%C4%FA%BA%C3%20A%26B%3DC&f=1"
                        "&timestamp=2026-12-13%2012:00:00");
  EXPECT_EQ(http.History()[0].options.ConnectTimeoutMs, kSmsTimeoutMs);
  EXPECT_EQ(http.History()[0].options.TransferTimeoutMs, kSmsTimeoutMs);
}

TEST_F(SMSTest, RepliesGiveTheirMessages) {
  http.ExpectReply("result=0&description=" + kDeliveredGbk + "&faillist=");
  http.ExpectReply("result=0&description=%B2%E9%D1%AF%B3%C9%B9%A6&balance=120");
  http.ExpectReply("result=3&description=%D5%CA%BA%C5%B4%ED%CE%F3&balance=0");
  std::string sent, balance, refused;
  dm->SendSMSInfo("13800000001", "x", sent);
  dm->QuerySMSInfo(balance);
  dm->QuerySMSInfo(refused);
  EXPECT_EQ(sent, "发送短信成功");
  EXPECT_EQ(balance, "查询成功:剩余短信120条");
  EXPECT_EQ(refused, "帐号错误");
  EXPECT_EQ(Url(1), kHost + "/Api/Query.aspx?username=%C2%F4%BC%D2%201&password=pw%261");
}

TEST_F(SMSTest, AFailedRequestSaysWhatFailedForEachOperation) {
  // The client's own error text quotes the address with the password: never shown.
  const std::string leaky = kHost + "/Api/Query.aspx?password=pw%261";
  const struct {
    THttpErrorKind kind;
    const char* expected;
  } cases[] = {{THttpErrorKind::Timeout, "没有应答"},
               {THttpErrorKind::Connect, "无法连接短信网关 " "http://127.0.0.1:9"},
               {THttpErrorKind::Tls, "安全连接失败"},
               {THttpErrorKind::Transport, "连接中断"}};
  for (const auto& c : cases) {
    // Three errors are queued per kind, one for each of the three operations that follow; the
    // error text deliberately contains the password so the checks below can see it is never copied
    // into a message.
    http.ExpectError(c.kind, leaky).ExpectError(c.kind, leaky).ExpectError(c.kind, leaky);
    std::string sent, balance, changed;
    dm->SendSMSInfo("13800000001", "x", sent);
    dm->QuerySMSInfo(balance);
    dm->ChgSMS("n#n", changed);
    const std::pair<std::string, const char*> results[] = {
        {sent, "短信发送失败："}, {balance, "查询余额失败："}, {changed, "更改密码失败："}};
    for (const auto& [msg, prefix] : results) {
      EXPECT_EQ(msg.rfind(prefix, 0), 0u) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
      // Passes only if no part of the password or its escaped form reaches the shown text.
      EXPECT_EQ(msg.find("pw"), std::string::npos) << msg;
    }
  }
  // A failed ChgSMS must leave the password edit as it was.
  EXPECT_EQ(main.SMSPWDEdit.Text(), "pw&1");
}

TEST_F(SMSTest, RepliesThatAreNotTheGatewaysSaySo) {
  // An HTML page and an empty body count as unrecognised; a result code with an empty description
  // is reported by its code.
  http.ExpectReply("<html><body>404</body></html>").ExpectReply("").ExpectReply("result=7&description=");
  std::string page, empty, bare;
  dm->QuerySMSInfo(page);
  dm->SendSMSInfo("13800000001", "x", empty);
  dm->SendSMSInfo("13800000001", "x", bare);
  EXPECT_NE(page.find("查询余额失败：短信网关的回复无法识别"), std::string::npos) << page;
  EXPECT_NE(empty.find("短信发送失败：短信网关的回复无法识别"), std::string::npos) << empty;
  EXPECT_EQ(bare, "短信发送失败：短信网关返回代码 7，没有说明。");
}

TEST_F(SMSTest, WithoutAGatewayAddressNothingIsSentAndTheSellerIsToldWhereToSetIt) {
  for (const char* host : {"", "  ", "sms.example.test"}) {
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", host);
    std::string balance, sent;
    dm->QuerySMSInfo(balance);
    dm->SendSMSInfo("13800000001", "x", sent);
    // Only the host without a scheme starts with 's'; the empty and blank hosts both count as
    // unset.
    const char* expected = *host == 's' ? "须以 http:// 或 https:// 开头" : "请先设置短信网关地址";
    for (const std::string& msg : {balance, sent}) {
      EXPECT_NE(msg.find(expected), std::string::npos) << msg;
      EXPECT_NE(msg.find("[SMS] HOST"), std::string::npos) << msg;
    }
  }
  // None of the six calls may reach the HTTP client.
  EXPECT_TRUE(http.History().empty());
}

TEST_F(SMSTest, ChgSMSSendsNothingWhenTheRepeatDiffers) {
  // The text is the new password and its repeat joined by "#": a differing repeat, no "#" at all,
  // and an empty new password are all refused.
  for (const char* typed : {"new1#new2", "abc", "#x"}) {
    std::string msg;
    dm->ChgSMS(typed, msg);
    EXPECT_EQ(msg, "新密码与确认密码不一致") << typed;
  }
  EXPECT_TRUE(http.History().empty());
  EXPECT_EQ(main.SMSPWDEdit.Text(), "pw&1");
}

TEST_F(SMSTest, ChgSMSKeepsTheNewPasswordScrambledForTheOwnerOnly) {
  ::chmod(Path(kSettingsFile).c_str(), 0644);
  http.ExpectReply("result=0&description=%B8%FC%B8%C4%B3%C9%B9%A6");
  std::string msg;
  dm->ChgSMS("n 2#n 2", msg);
  EXPECT_EQ(msg, "更改成功");
  EXPECT_EQ(Url(0), kHost + "/Api/ChgPwd.aspx?username=%C2%F4%BC%D2%201&password=pw%261&newpwd=n%202");
  EXPECT_EQ(main.SMSPWDEdit.Text(), "n 2");
  const std::string stored = TIniFile(Path(kSettingsFile)).ReadString("SMS", "UPWD", "");
  EXPECT_NE(stored, "n 2");
  EXPECT_EQ(DecryptText(stored, kSmsAccountKey), "n 2");
  struct stat st {};
  ASSERT_EQ(::stat(Path(kSettingsFile).c_str(), &st), 0);
  // Group and other permission bits must all be cleared.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SMSTest, ChgSMSRefusedKeepsThePassword) {
  http.ExpectReply("result=2&description=%C3%DC%C2%EB%B4%ED%CE%F3");
  std::string msg;
  dm->ChgSMS("x#x", msg);
  EXPECT_EQ(msg, "密码错误");
  EXPECT_EQ(main.SMSPWDEdit.Text(), "pw&1");
  // A refused change stores no password at all, so the key still reads as its default.
  EXPECT_EQ(TIniFile(Path(kSettingsFile)).ReadString("SMS", "UPWD", ""), "");
}

TEST_F(SMSTest, GetSMSNRFillsFromTheRowOrTheMainWindowLiterally) {
  main.CDWEdit.SetText("沃岚$1店");
  main.CNameEdit.SetText("张\\三");
  main.DWEdit.SetText("buyer");
  main.NameEdit.SetText("李四");
  main.KDDHEdit.SetText("YT100");
  main.RepBox.SetItems({"圆通'单"});
  main.RepBox.SetItemIndex(0);
  Add("report", {{"repname", Variant("圆通'单")}, {"replei", Variant("")}, {"bzname", Variant("圆通速递")}});
  Add("fhm", {{"SDW", Variant("nick")}, {"SName", Variant("")}, {"SKDD", Variant("中通")},
              {"SKDDH", Variant("ZT9")}});
  const std::string tmpl =
      "  [收件人姓名]您好,[收件人单位]\r\n\t[快递公司][快递单号] \r\n  from [寄件人单位][寄件人姓名]  ";
  std::string none, withRow;
  dm->GetSMSNR(nullptr, tmpl, none);
  // Without a row the fields come from the main window's edits, and the courier name is the bzname
  // of the report chosen in RepBox; "$", "\\" and "'" pass through literally.
  EXPECT_EQ(none, "李四您好,buyer圆通速递YT100from 沃岚$1店张\\三");
  auto row = Table("fhm");
  dm->GetSMSNR(row.get(), tmpl, withRow);
  // With a row its fields replace the main window's buyer ones, and an empty SName yields an empty
  // name; the sender fields still come from the main window.
  EXPECT_EQ(withRow, "您好,nick中通ZT9from 沃岚$1店张\\三");
  std::string plain;
  dm->GetSMSNR(nullptr, " 第一行 \r\n 第二行\t ", plain);
  EXPECT_EQ(plain, "第一行第二行");
}

TEST_F(SMSTest, CounterCountsDoubleAndSingleByteCharacters) {
  EXPECT_EQ(TDataModule1::SMSCharCount("一二三四五六七八九十abcde"), "共计：15个字符(其中汉字10个,英文5个)");
  EXPECT_EQ(TDataModule1::SMSCharCount("ab中文"), "共计：4个字符(其中汉字2个,英文2个)");
  TSMSSendSingleFormState single(*dm);
  // An empty memo shows a caption in a different layout from the one shown once text is counted.
  EXPECT_EQ(single.Label4.Caption(), "共计：0个字符 其中汉字0个 英文0个");
  single.NRMemo.SetText("a中");
  EXPECT_EQ(single.Label4.Caption(), "共计：2个字符(其中汉字1个,英文1个)");
}

TEST_F(SMSTest, BatchWindowLogsEveryOrderAndMarksTheDeliveredOnes) {
  for (const char* id : {"A1", "A2", "A3"})
    Add("fhm", {{"SOrderID", Variant(id)}, {"SDW", Variant(std::string("nick") + id)},
                {"SName", Variant("王五")}, {"SMobile", Variant(std::string("1380000000") + id[1])},
                {"SEL", Variant(true)}});
  // Replies are consumed in order, one per ticked order: A2 receives the failing reply.
  http.ExpectReply("result=0&description=" + kDeliveredGbk);
  http.ExpectReply("result=4&description=%C7%B7%B7%D1");  // 欠费
  http.ExpectReply("result=0&description=" + kDeliveredGbk);
  prompts.ExpectMessage("发送完毕");
  main.HFMBMemo.SetText("[收件人姓名]好");
  auto orders = Table("fhm", "SEL");
  TSMSSendPLFormState window(*dm, *orders);
  EXPECT_EQ(window.NRMemo.Text(), "[收件人姓名]好");
  // The template "[收件人姓名]好" has 8 characters: the two brackets count as English, the five name
  // characters and "好" as Chinese.
  EXPECT_EQ(window.Label4.Caption(), "共计：8个字符(其中汉字6个,英文2个)");
  window.Click("SendSMSBtn");
  EXPECT_EQ(window.LogMemo.Text(),
            "订单编号:A1  买家昵称:nickA1  手机:13800000001  发送短信成功\r\n"
            "订单编号:A2  买家昵称:nickA2  手机:13800000002  欠费\r\n"
            "订单编号:A3  买家昵称:nickA3  手机:13800000003  发送短信成功\r\n");
  EXPECT_NE(Url(0).find("&content=%CD%F5%CE%E5%BA%C3&"), std::string::npos);
  // YSMS is set True only for orders whose reply reported success.
  EXPECT_EQ(Rows("fhm", "", {"SOrderID", "YSMS"}),
            (std::vector<std::string>{"A1|True", "A2|False", "A3|True"}));
}

}  // namespace
}  // namespace quillo::datamtest
