// The marketplace windows' simple GET against the test marketplace: the
// browsers' cookies both ways, redirects, the body's charset, failures.
#include "integration/browser/MarketGet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ports/BrowserPort.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/text/TextCodec.h"
#include "support/TestMarketplace.h"

namespace quillo {
namespace {

using testing::TestMarketplace;

// The program's client, sent through the test marketplace's proxy.
class ProxiedClient : public IHttpClient {
 public:
  // Every request the fixture makes goes through this proxy to the test marketplace's hosts.
  explicit ProxiedClient(std::string proxy) : proxy_(std::move(proxy)) {}
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override {
    // The proxy is set on a copy. lastOptions keeps the options exactly as MarketGet passed them,
    // so the time-out checks below see no proxy.
    THttpOptions proxied = options;
    proxied.Proxy = proxy_;
    lastOptions = options;
    return client_.Send(request, proxied);
  }
  THttpOptions lastOptions;

 private:
  std::string proxy_;
  CurlHttpClient client_;
};

// market is declared first so its proxy address exists when client is built. The two scoped
// members install the client and the cookie store for the test's lifetime.
class MarketGetTest : public ::testing::Test {
 protected:
  TestMarketplace market;
  ProxiedClient client{market.ProxyUrl()};
  ScopedHttpClient installedClient{client};
  TMemoryCookies cookies;
  ScopedBrowserCookies installedCookies{cookies};
};

// The cookies of market.test and trade.market.test are sent to trade.market.test, and other.test's
// are not. The reply's Domain=market.test cookie is stored back, so item.market.test then sees
// both _nk_ and t.
TEST_F(MarketGetTest, CarriesTheBrowsersCookiesAndReturnsTheNewOnes) {
  cookies.Store({{"market.test", "/", "_nk_", "seller1", false, false, false, 0},
                 {"trade.market.test", "/", "cookie2", "s3cret", true, false, true, 0},
                 {"other.test", "/", "stray", "x", true, false, false, 0}});
  market.Handle(TestMarketplace::kTradeHost, "/orders", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "t=fresh; Path=/; Domain=market.test");
    res.set_content("<html>列表</html>", "text/html; charset=utf-8");
  });
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/orders"), 5000), "<html>列表</html>");
  const std::string sent = market.LastCookies(TestMarketplace::kTradeHost, "/orders");
  EXPECT_NE(sent.find("_nk_=seller1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("cookie2=s3cret"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("stray"), std::string::npos) << sent;
  const auto back = cookies.CookiesFor("http://item.market.test/");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].Name, "t");
  EXPECT_EQ(back[1].Value, "fresh");
  // The one time-out value is passed as both the connect and the transfer time-out.
  EXPECT_EQ(client.lastOptions.ConnectTimeoutMs, 5000);
  EXPECT_EQ(client.lastOptions.TransferTimeoutMs, 5000);
}

// From r2, five redirects reach r7, which echoes the Cookie header it got. From r1, a sixth
// redirect would be needed, and the call gives empty.
TEST_F(MarketGetTest, FollowsFiveRedirectsAndNoMore) {
  // r1 -> r2 -> ... -> r7, each hop setting a cookie; r7 shows what it got.
  for (int i = 1; i < 7; ++i) {
    market.Handle(TestMarketplace::kTradeHost, "/r" + std::to_string(i),
                  [i](const httplib::Request&, httplib::Response& res) {
                    res.set_header("Set-Cookie", "hop" + std::to_string(i) + "=1; Path=/");
                    res.set_redirect("http://trade.market.test/r" + std::to_string(i + 1));
                  });
  }
  market.Handle(TestMarketplace::kTradeHost, "/r7", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("got " + req.get_header_value("Cookie"), "text/plain; charset=utf-8");
  });
  const std::string fiveHops = MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/r2"), 5000);
  EXPECT_NE(fiveHops.find("hop2=1"), std::string::npos) << fiveHops;
  EXPECT_NE(fiveHops.find("hop6=1"), std::string::npos) << fiveHops;
  // hop2 to hop6 are stored, one cookie per hop on the way.
  EXPECT_EQ(cookies.CookiesFor("http://trade.market.test/").size(), 5u);
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/r1"), 5000), "");
}

TEST_F(MarketGetTest, DecodesTheBodyByItsCharset) {
  // The same GBK bytes are served once with no charset and once with charset=GBK in the header,
  // and both come back as UTF-8 text. The page that declares utf-8 in a meta tag comes back
  // unchanged.
  const std::string gbk = Utf8ToGbk("<p>收货地址</p>");
  market.Page(TestMarketplace::kTradeHost, "/gbk", gbk, "text/html");
  market.Page(TestMarketplace::kTradeHost, "/gbk-header", gbk, "text/html; charset=GBK");
  market.Page(TestMarketplace::kTradeHost, "/meta", "<html><head><meta charset=\"utf-8\"></head>收货地址</html>",
              "text/html");
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/gbk"), 5000), "<p>收货地址</p>");
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/gbk-header"), 5000), "<p>收货地址</p>");
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/meta"), 5000),
            "<html><head><meta charset=\"utf-8\"></head>收货地址</html>");
  // The header's charset is lowered and unquoted. Without one, the body's meta http-equiv decides.
  EXPECT_EQ(ReplyCharset("text/html; charset=\"UTF-8\"", ""), "utf-8");
  EXPECT_EQ(ReplyCharset("text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"),
            "gb2312");
}

// A missing page, a reply slower than the 200 ms limit and an ftp address all give an empty string
// rather than an error.
TEST_F(MarketGetTest, AFailureGivesEmpty) {
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/missing"), 5000), "");
  market.Handle(TestMarketplace::kTradeHost, "/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    res.set_content("late", "text/plain");
  });
  EXPECT_EQ(MarketGet(TestMarketplace::Url(TestMarketplace::kTradeHost, "/slow"), 200), "");
  EXPECT_EQ(MarketGet("ftp://trade.market.test/x", 1000), "");
}

}  // namespace
}  // namespace quillo
