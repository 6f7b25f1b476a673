// The shipping run of the batch-shipping window: every ticked order, every
// marketplace order id of it, the consign page opened, filled, confirmed
// and read; the summary at the end.
#include <cstdio>

#include "core/datamodule/DataM.h"
#include "core/datamodule/MarketHosts.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/browser/ConsignCodes.h"
#include "integration/browser/MarketGet.h"
#include "integration/browser/SelFHForm.h"
#include "platform/ports/BrowserPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kRule = "==================================";
constexpr const char* kSupplierSource = "淘宝分销";
constexpr const char* kShippedResult = "恭喜您，操作成功|发货完成";
// Read on the consign page when no confirm button is there; it adds "采购成功" to the texts of
// kShippedCheck, which is read on the separately fetched order page.
constexpr const char* kAlreadyShipped = "发货完成|发货途中|物流编号|已发货|采购成功";
constexpr const char* kShippedCheck = "发货完成|发货途中|物流编号|已发货";
// The page's error text: the shortest run from its error marker to the paragraph's end.
constexpr const char* kErrorText = "error>.*?</P>&&&error>.*?</p>&&&error\">.*?</p>";

// Fills each "%s" of format in turn, the first with a and every later one with b, and keeps the
// text after the last one; Fmt("x%sy%sz", "1", "2") gives "x1y2z".
std::string Fmt(const char* format, const std::string& a, const std::string& b) {
  std::string out;
  const std::string f(format);
  std::size_t start = 0;
  int n = 0;
  for (std::size_t at; (at = f.find("%s", start)) != std::string::npos; start = at + 2)
    out += f.substr(start, at - start) + (n++ == 0 ? a : b);
  return out + f.substr(start);
}

}  // namespace

// The page's address is wrapped between the QMVRRALLWEBS and QMVRRALLWEBE markers ahead of the
// text before tidying. The untidied source goes to source when asked, and TryConsign looks for the
// order id there.
std::string TSelFHFormState::ReadPage(std::string* source) {
  TWebBrowser& browser = Browser();
  std::string text = dm_.GetWebSource(browser, "关于", "");
  std::string page =
      TDataModule1::ZLHTMLStr("QMVRRALLWEBS" + browser.LocationURL() + "QMVRRALLWEBE" + text, false);
  if (source) *source = std::move(text);
  return page;
}

void TSelFHFormState::PLFHBtnClick() {
  // Any caption other than the start caption means a run is going, so the click restores the
  // caption and sets PageWait's stop, which the running loop notices in its waits.
  if (PLFHBtn.Caption() != kStartShippingCaption) {
    PLFHBtn.SetCaption(kStartShippingCaption);
    PageWait.Stop();
    DBGridEh1.SetEnabled(true);
    return;
  }
  // Reached when the start caption is back but RunShipping is still on the stack; a second run
  // would nest inside it.
  if (running_) return;  // a stopped run still unwinding
  PLFHBtn.SetCaption(kStopShippingCaption);
  SELFHMQ.CheckBrowseMode();
  const int mode = Mode();
  const char* names[] = {"在线下单", "自已联系的物流", "无需物流"};
  const std::string name = RB1.Checked() || RB2.Checked() || RB3.Checked() ? names[mode] : "";
  if (!AskOK("将已选择的订单按:" + name + "方式进行自动发货,是否继续?")) {
    PLFHBtn.SetCaption(kStartShippingCaption);
    return;
  }
  RunShipping(mode);
}

