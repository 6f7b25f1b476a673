/*
 * Tests TYTOClient's address-code lookup, order request and withdraw calls against two local
 * fixture services, base data and orders, each given a peer's reader that parses what arrives and
 * records any check that fails. The fixture fills the account window fields and the secrets that
 * logs must mask, and SetScrambled puts encrypted values into the settings file, which the
 * withdraw and the app-value overrides read. Helpers build a new client for each call and seed
 * each output with "stale", so an empty result shows that the client wrote it. Golden tests pin
 * exact bodies under the bench's fixed clock, and the rest cover signing, trimming, failure
 * logging and escaping.
 */
#include "integration/courier/YTOClient.h"

#include <gtest/gtest.h>

#include <functional>

#include "CourierFixtureService.h"
#include "CourierPeers.h"
#include "CourierTestBench.h"
#include "core/text/TextScrambling.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using testing::ExpectIndyRequest;
using testing::OrderValues;
using Strings = std::vector<std::string>;

// A successful order reply. RequestOrder's result joins mailNo and bigPen with ";", as the
// expected "880000000001;杭州 西湖" shows.
constexpr const char* kOrderOk =
    "<response><success>true</success><orderMessage><mailNo>880000000001</mailNo>"
    "<bigPen>杭州 西湖</bigPen></orderMessage></response>";

class YTOClientTest : public testing::CourierTestBench {
 protected:
  // The order peer's key equals the window's password, so the digest the peer recomputes matches
  // the client's. secrets_ holds every value that a logged reply must show as ******, including
  // the app secret, app key and user id that appear in the base-data sign.
  YTOClientTest() {
    ordersPeer_.Key = "u2Z1F7Fh";
    account_.YTMddUrlEdit = baseData_.Url("/BaseDataManagent");
    account_.YTbasepathEdit = orders_.Url("/CommonOrderModeBServlet.action");
    account_.YTCustIDEdit = "K21000119";
    account_.YTCustPWDEdit = "u2Z1F7Fh";
    secrets_ = {"u2Z1F7Fh", "Rb8xKe", "hTm2ub", "placeholders"};
  }
  // Both services are released first, and then each must report no problems. A peer check that
  // failed anywhere in a test therefore fails that test, even without an explicit assertion.
  ~YTOClientTest() override {
    baseData_.Release();
    orders_.Release();
    EXPECT_EQ(baseData_.Problems(), Strings{});
    EXPECT_EQ(orders_.Problems(), Strings{});
  }

  // Builds a new client for each call from the bench's HTTP clients and context_. A test that
  // changes account_ or the settings between calls sees the change on the next call.
  TYTOClient Client() { return TYTOClient(clients_.YTOIdHTTP1, clients_.YTOIdHTTP2, context_); }

  void SetScrambled(const std::string& key, const std::string& value) {
    // Writes the key under section YTDZMD, encrypted with kCourierAccountKey, which is the form
    // the client decrypts it from.
    TIniFile(context_.SettingsFile).WriteString("YTDZMD", key, EncryptText(value, kCourierAccountKey));
  }
  // YTO_UpdateInfo takes its base path, customer id and password from these settings. The password
  // matches the order peer's key, so the withdraw's digest passes.
  void SetWithdrawAccount(const std::string& basepath) {
    SetScrambled("basepath", basepath);
    SetScrambled("custid", "K21000119");
    SetScrambled("custpwd", "u2Z1F7Fh");
  }

  std::string MddCode(const std::string& address) {
    // code starts as "stale". A test that expects "" (as after the empty-code reply) shows that
    // the client cleared it rather than leaving it untouched.
    std::string code = "stale";
    Client().YTO_MddCode(address, code);
    return code;
  }
  std::string RequestOrder(const OrderValues& v = {}) {
    // Row builds the order row from v and carries fixed values wherever v leaves one unset, as the
    // golden documents show.
    auto row = Row(v);
    std::string result = "stale";
    Client().YTO_RequestOrder(*row, result);
    return result;
  }

  // The peers are declared before the services because each service takes its peer's reader at
  // construction, and members initialize in declaration order. The base-data path is matched
  // exactly as spelled, and the order path is a regex with the dot escaped.
  testing::YTOBaseDataPeer baseDataPeer_;
  testing::YTOOrderPeer ordersPeer_;
  testing::CourierFixtureService baseData_{"/BaseDataManagent", baseDataPeer_.Reader()};
  testing::CourierFixtureService orders_{R"(/CommonOrderModeBServlet\.action)",
                                         ordersPeer_.Reader()};
};

