/*
 * Checks TSTOClient, which sends the STO operations as form-encoded POST requests to a local
 * fixture service and turns the JSON replies into result strings. The fixture fills the account
 * fields in account_, which the client reads through context_. Each test queues a reply with
 * service_.Reply, calls one operation, then inspects service_.Seen() and the files under
 * folder_/Log. A failed call leaves the result empty and writes one stamped line to the Log file
 * named after the operation, while a successful one creates no log file. Values listed in secrets_
 * appear masked in those lines.
 */
#include "integration/courier/STOClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "CourierTestBench.h"
#include "STOFixtureService.h"
#include "core/text/TextScrambling.h"
#include "integration/courier/STOOrderDocument.h"
#include "platform/files/IniFiles.h"
#include "support/RawReplyServer.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::ExpectIndyRequest;
using testing::kLogStamp;
using testing::OrderValues;
using testing::ReadSingleQuotedOrderList;
using testing::STOFixtureService;

// The data digest sent when the settings file holds none. The expected bodies compare against it
// verbatim.
constexpr const char* kDigest = "7c19b3e8a4d06f2157e9c3b80a6d4f21";
// Every log line begins with this stamp, so the checks strip it before comparing text.
constexpr const char* kStamp = kLogStamp;

class STOClientTest : public testing::CourierTestBench {
 protected:
  STOClientTest() {
    account_.STbasepathEdit = service_.BaseUrl();
    account_.STcusnameEdit = "客户甲";
    // The password contains a blank and a quote, so its raw, form-encoded ("pw+1%27") and
    // backslash-escaped forms all differ. All three forms and the digest are listed in secrets_ so
    // that an echo of any of them is masked.
    account_.STcuspwdEdit = "pw 1'";
    account_.STcusiteEdit = "上海浦东";
    account_.STInputEdit = "录入员";
    secrets_ = {"pw 1'", "pw+1%27", "pw 1\\'", kDigest};
  }
  ~STOClientTest() override { service_.Release(); }

  // A fresh client is built on each call over the bench's STO HTTP client, so changes to
  // clients_.STOIdHTTP.Options apply to the next call.
  TSTOClient Client() { return TSTOClient(clients_.STOIdHTTP, context_); }

  STOFixtureService service_;
};

TEST_F(STOClientTest, NumbersRequestGoldenRun) {
  service_.Reply(R"({"success":true,"data":"268000000001,268000000002,268000000003","message":""})");
  std::string numbers = "stale";
  Client().STO_vip0009(3, numbers);
  EXPECT_EQ(numbers, "268000000001,268000000002,268000000003");
  const auto seen = service_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/sto/PreviewInterfaceAction.action");
  // The field order is fixed: code, digest, cuspwd, cusname, cusite, len. Every field, the last
  // included, ends with '&', and the Chinese values are UTF-8 percent-encoded.
  EXPECT_EQ(seen[0].body,
            "code=vip0009&data_digest=7c19b3e8a4d06f2157e9c3b80a6d4f21&cuspwd=pw+1%27"
            "&cusname=%E5%AE%A2%E6%88%B7%E7%94%B2&cusite=%E4%B8%8A%E6%B5%B7%E6%B5%A6%E4%B8%9C"
            "&len=3&");
  EXPECT_FALSE(fs::exists(folder_ / "Log/VIP0009"));
}

TEST_F(STOClientTest, EmptyFieldsAreAbsentAndACountOfZeroSendsNothing) {
  // The cleared password and site are left out of the body entirely rather than sent empty.
  account_.STcuspwdEdit.clear();
  account_.STcusiteEdit.clear();
  service_.Reply(R"({"success":1,"data":"268000000009"})");
  std::string numbers;
  Client().STO_vip0009(1, numbers);
  EXPECT_EQ(numbers, "268000000009");
  ASSERT_EQ(service_.Seen().size(), 1u);
  EXPECT_EQ(service_.Seen()[0].body,
            "code=vip0009&data_digest=7c19b3e8a4d06f2157e9c3b80a6d4f21"
            "&cusname=%E5%AE%A2%E6%88%B7%E7%94%B2&len=1&");

  numbers = "stale";
  // A count of zero or below sends no request, clears the result and writes no log.
  Client().STO_vip0009(0, numbers);
  Client().STO_vip0009(-2, numbers);
  EXPECT_EQ(numbers, "");
  EXPECT_EQ(service_.Seen().size(), 1u);
  EXPECT_FALSE(fs::exists(folder_ / "Log/VIP0009"));
}

