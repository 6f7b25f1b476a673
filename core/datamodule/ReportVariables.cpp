/*
 * Builds the ordered list of variables a template prints. Each value comes from the order row when
 * one is given, else from the main form's controls, and letter decides which blocks appear and
 * whether optional values follow the PNCB boxes. Helpers split the address into its first three
 * blank-separated words and join multi-line goods text with a separator.
 */
#include "core/datamodule/ReportVariables.h"

#include <stdexcept>

#include "core/text/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// A date field's value; a date never set prints empty rather than as day 0 (1899-12-30).
Variant DateOrEmpty(const TDataSet* row, std::string_view field, TDateTime controlDate) {
  // Without a row the control's date is used as it stands. Only a row's field maps null or day 0
  // to empty.
  if (!row) return Variant::FromDateTime(controlDate);
  const TField& f = row->FieldByName(field);
  if (f.IsNull() || f.AsDateTime() == 0) return Variant(std::string());
  return Variant::FromDateTime(f.AsDateTime());
}

// Builder only appends, so variables reach the report in call order, and a category entry carries
// no value.
class Builder {
 public:
  Builder(TReportVariables& out) : out_(out) {}
  void Category(const std::string& name) { out_.push_back({true, name, {}}); }
  void Text(const std::string& name, std::string value) { out_.push_back({false, name, Variant(std::move(value))}); }
  void Value(const std::string& name, Variant value) { out_.push_back({false, name, std::move(value)}); }

 private:
  TReportVariables& out_;
};

}  // namespace

std::string FieldOrText(const TDataSet* row, std::string_view controlText, std::string_view fieldName) {
  if (row) return row->FieldByName(fieldName).AsString();
  return std::string(controlText);
}

std::string JoinLinesWith(std::string_view text, std::string_view separator) {
  // Example: the separator " " trims to empty, so "a\nb" comes back unchanged rather than as "a
  // b".
  if (Trim(separator).empty()) return std::string(text);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // A CRLF pair counts as one break, and a lone CR or LF also breaks. Example: "a\r\n\r\nb"
    // gives the lines "a", "" and "b", so joining with "/" gives "a//b".
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += separator;
    joined += Trim(lines[i]);
  }
  return joined;
}

TAddressWords SplitAddressWords(std::string_view address) {
  TAddressWords w;
  std::string* words[] = {&w.province, &w.city, &w.district};
  // Each word takes the text up to the next blank, and the rest moves on. "A B C D" gives A, B and
  // C, with D dropped. "A B" gives only A, since no blank follows B.
  for (std::string* word : words) {
    const size_t blank = address.find(' ');
    if (blank == std::string_view::npos) break;  // this word and the following stay empty
    *word = address.substr(0, blank);
    address.remove_prefix(blank + 1);
  }
  return w;
}