void TSelFHFormState::RunShipping(int mode) {
  // Cleared first, so a stop left over from the previous run does not end this one at its first
  // check.
  PageWait.ClearStop();
  running_ = true;
  Log("正在进行自动无人值守发货,请稍候...");
  Log(kRule);
  // The grid stays disabled for the whole run so the ticks cannot change under it; EndUpdate in
  // the guard below balances BeginUpdate.
  DBGridEh1.BeginUpdate();
  DBGridEh1.SetEnabled(false);
  // However the run ends (stopped, or a page that cannot be read), the
  // window comes back to its idle state; a browser error still reaches the
  // handler guard.
  ScopeExit idle([this] {
    running_ = false;
    PLFHBtn.SetCaption(kStartShippingCaption);
    DBGridEh1.SetEnabled(true);
    DBGridEh1.EndUpdate();
  });
  // An inactive dataset ends the run with no summary; the guard still restores the idle state.
  if (!SELFHMQ.Active()) return;

  // The ticked rows first, by key: a shipped order may leave the list (its
  // filter holds "NOT YFH"), which would move the walk past the next one.
  std::vector<int32_t> ticked;
  TField& sel = SELFHMQ.FieldByName("SEL");
  TField& bh = SELFHMQ.FieldByName("BH");
  const std::vector<TField*> fields{&sel, &bh};
  // Reads only SEL and BH of records 1 to RecordCount, collecting the keys of ticked rows.
  SELFHMQ.PeekRecords(1, SELFHMQ.RecordCount(), [&](int) {
    if (sel.AsBoolean()) ticked.push_back(bh.AsInteger());
  }, &fields);

  int total = 0;
  int shipped = 0;
  for (int32_t key : ticked) {
    // A key whose row has left the list meanwhile is skipped and not counted.
    if (!SELFHMQ.Locate("BH", Variant(key), {})) continue;
    auto text = [this](const char* field) { return SELFHMQ.FieldByName(field).AsString(); };
    const TRow row{Trim(text("SOrderID")), text("SName"),  text("SDW"), Trim(text("SKDD")),
                   Trim(text("SKDDH")),    text("DASOURCE"), text("SMobile")};
    // ShipRow returns false only on a stop, so the summary is logged only after every ticked row
    // was tried.
    if (!ShipRow(row, mode, total, shipped)) return;  // stopped: no summary
  }
  Log(kRule);
  char summary[256];
  std::snprintf(summary, sizeof summary,
                "淘宝自动发货完成  本次共需发货订单数：%d；  成功发货订单数：%d；  失败订单数：%d", total, shipped,
                total - shipped);
  Log(summary);
}

// A row missing its order ids, or (outside no-logistics mode) its courier or waybill number,
// counts as one failure and the walk goes on. Otherwise each id counts once in total, and YFH is
// set only when every id shipped.
bool TSelFHFormState::ShipRow(const TRow& row, int mode, int& total, int& shipped) {
  if (row.orderIds.empty()) {
    Log("发货失败--收货人:" + row.name + " 该订单无订单编号");
    ++total;
    return true;
  }
  if (mode != cmNoLogistics && row.courier.empty()) {
    Log("发货失败--订单编号:" + row.orderIds + " 未填写物流公司");
    ++total;
    return true;
  }
  if (mode != cmNoLogistics && row.number.empty()) {
    Log("发货失败--订单编号:" + row.orderIds + " 未填写物流运单号");
    ++total;
    return true;
  }
  bool allShipped = true;
  for (const std::string& id : ConsignOrderIds(row.orderIds)) {
    const TIdResult result = ShipOrderId(id, row, mode, shipped);
    // A stop leaves this id out of total and ends the whole run.
    if (result == TIdResult::Stopped) return false;
    if (result != TIdResult::Shipped) allShipped = false;
    ++total;
  }
  if (!allShipped) return true;
  // The SMS goes out between Edit and Post, so its YSMS mark is stored by the same post as YFH.
  SELFHMQ.Edit();
  SELFHMQ.FieldByName("YFH").SetAsBoolean(true);
  SendShippingSMS();
  SELFHMQ.Post();
  return true;
}

