#pragma once
// A marketplace for tests: one fixture web server that acts as the proxy of
// every request a browser or the HTTP client makes, routing by Host and
// path to the fixture's pages. It has a login page that sets the login
// cookie, the sold-items list (with the seller's navigation once logged
// in), the distributor login and order list, and any page a test adds; it
// logs every request. WebEngine reaches it through
// QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=<ProxyUrl()>", libcurl through
// THttpOptions::Proxy. Its hosts are under "market.test", which exists
// nowhere else, so nothing leaves the machine.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"

namespace quillo::testing {

class TestMarketplace {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  static constexpr const char* kLoginHost = "login.market.test";
  static constexpr const char* kTradeHost = "trade.market.test";
  static constexpr const char* kDistributorHost = "gongxiao.market.test";
  static constexpr const char* kDistributorLoginHost = "dlogin.market.test";
  static constexpr const char* kItemHost = "item.market.test";
  static constexpr const char* kSellerHost = "seller.market.test";
  // Consign pages and order details of batch shipping, and the pictures.
  static constexpr const char* kLogisticsHost = "wuliu.market.test";
  static constexpr const char* kImageHost = "img.market.test";

  // The account the login page accepts, and the nick the list then shows.
  std::string User = "seller1";
  std::string Password = "pw-1";
  std::string Nick = "小店主";
  // Password fields of the distributor login page (0, 1 or 2).
  int DistributorPasswordFields = 2;

  TestMarketplace() {
    auto route = [this](const httplib::Request& req, httplib::Response& res) { Route(req, res); };
    server_.Server().Get(".*", route);
    server_.Server().Post(".*", route);
    AddFixturePages();
    server_.Start();
  }

  std::string ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
  static std::string Url(const std::string& host, const std::string& path) { return "http://" + host + path; }

  // The [MARKETHOST] lines that point the program at this marketplace.
  static std::string HostSettings() {
    return std::string("[MARKETHOST]\r\n") + "Login=http://" + kLoginHost + "\r\nTrade=http://" + kTradeHost +
           "\r\nSeller=http://" + kSellerHost + "\r\nItem=http://" + kItemHost + "\r\nDistributor=http://" +
           kDistributorHost + "\r\nDistributorLogin=http://" + kDistributorLoginHost +
           "\r\nMarketDomain=http://market.test\r\n" + "Logistics=http://" + kLogisticsHost +
           "\r\nImages=http://" + kImageHost + "\r\n";
  }

  void Handle(const std::string& host, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[host + path] = std::move(handler);
  }
  void Page(const std::string& host, const std::string& path, std::string html,
            std::string contentType = "text/html; charset=utf-8") {
    Handle(host, path, [html = std::move(html), contentType = std::move(contentType)](
                           const httplib::Request&, httplib::Response& res) { res.set_content(html, contentType); });
  }

  // "GET host/path?query" per request, in order.
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The Cookie header of the last request for host + path.
  std::string LastCookies(const std::string& host, const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = cookies_.find(host + path);
    return it == cookies_.end() ? std::string() : it->second;
  }
  // The form fields of the last POST for host + path.
  std::map<std::string, std::string> LastForm(const std::string& host, const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = forms_.find(host + path);
    return it == forms_.end() ? std::map<std::string, std::string>{} : it->second;
  }

  static bool LoggedIn(const httplib::Request& req) {
    return req.get_header_value("Cookie").find("_nk_=") != std::string::npos;
  }

 private:
  void Route(const httplib::Request& req, httplib::Response& res) {
    std::string host = req.get_header_value("Host");
    if (const auto colon = host.find(':'); colon != std::string::npos) host.erase(colon);
    std::string path = req.path;
    // A proxy's request names the whole address.
    if (path.starts_with("http://")) {
      const auto slash = path.find('/', 7);
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    if (const auto q = path.find('?'); q != std::string::npos) path.erase(q);
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      std::string query;
      for (const auto& [k, v] : req.params) query += (query.empty() ? "?" : "&") + k + "=" + v;
      log_.push_back(req.method + " " + host + path + (req.method == "GET" ? query : ""));
      cookies_[host + path] = req.get_header_value("Cookie");
      if (req.method == "POST") {
        auto& form = forms_[host + path];
        form.clear();
        for (const auto& [k, v] : req.params) form[k] = v;
      }
      if (const auto it = handlers_.find(host + path); it != handlers_.end()) handler = it->second;
    }
    if (handler) {
      handler(req, res);
    } else {
      res.status = 404;
      res.set_content("<html><body>没有这个页面</body></html>", "text/html; charset=utf-8");
    }
  }

