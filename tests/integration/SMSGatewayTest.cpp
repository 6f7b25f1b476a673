// The SMS operations over the real HTTP client against a gateway on
// 127.0.0.1: the bytes of the query, the digest, and gateways that fail
// (silent, an error status, a web page, a cut connection), each of which
// must say what went wrong without showing the password.
#include "core/DataModuleFixture.h"
#include "core/datamodule/SMSInterFace.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/CurlHttpClient.h"
#include "support/RawReplyServer.h"
#include "support/SMSGatewayFixture.h"

namespace quillo::datamtest {
namespace {

class SMSGatewayTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", gateway.Host());
    main.SMSUserEdit.SetText("卖家");
    main.SMSPWDEdit.SetText("密码 #1");
  }
  testing::SMSGatewayFixture gateway{"密码 #1"};
  CurlHttpClient curl;
  ScopedHttpClient httpPort{curl};
};

TEST_F(SMSGatewayTest, SendReachesTheGatewayWithItsBytesAndDigest) {
  gateway.Reply("result=0&description=%B7%A2%CB%CD%B6%CC%D0%C5%B3%C9%B9%A6&faillist=");
  std::string msg;
  dm->SendSMSInfo("13800000001", "到了&x=1 #", msg);
  EXPECT_EQ(msg, "发送短信成功");  // else the gateway refused the digest
  const std::string target = gateway.Requests().at(0);
  EXPECT_EQ(testing::SMSGatewayFixture::Param(target, "username"), "%C2%F4%BC%D2");
  EXPECT_EQ(testing::SMSGatewayFixture::Param(target, "content"), "%B5%BD%C1%CB%26x%3D1%20%23");
  EXPECT_EQ(testing::SMSGatewayFixture::Param(target, "f"), "1");
}

TEST_F(SMSGatewayTest, ASilentGatewaySaysSoAfterTheTimeOut) {
  gateway.SetSilent(std::chrono::milliseconds(kSmsTimeoutMs + 1500));
  std::string msg;
  dm->QuerySMSInfo(msg);
  EXPECT_EQ(msg.rfind("查询余额失败：", 0), 0u) << msg;
  EXPECT_NE(msg.find("6秒内没有应答"), std::string::npos) << msg;
}

TEST_F(SMSGatewayTest, AFailingGatewaySaysWhatFailedAndNeverShowsThePassword) {
  const struct {
    const char* what;
    std::string raw;       // the gateway's bytes before it closes
    const char* expected;  // part of the message
  } cases[] = {
      {"error status", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", "HTTP 500"},
      {"web page", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 29\r\n\r\n<html><b>维护中</b></html>",
       "回复无法识别"},
      {"garbage", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n\x01\x02zz%%", "回复无法识别"},
      {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nresult=0&desc", "连接中断"},
      {"closed at once", "", "连接中断"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RawReplyServer raw(c.raw);
    TIniFile(Path(kSettingsFile)).WriteString("SMS", "HOST", raw.Url("http", ""));
    std::string balance, sent;
    dm->QuerySMSInfo(balance);
    dm->SendSMSInfo("13800000001", "x", sent);
    EXPECT_EQ(balance.rfind("查询余额失败：", 0), 0u) << balance;
    EXPECT_EQ(sent.rfind("短信发送失败：", 0), 0u) << sent;
    for (const std::string& msg : {balance, sent}) {
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
      EXPECT_EQ(msg.find("密码"), std::string::npos) << msg;
      EXPECT_EQ(msg.find("password"), std::string::npos) << msg;
    }
  }
}

}  // namespace
}  // namespace quillo::datamtest
