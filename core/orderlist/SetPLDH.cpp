/*
 * Runs the batch-modify window over the orders whose BH the list put into BHList. SetBtnClick
 * picks the action from the visible page. Each action checks its input first, then hands a change
 * to ForEachOrder, which locates every BH in the list's FHMQ and applies the change with the
 * list's grid suspended. Waybill ranges (START, END and LAST per courier name) live in kRangeFile;
 * they are loaded when the courier grid moves and saved by SaveBtn. The weight settings live in
 * kSettingsFile.
 */
#include "core/orderlist/SetPLDH.h"

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/WaybillNumbers.h"
#include "core/text/qmvfun.h"
#include "platform/files/IniFiles.h"
#include "platform/text/NumberText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kChooseCourier = "请选择快递公司";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// At least one digit is kept: "000" becomes "0" and "0051" becomes "51".
std::string_view DropLeadingZeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return s;
}

// A number edit's text as a number; 0 when it is none.
double NumberOr0(const std::string& text) {
  double value = 0;
  // The text is trimmed first. A text that does not parse, the empty one included, counts as 0, so
  // a goods line can get quantity or price 0.
  return TryStrToFloat(Trim(text), value) ? value : 0;
}

}  // namespace

// Example: "0051" against "50". Both are digits; they strip to "51" and "50", which have the same
// length, so text order decides and the result is true. "100" against "99" is true because the
// longer one is larger. If either holds a non-digit, plain text order is used, so "A9" lies past
// "A10".
bool PastRangeEnd(std::string_view number, std::string_view end) {
  if (AllDigits(number) && AllDigits(end)) {
    const std::string_view n = DropLeadingZeros(number), e = DropLeadingZeros(end);
    return n.size() != e.size() ? n.size() > e.size() : n > e;
  }
  return number > end;
}

TSetPLDHFormState::TSetPLDHFormState(TSearFormState& list) : TFormState("TSetPLDHForm"), list_(list) {
  SetCaption("批量修改或设置");
  HeadEdit.SetEnabled(false);
  FootEdit.SetEnabled(false);
  LASTEdit.SetEnabled(false);
  CB1.SetCaption("如果已有运单号则跳过，反之则覆盖原来的运单号");
  CB_A.SetCaption("清空快递公司");
  CB_B.SetCaption("清空快递单号");
  SaveBtn.SetCaption("保存设置");
  CB_ZL.SetCaption("重量为0时更新，否则更新所有选中数据");
  SaveZLBtn.SetCaption("保存设置");
  DSPSLEdit.SetText("1");
  DSPCheck.SetCaption("已有此商品名称则不增加");
  DSPCheck.SetChecked(true);
  FieldBox.SetItems({"网店用户名", "数据来源", "快递公司"});
  SetBtn.SetCaption("批量设置");
  CloseBtn.SetCaption("退出");
  SetOnClick("KDGSBox", [this] { KDGSBoxChange(); });
  SetOnClick("SaveBtn", [this] { SaveBtnClick(); });
  SetOnClick("SaveZLBtn", [this] { SaveZLBtnClick(); });
  SetOnClick("SetBtn", [this] { SetBtnClick(); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });

  // The grid shows kdgs through DSKDGS. Only the name column is read-only, so prefix and suffix
  // can be edited in place, and the footer counts the rows.
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    TGridColumn& name = layout.AddColumn("KDGSName", "快递物流公司名称", 160);
    name.ReadOnly = true;
    name.Footer.ValueType = TFooterValueType::Count;
    layout.AddColumn("KDGSHead", "单号前缀", 90);
    layout.AddColumn("KDGSFoot", "单号后缀", 90);
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
    layout.RowHighlight = true;
    layout.FitToWidth = true;
  });
  DBGridEh1.OnGetFooterParams = [](const TGridColumn& column, TFooterParams& p) {
    if (column.FieldName == "KDGSName") p.Text = "合计:" + std::to_string(int(column.Footer.Value));
  };
  DBGridEh1.OnGetCellParams = [this](const TGridColumn&, TCellParams& p) {
    // When KDGSQ is closed or has no BZ field, the row gets the plain window colour.
    TField* bz = KDGSQ.Active() ? KDGSQ.FindField("BZ") : nullptr;
    // The default courier's row in the desktop's menu-bar colour.
    p.Background = bz && bz->AsString() == "Y" ? clMenuBar : clWindow;
  };
  KDGSQ.SetReadOnly(false);
  TempFHMQ.SetReadOnly(false);
  DSKDGS.SetDataSet(&KDGSQ);
  // Both moving and opening load the current courier's range into the edits, so the range edits
  // are filled as soon as FormCreate opens the table.
  KDGSQ.AfterScroll = [this](TDataSet&) { KDGSQAfterScroll(); };
  KDGSQ.AfterOpen = [this](TDataSet&) { KDGSQAfterScroll(); };
  DBGridEh1.SetDataSource(&DSKDGS);
  DBGridEh1.SetLiveFooters(true);
  // FormCreate runs after the handlers are set, so its OpenTable fires AfterOpen. The window then
  // registers itself in the data module, and the destructor clears that entry only if it still
  // points here.
  FormCreate();
  list_.DataModule().Windows().SetPLDHForm = this;
}

