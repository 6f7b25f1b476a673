#pragma once
// TMoreSearForm ("更多条件查询订单"): the order list's multi-condition
// search. It reads the span and time-kind settings when created and writes
// nothing; OK builds WhereText, which the list takes as its new filter.
#include <string>
#include <vector>

#include "core/orderlist/MoreSearWhere.h"
#include "platform/controls/FormState.h"
#include "platform/controls/MenuItemState.h"

namespace quillo {

class TDataModule1;

inline constexpr const char* kMoreSearCaption = "更多条件查询订单";

// A caption the window shows beside a control.
struct TControlLabel {
  const char* Control;
  const char* Caption;
};

// The labels of the fields, in the window's order (the span row has its own
// "从" and "至" beside the pickers).
inline constexpr TControlLabel kMoreSearLabels[] = {
    {"OrderIDEdit", "订单编号"},   {"NameEdit", "买家姓名"},     {"DWEdit", "买家昵称"},
    {"PhoneEdit", "买家电话"},     {"MobileEdit", "买家手机"},   {"AddressEdit", "地址"},
    {"CustMemoEdit", "买家备注"},  {"OrderMemoEdit", "订单备忘"}, {"SPNameEdit", "内件详情"},
    {"DaSourceEdit", "订单来源"},  {"WebUserEdit", "网店用户名"}, {"BZColorEdit", "小旗"},
    {"KFEdit", "客服"},            {"KDGSBox", "快递公司"},       {"KDDHEdit", "快递单号"},
    {"SendTypeEdit", "运送方式"},  {"ZTBox", "订单状态"},
};

class TMoreSearFormState : public TFormState {
 public:
  explicit TMoreSearFormState(TDataModule1& dm);

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState HintLabel{this, "HintLabel"};

  TButtonState SDBtn{this, "SDBtn"};
  TDateTimePickerState SDate{this, "SDate", TDateTimeKind::DateTime};
  TDateTimePickerState EDate{this, "EDate", TDateTimeKind::DateTime};
  TComboBoxState OrderComBox{this, "OrderComBox", TComboBoxStyle::DropDownList};

  TEditState OrderIDEdit{this, "OrderIDEdit"};
  TEditState NameEdit{this, "NameEdit"};
  TEditState DWEdit{this, "DWEdit"};
  TEditState PhoneEdit{this, "PhoneEdit"};
  TEditState MobileEdit{this, "MobileEdit"};
  TEditState AddressEdit{this, "AddressEdit"};
  TComboBoxState CustMemoEdit{this, "CustMemoEdit", TComboBoxStyle::DropDown};
  TComboBoxState OrderMemoEdit{this, "OrderMemoEdit", TComboBoxStyle::DropDown};
  TEditState SPNameEdit{this, "SPNameEdit"};
  TEditState DaSourceEdit{this, "DaSourceEdit"};
  TEditState WebUserEdit{this, "WebUserEdit"};
  TComboBoxState BZColorEdit{this, "BZColorEdit", TComboBoxStyle::DropDown};
  TEditState KFEdit{this, "KFEdit"};
  TComboBoxState KDGSBox{this, "KDGSBox", TComboBoxStyle::DropDown};
  TEditState KDDHEdit{this, "KDDHEdit"};
  TEditState SendTypeEdit{this, "SendTypeEdit"};
  TComboBoxState ZTBox{this, "ZTBox", TComboBoxStyle::DropDown};

  TCheckBoxState ACB1{this, "ACB1"};
  TCheckBoxState ACB2{this, "ACB2"};
  TCheckBoxState YDY1{this, "YDY1"};
  TCheckBoxState YDY2{this, "YDY2"};
  TCheckBoxState YFH1{this, "YFH1"};
  TCheckBoxState YFH2{this, "YFH2"};
  TCheckBoxState YTH1{this, "YTH1"};
  TCheckBoxState YTH2{this, "YTH2"};
  TCheckBoxState YSMS1{this, "YSMS1"};
  TCheckBoxState YSMS2{this, "YSMS2"};

  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  // The nine span items (kSpanItems order), radio items; the window opens
  // the menu below SDBtn.
  std::vector<TMenuItemState> SDPopup;

  // Built by OKBtnClick; empty until then.
  std::string WhereText;

  void FormCreate();
  // The span menu's OnClick: sets the pickers and checks the item.
  void GetCurSD(int tag);
  int CheckedSpanTag() const;
  TMoreSearValues Values() const;
  void OKBtnClick();
  void CloseBtnClick() { SetModalResult(mrCancel); }

 private:
  TDataModule1& dm_;
};

}  // namespace quillo
