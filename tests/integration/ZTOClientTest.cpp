/*
 * Tests TZTOClient's count, big-pen, order-submit and mark lookups against two local services. One
 * is the partner interface, whose peer recomputes the verify value with the partner key; the other
 * is the mark service. The fixture fills the account window, writes the mark URL into the ZTDZMD
 * settings section, and wires a main form whose ZTOSendEdit feeds send_province. Helpers make a
 * new client for each call and seed each output with "stale". Golden bodies are pinned as
 * constants, and the other tests cover trimming, Base64 line breaks, a second mark request, the
 * send-province fallback, failure logging with the key masked, escaping and the account window's
 * count message.
 */
#include "integration/courier/ZTOClient.h"

#include <gtest/gtest.h>

#include "CourierFixtureService.h"
#include "CourierPeers.h"
#include "CourierTestBench.h"
#include "integration/courier/CourierClients.h"
#include "integration/courier/ZTOCountQuery.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using testing::ExpectIndyRequest;
using testing::OrderValues;
using Strings = std::vector<std::string>;

// The partner bodies under the fixed clock with partner "1000000001" and key
// "ZTO123KEY": content and verify computed with python3 (base64, hashlib).
constexpr const char* kCounterBody =
    "style=json&func=mail.counter&partner=1000000001&datetime=2013-05-06+08%3A04%3A09"
    "&content=eyJsYXN0bm8iOiIifQ%3D%3D&verify=67D57B1CE3CEC721614A989219CC2458";
// content is Base64 broken with CRLF after every 76 characters (57 bytes), which the form encodes
// as %0D%0A, and the verify value is taken over that broken text.
constexpr const char* kMarkeBody =
    "style=json&func=order.marke&partner=1000000001&datetime=2013-05-06+08%3A04%3A09"
    "&content=eyJzZW5kY2l0eSI6IuS4iua1tyzkuIrmtbfluIIs5rWm5Lic5paw5Yy6IiwicmVjZWl2ZXJjaXR5"
    "%0D%0AIjoi5rWZ5rGf55yBLOadreW3nuW4gizopb%2FmuZbljLoifQ%3D%3D"
    "&verify=78814164430E8E3BBCBF81F174C69D41";
// The submit uses the same layout. The "+" and "/" inside the Base64 are percent-encoded as well,
// and the datetime's blank and colons appear as "+" and %3A.
constexpr const char* kSubmitBody =
    "style=json&func=order.submit&partner=1000000001&datetime=2013-05-06+08%3A04%3A09"
    "&content=eyJpZCI6IlQxMDAiLCJzZW5kZXIiOnsibmFtZSI6ICLnjovkupQiLCJtb2JpbGUiOiIxMzkwMDAw"
    "%0D%0AMDAwMCIsInBob25lIjoiMDIxLTU1NTUiLCJjaXR5Ijoi5LiK5rW3LOS4iua1t%2BW4gizmtabkuJzm"
    "%0D%0AlrDljLoiLCJhZGRyZXNzIjoi5byg5rGf6LevMeWPtyJ9LCJyZWNlaXZlciI6eyJuYW1lIjoi5p2O"
    "%0D%0A5ZubIiwibW9iaWxlIjoiMTM4MDAwMDAwMDAiLCJwaG9uZSI6IjA1NzEtODg4OCIsImNpdHkiOiLm"
    "%0D%0AtZnmsZ%2FnnIEs5p2t5bee5biCLOilv%2Ba5luWMuiIsImFkZHJlc3MiOiLmlofkuInot68gOTDlj7ci"
    "%0D%0AfSwicXVhbnRpdHkiOiIyIn0%3D&verify=B6103E560F2EE3B5CF1B356CB9774559";

