// The data module's SMS operations: filling a notice from an order or the
// main window, and the three gateway requests with their replies read.
#include <sys/stat.h>

#include <array>

#include "core/datamodule/DataM.h"
#include "core/datamodule/SMSInterFace.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "core/text/TextScrambling.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/files/IniFiles.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// The six placeholders pair by position with the six values built in GetSMSNR, so the two lists
// must keep the same order.
constexpr std::array<const char*, 6> kPlaceholders = {"[寄件人单位]", "[寄件人姓名]", "[收件人单位]",
                                                       "[收件人姓名]", "[快递公司]",   "[快递单号]"};

std::string ReplaceAllLiterally(std::string text, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a value that contains the placeholder is not
  // replaced again: replacing "ab" with "xab" in "abab" gives "xabab", then "xabxab", then stops.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The gateway's reply: "&"-separated key=value pieces, split into at most
// count pieces (the last keeps the rest). A piece gives the value of the
// first key it holds, up to the end of its line.
struct TSmsReply {
  std::string Code, Description, Extra;
};

// The reply is split at most count-1 times: with count 3, "a&b&c&d" gives "a", "b" and "c&d".
TSmsReply ParseReply(std::string_view reply, int count, std::string_view extraKey) {
  std::vector<std::string_view> pieces;
  while (static_cast<int>(pieces.size()) + 1 < count) {
    const std::size_t amp = reply.find('&');
    if (amp == std::string_view::npos) break;
    pieces.push_back(reply.substr(0, amp));
    reply.remove_prefix(amp + 1);
  }
  pieces.push_back(reply);
  auto after = [](std::string_view piece, std::string_view key) {
    // find cannot miss here, because each call comes only after the same key was found in the
    // piece.
    std::string_view rest = piece.substr(piece.find(key) + key.size());
    return std::string(rest.substr(0, rest.find_first_of("\r\n")));
  };
  TSmsReply parsed;
  for (std::string_view piece : pieces) {
    // The keys are tried in order, so a piece that holds both "result=" and "description=" fills
    // only Code.
    if (piece.find("result=") != std::string_view::npos) parsed.Code = after(piece, "result=");
    else if (piece.find("description=") != std::string_view::npos) parsed.Description = after(piece, "description=");
    else if (!extraKey.empty() && piece.find(extraKey) != std::string_view::npos) parsed.Extra = after(piece, extraKey);
  }
  return parsed;
}

// A reply that names neither a result nor a description is not the
// gateway's (a web page, an empty body): said so, never shown as blank.
// A description the gateway left empty is replaced by its result code.
std::string ReplyText(const TSmsReply& parsed, const std::string& what) {
  // A description wins over the code, and the code wins over the fallback text.
  if (!parsed.Description.empty()) return parsed.Description;
  if (!parsed.Code.empty()) return what + "：短信网关返回代码 " + parsed.Code + "，没有说明。";
  return what + "：短信网关的回复无法识别，请检查 QuilloSet.ini 中 [SMS] HOST 是否是短信服务商给出的网关地址。";
}

}  // namespace

// With a row, the courier and the receiver's unit, name and number come from that stored order;
// without one they come from the form. The report table is read only when the template uses the
// courier placeholder.
void TDataModule1::GetSMSNR(TDataSet* row, std::string_view tmpl, std::string& text) {
  const TMainFormState& form = mainForm_;
  std::string courier;
  if (row) {
    courier = row->FieldByName("SKDD").AsString();
  } else if (tmpl.find("[快递公司]") != std::string_view::npos) {
    TableCloser closer(ReportQ);
    OpenTable(ReportQ, DatabasePath(), "report",
              "repname=" + QuoteFilterText(form.RepBox.Text()) + " AND replei=''", "", true);
    if (ReportQ.Active() && !ReportQ.IsEmpty()) {
      ReportQ.First();
      courier = ReportQ.FieldByName("bzname").AsString();
    }
  }
  const std::array<std::string, 6> values = {
      form.CDWEdit.Text(),
      form.CNameEdit.Text(),
      row ? row->FieldByName("SDW").AsString() : form.DWEdit.Text(),
      row ? row->FieldByName("SName").AsString() : form.NameEdit.Text(),
      courier,
      row ? row->FieldByName("SKDDH").AsString() : form.KDDHEdit.Text()};
  text = ZLHTMLStr(tmpl, true);
  for (std::size_t i = 0; i < kPlaceholders.size(); ++i)
    text = Trim(ReplaceAllLiterally(std::move(text), kPlaceholders[i], values[i]));
}