// The address is split on blanks, and only its first three words go into param as Province, City
// and District. The sign is the uppercase hex MD5 of the app secret followed by each name and
// value in name order, with param left out. The timestamp comes from the bench's fixed clock.
TEST_F(YTOClientTest, BaseDataGoldenRequest) {
  baseData_.Reply(R"({"TransferCenterCode":"571001"})");
  EXPECT_EQ(MddCode("浙江省 杭州市 西湖区 文三路 90号"), "571001");
  const auto seen = baseData_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/BaseDataManagent");
  // Sign: MD5 of "Rb8xKeapp_keyhTm2ubformatJsonmethodyto.BaseData.TransferInfo"
  // "timestamp2013-05-06 08:04:09user_idplaceholdersv1.0" (python3 hashlib).
  EXPECT_EQ(seen[0].body,
            "sign=02640C3D0E7F52A4F0BC47CF2F5886FB&app_key=hTm2ub&format=Json"
            "&method=yto.BaseData.TransferInfo&timestamp=2013-05-06 08:04:09"
            "&user_id=placeholders&v=1.0"
            R"(&param=[{"Province":"浙江省","City":"杭州市","District":"西湖区"}])");
  // The paths must come in this order, so a param with reordered keys fails here even when it
  // carries the same values.
  EXPECT_EQ(baseData_.Read().at(0).Paths(), (Strings{"Province", "City", "District"}));
  EXPECT_FALSE(LogExists("YTO_MddCode"));
}

TEST_F(YTOClientTest, BaseDataEdgeCases) {
  // Two calls within one second send one sign; the next second another.
  std::vector<TDateTime> moments = {EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 100),
                                    EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 900),
                                    EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 10, 0)};
  std::size_t next = 0;
  {
    // moments.at throws std::out_of_range on a fourth read, so the loop also proves that each
    // lookup reads the clock exactly once. Both 08:04:09.100 and 08:04:09.900 format to the same
    // timestamp and so give the same sign, while 08:04:10.000 gives a new one.
    ScopedClock ticking([&] { return moments.at(next++); });
    baseData_.Reply(R"({"TransferCenterCode":"571001"})");
    for (int i = 0; i < 3; ++i) MddCode("浙江省 杭州市 西湖区 文三路");
  }
  const auto read = baseData_.Read();
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].Field("sign"), read[1].Field("sign"));
  EXPECT_NE(read[1].Field("sign"), read[2].Field("sign"));
  EXPECT_EQ(read[2].Field("timestamp"), "2013-05-06 08:04:10");

  // The app secret, key and user id of an installation come from the settings.
  baseDataPeer_.AppSecret = "S3cret";
  // The peer now expects these values, so its sign check fails unless the client reads all three
  // from the settings. Adding them to secrets_ means any logged echo of them is masked.
  baseDataPeer_.AppKey = "aKey+=";
  baseDataPeer_.UserId = "abcdefghijkl";
  SetScrambled("appsecret", "S3cret");
  SetScrambled("appkey", "aKey+=");
  SetScrambled("userid", "abcdefghijkl");
  secrets_.insert(secrets_.end(), {"S3cret", "aKey+=", "abcdefghijkl"});
  // Forget drops what has been recorded so far, so at(0) below is this request.
  baseData_.Forget();
  EXPECT_EQ(MddCode("江苏省 南京市"), "571001");
  // The "+" and "=" in the app key reach the body as %2B and %3D.
  EXPECT_NE(baseData_.Seen().at(0).body.find("&app_key=aKey%2B%3D&"), std::string::npos);
  const auto words = baseData_.Read().at(0);
  EXPECT_EQ(words.Value("Province"), "江苏省");
  // With a two-word address, City and District are sent as empty strings rather than left out.
  EXPECT_EQ(words.Value("City"), "");
  EXPECT_EQ(words.Value("District"), "");

  // An empty code is a failed reply: the whole reply is logged.
  baseData_.Reply(R"({"TransferCenterCode":"","message":"地址无法识别"})");
  // Only this failure writes a log entry, because the successful lookups before it left nothing.
  // The log therefore holds exactly one entry.
  EXPECT_EQ(MddCode("江苏省 南京市"), "");
  EXPECT_EQ(LogTexts("YTO_MddCode"),
            Strings{R"({"TransferCenterCode":"","message":"地址无法识别"})"});
}