TEST_F(STOClientTest, UploadGoldenRunReadBackByTheServicesOwnReader) {
  // Here data is a string holding a single-quoted array. The result joins expno, orderno and
  // bigchar, each followed by ';'.
  service_.Reply(R"({"success":"true","data":"[{'expno':'268000000001','orderno':'T100','bigchar':'沪-浦东'}]","message":"ok"})");
  auto row = Row();
  std::string result = "stale";
  Client().STO_vip0007(*row, result);
  EXPECT_EQ(result, "268000000001;T100;沪-浦东;");

  const auto seen = service_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/sto/PreviewInterfaceAction.action");
  const std::string document =
      R"([{'billno':'268000000001','senddate':'2013-05-06','sendsite':'上海浦东',)"
      R"('sendcus':'客户甲','sendperson':'王五','sendtel':'021-5555',)"
      R"('receivecus':'O\'Brien \\ 店','receiveperson':'李四','receivetel':'0571-8888',)"
      R"('goodsname':'商品','inputdate':'2013-05-06','inputperson':'录入员','inputsite':'上海浦东',)"
      R"('lasteditdate':'','lasteditperson':'','lasteditsite':'','remark':'',)"
      R"('receiveprovince':'浙江省','receivecity':'杭州市','receivearea':'西湖区',)"
      R"('receiveaddress':'文三路 90号','sendprovince':'上海','sendcity':'上海市',)"
      R"('sendarea':'浦东新区','sendaddress':'张江路1号','weight':'','productcode':'',)"
      R"('sendpcode':'','sendccode':'','sendacode':'','receivepcode':'','receiveccode':'',)"
      R"('receiveacode':'','bigchar':'','orderno':'T100'}])";
  const std::string prefix =
      "code=vip0007&data_digest=7c19b3e8a4d06f2157e9c3b80a6d4f21&cuspwd=pw+1%27&data=";
  const std::string& body = seen[0].body;
  ASSERT_EQ(body.rfind(prefix, 0), 0u);
  ASSERT_EQ(body.back(), '&');
  const std::string encoded = body.substr(prefix.size(), body.size() - prefix.size() - 1);
  // Only letters, digits, '%' and '+' may appear in the encoded value, so the quotes, braces,
  // blanks and Chinese text in the document must all be escaped.
  EXPECT_EQ(encoded.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%+"),
            std::string::npos)
      << encoded;
  // Decoded, the document is a single-quoted list of 35 fields in a fixed order. The quote and
  // backslash in receivecus are escaped with backslashes.
  EXPECT_EQ(seen[0].get_param_value("data"), document);

  const auto pairs = ReadSingleQuotedOrderList(seen[0].get_param_value("data"));
  ASSERT_EQ(pairs.size(), 35u);
  EXPECT_EQ(pairs[0].first, "billno");
  EXPECT_EQ(pairs[6], std::make_pair(std::string("receivecus"), std::string("O'Brien \\ 店")));
  EXPECT_EQ(pairs[34], std::make_pair(std::string("orderno"), std::string("T100")));
}

TEST_F(STOClientTest, ReceiverWithoutBlanksAndValuesThatWouldBreakTheDocument) {
  OrderValues v;
  v.SAddress = "上海市浦东新区张江路1号";
  v.SName = "a'b\\c\r\nd\te";
  v.SMobile = "13800000000";
  v.SOrderID = "T7";
  auto row = Row(v);
  // A receiver address without blanks cannot be split into parts. The province, city and area
  // therefore stay empty, and the whole address goes to receiveaddress.
  const std::string document = STOOrderDocument(*row, account_);
  const auto pairs = ReadSingleQuotedOrderList(document);
  std::map<std::string, std::string> m(pairs.begin(), pairs.end());
  EXPECT_EQ(m["receiveprovince"], "");
  EXPECT_EQ(m["receivecity"], "");
  EXPECT_EQ(m["receivearea"], "");
  EXPECT_EQ(m["receiveaddress"], "上海市浦东新区张江路1号");
  // The two characters "\r\n" become two blanks.
  EXPECT_EQ(m["receiveperson"], "a'b\\c  d e");  // line breaks and tabs become blanks
  EXPECT_EQ(m["receivetel"], "13800000000");      // mobile before telephone
  EXPECT_EQ(m["orderno"], "T7");
}

