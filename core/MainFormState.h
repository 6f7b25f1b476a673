#pragma once
// The main window's one state object: the order being edited, the sender
// page and the options the data module and the collection windows read.
// The controls are named as the window's widgets; issues that add windows'
// controls add them here.
#include "platform/DBGridState.h"
#include "platform/FormState.h"

namespace quillo {

class TMainFormState : public TFormState {
 public:
  TMainFormState();

  // ---- the order ----
  TEditState NameEdit{this, "NameEdit"};
  TEditState DWEdit{this, "DWEdit"};
  TEditState AddressEdit{this, "AddressEdit"};
  TEditState PhoneEdit{this, "PhoneEdit"};
  TEditState MobileEdit{this, "MobileEdit"};
  TEditState CodeEdit{this, "CodeEdit"};
  TEditState MDDEdit{this, "MDDEdit"};
  TEditState WeightEdit{this, "WeightEdit"};
  TEditState JSEdit{this, "JSEdit"};
  TEditState TJEdit{this, "TJEdit"};
  TEditState BJFEdit{this, "BJFEdit"};
  TEditState YFEdit{this, "YFEdit"};
  TEditState KDDHEdit{this, "KDDHEdit"};
  TEditState YFJEAEdit{this, "YFJEAEdit"};
  TEditState YFJEBEdit{this, "YFJEBEdit"};
  TEditState OrderIDEdit{this, "OrderIDEdit"};
  TMemoState CustMemo{this, "CustMemo"};
  TMemoState SPNameMemo{this, "SPNameMemo"};
  TMemoState OrderMemoEdit{this, "OrderMemoEdit"};
  TDateTimePickerState OrderDate{this, "OrderDate", TDateTimeKind::DateTime};
  TDateTimePickerState JJDate{this, "JJDate", TDateTimeKind::Date};
  TComboBoxState FKBox{this, "FKBox", TComboBoxStyle::DropDownList};
  TComboBoxState RepBox{this, "RepBox", TComboBoxStyle::DropDownList};
  TComboBoxState KDDCBox{this, "KDDCBox", TComboBoxStyle::DropDown};

  // Values kept with the order but never shown.
  TEditState DASOURCEEdit{this, "DASOURCEEdit"};
  TEditState WEBUSEREdit{this, "WEBUSEREdit"};
  TEditState BZCOLOREdit{this, "BZCOLOREdit"};
  TEditState KFNAMEEdit{this, "KFNAMEEdit"};
  TEditState SendTypeEdit{this, "SendTypeEdit"};
  TEditState ALLYHJEEdit{this, "ALLYHJEEdit"};
  TEditState FKDateEdit{this, "FKDateEdit"};
  TEditState ZTEdit{this, "ZTEdit"};
  TEditState JEEdit{this, "JEEdit"};

  // The order's detail lines (the data module binds it to DSFH); footers:
  // "合计：" under XH and live sums of SL, YHJE and JE.
  TDBGridState DBGridEh1{this, "DBGridEh1"};

  // ---- the sender page ----
  TComboBoxState PostNameBox{this, "PostNameBox", TComboBoxStyle::DropDownList};
  TEditState CNameEdit{this, "CNameEdit"};
  TEditState CDWEdit{this, "CDWEdit"};
  TEditState CAddressEdit{this, "CAddressEdit"};
  TEditState CSFDEdit{this, "CSFDEdit"};
  TEditState CPhoneEdit{this, "CPhoneEdit"};
  TEditState CMobileEdit{this, "CMobileEdit"};
  TEditState CCodeEdit{this, "CCodeEdit"};
  TEditState CMarkEdit{this, "CMarkEdit"};
  TEditState PostCodeEdit{this, "PostCodeEdit"};
  TMemoState CGGMemo{this, "CGGMemo"};
  TLabelState DefPostLab{this, "DefPostLab"};

  // ---- collection options of the settings page ----
  TCheckBoxState IECCB1{this, "IECCB1"};
  TCheckBoxState IECCB2{this, "IECCB2"};
  TCheckBoxState IECCB3{this, "IECCB3"};
  TCheckBoxState IECCB4{this, "IECCB4"};
  TCheckBoxState IECCB5{this, "IECCB5"};
  TCheckBoxState IECCB6{this, "IECCB6"};
  TCheckBoxState IECCB7{this, "IECCB7"};
  TCheckBoxState IECCB8{this, "IECCB8"};
  TCheckBoxState IECCB9{this, "IECCB9"};
  TCheckBoxState IECCB10{this, "IECCB10"};
  TCheckBoxState IECCB11{this, "IECCB11"};
  TCheckBoxState IECCB12{this, "IECCB12"};
  TCheckBoxState IECCB13{this, "IECCB13"};
  TEditState NJDWEdit{this, "NJDWEdit"};        // unit written after quantities
  TEditState XQFilteEdit{this, "XQFilteEdit"};  // pattern removed from goods names

  // ---- courier options of the settings page ----
  TEditState ZTOSendEdit{this, "ZTOSendEdit"};  // ZTO sender province for the mark service
};

}  // namespace quillo
