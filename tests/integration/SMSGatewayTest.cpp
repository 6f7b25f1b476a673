// The SMS operations over the real HTTP client against a gateway on
// 127.0.0.1: the bytes of the query, the digest, and a gateway that does
// not answer.
#include "core/DataModuleFixture.h"
#include "core/datamodule/SMSInterFace.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/files/IniFiles.h"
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

TEST_F(SMSGatewayTest, ASilentGatewayGivesAnEmptyMessageAfterTheTimeOut) {
  gateway.SetSilent(std::chrono::milliseconds(kSmsTimeoutMs + 1500));
  std::string msg = "old";
  dm->QuerySMSInfo(msg);
  EXPECT_EQ(msg, "");
}

}  // namespace
}  // namespace quillo::datamtest