// Sends only with auto-SMS ticked and both SMS user and password filled. The reply is appended to
// the last log line, and YSMS is set only on the exact success reply.
void TSelFHFormState::SendShippingSMS() {
  TMainFormState& main = dm_.MainForm();
  if (!main.SMSAutoCB.Checked() || main.SMSUserEdit.Text().empty() || main.SMSPWDEdit.Text().empty()) return;
  std::string notice, reply;
  dm_.GetSMSNR(&SELFHMQ, main.FHMBMemo.Text(), notice);
  dm_.SendSMSInfo(SELFHMQ.FieldByName("SMobile").AsString(), notice, reply);
  AppendToLastLog("  " + reply);
  if (reply == "发送短信成功") SELFHMQ.FieldByName("YSMS").SetAsBoolean(true);
}

TSelFHFormState::TIdResult TSelFHFormState::ShipOrderId(const std::string& id, const TRow& row, int mode,
                                                        int& shipped) {
  Log("订单编号:" + id + ",快递单号:" + row.number + ",准备开始...");
  TWebBrowser& browser = Browser();
  // Stopped and blanked first, so the reads below cannot take the previous order's page for this
  // one's.
  browser.Stop();
  browser.Navigate("about:blank");
  if (PageWait.Stopped()) {
    Log(kShippingStopped);
    return TIdResult::Stopped;
  }
  const TMarketHosts& hosts = MarketHosts();
  // Rows of the distribution source open the distributor's send page; all others open the
  // logistics host's consign page.
  const std::string url =
      row.source == kSupplierSource
          ? hosts.Url(TMarketRole::Distributor, "/supplier/order/order_send.htm?orderID=") + PercentEncoded(id)
          : hosts.Url(TMarketRole::Logistics, "/user/consign.htm?trade_id=") + PercentEncoded(id);
  // A page that does not load within the load limit is a page not opened:
  // the attempts below report it.
  PageWait.NavigateAndWait(browser, url);
  if (PageWait.Stopped()) {
    Log(kShippingStopped);
    return TIdResult::Stopped;
  }
  // ClickWLPage selects the mode's tab and gives the confirm-button pattern that TryConsign looks
  // for.
  const std::string confirmPattern = ClickWLPage(ReadPage(), mode);
  TIdResult result = TryConsign(id, row, mode, confirmPattern, shipped);
  // With fhCheck_ on, a success is checked again by a separate fetch; a failed check takes back
  // the count TryConsign added, while its success line stays in the log.
  if (result == TIdResult::Shipped && fhCheck_ && ShippedCheckFails(id, row)) {
    --shipped;
    result = TIdResult::NotShipped;
  }
  return result;
}