class ZTOClientTest : public testing::CourierTestBench {
 protected:
  // The window's partner key matches the peer's, so verify checks pass, and secrets_ holds that
  // key so any logged echo of it is masked. The send edit's text is what send_province carries in
  // the mark lookup.
  ZTOClientTest() {
    partnerPeer_.Key = "ZTO123KEY";
    account_.ZTUrlEdit = partner_.Url("/client/interface.php");
    account_.ZTPartnerEdit = "1000000001";
    account_.ZTPWDEdit = "ZTO123KEY";
    TIniFile(context_.SettingsFile).WriteString("ZTDZMD", "markurl", mark_.Url("/zto/api_utf8/mark"));
    mainForm_.ZTOSendEdit.SetText("上海");
    context_.MainForm = &mainForm_;
    secrets_ = {"ZTO123KEY"};
  }
  ~ZTOClientTest() override {
    partner_.Release();
    mark_.Release();
    EXPECT_EQ(partner_.Problems(), Strings{});
    EXPECT_EQ(mark_.Problems(), Strings{});
  }

  // Builds a new client for each call, so changes to account_, the settings or mainForm_ apply to
  // the next call.
  TZTOClient Client() { return TZTOClient(clients_.ZTOIdHTTP, context_); }

  std::string Count() {
    std::string count = "stale";
    Client().ZTO_GetCount(count);
    return count;
  }
  std::string BigPen(const OrderValues& v = {}) {
    auto row = Row(v);
    std::string mark = "stale";
    Client().ZTO_GetBigPen(*row, mark);
    return mark;
  }
  std::string UpOrder(const OrderValues& v = {}) {
    auto row = Row(v);
    std::string result = "stale";
    Client().ZTO_UpOrder(*row, result);
    return result;
  }
  std::string Mdd(const std::string& address) {
    std::string mark = "stale";
    Client().ZTO_GetMdd(address, mark);
    return mark;
  }

  // The services are declared after their peer and reader because they take them at construction,
  // and members initialize in declaration order.
  TMainFormState mainForm_;
  testing::ZTOPartnerPeer partnerPeer_;
  testing::CourierFixtureService partner_{R"(/client/interface\.php)", partnerPeer_.Reader()};
  testing::CourierFixtureService mark_{"/zto/api_utf8/mark", testing::ZTOMarkReader()};
};

// Queued replies are served one per request in order, so Count, BigPen and UpOrder each get their
// own. result is accepted both as true and as "true", and UpOrder joins mailno and mark with ";".
TEST_F(ZTOClientTest, PartnerGoldenRequests) {
  partner_.Queue(R"({"result":true,"counter":{"available":"120"}})");
  partner_.Queue(R"({"marke":"杭州 西湖"})");
  partner_.Queue(R"({"result":"true","keys":{"mailno":"530000000001","mark":"杭州"}})");
  OrderValues v;
  v.SMobile = "13800000000";
  EXPECT_EQ(Count(), "120");
  EXPECT_EQ(BigPen(v), "杭州 西湖");
  EXPECT_EQ(UpOrder(v), "530000000001;杭州");

  const auto seen = partner_.Seen();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& req : seen) ExpectIndyRequest(req, "/client/interface.php");
  EXPECT_EQ(seen[0].body, kCounterBody);
  EXPECT_EQ(seen[1].body, kMarkeBody);
  EXPECT_EQ(seen[2].body, kSubmitBody);
  const auto read = partner_.Read();
  EXPECT_EQ(read[0].Document, R"({"lastno":""})");
  // Each city value is the province, city and district joined by commas.
  EXPECT_EQ(read[1].Document, R"({"sendcity":"上海,上海市,浦东新区","receivercity":"浙江省,杭州市,西湖区"})");
  // The pinned text keeps the blank after the sender name's colon, so any change to how the
  // document is built shows up here.
  EXPECT_EQ(read[2].Document,
            R"({"id":"T100","sender":{"name": "王五","mobile":"13900000000","phone":"021-5555",)"
            R"("city":"上海,上海市,浦东新区","address":"张江路1号"},"receiver":{"name":"李四",)"
            R"("mobile":"13800000000","phone":"0571-8888","city":"浙江省,杭州市,西湖区",)"
            R"("address":"文三路 90号"},"quantity":"2"})");
  for (const char* log : {"ZTO_GetCount", "ZTO_GetBigPen", "ZTO_UpOrder"}) {
    EXPECT_FALSE(LogExists(log)) << log;
  }
}