// clientID and customerId both carry the customer id, and txLogisticID is that id, then "T", then
// the row's order id. The receiver's address splits into the province, then city and district
// joined by a comma, then the rest of the address with its blank. The sender side comes from the
// account window.
TEST_F(YTOClientTest, OrderGoldenRequest) {
  orders_.Reply(kOrderOk);
  OrderValues v;
  v.SMobile = "13800000000";
  EXPECT_EQ(RequestOrder(v), "880000000001;杭州 西湖");
  const auto seen = orders_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/CommonOrderModeBServlet.action");
  // The document as the service must receive it; its digest is Base64 of the
  // MD5 of document + "u2Z1F7Fh" (python3 hashlib).
  const std::string document =
      "<RequestOrder><clientID>K21000119</clientID><logisticProviderID>YTO</logisticProviderID>"
      "<customerId>K21000119</customerId><txLogisticID>K21000119T100</txLogisticID>"
      "<tradeNo></tradeNo><totalServiceFee>0.0</totalServiceFee><codSplitFee>0</codSplitFee>"
      "<type>0</type><orderType>1</orderType><serviceType>0</serviceType><flag>1</flag>"
      "<sender><name>王五</name><postCode></postCode><phone>021-5555</phone>"
      "<mobile>13900000000</mobile><prov>上海</prov><city>上海市,浦东新区</city>"
      "<address>张江路1号</address></sender>"
      "<receiver><name>李四</name><postCode></postCode><phone>0571-8888</phone>"
      "<mobile>13800000000</mobile><prov>浙江省</prov><city>杭州市,西湖区</city>"
      "<address>文三路 90号</address></receiver>"
      "<sendStartTime></sendStartTime><sendEndTime></sendEndTime><goodsValue>0</goodsValue>"
      "<itemsValue>0</itemsValue><agencyFund>0</agencyFund>"
      "<items><item><itemName>商品</itemName><number>2</number><itemValue>0.00</itemValue></item>"
      "</items><insuranceValue>0.0</insuranceValue><special>0</special><remark></remark>"
      "</RequestOrder>";
  EXPECT_EQ(orders_.Read().at(0).Document, document);
  EXPECT_EQ(orders_.Read().at(0).Field("data_digest"), "2xmatLyBqsAlD6hv+rfDUQ==");
  // The form body is the document form-encoded with a blank as "+", then the digest with "+" and
  // "=" encoded, then clientId, then type=offline, with a trailing "&".
  EXPECT_EQ(
      seen[0].body,
      "logistics_interface=%3CRequestOrder%3E%3CclientID%3EK21000119%3C%2FclientID%3E"
      "%3ClogisticProviderID%3EYTO%3C%2FlogisticProviderID%3E%3CcustomerId%3EK21000119"
      "%3C%2FcustomerId%3E%3CtxLogisticID%3EK21000119T100%3C%2FtxLogisticID%3E%3CtradeNo%3E"
      "%3C%2FtradeNo%3E%3CtotalServiceFee%3E0.0%3C%2FtotalServiceFee%3E%3CcodSplitFee%3E0"
      "%3C%2FcodSplitFee%3E%3Ctype%3E0%3C%2Ftype%3E%3CorderType%3E1%3C%2ForderType%3E"
      "%3CserviceType%3E0%3C%2FserviceType%3E%3Cflag%3E1%3C%2Fflag%3E%3Csender%3E%3Cname%3E"
      "%E7%8E%8B%E4%BA%94%3C%2Fname%3E%3CpostCode%3E%3C%2FpostCode%3E%3Cphone%3E021-5555"
      "%3C%2Fphone%3E%3Cmobile%3E13900000000%3C%2Fmobile%3E%3Cprov%3E%E4%B8%8A%E6%B5%B7"
      "%3C%2Fprov%3E%3Ccity%3E%E4%B8%8A%E6%B5%B7%E5%B8%82%2C%E6%B5%A6%E4%B8%9C%E6%96%B0%E5%8C%BA"
      "%3C%2Fcity%3E%3Caddress%3E%E5%BC%A0%E6%B1%9F%E8%B7%AF1%E5%8F%B7%3C%2Faddress%3E"
      "%3C%2Fsender%3E%3Creceiver%3E%3Cname%3E%E6%9D%8E%E5%9B%9B%3C%2Fname%3E%3CpostCode%3E"
      "%3C%2FpostCode%3E%3Cphone%3E0571-8888%3C%2Fphone%3E%3Cmobile%3E13800000000"
      "%3C%2Fmobile%3E%3Cprov%3E%E6%B5%99%E6%B1%9F%E7%9C%81%3C%2Fprov%3E%3Ccity%3E"
      "%E6%9D%AD%E5%B7%9E%E5%B8%82%2C%E8%A5%BF%E6%B9%96%E5%8C%BA%3C%2Fcity%3E%3Caddress%3E"
      "%E6%96%87%E4%B8%89%E8%B7%AF+90%E5%8F%B7%3C%2Faddress%3E%3C%2Freceiver%3E"
      "%3CsendStartTime%3E%3C%2FsendStartTime%3E%3CsendEndTime%3E%3C%2FsendEndTime%3E"
      "%3CgoodsValue%3E0%3C%2FgoodsValue%3E%3CitemsValue%3E0%3C%2FitemsValue%3E%3CagencyFund%3E0"
      "%3C%2FagencyFund%3E%3Citems%3E%3Citem%3E%3CitemName%3E%E5%95%86%E5%93%81%3C%2FitemName%3E"
      "%3Cnumber%3E2%3C%2Fnumber%3E%3CitemValue%3E0.00%3C%2FitemValue%3E%3C%2Fitem%3E"
      "%3C%2Fitems%3E%3CinsuranceValue%3E0.0%3C%2FinsuranceValue%3E%3Cspecial%3E0%3C%2Fspecial%3E"
      "%3Cremark%3E%3C%2Fremark%3E%3C%2FRequestOrder%3E"
      "&data_digest=2xmatLyBqsAlD6hv%2BrfDUQ%3D%3D&clientId=K21000119&type=offline&");
  EXPECT_FALSE(LogExists("YTO_RequestOrder"));
}

