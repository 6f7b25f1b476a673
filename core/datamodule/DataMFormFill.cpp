// Order form filling: clearing the form and single labelled values.
#include <map>

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/files/IniFiles.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// The address field holds 100 bytes; a collected address part is cut to that.
constexpr size_t kAddressPartBytes = 100;

}  // namespace

// The form is reset before a new order is filled. The listed edits and memos are emptied, the
// pick-up date is set to today and the order date to the current time.
void TDataModule1::InitMainForm() {
  TMainFormState& f = mainForm_;
  for (TEditState* edit : {&f.KDDHEdit, &f.NameEdit, &f.DWEdit, &f.MDDEdit, &f.AddressEdit, &f.PhoneEdit,
                           &f.MobileEdit, &f.CodeEdit, &f.JSEdit, &f.WeightEdit, &f.TJEdit, &f.BJFEdit, &f.YFEdit})
    edit->SetText({});
  f.SPNameMemo.SetText({});
  f.CustMemo.SetText({});
  f.JJDate.SetDateTime(Date());
  f.OrderDate.SetDateTime(Now());
  f.OrderMemoEdit.SetText({});
  f.KDDCBox.SetText({});
  for (TEditState* edit : {&f.OrderIDEdit, &f.YFJEAEdit, &f.YFJEBEdit, &f.DASOURCEEdit, &f.WEBUSEREdit,
                           &f.BZCOLOREdit, &f.KFNAMEEdit, &f.SendTypeEdit, &f.ALLYHJEEdit, &f.FKDateEdit, &f.ZTEdit,
                           &f.JEEdit})
    edit->SetText({});
  // The payment choice is read again from the settings file on each reset, from key FKBox in
  // section WK2; a missing key gives index 0.
  const TIniFile settings(program_.ExePath + kSettingsFile);
  f.FKBox.SetItemIndex(settings.ReadInteger("WK2", "FKBox", 0));
}

// A blank filter edit passes the text through unchanged. Otherwise the text goes through RepStr
// with the trimmed pattern, so spaces around the edit's text never reach it.
std::string TDataModule1::FilterGoodsText(std::string_view text) const {
  const std::string pattern = Trim(mainForm_.XQFilteEdit.Text());
  if (pattern.empty()) return std::string(text);
  return RepStr(text, "", pattern, 0);
}

// The part is added to the end of the memo's first line, or becomes that line when the memo is
// empty; PrependToFirstGoodsLine does the same at the line's front.
void TDataModule1::AppendToFirstGoodsLine(const std::string& part) {
  TMemoLines& lines = mainForm_.SPNameMemo.Lines();
  if (lines.Count() == 0) lines.Add(part);
  else lines.Put(0, lines[0] + part);
}

void TDataModule1::PrependToFirstGoodsLine(const std::string& part) {
  TMemoLines& lines = mainForm_.SPNameMemo.Lines();
  if (lines.Count() == 0) lines.Add(part);
  else lines.Put(0, part + lines[0]);
}

// Any sign other than "-" adds. For example, old "5" and add "2" give "3" with sign "-" and "7"
// with sign "".
std::string TDataModule1::YHJEZhStr(std::string_view oldValue, std::string_view add, std::string_view sign) const {
  const double a = NumberOf(oldValue), b = NumberOf(add);
  return FloatToStr(sign == "-" ? a - b : a + b);
}