// result arrives as a JSON string that itself holds JSON, and the client reads print_mark from
// inside it. send_province is the send edit's text, and both send city and district are empty.
TEST_F(ZTOClientTest, MarkGoldenRequest) {
  mark_.Reply(R"({"status":true,"result":"{\"print_mark\":\"浙江 杭州\"}"})");
  EXPECT_EQ(Mdd("浙江省 杭州市 西湖区 文三路 90号"), "浙江 杭州");
  const auto seen = mark_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/zto/api_utf8/mark");
  EXPECT_EQ(mark_.Read().at(0).Document,
            R"({"send_province": "上海", "send_city": "","send_district": "",)"
            R"("receive_province":"浙江省","receive_city":"杭州市","receive_district":"西湖区",)"
            R"("receive_address":"文三路 90号"})");
  // URL-encoded with python3 (space "+", the marks * @ . _ - $ ! ' ( ) kept).
  EXPECT_EQ(seen[0].body,
            "data=%7B%22send_province%22%3A+%22%E4%B8%8A%E6%B5%B7%22%2C+%22send_city%22%3A+%22%22"
            "%2C%22send_district%22%3A+%22%22%2C%22receive_province%22%3A%22%E6%B5%99%E6%B1%9F"
            "%E7%9C%81%22%2C%22receive_city%22%3A%22%E6%9D%AD%E5%B7%9E%E5%B8%82%22"
            "%2C%22receive_district%22%3A%22%E8%A5%BF%E6%B9%96%E5%8C%BA%22%2C%22receive_address"
            "%22%3A%22%E6%96%87%E4%B8%89%E8%B7%AF+90%E5%8F%B7%22%7D&msg_type=GETMARK");
  EXPECT_FALSE(LogExists("ZTO_GetMdd"));
}

TEST_F(ZTOClientTest, PartnerEdgeCases) {
  // Blanks around partner and key take no part in the verify value.
  account_.ZTPartnerEdit = " 1000000001 ";
  account_.ZTPWDEdit = "ZTO123KEY  ";
  // Trimming partner and key rebuilds kCounterBody exactly. Here counter is a JSON string rather
  // than an object, and available is still read from it.
  partner_.Reply(R"({"result":true,"counter":"{\"available\":\"7\"}"})");
  EXPECT_EQ(Count(), "7");
  EXPECT_EQ(partner_.Seen().at(0).body, kCounterBody);

  // A document over 57 bytes: Base64 with line breaks, sent percent-encoded
  // and signed with them (the service's check above recomputes it).
  partner_.Reply(R"({"marke":"苏"})");
  // BigPen() uses the default row, whose marke document is over 57 bytes. Reply keeps answering
  // every later request, so the BigPen call below reuses this reply.
  EXPECT_EQ(BigPen(), "苏");
  EXPECT_NE(partner_.Seen().at(1).body.find("%0D%0A"), std::string::npos);

  // A two-word address: receivercity is the first word and two commas; the
  // submit sends the second word as the address.
  OrderValues v;
  v.SAddress = "江苏省 南京市鼓楼区中山路1号";
  v.SJS = 3;
  EXPECT_EQ(BigPen(v), "苏");
  EXPECT_EQ(partner_.Read().at(2).Value("receivercity"), "江苏省,,");
  // result 1 and keys as a single-quoted string are both accepted, and the mark is read from
  // 'mark'.
  partner_.Reply(R"({"result":1,"keys":"{'mailno':'530000000002','mark':'苏'}"})");
  EXPECT_EQ(UpOrder(v), "530000000002;苏");
  const auto submit = partner_.Read().at(3);
  EXPECT_EQ(submit.Value("receiver/city"), "江苏省,,");
  EXPECT_EQ(submit.Value("receiver/address"), "南京市鼓楼区中山路1号");
  EXPECT_EQ(submit.Value("quantity"), "3");
  // There are four requests: the count, two mark lookups and the submit. A non-empty mark in the
  // submit reply needs no extra request.
  EXPECT_EQ(partner_.Count(), 4u);
}

