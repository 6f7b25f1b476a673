// Every way a YTO or ZTO request can fail, for each operation: the result
// stays empty (false for the withdraw) and the operation's log gets the line
// its failure calls for, or none.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "CourierFixtureService.h"
#include "CourierTestBench.h"
#include "core/text/TextScrambling.h"
#include "integration/courier/YTOClient.h"
#include "integration/courier/ZTOClient.h"
#include "platform/files/IniFiles.h"
#include "support/RawReplyServer.h"

namespace quillo {
namespace {

// IsZTO depends on this order, with every ZTO operation declared from GetCount on.
enum class Op { MddCode, RequestOrder, UpdateInfo, GetCount, GetBigPen, UpOrder, GetMdd };

// Names the log file each operation writes its failure line to.
const char* LogName(Op op) {
  switch (op) {
    case Op::MddCode: return "YTO_MddCode";
    case Op::RequestOrder: return "YTO_RequestOrder";
    case Op::UpdateInfo: return "YTO_UpdateInfo";
    case Op::GetCount: return "ZTO_GetCount";
    case Op::GetBigPen: return "ZTO_GetBigPen";
    case Op::UpOrder: return "ZTO_UpOrder";
    case Op::GetMdd: return "ZTO_GetMdd";
  }
  return "";
}

bool IsZTO(Op op) { return op >= Op::GetCount; }

// A log text against a pattern where "…" stands for any non-empty text.
bool Matches(const std::string& text, const std::string& pattern) {
  // "…" is several bytes in UTF-8, so the tail starts after its full byte length. The strict ">"
  // makes the wildcard match at least one character: "Invalid …" matches "Invalid JSON" but not
  // "Invalid ".
  const std::size_t any = pattern.find("…");
  if (any == std::string::npos) return text == pattern;
  const std::string head = pattern.substr(0, any);
  const std::string tail = pattern.substr(any + std::string("…").size());
  return text.size() > head.size() + tail.size() && text.starts_with(head) && text.ends_with(tail);
}

class CourierFailureTable : public testing::CourierTestBench {
 protected:
  // Lists the account password and key set in SetUp and the built-in base-data secret and key.
  CourierFailureTable() { secrets_ = {"u2Z1F7Fh", "ZTO123KEY", "Rb8xKe", "hTm2ub"}; }
  ~CourierFailureTable() override { service_.Release(); }

  // Points the operation at url (an account edit or a setting).
  void Aim(Op op, const std::string& url) {
    TIniFile ini(context_.SettingsFile);
    switch (op) {
      case Op::MddCode: account_.YTMddUrlEdit = url; break;
      case Op::RequestOrder: account_.YTbasepathEdit = url; break;
      case Op::UpdateInfo:
        ini.WriteStrings({{"YTDZMD", "basepath", EncryptText(url, kCourierAccountKey)},
                          {"YTDZMD", "custid", EncryptText("K21000119", kCourierAccountKey)},
                          {"YTDZMD", "custpwd", EncryptText("u2Z1F7Fh", kCourierAccountKey)}});
        break;
      case Op::GetMdd: ini.WriteString("ZTDZMD", "markurl", url); break;
      default: account_.ZTUrlEdit = url;
    }
  }

  // MddCode has its own client, the two YTO order operations share the second, and all ZTO
  // operations share one; the time-out case sets the option on the matching client.
  TCourierHttpClient& HttpOf(Op op) {
    if (op == Op::MddCode) return clients_.YTOIdHTTP1;
    if (op == Op::RequestOrder || op == Op::UpdateInfo) return clients_.YTOIdHTTP2;
    return clients_.ZTOIdHTTP;
  }

  // The operation's result: its output text, or "true"/"false".
  std::string Run(Op op) {
    TYTOClient yto(clients_.YTOIdHTTP1, clients_.YTOIdHTTP2, context_);
    TZTOClient zto(clients_.ZTOIdHTTP, context_);
    auto row = Row();
    // Starting from "stale" shows whether a failing operation clears its output.
    std::string out = "stale";
    switch (op) {
      case Op::MddCode: yto.YTO_MddCode("浙江省 杭州市 西湖区 文三路", out); break;
      case Op::RequestOrder: yto.YTO_RequestOrder(*row, out); break;
      case Op::UpdateInfo: out = yto.YTO_UpdateInfo(*row) ? "true" : "false"; break;
      case Op::GetCount: zto.ZTO_GetCount(out); break;
      case Op::GetBigPen: zto.ZTO_GetBigPen(*row, out); break;
      case Op::UpOrder: zto.ZTO_UpOrder(*row, out); break;
      case Op::GetMdd: zto.ZTO_GetMdd("浙江省 杭州市 西湖区 文三路", out); break;
    }
    return out;
  }

  void SetUp() override {
    account_.YTCustIDEdit = "K21000119";
    account_.YTCustPWDEdit = "u2Z1F7Fh";
    account_.ZTPartnerEdit = "1000000001";
    account_.ZTPWDEdit = "ZTO123KEY";
  }