// Returns the index of the first item that holds text as a substring; for example, "ab" in {"x",
// "cab"} gives 1. The answer is -1 when no item holds it.
int TDataModule1::FindValueInList(std::string_view text, const std::vector<std::string>& list) const {
  if (text.empty()) return -1;  // an empty text is in no item
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// Labels keep their trailing ";" exactly as SetValueAllMainForm cuts them, and a bare ";" is an
// empty label that is ignored. The value is HTML-decoded before any branch sees it.
void TDataModule1::SetValueMainForm(std::string_view label, std::string_view rawValue) {
  if (label == ";") return;
  const std::string value = DecodeHtmlEntities(rawValue);
  TMainFormState& f = mainForm_;
  const std::string unit = f.NJDWEdit.Text();

  // Labels whose value simply becomes an edit's text.
  static const std::map<std::string_view, TEditState TMainFormState::*> kPlainEdits = {
      {"姓名;", &TMainFormState::NameEdit},        {"单位;", &TMainFormState::DWEdit},
      {"目的地;", &TMainFormState::MDDEdit},       {"电话;", &TMainFormState::PhoneEdit},
      {"手机;", &TMainFormState::MobileEdit},      {"邮编;", &TMainFormState::CodeEdit},
      {"重量;", &TMainFormState::WeightEdit},      {"体积;", &TMainFormState::TJEdit},
      {"保价费;", &TMainFormState::BJFEdit},       {"订单编号;", &TMainFormState::OrderIDEdit},
      {"快递单号;", &TMainFormState::KDDHEdit},    {"帐户名;", &TMainFormState::WEBUSEREdit},
      {"运送方式;", &TMainFormState::SendTypeEdit}, {"付款日期;", &TMainFormState::FKDateEdit},
      {"订单状态;", &TMainFormState::ZTEdit},      {"客服名称;", &TMainFormState::KFNAMEEdit},
  };
  // The map lookup needs an exact match, trailing ";" included; a label that matches no branch is
  // dropped silently.
  if (auto plain = kPlainEdits.find(label); plain != kPlainEdits.end()) {
    (f.*(plain->second)).SetText(value);
  } else if (label == "天猫收货;") {
    SetTmallXX(value);
  } else if (label == "订单日期;") {
    TDateTime when = 0;
    // An order date that will not parse becomes the current time; the value shown earlier is not
    // kept.
    f.OrderDate.SetDateTime(TryStrToDateTime(value, when) ? when : Now());
  } else if (label == "昵称;") {
    // The nickname goes to the unit edit only when IECCB1 is checked and either IECCB9 is
    // unchecked or the chosen post name equals the program's default one.
    if (f.IECCB1.Checked() && (!f.IECCB9.Checked() || f.PostNameBox.Text() == program_.DefPostName))
      f.DWEdit.SetText(value);
  } else if (label == "地址;") {
    // Apostrophes go before the cut, so they take none of the field's bytes.
    const std::string part = Trim(CutToGbkBytes(RemoveAll(value, "'"), kAddressPartBytes));
    // Address parts accumulate: each part is joined to the edit's text with a space and the whole
    // is trimmed, so the first part gets no leading space.
    f.AddressEdit.SetText(Trim(f.AddressEdit.Text() + " " + part));
  } else if (label == "件数;") {
    f.JSEdit.SetText(value);
    // With IECCB4 checked, the count and the unit from NJDWEdit also go onto the first goods line;
    // for example, "2" with unit "件" adds " (2件)".
    if (f.IECCB4.Checked()) AppendToFirstGoodsLine(" (" + value + unit + ")");
  } else if (label == "运费;") {
    // Freight adds onto the edit's current number, so several freight values sum; for example,
    // "10" followed by "5" leaves "15".
    f.YFEdit.SetText(FloatToStr(NumberOf(f.YFEdit.Text()) + NumberOf(value)));
  } else if (label == "商品名称;") {
    const std::string title = RemoveAll(value, " ");
    std::string part;
    // With both IECCB11 and IECCB13 unchecked, part stays empty, yet it is still prepended, and
    // that adds an empty first line when the memo has none.
    if (f.IECCB11.Checked()) part = GetSPJC(title, f.IECCB5.Checked());
    if (f.IECCB13.Checked()) part = GetSPBM(title) + part;
    PrependToFirstGoodsLine(FilterGoodsText(part));
  } else if (label == "客户备注;") {
    // Blank remarks add no line to either memo.
    if (!Trim(value).empty()) f.CustMemo.Lines().Add(value);
  } else if (label == "订单备注;") {
    if (!Trim(value).empty()) f.OrderMemoEdit.Lines().Add(value);
  } else if (label == "商品属性;" || label == "套餐;") {
    if (!Trim(value).empty()) AppendToFirstGoodsLine(" [" + FilterGoodsText(value) + "]");
  } else if (label == "快递公司;") {
    f.KDDCBox.SetText(value);
  } else if (label == "整单优惠;" || label == "-整单优惠;") {
    // "-整单优惠;" subtracts its value from the running whole-order discount, while "整单优惠;" adds to
    // it.
    f.ALLYHJEEdit.SetText(YHJEZhStr(f.ALLYHJEEdit.Text(), value, label.front() == '-' ? "-" : ""));
  }
}

// The i-th label is paired with the i-th value, and the loop stops when either list runs out. A
// label "x@label;" passes x and all the values to GetHBValue and uses the part after "@" as the
// label; only plain labels get a trimmed value.
void TDataModule1::SetValueAllMainForm(std::string_view labels, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t semi = labels.find(';');
    if (semi == std::string_view::npos) break;
    const std::string_view label = labels.substr(0, semi + 1);
    labels.remove_prefix(semi + 1);
    const size_t at = label.find('@');
    if (at == std::string_view::npos) SetValueMainForm(label, Trim(values[i]));
    else SetValueMainForm(label.substr(at + 1), GetHBValue(label.substr(0, at), values));
  }
}

}  // namespace quillo