TSetPLDHFormState::~TSetPLDHFormState() {
  // Unhooks the grid and the table callbacks, which capture this, before the members are
  // destroyed.
  DBGridEh1.SetDataSource(nullptr);
  KDGSQ.AfterScroll = nullptr;
  KDGSQ.AfterOpen = nullptr;
  if (list_.DataModule().Windows().SetPLDHForm == this) list_.DataModule().Windows().SetPLDHForm = nullptr;
}

std::string TSetPLDHFormState::ExePath() const { return list_.DataModule().Program().ExePath; }

void TSetPLDHFormState::FormCreate() {
  TDataModule1& dm = list_.DataModule();
  std::vector<std::string> couriers;
  dm.GetBDFieldList("kdgs", "ID", "KDGSName", "", kChooseCourier, couriers);
  KDGSBox.SetItems(std::move(couriers));
  // Index 0 is selected at first. Number and KDGSBoxChange treat ItemIndex <= 0 as "no courier
  // chosen".
  KDGSBox.SetItemIndex(0);
  dm.OpenTable(KDGSQ, dm.DatabasePath(), "kdgs", "", "", false);
  // CB1 is ticked when the key is missing. Number writes its state back after each numbering.
  CB1.SetChecked(TIniFile(ExePath() + kRangeFile).ReadBool("CHECK", "CB1", true));
  const TIniFile settings(ExePath() + kSettingsFile);
  CB_ZL.SetChecked(settings.ReadBool("ZLMODI", "CHECKZERO", true));
  DefZLEdit.SetText(settings.ReadString("ZLMODI", "DEFZL", ""));
}

void TSetPLDHFormState::FormClose() {
  // A prefix or suffix typed into the grid is kept.
  if (KDGSQ.Active()) KDGSQ.CheckBrowseMode();
  KDGSQ.Close();
  TempFHMQ.Close();
}

bool TSetPLDHFormState::NumberKeyPress(char32_t key) {
  return (key >= U'0' && key <= U'9') || key == U'+' || key == U'-' || key == U'.' || key == U'\b';
}

void TSetPLDHFormState::KDGSQAfterScroll() {
  // An empty table or a row with no name leaves the range edits as they were.
  if (!KDGSQ.Active() || KDGSQ.IsEmpty()) return;
  const std::string courier = KDGSQ.FieldByName("KDGSName").AsString();
  if (courier.empty()) return;
  const TIniFile ini(ExePath() + kRangeFile);
  // Each courier's range is an ini section named after the courier, with keys START, END and LAST.
  // Missing keys give empty edits.
  SEdit.SetText(ini.ReadString(courier, "START", ""));
  EEdit.SetText(ini.ReadString(courier, "END", ""));
  LASTEdit.SetText(ini.ReadString(courier, "LAST", ""));
}