TReportVariables BuildReportVariables(const TMainFormState& m, const TProgramState& program, const TDataSet* row,
                                      std::string_view letter, const TOrderListLink* orderList) {
  TReportVariables out;
  // An empty letter returns before the letter is checked, so it gives an empty list and no
  // exception.
  if (letter.empty()) return out;
  if (letter != "A" && letter != "B" && letter != "T")
    throw std::invalid_argument("unknown report variable kind \"" + std::string(letter) + "\"");
  Builder b(out);
  // in(set) tests whether letter occurs in set. "A" and "B" get the sender and order blocks, and
  // "T" gets the sender block and the statistics block.
  const auto in = [&](std::string_view set) { return set.find(letter) != std::string_view::npos; };
  const bool all = letter == "B";
  // With letter B every optional value prints. Otherwise a value is blanked when its box is
  // unchecked.
  const auto opt = [&](const std::string& value, const TCheckBoxState& box) {
    return box.Checked() || all ? value : std::string();
  };

  if (in("ABT")) {
    if (letter == "T") b.Category(kStatisticsCategory);
    b.Text("寄件人姓名", m.CNameEdit.Text());
    b.Text("始发地", m.CSFDEdit.Text());
    b.Text("寄件人单位", m.CDWEdit.Text());
    b.Text("寄件人地址", m.CAddressEdit.Text());
    b.Text("寄件人手机", m.CMobileEdit.Text());
    b.Text("寄件人电话", m.CPhoneEdit.Text());
    b.Text("寄件人邮编", m.CCodeEdit.Text());
    b.Text("寄件人代码", m.PostCodeEdit.Text());
    // The signature follows PNCB1 only for letter A; B and T always print it.
    b.Text("寄件人签名", m.PNCB1.Checked() || letter == "B" || letter == "T" ? m.CMarkEdit.Text() : std::string());
    b.Value("寄件日期", DateOrEmpty(row, "SJJDate", m.JJDate.Date()));
  }

  if (in("AB")) {
    const auto field = [&](std::string_view control, std::string_view name) { return FieldOrText(row, control, name); };
    b.Text("收件人姓名", field(m.NameEdit.Text(), "SName"));
    b.Text("目的地", opt(field(m.MDDEdit.Text(), "SMDD"), m.PNCB12));
    b.Text("收件人单位", opt(field(m.DWEdit.Text(), "SDW"), m.PNCB11));
    const std::string address = field(m.AddressEdit.Text(), "SAddress");
    b.Text("收件人地址", address);
    const TAddressWords words = SplitAddressWords(address);
    b.Text("省", words.province);
    b.Text("市", words.city);
    b.Text("区", words.district);
    b.Text("收件人手机", field(m.MobileEdit.Text(), "SMobile"));
    b.Text("收件人电话", field(m.PhoneEdit.Text(), "SPhone"));
    b.Text("收件人邮编", opt(field(m.CodeEdit.Text(), "SCode"), m.PNCB13));
    b.Text("快递单号", field(m.KDDHEdit.Text(), "SKDDH"));
    b.Text("订单编号", field(m.OrderIDEdit.Text(), "SOrderID"));
    b.Text("快递公司", field(m.KDDCBox.Text(), "SKDD"));
    b.Text("付款方式", field(m.FKBox.Text(), "SFKTYPE"));
    b.Text("订单备注", field(m.OrderMemoEdit.Text(), "SOrderMemo"));
    b.Text("数据来源", field(m.DASOURCEEdit.Text(), "DASOURCE"));
    b.Text("网店用户名", field(m.WEBUSEREdit.Text(), "WEBUSER"));
    b.Text("小旗颜色", field(m.BZCOLOREdit.Text(), "BZCOLOR"));
    b.Text("客服名称", field(m.KFNAMEEdit.Text(), "KFNAME"));
    b.Text("付款时间", field(m.FKDateEdit.Text(), "SFKDate"));
    b.Text("整单优惠", field(m.ALLYHJEEdit.Text(), "SALLYHJE"));
    b.Text("运送方式", field(m.SendTypeEdit.Text(), "SSendType"));
    b.Text("编号", row ? row->FieldByName("BH").AsString() : IntToStr(program.CurBH));
    b.Text("件数", opt(field(m.JSEdit.Text(), "SJS"), m.PNCB7));
    const std::string weight = opt(field(m.WeightEdit.Text(), "SWeight"), m.PNCB8);
    // A weight reading as 0 falls back to program.DefZL when DefZL reads as a nonzero number. For
    // example, weight "0" with DefZL "1.5" prints "1.5".
    b.Text("重量", NumberOf(weight) == 0 && NumberOf(program.DefZL) != 0 ? program.DefZL : weight);
    b.Text("体积", opt(field(m.TJEdit.Text(), "STJ"), m.PNCB9));
    b.Text("内件详情", JoinLinesWith(opt(field(m.SPNameMemo.Text(), "SSPName"), m.PNCB4), m.XQFGEdit.Text()));
    b.Text("保价费", opt(field(m.BJFEdit.Text(), "SBJF"), m.PNCB6));
    b.Text("运费", opt(field(m.YFEdit.Text(), "SYF"), m.PNCB10));
    b.Text("客户留言", opt(field(m.CustMemo.Text(), "SCust"), m.PNCB5));
    b.Text("广告语", opt(m.CGGMemo.Text(), m.PNCB2));
    if (row) {
      b.Text("销售金额", row->FieldByName("SJE").AsString());
    } else {
      // Example: with no lines the JE footer sum is 0, so JEEdit "88" gives a sales amount of 88.
      double sum = m.DBGridEh1.FooterSum("JE");
      if (sum == 0) sum = NumberOf(m.JEEdit.Text());
      b.Text("销售金额", FloatToStr(sum));
    }
    b.Value("订单时间", DateOrEmpty(row, "SOrderDate", m.OrderDate.Date()));
    b.Text("显示寄件日期", m.PNCB3.Checked() ? "Y" : "N");
  }

  // The statistics block needs both letter T and an order list. Without the list, T still gets its
  // category and the sender block.
  if (letter == "T" && orderList) {
    const TStatisticsFilter f = orderList->StatisticsFilter();
    b.Value("统计起始日期", Variant::FromDateTime(f.SDate));
    b.Value("统计终止日期", Variant::FromDateTime(f.EDate));
    b.Text("统计打印类别", f.ZTTabCaption);
    b.Text("统计快递公司", f.KDGSBox);
    b.Text("统计数据来源", f.OrderIDEdit);
    b.Text("统计网店用户名", f.OrderIDEdit);
    b.Text("统计客服名称", f.KFEdit);
    b.Text("统计小旗颜色", f.BZColorEdit);
  }
  return out;
}

}  // namespace quillo