TEST_F(STOClientTest, TheOtherThreeOperations) {
  service_.Reply(R"({"success":true,"data":"[{'billno':'1'}]"})");
  std::string data;
  // vip0001 posts to a different path with a single data field. That field holds a double-quoted
  // JSON object whose params member is a single-quoted object written as a string.
  Client().STO_vip0001("2013-05-01", "2013-05-06", data);
  EXPECT_EQ(data, "[{'billno':'1'}]");
  auto seen = service_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/sto/STOinterfaceAction.action");
  EXPECT_EQ(seen[0].body.rfind("data=", 0), 0u);
  EXPECT_EQ(seen[0].body.find('&'), std::string::npos);  // one field, no trailing "&"
  EXPECT_EQ(seen[0].get_param_value("data"),
            R"({"code":"vip0001","data_digest":"7c19b3e8a4d06f2157e9c3b80a6d4f21",)"
            R"("cuspwd":"pw 1'","params":"{'p_billno':'','p_dates':'2013-05-01',)"
            R"('p_datee':'2013-05-06','p_custname':'客户甲','p_cusite':'上海浦东'}"})");

  service_.Reply(R"({"success":true,"data":"苏-南京"})");
  // The address is split at blanks into province, city and area, and the fourth part is not sent.
  Client().STO_vip0008("江苏 南京 鼓楼 中山路", data);
  EXPECT_EQ(data, "苏-南京");
  seen = service_.Seen();
  EXPECT_EQ(seen[1].body,
            "code=vip0008&data_digest=7c19b3e8a4d06f2157e9c3b80a6d4f21&cuspwd=pw+1%27"
            "&receiveprovince=%E6%B1%9F%E8%8B%8F&receivecity=%E5%8D%97%E4%BA%AC"
            "&receivearea=%E9%BC%93%E6%A5%BC&");

  service_.Reply(R"({"success":true})");
  EXPECT_TRUE(Client().STO_vip0010("268000000001"));
  seen = service_.Seen();
  EXPECT_EQ(seen[2].body,
            "code=vip0010&data_digest=7c19b3e8a4d06f2157e9c3b80a6d4f21&cuspwd=pw+1%27"
            "&cusname=%E5%AE%A2%E6%88%B7%E7%94%B2&billno=268000000001&");

  // On failure the log line is the service's message followed by "--" and the operation's key
  // argument (the bill number or the address). vip0001 logs the message alone.
  service_.Reply(R"({"success":false,"data":"268000000001","message":"已使用"})");
  EXPECT_FALSE(Client().STO_vip0010("268000000001"));
  service_.Reply(R"({"success":false,"message":"地址有误"})");
  Client().STO_vip0008("江苏 南京", data);
  EXPECT_EQ(data, "");
  service_.Reply(R"({"success":false,"message":"无权限"})");
  Client().STO_vip0001("a", "b", data);
  EXPECT_EQ(LogLines("VIP0010"), std::vector<std::string>{std::string(kStamp) + "已使用--268000000001"});
  EXPECT_EQ(LogLines("VIP0008"), std::vector<std::string>{std::string(kStamp) + "地址有误--江苏 南京"});
  EXPECT_EQ(LogLines("VIP0001"), std::vector<std::string>{std::string(kStamp) + "无权限"});
}

TEST_F(STOClientTest, TheDataDigestComesFromTheSettingsWhenSet) {
  // A datadigest stored in the STDZMD section, encrypted with kCourierAccountKey, takes the place
  // of kDigest.
  TIniFile(context_.SettingsFile).WriteString("STDZMD", "datadigest",
                                              EncryptText("feedface", kCourierAccountKey));
  service_.Reply(R"({"success":true,"data":"1"})");
  std::string numbers;
  Client().STO_vip0009(1, numbers);
  EXPECT_EQ(service_.Seen().at(0).get_param_value("data_digest"), "feedface");
}

TEST_F(STOClientTest, NoAccountWindowOpenIsLoggedAndSendsNothing) {
  // With the account window closed, neither call sends a request. vip0009 logs the count after
  // "--", while vip0007 logs the reason alone.
  accountOpen_ = false;
  std::string numbers = "stale";
  Client().STO_vip0009(2, numbers);
  std::string result = "stale";
  auto row = Row();
  Client().STO_vip0007(*row, result);
  EXPECT_EQ(numbers, "");
  EXPECT_EQ(result, "");
  EXPECT_TRUE(service_.Seen().empty());
  EXPECT_EQ(LogLines("VIP0009"),
            std::vector<std::string>{std::string(kStamp) + "电子面单设置窗口未打开--2"});
  EXPECT_EQ(LogLines("VIP0007"), std::vector<std::string>{std::string(kStamp) + "电子面单设置窗口未打开"});
}