void TDataModule1::SendSMSInfo(std::string_view mobiles, std::string_view content, std::string& msg) {
  const TSMSGateway gateway(SMSGatewayHost(program_.ExePath + kSettingsFile));
  std::string reply;
  try {
    reply = gateway.SMSSend(mainForm_.SMSUserEdit.Text(), mainForm_.SMSPWDEdit.Text(), mobiles, content, Now());
  } catch (const ESmsGatewayError& e) {
    msg = std::string("短信发送失败：") + e.what();
    return;
  }
  // With four pieces, "faillist=" is the third value; it is added to the message only for result
  // code 9.
  const TSmsReply parsed = ParseReply(reply, 4, "faillist=");
  msg = ReplyText(parsed, "短信发送失败");
  if (parsed.Code == "9") msg += ":" + parsed.Extra;
}

void TDataModule1::QuerySMSInfo(std::string& msg) {
  const TSMSGateway gateway(SMSGatewayHost(program_.ExePath + kSettingsFile));
  std::string reply;
  try {
    reply = gateway.SMSQuery(mainForm_.SMSUserEdit.Text(), mainForm_.SMSPWDEdit.Text());
  } catch (const ESmsGatewayError& e) {
    msg = std::string("查询余额失败：") + e.what();
    return;
  }
  // The balance is appended only when the result code is 0.
  const TSmsReply parsed = ParseReply(reply, 4, "balance=");
  msg = ReplyText(parsed, "查询余额失败");
  if (parsed.Code == "0") msg += ":剩余短信" + parsed.Extra + "条";
}

// The input is "new#repeat": "abc#abc" gives "abc" twice. Without '#', the new password is empty
// and the repeat is the whole text, so the check fails unless the input is empty.
void TDataModule1::ChgSMS(std::string_view newAndRepeat, std::string& msg) {
  const std::size_t hash = newAndRepeat.find('#');
  const std::string newPassword(hash == std::string_view::npos ? std::string_view() : newAndRepeat.substr(0, hash));
  const std::string repeat(hash == std::string_view::npos ? newAndRepeat : newAndRepeat.substr(hash + 1));
  if (newPassword != repeat) {
    msg = "新密码与确认密码不一致";
    return;
  }
  const std::string settingsFile = program_.ExePath + kSettingsFile;
  const TSMSGateway gateway(SMSGatewayHost(settingsFile));
  std::string reply;
  try {
    reply = gateway.SMSChgPwd(mainForm_.SMSUserEdit.Text(), mainForm_.SMSPWDEdit.Text(), newPassword);
  } catch (const ESmsGatewayError& e) {
    msg = std::string("更改密码失败：") + e.what();
    return;
  }
  const TSmsReply parsed = ParseReply(reply, 3, "");
  // The form and the settings file take the new password only when the gateway answers with code
  // 0; the file stores it encrypted.
  if (parsed.Code == "0") {
    mainForm_.SMSPWDEdit.SetText(newPassword);
    TIniFile ini(settingsFile);
    ini.SetOwnerOnly(true);
    ini.WriteString("SMS", "UPWD", EncryptText(newPassword, kSmsAccountKey));
    // A file another program wrote first keeps its permissions: the account
    // stays readable by its owner only.
    struct stat st {};
    // Only the group and other bits are cleared: mode 0644 becomes 0600.
    if (::stat(settingsFile.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
      ::chmod(settingsFile.c_str(), st.st_mode & 0700);
  }
  msg = ReplyText(parsed, "更改密码失败");
}

// chars counts UTF-8 lead bytes. In GBK an ASCII character takes one byte and a Chinese one takes
// two, so "ab中" gives 3 chars and 4 bytes: 4-3 = 1 Chinese and 2*3-4 = 2 English.
std::string TDataModule1::SMSCharCount(std::string_view text) {
  const int bytes = static_cast<int>(Utf8ToGbk(text).size());
  int chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return "共计：" + std::to_string(chars) + "个字符(其中汉字" + std::to_string(bytes - chars) + "个,英文" +
         std::to_string(2 * chars - bytes) + "个)";
}

}  // namespace quillo