// An empty mark in the submit reply makes the client send an order.marke request and use that
// request's mark.
TEST_F(ZTOClientTest, AnEmptyMarkIsAskedForOnceMore) {
  partner_.Queue(R"({"result":true,"keys":{"mailno":"530000000001","mark":""}})");
  partner_.Queue(R"({"marke":"杭州"})");
  EXPECT_EQ(UpOrder(), "530000000001;杭州");
  auto read = partner_.Read();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Field("func"), "order.submit");
  EXPECT_EQ(read[1].Field("func"), "order.marke");

  // When the second request fails too, the number comes alone.
  partner_.Queue(R"({"result":true,"keys":{"mailno":"530000000003","mark":""}})");
  // A status of 500 fails the mark request. The result keeps the number and ";" with nothing after
  // it, the failure is logged under ZTO_GetBigPen as two blanks followed by the status line, and
  // the submit itself logs nothing.
  partner_.Queue("", 500);
  EXPECT_EQ(UpOrder(), "530000000003;");
  EXPECT_EQ(partner_.Count(), 4u);
  EXPECT_EQ(LogTexts("ZTO_GetBigPen"), Strings{"  HTTP/1.1 500 Internal Server Error"});
  EXPECT_FALSE(LogExists("ZTO_UpOrder"));
}

TEST_F(ZTOClientTest, MarkEdgeCases) {
  mark_.Reply(R"({"status":true,"result":{"print_mark":"苏 南京"}})");
  struct Case {
    std::string edit;
    bool wired;
    std::string sent;
  };
  // A blank or whitespace-only edit, or no main form at all, sends the receiver's province
  // instead. Any other edit is sent as typed, with its surrounding blanks kept.
  for (const Case& c : {Case{"", true, "江苏省"}, Case{" \t ", true, "江苏省"},
                        Case{"", false, "江苏省"}, Case{" 浙江省 ", true, " 浙江省 "}}) {
    SCOPED_TRACE(c.edit);
    mainForm_.ZTOSendEdit.SetText(c.edit);
    context_.MainForm = c.wired ? &mainForm_ : nullptr;
    mark_.Forget();
    EXPECT_EQ(Mdd("江苏省 南京市"), "苏 南京");
    const auto read = mark_.Read().at(0);
    EXPECT_EQ(read.Value("send_province"), c.sent);
    EXPECT_EQ(read.Value("receive_province"), "江苏省");
    // Here result is an object rather than a string. With a two-word address, city and district
    // are sent empty and the second word becomes receive_address.
    EXPECT_EQ(read.Value("receive_city"), "");
    EXPECT_EQ(read.Value("receive_district"), "");
    EXPECT_EQ(read.Value("receive_address"), "南京市");
  }
  // An empty address asks nothing.
  mark_.Forget();
  // An empty address returns "" without sending any request.
  EXPECT_EQ(Mdd(""), "");
  EXPECT_EQ(mark_.Count(), 0u);
  // An empty print mark is no failure; a false status logs the reply.
  mark_.Reply(R"({"status":true,"result":{"print_mark":""}})");
  // An empty print mark gives "" without a log entry, so the log below holds only the false-status
  // reply.
  EXPECT_EQ(Mdd("江苏省 南京市"), "");
  mark_.Reply(R"({"status":false,"result":"地址不全"})");
  EXPECT_EQ(Mdd("江苏省 南京市"), "");
  EXPECT_EQ(LogTexts("ZTO_GetMdd"), Strings{R"({"status":false,"result":"地址不全"})"});
}