TEST_F(YTOClientTest, OrderEdgeCases) {
  orders_.Reply(kOrderOk);
  // A merchant code with a trailing blank keeps it in clientID and clientId
  // only; the service's digest check holds.
  account_.YTCustIDEdit = "K21000119 ";
  // A two-word address: the first word, a lone "," and the second word.
  OrderValues v;
  // SJS 2.5 shows that the item number is written as given, not rounded to a whole count.
  v.SAddress = "江苏省 南京市鼓楼区中山路1号";
  v.SJS = 2.5;
  EXPECT_EQ(RequestOrder(v), "880000000001;杭州 西湖");
  auto r = orders_.Read().at(0);
  // clientID and the clientId field keep the trailing blank, while customerId and txLogisticID are
  // trimmed. The peer records no digest problem, so the digest is taken over the document exactly
  // as it is sent.
  EXPECT_EQ(r.Value("clientID"), "K21000119 ");
  EXPECT_EQ(r.Field("clientId"), "K21000119 ");
  EXPECT_EQ(r.Value("customerId"), "K21000119");
  EXPECT_EQ(r.Value("txLogisticID"), "K21000119T100");
  EXPECT_EQ(r.Value("receiver/prov"), "江苏省");
  EXPECT_EQ(r.Value("receiver/city"), ",");
  EXPECT_EQ(r.Value("receiver/address"), "南京市鼓楼区中山路1号");
  EXPECT_EQ(r.Value("items/item/number"), "2.5");

  // The service's digest check holds only for the key it knows.
  account_.YTCustPWDEdit = "u2Z1F7Fh ";
  // The client signs with the password as typed, blank included, while the peer knows the key
  // without the blank. The peer therefore records one data_digest problem.
  RequestOrder(v);
  ASSERT_EQ(orders_.Problems().size(), 1u);
  EXPECT_NE(orders_.Problems()[0].find("data_digest"), std::string::npos);
  // Forget also clears the problem list, which the destructor requires to be empty. The password
  // is then restored for the cases below.
  orders_.Forget();
  account_.YTCustPWDEdit = "u2Z1F7Fh";

  // Success "True" is a failure: the whole reply is logged.
  const std::string capital =
      "<response><success>True</success><orderMessage><mailNo>1</mailNo><bigPen>x</bigPen>"
      "</orderMessage></response>";
  orders_.Reply(capital);
  // Only the exact lowercase "true" counts as success.
  EXPECT_EQ(RequestOrder(), "");
  // An empty reply is neither read nor logged.
  orders_.Reply("");
  EXPECT_EQ(RequestOrder(), "");
  // The empty reply added no entry, so the log still holds only the capitalized reply.
  EXPECT_EQ(LogTexts("YTO_RequestOrder"), Strings{capital});
  // Keys and app values the service echoes never reach the log.
  orders_.Reply("<r><success>false</success><m>u2Z1F7Fh/Rb8xKe/hTm2ub/placeholders</m></r>");
  EXPECT_EQ(RequestOrder(), "");
  // Every secret becomes six asterisks whatever its length, as the twelve-character user id shows.
  EXPECT_EQ(LogTexts("YTO_RequestOrder").back(),
            "<r><success>false</success><m>******/******/******/******</m></r>");

  // No account window: nothing is sent.
  accountOpen_ = false;
  // The count is taken before the calls; if it is unchanged afterwards, nothing reached the order
  // service. Base data saw no request at all in this test.
  const std::size_t sent = orders_.Count();
  EXPECT_EQ(RequestOrder(), "");
  EXPECT_EQ(MddCode("浙江省 杭州市 西湖区 文三路"), "");
  EXPECT_EQ(orders_.Count(), sent);
  EXPECT_EQ(baseData_.Count(), 0u);
  EXPECT_EQ(LogTexts("YTO_RequestOrder").back(), "电子面单设置窗口未打开");
  EXPECT_EQ(LogTexts("YTO_MddCode"), Strings{"电子面单设置窗口未打开"});
}