void TSetPLDHFormState::KDGSBoxChange() {
  const std::string courier = KDGSBox.Text();
  // A prefix or suffix just typed into the grid is the courier's from now on.
  if (KDGSQ.Active()) KDGSQ.CheckBrowseMode();
  // The edits are reset when the prompt entry is chosen, the table is closed or no kdgs row has
  // this name. Otherwise the copies below take SEdit, EEdit and LASTEdit as they stand once Locate
  // has moved KDGSQ to this courier.
  if (KDGSBox.ItemIndex() <= 0 || !KDGSQ.Active() || !KDGSQ.Locate("KDGSName", Variant(courier), 0)) {
    HeadEdit.SetText("");
    FootEdit.SetText("");
    SKDDHEdit.SetText("");
    return;
  }
  HeadEdit.SetText(KDGSQ.FieldByName("KDGSHead").AsString());
  FootEdit.SetText(KDGSQ.FieldByName("KDGSFoot").AsString());
  Edit1.SetText(SEdit.Text());
  Edit2.SetText(EEdit.Text());
  SKDDHEdit.SetText(LASTEdit.Text());
}

void TSetPLDHFormState::SaveBtnClick() {
  if (!KDGSQ.Active() || KDGSQ.IsEmpty()) return;
  const std::string courier = KDGSQ.FieldByName("KDGSName").AsString();
  if (courier.empty()) return;
  // Only the start is required. END may be saved empty, and an empty end makes Number skip the
  // range-end test.
  if (SEdit.Text().empty()) {
    ShowMsg("请输入起始号");
    return;
  }
  TIniFile(ExePath() + kRangeFile)
      .WriteStrings({{courier, "START", SEdit.Text()}, {courier, "END", EEdit.Text()},
                     {courier, "LAST", LASTEdit.Text()}});
  ShowMsg("设置成功");
}

void TSetPLDHFormState::SaveZLBtnClick() {
  if (DefZLEdit.Text().empty()) {
    ShowMsg("请输入默认重量");
    return;
  }
  TIniFile(ExePath() + kSettingsFile).WriteString("ZLMODI", "DEFZL", DefZLEdit.Text());
  // The new default weight also goes into the running program's settings, not only into the file.
  list_.DataModule().Program().DefZL = DefZLEdit.Text();
  ShowMsg("设置成功");
}

void TSetPLDHFormState::ForEachOrder(const std::function<void(TKelpTable& order)>& change, bool changesSums) {
  TKelpTable& orders = list_.FHMQ;
  if (!orders.Active()) return;
  // Posts any pending edit in the list before its orders are located and changed.
  orders.CheckBrowseMode();
  list_.DBGridEh1.BeginUpdate();
  if (list_.OnBeginGridUpdate) list_.OnBeginGridUpdate();
  // ScopeExit resumes the grid even when a change throws. SetWeight is the only caller here that
  // passes true; the others keep the footer sums instead of recomputing them.
  ScopeExit resume([this, changesSums] {
    if (changesSums) list_.DBGridEh1.EndUpdate();
    else list_.DBGridEh1.EndUpdateKeepingSums();
    if (list_.OnEndGridUpdate) list_.OnEndGridUpdate();
  });
  // Orders are visited in BHList order, which is the order numbering follows. A BH that FHMQ no
  // longer holds is skipped without a message.
  for (int32_t bh : BHList)
    if (orders.Locate("BH", Variant(bh), 0)) change(orders);
}

void TSetPLDHFormState::SetBtnClick() {
  switch (PageControl1.PageIndex()) {
    case pgNumbers:
      // Ticking either clear box turns the numbers page into a clearing action; numbering runs
      // only while both are unticked.
      if (CB_A.Checked() || CB_B.Checked()) ClearNumbers();
      else Number();
      break;
    case pgWeight: SetWeight(); break;
    case pgGoods: AddGoodsLine(); break;
    case pgOther: SetOtherField(); break;
    default: break;  // the ranges page saves with its own button
  }
}

