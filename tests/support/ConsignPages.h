/*
 * Simulates the consign pages of a test marketplace's logistics host for batch shipping. Tests
 * call Set to give an order id a state, and Serve adds three handlers to a TestMarketplace. The
 * consign page is drawn from that state. An open order shows a form whose every confirm button
 * posts a company value. Confirm records a Shipment under the id, and from then on both the
 * consign page and the order detail page report the order as shipped. One mutex guards both maps,
 * for the handlers and for Set and Shipped alike.
 */
#pragma once
// The consign pages of batch shipping on the test marketplace: per order id
// a state (open, closed, missing, the error picture, shipped already, no
// sender address) and the page it shows; confirming an open page records
// the company code and waybill number the form carried and ships the
// order. The order detail page tells whether an id is shipped. Added to a
// TestMarketplace with Serve.
#include <map>
#include <mutex>
#include <string>

#include "support/TestMarketplace.h"

namespace quillo::testing {

class ConsignPages {
 public:
  enum class State { Open, Closed, Missing, Sorry, Shipped, NoAddress };
  struct Shipment {
    std::string company;  // the confirm button's code, "other" or "noLogis"
    std::string number;   // the waybill number typed ("" without logistics)
    std::string courier;  // "other": the option chosen, or the name typed for 其他
  };

  void Set(const std::string& id, State state) {
    std::lock_guard lock(mutex_);
    states_[id] = state;
  }
  // Returns a copy taken under the lock, so a test can inspect it while the pages keep serving.
  std::map<std::string, Shipment> Shipped() const {
    std::lock_guard lock(mutex_);
    return shipped_;
  }

  void Serve(TestMarketplace& market) {
    const char* host = TestMarketplace::kLogisticsHost;
    market.Handle(host, "/user/consign.htm", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Page(req.get_param_value("trade_id")), "text/html; charset=utf-8");
    });
    market.Handle(host, "/user/consign_confirm.htm", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Confirm(req), "text/html; charset=utf-8");
    });
    market.Handle(host, "/user/order_detail_new.htm", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Only ids confirmed through this fixture count as shipped. The waybill text shown is fixed,
      // whatever number was posted.
      const bool shipped = shipped_.count(req.get_param_value("trade_id")) > 0;
      res.set_content(std::string("<html><head><meta charset=\"utf-8\"></head><body>") +
                          (shipped ? "<p>物流编号：LP0001 卖家已发货</p>" : "<p>等待卖家发货</p>") + "</body></html>",
                      "text/html; charset=utf-8");
    });
  }

 private:
  static std::string Html(const std::string& body) {
    // Every page, error pages included, gets the same title and trailing paragraph.
    return "<html><head><meta charset=\"utf-8\"><title>发货</title></head><body>" + body +
           "<p>关于</p></body></html>";
  }

  std::string Page(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(id);
    // A recorded shipment outranks any state set, and an id never set reads as Missing. For
    // example, id "7" set to Closed and then confirmed shows the Shipped page.
    const State state = shipped_.count(id) ? State::Shipped : it == states_.end() ? State::Missing : it->second;
    switch (state) {
      case State::Closed: return Html("<p>订单 " + id + " 该订单已关闭</p>");
      case State::Missing: return Html("<p>不存在该条订单</p>");
      case State::Sorry: return Html("<img src=\"http://img.market.test/tps/new/sorry.gif\">");
      case State::Shipped: return Html("<p>订单 " + id + " 已发货</p>");
      case State::NoAddress: return Html("<p>订单 " + id + " 请补充你的发货地址</p>");
      case State::Open: break;
    }
    std::string form = "<form method=\"post\" action=\"/user/consign_confirm.htm\"><input type=\"hidden\" "
                       "name=\"trade_id\" value=\"" + id + "\">";
    // Each code gets an online and an offline button with the same id and the same company value.
    // Confirm tells them apart only by which number field was filled.
    for (const char* code : {"SF", "YTO", "ZTO", "LTS"}) {
      const std::string c(code);
      form += "<p>在线 " + c + " <input id=\"onlineMailNo" + c + "\" name=\"onlineMailNo" + c + "\"><button id=\"" +
              c + "\" name=\"company\" value=\"" + c + "\" class=\"confirm logis:onlineConfirm small-btn\">确认</button></p>";
      form += "<p>自己联系 " + c + " <input id=\"offlineMailNo" + c + "\" name=\"offlineMailNo" + c +
              "\"><button id=\"" + c + "\" name=\"company\" value=\"" + c +
              "\" class=\"confirm logis:offlineConfirm small-btn\">确认</button></p>";
    }
    form += "<p>其他物流 <select id=\"logis:LeSelector\" name=\"selector\"><option value=\"安能物流\">安能物流</option>"
            "<option value=\"其他\">其他</option></select> <input id=\"logis:LeText\" name=\"leText\"> <input "
            "id=\"logis:other\" name=\"otherMailNo\"><button id=\"J_OtherConfirm\" name=\"company\" value=\"other\" "
            "class=\"confirm logis:otherConfirm small-btn\">确认</button></p>";
    form += "<p><button id=\"logis:noLogis\" name=\"company\" value=\"noLogis\" class=\"confirm small-btn\">"
            "无需物流</button></p></form>";
    return Html("<h1>订单 " + id + " 发货</h1><ul class=\"logis:tab\"><li class=\"logis:tab logis:recommend "
                "selected\"><a href=\"#recommend\">在线下单</a></li><li class=\"logis:tab logis:offline\"><a "
                "href=\"#offline\">自己联系物流</a></li><li class=\"logis:tab logis:dummy\"><a href=\"#dummy\">"
                "无需物流</a></li></ul>" + form);
  }

  // Records the shipment whatever state the id has, even for an id never passed to Set.
  std::string Confirm(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    const std::string id = req.get_param_value("trade_id");
    const std::string company = req.get_param_value("company");
    Shipment s{company, "", ""};
    // For "other", the courier is the selected option, unless 其他 is chosen; then it is the text
    // typed in leText.
    if (company == "other") {
      s.number = req.get_param_value("otherMailNo");
      s.courier = req.get_param_value("selector") == "其他" ? req.get_param_value("leText")
                                                              : req.get_param_value("selector");
    } else if (company != "noLogis") {
      // The offline field wins, and the online field is the fallback. For example, company "SF"
      // with offlineMailNoSF empty and onlineMailNoSF "123" records number "123". A "noLogis"
      // shipment keeps number and courier empty.
      s.number = req.get_param_value("offlineMailNo" + company);
      if (s.number.empty()) s.number = req.get_param_value("onlineMailNo" + company);
    }
    // A second confirm of the same id replaces the first shipment.
    shipped_[id] = s;
    return Html("<p>恭喜您，操作成功</p><p>订单 " + id + "</p>");
  }

  mutable std::mutex mutex_;
  std::map<std::string, State> states_;
  std::map<std::string, Shipment> shipped_;
};

}  // namespace quillo::testing