// Blanks around the mail number are trimmed in mailNo. On success, the row's number and KFNAME are
// emptied and the row is posted (state dsBrowse), while fields such as SName stay as they were.
TEST_F(YTOClientTest, WithdrawGoldenRequestEmptiesTheRowsNumberAndState) {
  SetWithdrawAccount(orders_.Url("/CommonOrderModeBServlet.action"));
  accountOpen_ = false;  // the withdraw reads the settings file, not the window
  orders_.Reply("<response><success>true</success></response>");
  OrderValues v;
  v.SKDDH = " 880000000001 ";
  v.KFNAME = "TSOK571001";
  auto row = Row(v);
  EXPECT_TRUE(Client().YTO_UpdateInfo(*row));
  EXPECT_EQ(row->State(), dsBrowse);
  EXPECT_EQ(row->FieldByName("SKDDH").AsString(), "");
  EXPECT_EQ(row->FieldByName("KFNAME").AsString(), "");
  EXPECT_EQ(row->FieldByName("SName").AsString(), "李四");

  const auto seen = orders_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ExpectIndyRequest(seen[0], "/CommonOrderModeBServlet.action");
  // The withdraw document has its own field order and a fixed remark, so its digest, and therefore
  // the body, differ from an order request's.
  EXPECT_EQ(orders_.Read().at(0).Document,
            "<UpdateInfo><logisticProviderID>YTO</logisticProviderID><clientID>K21000119</clientID>"
            "<mailNo>880000000001</mailNo><txLogisticID>K21000119T100</txLogisticID>"
            "<infoType>INSTRUCTION</infoType><infoContent>WITHDRAW</infoContent>"
            "<remark>商品没了</remark></UpdateInfo>");
  EXPECT_EQ(seen[0].body,
            "logistics_interface=%3CUpdateInfo%3E%3ClogisticProviderID%3EYTO"
            "%3C%2FlogisticProviderID%3E%3CclientID%3EK21000119%3C%2FclientID%3E%3CmailNo%3E"
            "880000000001%3C%2FmailNo%3E%3CtxLogisticID%3EK21000119T100%3C%2FtxLogisticID%3E"
            "%3CinfoType%3EINSTRUCTION%3C%2FinfoType%3E%3CinfoContent%3EWITHDRAW%3C%2FinfoContent%3E"
            "%3Cremark%3E%E5%95%86%E5%93%81%E6%B2%A1%E4%BA%86%3C%2Fremark%3E%3C%2FUpdateInfo%3E"
            "&data_digest=%2BQlA6%2B8lnWmeUYARmPbM8A%3D%3D&clientId=K21000119&type=offline&");
  EXPECT_FALSE(LogExists("YTO_UpdateInfo"));
}