TEST_F(STOClientTest, ASecretEchoedByTheServiceIsMaskedInTheLog) {
  // The raw and the form-encoded password are each replaced by six asterisks.
  service_.Reply(R"j({"success":false,"message":"密码pw 1'错误(pw+1%27)"})j");
  std::string numbers;
  Client().STO_vip0009(3, numbers);
  EXPECT_EQ(LogLines("VIP0009"),
            std::vector<std::string>{std::string(kStamp) + "密码******错误(******)--3"});
}

// Every way a request can fail: the result stays empty and the log gets the
// line the failure calls for (or none).
TEST_F(STOClientTest, FailureTable) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool upload;  // vip0007 instead of vip0009 (count 3)
    // The log line after the stamp: the whole line, or (with "*" first) a
    // line that ends with the text after the "*"; nullptr: no line.
    const char* logLine;
  };
  // This server promises 500 bytes of body, sends only a fragment, then closes the connection.
  testing::RawReplyServer dropped("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"success\":");
  const int deadPort = DeadPort();
  // base returns a prepare step that points the account at another base URL.
  auto base = [this](std::string url) { return [this, url] { account_.STbasepathEdit = url; }; };
  const std::vector<Case> cases = {
      {"404", [&] { service_.Reply("nope", 404); }, false, "HTTP/1.1 404 Not Found--3"},
      {"500", [&] { service_.Reply("", 500); }, false, "HTTP/1.1 500 Internal Server Error--3"},
      {"refused", base("http://127.0.0.1:" + std::to_string(deadPort) + "/sto/"), false,
       "*Couldn't connect to server--3"},
      {"dropped", base(dropped.Url("http", "/sto/")), false, "*--3"},
      {"empty 200", [&] { service_.Reply(""); }, false, nullptr},
      {"not JSON", [&] { service_.Reply("<html>busy</html>"); }, false, "Invalid JSON at 0: value expected--3"},
      {"missing key", [&] { service_.Reply(R"({"success":true})"); }, false,
       "JSON member missing: data--3"},
      {"element lacks a key", [&] { service_.Reply(R"({"success":true,"data":"[{'expno':'1','orderno':'2'}]"})"); },
       true, "JSON member missing: bigchar"},
      {"data of one character", [&] { service_.Reply(R"({"success":true,"data":"["})"); }, true,
       nullptr},
      {"success false", [&] { service_.Reply(R"({"success":false,"data":"1","message":"余额不足"})"); },
       false, "余额不足--3"},
      {"success \"false\"",
       [&] { service_.Reply(R"({"success":"false","data":"1,2,3","message":"账号错误"})"); }, false,
       "账号错误--3"},
      {"success \"0\" on upload",
       [&] { service_.Reply(R"({"success":"0","data":"[{'expno':'x','orderno':'','bigchar':''}]","message":"单号已用"})"); },
       true, "单号已用"},
      {"over the cap",
       [&] {
         // A cap of 64 bytes is below the size of the 200-digit reply, so the reply is rejected.
         clients_.STOIdHTTP.Options.MaxReplyBytes = 64;
         service_.Reply(R"({"success":true,"data":")" + std::string(200, '1') + R"("})");
       },
       false, "*--3"},
      {"held past the time-out",
       [&] {
         // A 300 ms transfer time-out against a reply the service holds back.
         clients_.STOIdHTTP.Options.TransferTimeoutMs = 300;
         service_.Hold();
       },
       false, "*--3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the default base URL, default options, a good reply and no log files,
    // so one case's setup cannot leak into the next.
    account_.STbasepathEdit = service_.BaseUrl();
    clients_.STOIdHTTP.Options = THttpOptions{};
    service_.Reply(R"({"success":true,"data":"1"})");
    fs::remove(folder_ / "Log/VIP0009");
    fs::remove(folder_ / "Log/VIP0007");
    c.prepare();

    std::string result = "stale";
    if (c.upload) {
      auto row = Row();
      Client().STO_vip0007(*row, result);
    } else {
      Client().STO_vip0009(3, result);
    }
    // Any held reply is released before the checks, so the service is free for the next case.
    service_.Release();
    EXPECT_EQ(result, "");
    const std::string log = c.upload ? "VIP0007" : "VIP0009";
    if (!c.logLine) {
      EXPECT_FALSE(fs::exists(folder_ / ("Log/" + log)));
      continue;
    }
    const auto lines = LogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].rfind(kStamp, 0), 0u) << lines[0];
    const std::string text = lines[0].substr(std::string(kStamp).size());
    // A "*" entry checks only the end of the line and requires some text before it, since the
    // transport's own error text varies.
    if (c.logLine[0] == '*') {
      const std::string end = c.logLine + 1;
      EXPECT_GT(text.size(), end.size()) << text;
      EXPECT_TRUE(text.ends_with(end)) << text;
    } else {
      EXPECT_EQ(text, c.logLine);
    }
  }
}

}  // namespace
}  // namespace quillo
