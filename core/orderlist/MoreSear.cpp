/*
 * Drives the multi-condition order search window: the constructor sets captions and combo items,
 * makes one radio menu item per entry of kSpanItems, then runs FormCreate, which loads the
 * couriers and restores the stored span and date kind. Picking a span fills both date pickers
 * through GetCurSD. OKBtnClick copies every control into TMoreSearValues, turns that into
 * WhereText and ends the window with OK.
 */
#include "core/orderlist/MoreSear.h"

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFilter.h"
#include "core/orderlist/SearSpan.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

// The memo combos offer the empty and filled tests; any other text is searched for.
const std::vector<std::string> kMemoItems = {"", "为空", "不为空"};

}  // namespace

TMoreSearFormState::TMoreSearFormState(TDataModule1& dm) : TFormState("TMoreSearForm"), dm_(dm) {
  SetCaption(kMoreSearCaption);
  HeaderLabel.SetCaption("多条件订单查询");
  HintLabel.SetCaption("快递单号中用分号“-”隔开表示查询这一段的快递单");
  SDBtn.SetCaption("时段选择");
  OrderComBox.SetItems({"按订单时间", "按采集时间", "按付款时间"});
  CustMemoEdit.SetItems(kMemoItems);
  OrderMemoEdit.SetItems(kMemoItems);
  // Starts on kAllItems, which WhereText treats as no flag condition.
  BZColorEdit.SetItems({kAllItems, "红", "黄", "绿", "蓝", "紫", "为空", "不为空"});
  BZColorEdit.SetItemIndex(0);
  ZTBox.SetItems({"", "等待买家付款", "买家已付款", "卖家已发货", "交易成功", "交易关闭", "货到付款", "退款中"});
  ACB1.SetCaption("查询快递公司为空的订单");
  ACB2.SetCaption("查询快递单号为空的订单");
  YDY1.SetCaption("已打印");
  YDY2.SetCaption("未打印");
  YFH1.SetCaption("已发货");
  YFH2.SetCaption("未发货");
  YTH1.SetCaption("已囤货");
  YTH2.SetCaption("未囤货");
  YSMS1.SetCaption("已发短信");
  YSMS2.SetCaption("未发短信");
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("取消");

  for (const TSpanItem& s : kSpanItems) {
    // The tag both names the item (SDItem plus the tag) and picks the span GetCurSD computes.
    SDPopup.emplace_back("SDItem" + std::to_string(s.Tag), s.Caption, s.Tag, true);
    SDPopup.back().OnClick = [this, tag = s.Tag] { GetCurSD(tag); };
  }
  SetOnClick("SDBtn", [] {});  // the window opens SDPopup below the button
  SetOnClick("OKBtn", [this] { OKBtnClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  FormCreate();
}

void TMoreSearFormState::FormCreate() {
  std::vector<std::string> couriers;
  dm_.GetBDFieldList("kdgs", "ID", "KDGSName", "", kAllItems, couriers);
  KDGSBox.SetItems(std::move(couriers));
  // The first courier item is selected; WhereText adds no courier clause for an empty box or
  // kAllItems.
  KDGSBox.SetItemIndex(0);

  const TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  // Clicking the item that matches the stored tag (9 when missing) fills the pickers; a tag with
  // no item leaves them and the menu unchecked, and CheckedSpanTag then gives 0.
  const int span = ini.ReadInteger("WK2", "SELData", 9);
  for (TMenuItemState& item : SDPopup)
    if (item.Tag == span) item.Click();
  // The key the order list writes; while it is missing this window searches
  // by order time, the list by collection time. Another number would leave
  // the filter without its date clause.
  const int dates = ini.ReadInteger("WK2", "ORDERDate", 0);
  // A stored 5 or -1 falls back to 0, order time.
  OrderComBox.SetItemIndex(dates >= 0 && dates <= 2 ? dates : 0);
}

void TMoreSearFormState::GetCurSD(int tag) {
  // Qualified to reach the free function of the same name, which works the span out from today's
  // date.
  const TDateSpan span = quillo::GetCurSD(tag, Date());
  SetSpanStart(SDate, span.SDate);
  SetSpanEnd(EDate, span.EDate);
  // Only the clicked item stays checked, so CheckedSpanTag finds exactly it.
  for (TMenuItemState& item : SDPopup) item.Checked = item.Tag == tag;
}

int TMoreSearFormState::CheckedSpanTag() const {
  for (const TMenuItemState& item : SDPopup)
    if (item.Checked) return item.Tag;
  return 0;
}

TMoreSearValues TMoreSearFormState::Values() const {
  TMoreSearValues v;
  v.OrderComBox = OrderComBox.ItemIndex();
  v.SDate = SDate.DateTime();
  v.EDate = EDate.DateTime();
  v.OrderIDEdit = OrderIDEdit.Text();
  v.NameEdit = NameEdit.Text();
  v.DWEdit = DWEdit.Text();
  v.PhoneEdit = PhoneEdit.Text();
  v.MobileEdit = MobileEdit.Text();
  v.AddressEdit = AddressEdit.Text();
  v.SPNameEdit = SPNameEdit.Text();
  v.CustMemoEdit = CustMemoEdit.Text();
  v.OrderMemoEdit = OrderMemoEdit.Text();
  v.BZColorEdit = BZColorEdit.Text();
  v.DaSourceEdit = DaSourceEdit.Text();
  v.WebUserEdit = WebUserEdit.Text();
  v.KFEdit = KFEdit.Text();
  v.KDGSBox = KDGSBox.Text();
  v.KDDHEdit = KDDHEdit.Text();
  v.SendTypeEdit = SendTypeEdit.Text();
  v.ZTBox = ZTBox.Text();
  v.ACB1 = ACB1.Checked();
  v.ACB2 = ACB2.Checked();
  v.YDY1 = YDY1.Checked();
  v.YDY2 = YDY2.Checked();
  v.YFH1 = YFH1.Checked();
  v.YFH2 = YFH2.Checked();
  v.YTH1 = YTH1.Checked();
  v.YTH2 = YTH2.Checked();
  v.YSMS1 = YSMS1.Checked();
  v.YSMS2 = YSMS2.Checked();
  return v;
}

void TMoreSearFormState::OKBtnClick() {
  // Filled before the modal result is set, from the controls as they stand at OK.
  WhereText = quillo::WhereText(Values());
  SetModalResult(mrOk);
}

}  // namespace quillo
