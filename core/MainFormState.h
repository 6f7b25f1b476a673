#pragma once
// The main window's one state object: the order being edited, the sender
// page and the options the data module and the collection windows read.
// The controls are named as the window's widgets; issues that add windows'
// controls add them here.
#include "core/PrintMenu.h"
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

  // ---- printing options of the settings page (read by the printing road) ----
  TComboBoxState PrintABox{this, "PrintABox", TComboBoxStyle::DropDownList};  // waybill printer
  TComboBoxState PrintBBox{this, "PrintBBox", TComboBoxStyle::DropDownList};  // dispatch-note printer
  TCheckBoxState PCCB2{this, "PCCB2"};      // waybill: print directly
  TCheckBoxState PCCB3{this, "PCCB3"};      // waybill: no print dialog
  TCheckBoxState PCCB4{this, "PCCB4"};      // mark waybills printed
  TCheckBoxState PCCB6{this, "PCCB6"};      // close the program after a single waybill
  TCheckBoxState PCCB7{this, "PCCB7"};      // waybill: ask the first number
  TCheckBoxState PCCB9{this, "PCCB9"};      // refresh the order list after a batch
  TCheckBoxState PCCB2_1{this, "PCCB2_1"};  // batch waybills: print directly
  TCheckBoxState PCCB3_1{this, "PCCB3_1"};  // batch waybills: no print dialog
  TCheckBoxState PCCB7_1{this, "PCCB7_1"};  // batch waybills: ask the first number
  TCheckBoxState OPCCB1{this, "OPCCB1"};    // dispatch notes and reports: print directly
  TCheckBoxState OPCCB2{this, "OPCCB2"};    // dispatch notes and reports: no print dialog
  TCheckBoxState OPCCB3{this, "OPCCB3"};    // mark an order printed after its dispatch note
  TCheckBoxState ZTOCB{this, "ZTOCB"};      // fetch the ZTO destination mark
  // Print options of the waybill contents.
  TCheckBoxState PNCB1{this, "PNCB1"}, PNCB2{this, "PNCB2"}, PNCB3{this, "PNCB3"}, PNCB4{this, "PNCB4"},
      PNCB5{this, "PNCB5"}, PNCB6{this, "PNCB6"}, PNCB7{this, "PNCB7"}, PNCB8{this, "PNCB8"}, PNCB9{this, "PNCB9"},
      PNCB10{this, "PNCB10"}, PNCB11{this, "PNCB11"}, PNCB12{this, "PNCB12"}, PNCB13{this, "PNCB13"};
  TEditState XQFGEdit{this, "XQFGEdit"};  // separator of the contents lines; empty: one per line

  // The report pop-up menu, filled by the printing road's showmenu.
  TPrintMenuState PrintMenu;
};

}  // namespace quillo