  void AddFixturePages() {
    Handle(kLoginHost, "/member/login.jhtml", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.method == "POST") {
        if (req.get_param_value("TPL_username") == User && req.get_param_value("TPL_password") == Password) {
          res.set_header("Set-Cookie", "_nk_=" + User + "; Path=/; Domain=market.test");
          res.set_content(
              "<html><head><meta charset=\"utf-8\"><title>安全验证</title></head><body><form method=\"post\" "
              "action=\"/member/verify.jhtml\"><p>请再次输入密码</p><input id=\"TPL_password_1\" name=\"p1\" "
              "type=\"password\"><input id=\"TPL_password_1\" name=\"p2\" type=\"password\"><button "
              "id=\"J_Verify\" type=\"submit\">确定</button></form></body></html>",
              "text/html; charset=utf-8");
        } else {
          res.set_content("<html><head><meta charset=\"utf-8\"></head><body><p>账户名或密码错误</p></body></html>",
                          "text/html; charset=utf-8");
        }
        return;
      }
      res.set_content(
          "<html><head><meta charset=\"utf-8\"><title>登录</title></head><body><form id=\"J_Form\" method=\"post\" "
          "action=\"/member/login.jhtml\"><input id=\"TPL_username\" name=\"TPL_username\" value=\"旧用户\"><input "
          "id=\"TPL_password\" name=\"TPL_password\" type=\"password\"><button id=\"J_SubmitStatic\" "
          "type=\"submit\">登 录</button></form><p>关于</p></body></html>",
          "text/html; charset=utf-8");
    });
    Handle(kTradeHost, "/trade/itemlist/list_sold_items.htm", [this](const httplib::Request& req, httplib::Response& res) {
      if (!LoggedIn(req)) {
        res.set_content("<html><head><meta charset=\"utf-8\"><title>已卖出的宝贝</title></head><body><div "
                        "id=\"site-nav\"><a href=\"http://login.market.test/member/login.jhtml\">请登录</a></div>"
                        "<p>关于</p></body></html>",
                        "text/html; charset=utf-8");
        return;
      }
      res.set_content(
          "<html><head><meta charset=\"utf-8\"><title>已卖出的宝贝</title></head><body><div id=\"site-nav\"><div "
          "id=\"seller-nav\"><a class=\"j_UserNick sn-user\" href=\"http://seller.market.test/\" target=\"_top\">" +
              Nick +
              "</a></div></div><h1>已卖出的宝贝</h1><a id=\"detail1\" "
              "href=\"http://trade.market.test/trade/detail/trade_item_detail.htm?bizOrderId=1001\" "
              "target=\"_blank\">订单详情</a><p>关于</p></body></html>",
          "text/html; charset=utf-8");
    });
    Handle(kDistributorLoginHost, "/member/login.jhtml", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.method == "POST") {
        res.set_content("<html><body><p>已提交</p></body></html>", "text/html; charset=utf-8");
        return;
      }
      std::string fields;
      for (int i = 0; i < DistributorPasswordFields; ++i)
        fields += "<input name=\"pw" + std::to_string(i) + "\" type=\"password\">";
      res.set_content(
          "<html><head><meta charset=\"utf-8\"></head><body><a id=\"J_Quick2Static\" href=\"#\">密码登录</a><form "
          "method=\"post\" action=\"/member/login.jhtml\"><input id=\"TPL_username\" name=\"TPL_username\"><input "
          "id=\"TPL_password\" name=\"TPL_password\" type=\"hidden\">" +
              fields + "<button type=\"submit\">登录</button></form></body></html>",
          "text/html; charset=utf-8");
    });
    Page(kDistributorHost, "/supplier/order/order_list.htm",
         "<html><head><meta charset=\"utf-8\"></head><body><h1>采购单列表</h1><p>阿里</p></body></html>");
  }

  LocalHttpServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> log_;
  std::map<std::string, std::string> cookies_;
  std::map<std::string, std::map<std::string, std::string>> forms_;
};

}  // namespace quillo::testing