// Each of Attempts() rounds reads the page. With the confirm button there, it fills and confirms,
// then reads the result up to attempts + 1 times; with attempts = 3 that is four reads and three
// waits. Zero or fewer attempts return NotShipped with no log.
TSelFHFormState::TIdResult TSelFHFormState::TryConsign(const std::string& id, const TRow& row, int mode,
                                                       const std::string& confirmPattern, int& shipped) {
  const int attempts = Attempts();
  const auto fail = [&](const char* format) { Log(Fmt(format, id, row.buyer)); };
  const auto failWith = [&](const char* what) {
    Log("发货失败--订单编号:" + id + "  买家昵称:" + row.buyer + "  [" + row.courier + " " + row.number + "]  " +
        what);
  };
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    std::string source;
    const std::string page = ReadPage(&source);
    if (MatBool(page, confirmPattern, preSingleLine)) {
      if (!FillFH(id, row.courier, row.number, mode)) {
        if (PageWait.Stopped()) return TIdResult::Stopped;
        dm_.WriteLogFile("FHErr_Fill", page);
        fail("发货失败--订单编号:%s  买家昵称:%s  未找到此物流公司进行发货");
        return TIdResult::NotShipped;
      }
      if (PageWait.Stopped()) return TIdResult::Stopped;
      for (int check = 0; check <= attempts; ++check) {
        const std::string result = ReadPage();
        // Success also needs the id in the raw source read before filling, so another order's page
        // is not taken as this one's result.
        if (source.find(id) != std::string::npos && MatBool(result, kShippedResult, preSingleLine)) {
          dm_.WriteLogFile("FHScuess_" + id, result);
          ++shipped;
          fail("发货成功--订单编号:%s  买家昵称:%s");
          return TIdResult::Shipped;
        }
        // Any error text ends the try. The two known texts are logged, and any other error goes
        // only to the log file, with no log line.
        if (const std::string error = MatStr(result, kErrorText, preSingleLine); !error.empty()) {
          if (MatBool(error, "运单号不符合规则", preSingleLine))
            fail("发货失败--订单编号:%s  买家昵称:%s  运单号不符合规则");
          else if (MatBool(error, "必须由8到16位数字构成", preSingleLine))
            fail("发货失败--订单编号:%s  买家昵称:%s  买家手机必须由8到16位数字构成");
          else
            dm_.WriteLogFile("FHErr_ALERT", error);
          return TIdResult::NotShipped;
        }
        if (check < attempts) {
          TDataModule1::QmvWaitTime(kConsignRereadMs);
        } else {
          fail("发货失败--订单编号:%s  买家昵称:%s  发货确认时异常");
          dm_.WriteLogFile("FHErr_Retrn", result);
        }
      }
      // After an unconfirmed result, the next round reads the page again and may fill it again.
      continue;
    }
    if (MatBool(page, "该订单已关闭", preSingleLine)) {
      failWith("此订单交易已关闭,请到该单不要发货");
      return TIdResult::NotShipped;
    }
    if (MatBool(page, "不存在该条订单", preSingleLine)) {
      failWith("此订单不存在,请到该单不要发货");
      return TIdResult::NotShipped;
    }
    const TMarketHosts& hosts = MarketHosts();
    if (MatBool(page, "https?://" + hosts.HostPattern(TMarketRole::Images) + "/[^\"'<>\\s]*/new/sorry\\.gif",
                preSingleLine)) {
      fail("发货失败--订单编号:%s  买家昵称:%s  此订单页面不存在");
      return TIdResult::NotShipped;
    }
    if (source.find(id) != std::string::npos && MatBool(page, kAlreadyShipped, preSingleLine)) {
      fail("发货成功--订单编号:%s  买家昵称:%s  此订单已经发货");
      ++shipped;
      return TIdResult::Shipped;
    }
    if (MatBool(page, "请补充你的发货地址", preSingleLine)) {
      fail("发货失败--订单编号:%s  买家昵称:%s  没有设置发货地址");
      return TIdResult::NotShipped;
    }
    if (attempt < attempts)
      TDataModule1::QmvWaitTime(kConsignRereadMs);
    else
      fail("发货失败--订单编号:%s  买家昵称:%s  未能正常打开发货页面或该订单已关闭");
  }
  return TIdResult::NotShipped;
}

// Fetches the detail page outside the browser within kShippedCheckTimeoutMs. Returns true only
// when none of the shipped texts is there, and then writes the page to the log file.
bool TSelFHFormState::ShippedCheckFails(const std::string& id, const TRow& row) {
  const TMarketHosts& hosts = MarketHosts();
  const std::string url =
      row.source == kSupplierSource
          ? hosts.Url(TMarketRole::Distributor, "/supplier/order/order_send.htm?orderID=") + PercentEncoded(id)
          : hosts.Url(TMarketRole::Logistics, "/user/order_detail_new.htm?trade_id=") + PercentEncoded(id);
  const std::string page = TDataModule1::ZLHTMLStr(MarketGet(url, kShippedCheckTimeoutMs), false);
  if (MatBool(page, kShippedCheck, preSingleLine)) return false;
  dm_.WriteLogFile("FHErr_Check" + id, page);
  AppendToLastLog("  检测发货不成功");
  return true;
}

}  // namespace quillo