  testing::CourierFixtureService service_{"/.*"};
};

TEST_F(CourierFailureTable, EveryOperation) {
  struct Case {
    Op op;
    std::string name;
    std::function<void()> prepare;
    std::optional<std::string> log;  // nullopt: no log line
  };
  const std::vector<Op> all = {Op::MddCode,  Op::RequestOrder, Op::UpdateInfo, Op::GetCount,
                               Op::GetBigPen, Op::UpOrder,     Op::GetMdd};
  // The header promises 500 bytes of body, but far fewer are sent, so the transfer ends short.
  testing::RawReplyServer dropped("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"result\":");
  // Nothing listens on this port, so the connection is refused.
  const std::string dead = "http://127.0.0.1:" + std::to_string(DeadPort()) + "/x";
  // The error line of a raised error with no reply: the error alone (base
  // data), the empty reply (YTO orders), or two blanks and the error (ZTO).
  auto raised = [](Op op, const std::string& error) -> std::string {
    if (op == Op::MddCode) return error;
    if (IsZTO(op)) return "  " + error;
    return "";
  };
  // The error line of a reply that could not be read.
  auto unreadable = [](Op op, const std::string& reply, const std::string& error) -> std::string {
    if (op == Op::MddCode) return error;
    if (IsZTO(op)) return reply + "  " + error;
    return reply;
  };
  // Builds a prepare step that sets the service's next reply, with status 200 unless given.
  auto reply = [this](std::string body, int status = 200) {
    return [this, body, status] { service_.Reply(body, status); };
  };

  std::vector<Case> cases;
  for (Op op : all) {
    cases.push_back({op, "500", reply("", 500), raised(op, "HTTP/1.1 500 Internal Server Error")});
    cases.push_back({op, "refused", [this, op, dead] { Aim(op, dead); }, raised(op, "…")});
    cases.push_back({op, "dropped", [this, op, &dropped] { Aim(op, dropped.Url("http", "/x")); },
                     raised(op, "…")});
    // An empty 200 reply fails without writing any log line.
    cases.push_back({op, "empty 200", reply(""), std::nullopt});
    // The YTO order operations read XML replies; the others read JSON.
    const bool xml = op == Op::RequestOrder || op == Op::UpdateInfo;
    const std::string truncated = xml ? "<response><success>true</succ" : R"({"result":true,"co)";
    cases.push_back({op, "truncated", reply(truncated), unreadable(op, truncated, "Invalid …")});
    const std::string html = "<html><body>busy</body></html>";
    // For the XML operations an unreadable HTML page is logged as the reply alone, with no parse
    // error after it.
    cases.push_back({op, "HTML", reply(html),
                     xml ? html : unreadable(op, html, "Invalid JSON at 0: value expected")});
  }
  // A DOCTYPE whose entities would spell a success must still leave an empty result, and the reply
  // is logged exactly as received.
  const std::string bomb =
      R"(<!DOCTYPE r [<!ENTITY t "true"><!ENTITY a "&t;&t;&t;&t;&t;&t;&t;&t;">]>)"
      "<r><success>&t;</success><orderMessage><mailNo>1</mailNo><bigPen>&a;</bigPen>"
      "</orderMessage></r>";
  const std::string noOrder = "<response><success>true</success></response>";
  cases.insert(cases.end(), {
      {Op::MddCode, "missing code", reply(R"({"code":"571001"})"),
       "JSON member missing: TransferCenterCode"},
      {Op::RequestOrder, "missing orderMessage", reply(noOrder), noOrder},
      {Op::GetCount, "missing counter", reply(R"({"result":true})"),
       R"({"result":true}  JSON member missing: counter)"},
      {Op::GetCount, "missing available", reply(R"({"result":true,"counter":"{}"})"),
       R"({"result":true,"counter":"{}"}  JSON member missing: available)"},
      {Op::GetBigPen, "missing marke", reply(R"({"result":true})"),
       R"({"result":true}  JSON member missing: marke)"},
      {Op::UpOrder, "missing keys", reply(R"({"result":true})"),
       R"({"result":true}  JSON member missing: keys)"},
      {Op::UpOrder, "keys not JSON", reply(R"({"result":true,"keys":"mailno=1"})"),
       R"({"result":true,"keys":"mailno=1"}  Invalid JSON at 0: value expected)"},
      {Op::GetMdd, "missing result", reply(R"({"status":true})"),
       R"({"status":true}  JSON member missing: result)"},
      {Op::RequestOrder, "DOCTYPE with entities", reply(bomb), bomb},
      {Op::UpdateInfo, "DOCTYPE with entities", reply(bomb), bomb},
  });
  // One time-out case per HTTP client: a 100 ms transfer limit while the service holds its reply.
  for (Op op : {Op::MddCode, Op::RequestOrder, Op::GetCount}) {
    cases.push_back({op, "time-out",
                     [this, op] {
                       HttpOf(op).Options.TransferTimeoutMs = 100;
                       service_.Hold();
                     },
                     raised(op, "…")});
  }

  for (Op op : all) Aim(op, service_.Url("/x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LogName(c.op)) + ": " + c.name);
    // Each case starts with no logs and default client options, so a time-out set by an earlier
    // case cannot carry over.
    RemoveLogs();
    for (TCourierHttpClient* http : {&clients_.YTOIdHTTP1, &clients_.YTOIdHTTP2, &clients_.ZTOIdHTTP}) {
      http->Options = THttpOptions{};
    }
    // A default successful reply is set first, so a prepare step that only re-aims the URL still
    // leaves the service answering.
    service_.Reply(R"({"result":true})");
    c.prepare();
    const std::string result = Run(c.op);
    // Releases a held reply and re-aims at the service, undoing the refused and dropped cases.
    service_.Release();
    Aim(c.op, service_.Url("/x"));
    EXPECT_EQ(result, c.op == Op::UpdateInfo ? "false" : "");
    if (!c.log) {
      EXPECT_FALSE(LogExists(LogName(c.op)));
      continue;
    }
    const auto texts = LogTexts(LogName(c.op));
    // A failure writes exactly one line to the operation's log.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Matches(texts[0], *c.log)) << "\"" << texts[0] << "\" against \"" << *c.log << "\"";
  }
}

}  // namespace
}  // namespace quillo