void TSetPLDHFormState::ClearNumbers() {
  ForEachOrder([this](TKelpTable& order) {
    order.Edit();
    // Example: with only CB_B ticked, SKDDH is emptied and SKDD is kept.
    if (CB_A.Checked()) order.FieldByName("SKDD").SetAsString("");
    if (CB_B.Checked()) order.FieldByName("SKDDH").SetAsString("");
    order.Post();
  });
  ShowMsg("批量设置成功");
  SetModalResult(mrOk);
}

void TSetPLDHFormState::Number() {
  if (KDGSBox.ItemIndex() <= 0) {
    ShowMsg(kChooseCourier);
    return;
  }
  if (Edit1.Text().empty()) {
    ShowMsg("请先定义好运单号段设置");
    return;
  }
  const std::string courier = KDGSBox.Text();
  const std::string head = HeadEdit.Text(), foot = FootEdit.Text(), end = EEdit.Text();
  // cur is the running part. It starts at Edit1, which KDGSBoxChange copied from the range start,
  // and after each numbered order it becomes the rule's next value.
  std::string cur = Edit1.Text();
  bool usedUp = false;  // the courier's rule has no number after cur
  int unnumbered = 0;
  ForEachOrder([&](TKelpTable& order) {
    TField& number = order.FieldByName("SKDDH");
    // With CB1 ticked, an order that already has a number is skipped without using up a number.
    if (CB1.Checked() && !number.AsString().empty()) return;
    // Once cur lies past a non-empty end, or the rule is used up, this order and every later one
    // are only counted as unnumbered. Example with end "100": when cur reaches "101", every
    // remaining order is counted.
    if (usedUp || (!end.empty() && PastRangeEnd(cur, end))) {
      ++unnumbered;
      return;
    }
    // The next number first: a running part the rule cannot read stops
    // before this order changes.
    std::string next;
    try {
      next = GetNextYDHStart(head, cur, foot, courier);
    } catch (const ENumberRangeUsedUp&) {
      // cur itself is still given to this order below; only the orders after it stay unnumbered.
      usedUp = true;
    }
    order.Edit();
    order.FieldByName("SKDD").SetAsString(courier);
    // The full waybill number is prefix + running part + suffix. SKDDHEdit shows the last running
    // part given out.
    number.SetAsString(head + cur + foot);
    order.Post();
    SKDDHEdit.SetText(cur);
    if (!usedUp) cur = next;
  });
  // The CB1 state is remembered, and FormCreate reads it back the next time the window opens.
  TIniFile(ExePath() + kRangeFile).WriteBool("CHECK", "CB1", CB1.Checked());
  if (unnumbered > 0) {
    ShowMsg("号段已用完，有" + std::to_string(unnumbered) + "个订单未设置运单号");
  } else {
    ShowMsg("批量设置运单号成功");
  }
  SetModalResult(mrOk);
}

void TSetPLDHFormState::SetWeight() {
  // The weight is read before any order changes: a text that is no number
  // stops here and not halfway through the orders.
  double weight = 0;
  const std::string text = Trim(ZLEdit.Text());
  // An empty text or "0" is refused with the same message as a text that is not a number.
  if (text.empty() || text == "0" || !TryStrToFloat(text, weight)) {
    ShowMsg("请先输入重量");
    return;
  }
  ForEachOrder([&](TKelpTable& order) {
    TField& field = order.FieldByName("SWeight");
    // With CB_ZL ticked, only orders whose weight is 0 are changed. The true passed to
    // ForEachOrder below has the grid's footer sums taken anew.
    if (CB_ZL.Checked() && field.AsFloat() != 0) return;
    order.Edit();
    field.SetAsFloat(weight);
    order.Post();
  }, true);
  TIniFile(ExePath() + kSettingsFile).WriteBool("ZLMODI", "CHECKZERO", CB_ZL.Checked());
  ShowMsg("批量设置重量成功");
  SetModalResult(mrOk);
}

