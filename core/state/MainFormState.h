#pragma once
// The main window's one state object: the order being edited, the sender
// page and the options the data module and the collection windows read.
// The controls are named as the window's widgets; issues that add windows'
// controls add them here.
#include "core/state/PrintMenu.h"
#include "core/state/SMSMenu.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/controls/FormState.h"

namespace quillo {

// The built-in SMS templates, kept while the settings hold none.
inline constexpr const char* kHFMBText = "[收件人单位]，感谢您的惠顾！[寄件人单位]祝您购物愉快，欢\r\n迎你的下次光临！【沃岚】";
inline constexpr const char* kFHMBText =
    "[收件人姓名]您好！您在[寄件人单位]拍下的商品已由[快递公\r\n司]发货，快递单号为[快递单号]，请注意查收！[收件人单位]"
    "\r\n，感谢您的惠顾！【沃岚】";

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

  // The order's detail lines (the data module binds it to DSFH): ten
  // columns, footers "合计：" under XH and live sums of SL, YHJE and JE.
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  // Insert, delete, post and cancel on the lines.
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};

  // ---- the order's buttons and labels ----
  TButtonState NewBtn{this, "NewBtn"};          // 手工录入/剪切板
  TButtonState PostDBtn{this, "PostDBtn"};      // 保存
  TButtonState PostDBtn2{this, "PostDBtn2"};    // 订单保存
  TButtonState DelDBtn{this, "DelDBtn"};        // 删除
  TButtonState SearDBtn{this, "SearDBtn"};      // 数据
  TButtonState SearDBtn1{this, "SearDBtn1"};    // 数据
  TButtonState PrintBtn{this, "PrintBtn"};      // 打印
  TButtonState PrintButton{this, "PrintButton"};  // 打印发货单
  TButtonState PrintMenuButton{this, "PrintMenuButton"};  // the arrow beside it: the report menu
  TButtonState ExitBtn{this, "ExitBtn"};        // 退出
  TLabelState Label16{this, "Label16"};         // 选择快递单
  TLabelState FKBoxLab{this, "FKBoxLab"};       // 付款方式: sets the default payment kind
  TLabelState SetKDGSLab{this, "SetKDGSLab"};   // 快递公司：: the courier table
  TCheckBoxState SMSMBCB{this, "SMSMBCB"};      // the single SMS uses the follow-up template
  TButtonState SMS_ABtn{this, "SMS_ABtn"};      // 发送短信

  // ---- the banner ----
  TButtonState CustomBtn{this, "CustomBtn"};    // 复制内容
  TButtonState JKToolBtn{this, "JKToolBtn"};    // UCSUS接口 or 飞洋接口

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
  TButtonState AddBtn{this, "AddBtn"};  // 增加
  TButtonState SaveBtn{this, "SaveBtn"};  // 保存
  TButtonState DelBtn{this, "DelBtn"};  // 删除
  TButtonState SetBtn{this, "SetBtn"};  // 设置为默认寄件人

  // ---- the collection page ----
  TComboBoxState WebBox{this, "WebBox", TComboBoxStyle::DropDownList};
  TComboBoxState AutoWebBox{this, "AutoWebBox", TComboBoxStyle::DropDownList};  // stored accounts
  TButtonState LoginBtn{this, "LoginBtn"};      // 手动登陆
  TButtonState AutoBitBtn{this, "AutoBitBtn"};  // 自动登陆
  TButtonState SetBitBtn{this, "SetBitBtn"};    // 用户设置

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
  TCheckBoxState PCCB1{this, "PCCB1"};  // do not print without receiver name or address
  TCheckBoxState PCCB5{this, "PCCB5"};  // ask before printing a printed waybill again
  TCheckBoxState PCCB8{this, "PCCB8"};  // batch waybills: warn of EMS and surface mail
  TCheckBoxState DoublePrintCB{this, "DoublePrintCB"};  // the dispatch note after the waybill

  // ---- other options of the settings page ----
  TCheckBoxState IESCB1{this, "IESCB1"};  // browser toolbar button
  TCheckBoxState IESCB2{this, "IESCB2"};  // browser context menu
  TCheckBoxState IESCB3{this, "IESCB3"};  // check the browser integration at start
  TEditState KFAEdit{this, "KFAEdit"};    // prefix of the service name in the seller memo
  TEditState KFBEdit{this, "KFBEdit"};    // suffix of it
  TCheckBoxState DataCHKBox{this, "DataCHKBox"};      // order list: colours of faulty orders
  TCheckBoxState ScanSPCodeCB{this, "ScanSPCodeCB"};  // order list: product-code scanning
  TCheckBoxState NewUPBox{this, "NewUPBox"};          // notice of new versions
  TButtonState SetupBtn{this, "SetupBtn"};            // 保存设置
  TButtonState SaveWZBtn{this, "SaveWZBtn"};          // 保存偏移设置
  TButtonState RestoreWZBtn{this, "RestoreWZBtn"};    // 恢复偏移设置
  TButtonState IEBtn{this, "IEBtn"};                  // IE重建
  TButtonState SPJCBtn{this, "SPJCBtn"};              // 商品简称设置
  TButtonState UserBtn{this, "UserBtn"};              // program users
  TButtonState PackBtn{this, "PackBtn"};              // 整理数据
  TButtonState EmptyBtn{this, "EmptyBtn"};            // 清空所有订单数据
  TButtonState ModBtn{this, "ModBtn"};                // 【修复】未能采集到姓名
  TButtonState RecBtn{this, "RecBtn"};                // 【恢复】未能采集到姓名
  TButtonState UpdateBtn{this, "UpdateBtn"};          // 软件升级
  TLabelState VerLab{this, "VerLab"};                 // 目前软件版本代号：...

  // ---- templates ----
  TComboBoxState RepMBBox{this, "RepMBBox", TComboBoxStyle::DropDownList};  // templates to edit
  TButtonState EditMBBtn{this, "EditMBBtn"};      // 编辑快递单
  TButtonState SetDefMBBtn{this, "SetDefMBBtn"};  // 快递配置
  TButtonState AddMBBtn{this, "AddMBBtn"};        // 导入快递单
  TButtonState SetKDGSBtn{this, "SetKDGSBtn"};    // 设置快递单号前后缀

  // ---- SMS ----
  TEditState SMSUserEdit{this, "SMSUserEdit"};
  TEditState SMSPWDEdit{this, "SMSPWDEdit"};  // masked; set by 设置密码 only
  TMemoState HFMBMemo{this, "HFMBMemo"};      // follow-up template
  TMemoState FHMBMemo{this, "FHMBMemo"};      // shipping-notice template
  TCheckBoxState SMSAutoCB{this, "SMSAutoCB"};
  TButtonState SETPWDBtn{this, "SETPWDBtn"};
  TButtonState SendSMSBtn{this, "SendSMSBtn"};
  TButtonState QuerySMSBtn{this, "QuerySMSBtn"};
  TButtonState CPWDSMSBtn{this, "CPWDSMSBtn"};
  TButtonState ViewSMSVarBtn{this, "ViewSMSVarBtn"};
  TLabelState Label65{this, "Label65"};            // 查看字符数 of HFMBMemo
  TLabelState F_SMSViewLab{this, "F_SMSViewLab"};  // 查看字符数 of FHMBMemo
  TSMSMenuState SMSMBPop;                          // the pop-up menu of both template memos

  // The report pop-up menu, filled by the printing road's showmenu.
  TPrintMenuState PrintMenu;
};

}  // namespace quillo