TEST_F(ZTOClientTest, FalseResultsLogTheWholeReply) {
  const std::string refused = R"({"result":false,"remark":"签名错误"})";
  partner_.Reply(refused);
  EXPECT_EQ(Count(), "");
  EXPECT_EQ(UpOrder(), "");
  // Each call logs the refusal under its own name.
  EXPECT_EQ(LogTexts("ZTO_GetCount"), Strings{refused});
  EXPECT_EQ(LogTexts("ZTO_UpOrder"), Strings{refused});

  // A key the service echoes never reaches the log.
  partner_.Reply(R"({"result":false,"remark":"密钥ZTO123KEY错误"})");
  EXPECT_EQ(Count(), "");
  // The key is replaced by six asterisks inside the logged reply.
  EXPECT_EQ(LogTexts("ZTO_GetCount").back(), R"({"result":false,"remark":"密钥******错误"})");
}

// Values holding every character that could break a form or a JSON text
// reach the services' parsed values exactly.
TEST_F(ZTOClientTest, AwkwardCharactersRoundTrip) {
  const std::string awkward = "A&<>\"\\'%+=\nB\r\nC;";
  // The sender city starts with JJShenEdit's value. The address splits on blanks into province,
  // city, district and address, so each awkward word must come through the JSON and the form
  // whole.
  account_.JJNameEdit = awkward;
  account_.JJShenEdit = awkward;
  OrderValues v;
  v.SName = awkward;
  v.SPhone = "\"" + awkward + "\"";
  v.SAddress = awkward + " 市 区 " + awkward;
  v.SOrderID = "T\"1\\";
  partner_.Reply(R"({"result":true,"keys":{"mailno":"530000000001","mark":"苏"}})");
  EXPECT_EQ(UpOrder(v), "530000000001;苏");
  const auto submit = partner_.Read().at(0);
  EXPECT_EQ(submit.Value("id"), "T\"1\\");
  EXPECT_EQ(submit.Value("sender/name"), awkward);
  EXPECT_EQ(submit.Value("sender/city"), awkward + ",上海市,浦东新区");
  EXPECT_EQ(submit.Value("receiver/name"), awkward);
  EXPECT_EQ(submit.Value("receiver/phone"), "\"" + awkward + "\"");
  EXPECT_EQ(submit.Value("receiver/city"), awkward + ",市,区");
  EXPECT_EQ(submit.Value("receiver/address"), awkward);

  // The mark lookup carries the send edit's text and the receiver's words through the form and the
  // JSON unchanged.
  mainForm_.ZTOSendEdit.SetText(awkward);
  mark_.Reply(R"({"status":true,"result":{"print_mark":"苏"}})");
  EXPECT_EQ(Mdd(awkward + " 市 区 " + awkward), "苏");
  const auto mark = mark_.Read().at(0);
  EXPECT_EQ(mark.Value("send_province"), awkward);
  EXPECT_EQ(mark.Value("receive_province"), awkward);
  EXPECT_EQ(mark.Value("receive_address"), awkward);
}

// The account window's count query, through the courier services.
TEST_F(ZTOClientTest, CountQueryMessages) {
  // An available value that is a number rather than a string still gives the count. A false result
  // and a non-JSON reply both give the same message; the second logs the reply, then two blanks,
  // then the parser's message.
  TCourierServices services(clients_, context_);
  partner_.Reply(R"({"result":true,"counter":{"available":120}})");
  EXPECT_EQ(ZTOCountMessage(services), "剩余面单号120张");
  partner_.Reply(R"({"result":false})");
  EXPECT_EQ(ZTOCountMessage(services), "查询失败");
  partner_.Reply("<html>busy</html>");
  EXPECT_EQ(ZTOCountMessage(services), "查询失败");
  EXPECT_EQ(LogTexts("ZTO_GetCount"),
            (Strings{R"({"result":false})", "<html>busy</html>  Invalid JSON at 0: value expected"}));
}

}  // namespace
}  // namespace quillo