void TSetPLDHFormState::AddGoodsLine() {
  const std::string name = Trim(DSPNameEdit.Text());
  if (name.empty()) {
    ShowMsg("请输入商品名称");
    return;
  }
  const std::string attribute = Trim(DSPAttEdit.Text()), code = Trim(DSPBMEdit.Text());
  const double quantity = NumberOr0(DSPSLEdit.Text()), price = NumberOr0(DSPDJEdit.Text());
  std::string contentLine = name;
  if (!DSPAttEdit.Text().empty()) contentLine += " (" + attribute + ")";
  // Example: name "Pen", attribute "red" and quantity "2" give "Pen (red) [2件]". The quantity
  // appears as typed, not as the parsed number.
  contentLine += " [" + Trim(DSPSLEdit.Text()) + "件]";

  TDataModule1& dm = list_.DataModule();
  TKelpTable& lines = list_.TempFHDQ;
  // Opened once; each order's lines are then one filter on BH, which the
  // BH index answers without reading the other orders' lines.
  if (!dm.OpenTable(lines, dm.DatabasePath(), "fhd", "BH=0", "XH_index", true)) return;
  ScopeExit close([&lines] { lines.Close(); });
  ForEachOrder([&](TKelpTable& order) {
    const int32_t bh = order.FieldByName("BH").AsInteger();
    lines.SetFilter("BH=" + std::to_string(bh));
    TField& goods = lines.FieldByName("HWName");
    const std::vector<TField*> fields{&goods};
    bool present = false;
    // PeekRecords reads only HWName over this order's lines. Its result is taken as the line
    // count, so the new line's XH is count + 1: an order with 3 lines gets XH 4.
    const int count = lines.PeekRecords(1, lines.RecordCount(), [&](int) { present = present || goods.AsString() == name; },
                                        &fields);
    // With DSPCheck ticked, an order that already has a line with exactly this name gets neither a
    // new line nor a contents entry.
    if (DSPCheck.Checked() && present) return;
    lines.Append();
    lines.FieldByName("BH").SetAsInteger(bh);
    lines.FieldByName("XH").SetAsInteger(count + 1);
    goods.SetAsString(name);
    lines.FieldByName("SL").SetAsFloat(quantity);
    lines.FieldByName("DJ").SetAsFloat(price);
    // JE is quantity times price, for example 2 × 3.5 = 7.
    lines.FieldByName("JE").SetAsFloat(quantity * price);
    lines.FieldByName("SPATT").SetAsString(attribute);
    lines.FieldByName("SPBM").SetAsString(code);
    lines.Post();
    // The contents text: one line per goods line, each ended by CR LF.
    TField& contents = order.FieldByName("SSPName");
    std::string text = contents.AsString();
    // A line break is added first only when the text does not already end in one, so no empty line
    // appears between entries.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += contentLine + "\r\n";
    order.Edit();
    contents.SetAsString(text);
    order.Post();
  });
  ShowMsg("批量增加商品明细成功");
  SetModalResult(mrOk);
}

void TSetPLDHFormState::SetOtherField() {
  // The index order follows FieldBox's three items, which the constructor sets.
  static constexpr const char* kFields[] = {"WEBUSER", "DASOURCE", "SKDD"};
  const int item = FieldBox.ItemIndex();
  // No item chosen, or an empty value, stops with a message. The value is written as typed,
  // without trimming.
  if (item < 0 || item > 2 || FieldValueEdit.Text().empty()) {
    ShowMsg("请先输入更新条件");
    return;
  }
  const std::string value = FieldValueEdit.Text();
  ForEachOrder([&](TKelpTable& order) {
    order.Edit();
    order.FieldByName(kFields[item]).SetAsString(value);
    order.Post();
  });
  ShowMsg("批量更新成功");
  SetModalResult(mrOk);
}

}  // namespace quillo