// Each case starts from a good settings file and a success reply, and then one prepare step breaks
// it. A refusal logs the reply, an empty reply logs nothing, and a missing base path or settings
// file logs one empty entry. The row's number and KFNAME survive every case.
TEST_F(YTOClientTest, WithdrawFailuresKeepTheRow) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    Strings log;
  };
  const std::string refused = "<response><success>false</success><reason>已揽收</reason></response>";
  const std::vector<Case> cases = {
      {"refused by the service", [&] { orders_.Reply(refused); }, {refused}},
      {"empty reply", [&] { orders_.Reply(""); }, {}},
      {"empty basepath in the settings", [&] { SetScrambled("basepath", ""); }, {""}},
      {"no settings at all", [&] { std::filesystem::remove(context_.SettingsFile); }, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logs are cleared for each case, so each expected log list covers only that case.
    RemoveLogs();
    SetWithdrawAccount(orders_.Url("/CommonOrderModeBServlet.action"));
    orders_.Reply("<response><success>true</success></response>");
    c.prepare();
    OrderValues v;
    v.KFNAME = "TSOK571001";
    auto row = Row(v);
    EXPECT_FALSE(Client().YTO_UpdateInfo(*row));
    // This number is the row's own, since v leaves SKDDH unset.
    EXPECT_EQ(row->FieldByName("SKDDH").AsString(), "268000000001");
    EXPECT_EQ(row->FieldByName("KFNAME").AsString(), "TSOK571001");
    EXPECT_EQ(LogTexts("YTO_UpdateInfo"), c.log);
  }
}

// Values holding every character that could break a form, an XML document
// or a JSON text reach the services' parsed values exactly.
TEST_F(YTOClientTest, AwkwardCharactersRoundTrip) {
  // The string holds no blank, so each address word built from it stays whole. The lookup's four
  // words therefore give Province, City and District unchanged.
  const std::string awkward = "A&<>\"\\'%+=\nB\r\nC;";
  baseData_.Reply(R"({"TransferCenterCode":"571001"})");
  EXPECT_EQ(MddCode(awkward + " " + awkward + "市 " + awkward + "区 " + awkward), "571001");
  const auto words = baseData_.Read().at(0);
  EXPECT_EQ(words.Value("Province"), awkward);
  EXPECT_EQ(words.Value("City"), awkward + "市");
  EXPECT_EQ(words.Value("District"), awkward + "区");

  orders_.Reply(kOrderOk);
  account_.JJNameEdit = awkward;
  // An "&" in the customer id must survive both the form field and the XML. It must also reach
  // txLogisticID, joined to an order id that holds "<&>".
  account_.YTCustIDEdit = "K&1";
  OrderValues v;
  v.SName = awkward;
  v.SPhone = "<" + awkward + ">";
  v.SAddress = "省 市 区 " + awkward;
  v.SOrderID = "T<&>";
  EXPECT_EQ(RequestOrder(v), "880000000001;杭州 西湖");
  const auto order = orders_.Read().at(0);
  EXPECT_EQ(order.Value("sender/name"), awkward);
  EXPECT_EQ(order.Value("receiver/name"), awkward);
  EXPECT_EQ(order.Value("receiver/phone"), "<" + awkward + ">");
  EXPECT_EQ(order.Value("receiver/address"), awkward);
  EXPECT_EQ(order.Value("clientID"), "K&1");
  EXPECT_EQ(order.Field("clientId"), "K&1");
  EXPECT_EQ(order.Value("txLogisticID"), "K&1T<&>");

  // Characters XML cannot carry are dropped; the rest of the value stays.
  v.SName = std::string("a\x01" "b\x1f" "c\td");
  // The literal is split so that \x01 and \x1f are not read together with the following b and c as
  // longer hex escapes. Control characters are dropped and the tab stays; at(1) is this second
  // order.
  EXPECT_EQ(RequestOrder(v), "880000000001;杭州 西湖");
  EXPECT_EQ(orders_.Read().at(1).Value("receiver/name"), "abc\td");
}

}  // namespace
}  // namespace quillo
