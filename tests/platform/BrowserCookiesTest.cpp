// Which cookies go with a request, and how stored cookies replace each other.
#include <gtest/gtest.h>

#include "platform/ports/BrowserPort.h"
#include "platform/testing/FakeBrowser.h"

namespace quillo {
namespace {

// Every cookie gets the name "n" and the value "v", so two cookies differ only in domain, path,
// scope and security.
THttpCookie Cookie(std::string domain, bool hostOnly, std::string path = "/", bool secure = false) {
  THttpCookie c;
  c.Domain = std::move(domain);
  c.HostOnly = hostOnly;
  c.Path = std::move(path);
  c.Secure = secure;
  c.Name = "n";
  c.Value = "v";
  return c;
}

// A host-only cookie goes only to its exact host, while a domain cookie also goes to subdomains,
// but not to "ba.test". Domain case, port and query are ignored. A path matches only up to a "/"
// boundary, and a secure cookie goes only over https.
TEST(CookieMatchesUrl, ByDomainPathAndScheme) {
  struct Case {
    THttpCookie cookie;
    const char* url;
    bool goes;
  } cases[] = {
      {Cookie("a.test", true), "http://a.test/x", true},
      {Cookie("a.test", true), "http://b.a.test/x", false},
      {Cookie("a.test", false), "http://b.a.test/x", true},
      {Cookie("a.test", false), "http://ba.test/x", false},
      {Cookie("A.Test", true), "http://a.test:8080/x?q=1", true},
      {Cookie("a.test", true, "/trade"), "http://a.test/trade/list", true},
      {Cookie("a.test", true, "/trade"), "http://a.test/trader", false},
      {Cookie("a.test", true, "/trade"), "http://a.test/", false},
      {Cookie("a.test", true, "/", true), "http://a.test/", false},
      {Cookie("a.test", true, "/", true), "https://a.test/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CookieMatchesUrl(c.cookie, c.url), c.goes) << c.cookie.Domain << c.cookie.Path << " " << c.url;
}

// A second cookie with the same name, domain and path replaces the first, and storing it with an
// expiry in the past removes it.
TEST(MemoryCookies, AStoredCookieReplacesItsNamesakeAndAnExpiredOneRemovesIt) {
  TMemoryCookies jar;
  THttpCookie first = Cookie("a.test", true);
  jar.Store({first});
  THttpCookie second = first;
  second.Value = "w";
  jar.Store({second});
  ASSERT_EQ(jar.All().size(), 1u);
  EXPECT_EQ(jar.CookiesFor("http://a.test/")[0].Value, "w");
  THttpCookie gone = first;
  gone.Expires = 1;  // 1970
  jar.Store({gone});
  EXPECT_TRUE(jar.All().empty());
}

// Tag and type names are matched without regard to case. "*" counts all five elements, and the
// repeated id makes SetValueById set two fields.
TEST(FakeBrowser, ReadsElementsAndLogsActs) {
  TFakeBrowser b;
  b.Pages["http://a.test/"] =
      "<div id=\"seller-nav\"><a class=\"j_UserNick\" target=\"_top\">甲</a></div>"
      "<input id=\"TPL_password_1\" type=\"password\"><INPUT id=\"TPL_password_1\" type=\"PASSWORD\"><button>登录</button>";
  b.Navigate("http://a.test/");
  EXPECT_EQ(b.ElementInnerHTML("seller-nav"), "<a class=\"j_UserNick\" target=\"_top\">甲</a>");
  EXPECT_THROW(b.ElementInnerHTML("site-nav"), EBrowserError);
  const auto inputs = b.Elements("input");
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[1].Type, "password");
  EXPECT_EQ(b.Elements("*").size(), 5u);
  EXPECT_EQ(b.SetValueById("TPL_password_1", "pw"), 2);
  EXPECT_EQ(b.FillPasswordFields("pw", 1), 1);
  EXPECT_EQ(b.ClickElement("button", 0), 1);
  EXPECT_EQ(b.ClickById("missing"), 0);
  // Each act is logged in call order, including a click that found no element.
  EXPECT_EQ(b.Log, (std::vector<std::string>{"navigate http://a.test/", "set TPL_password_1=pw", "password 1",
                                              "click button[0]", "click missing (none)"}));
}

}  // namespace
}  // namespace quillo
