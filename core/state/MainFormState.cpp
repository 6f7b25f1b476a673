/*
 * Gives the main window's state its starting layout and texts. Because members are constructed
 * before this body runs, every control named here already exists. The constructor hides the order
 * values kept off screen and lays out the detail grid with its columns and footers. It then limits
 * the navigator buttons and sets captions, visibility and defaults for the banner, SMS, collection
 * and settings controls. Check-box states other than SMSMBCB are left unset.
 */
#include "core/state/MainFormState.h"

#include "core/state/ProgramNavigator.h"

namespace quillo {

TMainFormState::TMainFormState() : TFormState("TMainForm") {
  FKBox.SetItems({"现付", "月结", "到付", "其它"});

  // These nine edits still hold order values but are never shown.
  for (TEditState* hidden : {&DASOURCEEdit, &WEBUSEREdit, &BZCOLOREdit, &KFNAMEEdit, &SendTypeEdit,
                             &ALLYHJEEdit, &FKDateEdit, &ZTEdit, &JEEdit})
    hidden->SetVisible(false);

  DBGridEh1.EditLayout([](TGridLayout& layout) {
    struct Column {
      const char* field;
      const char* title;
      int width;
      const char* format;
    };
    // Only DJ, YHJE and JE display as "0.00"; the other columns show values unformatted.
    const Column columns[] = {
        {"XH", "序号", 40, ""},          {"HWName", "商品名称", 160, ""}, {"SPATT", "商品属性", 90, ""},
        {"SL", "数量", 50, ""},          {"DJ", "单价", 60, "0.00"},       {"YHJE", "优惠金额", 64, "0.00"},
        {"JE", "总金额", 64, "0.00"},    {"SPACKAGE", "搭配套餐", 80, ""}, {"SPBM", "商品编码", 80, ""},
        {"SPMemo", "商品备注", 100, ""},
    };
    for (const Column& c : columns) {
      TGridColumn& column = layout.AddColumn(c.field, c.title, c.width);
      column.DisplayFormat = c.format;
      // Only the goods-name column gets a title hint.
      if (column.FieldName == "HWName") column.TitleHint = "颜色、尺码等";
      // Footers are formatted only where the column has a format. So SL is summed but its footer
      // is unformatted, while the YHJE and JE sums show "0.00".
      if (*c.format) column.Footer.DisplayFormat = c.format;
    }
    layout.RowHeight = 28;
    layout.EnterAsTab = true;
    layout.FindDialog = true;
    layout.FooterColor = clYellow;
  });
  DBGridEh1.AddFooter("XH", TFooterValueType::StaticText, "合计：");
  // DJ has a format but no footer, so unit prices are never summed.
  for (const char* summed : {"SL", "YHJE", "JE"}) DBGridEh1.AddFooter(summed, TFooterValueType::Sum);
  DBGridEh1.SetLiveFooters(true);
  SetUpProgramNavigator(DBNavPlus1, nullptr, {nbInsert, nbDelete, nbPost, nbCancel});

  CustomBtn.SetCaption("复制内容");
  CustomBtn.SetVisible(false);
  JKToolBtn.SetCaption("UCSUS接口");
  JKToolBtn.SetVisible(false);
  // The single SMS starts on the follow-up template.
  SMSMBCB.SetChecked(true);
  SMSPWDEdit.PasswordChar = '*';
  SMSPWDEdit.SetEnabled(false);
  // The built-in templates are the starting text, which the settings may replace.
  HFMBMemo.SetText(kHFMBText);
  FHMBMemo.SetText(kFHMBText);
  WebBox.SetItems({"淘宝登陆(myseller.taobao.com)", "供销平台(gongxiao.tmall.com)"});
  // The first site is preselected.
  WebBox.SetItemIndex(0);

  // Pages are collected through the context menu of the program's own
  // browser, which needs no set-up: the options and the button that set up
  // Internet Explorer's toolbar button and menu entry are not shown here
  // (their settings are kept as stored).
  IESCB1.SetVisible(false);
  // This is the only browser-integration option left visible, and its caption names the built-in
  // browser.
  IESCB2.SetCaption("通过内置浏览器右键菜单进行智能网页提取");
  IESCB3.SetVisible(false);
  IEBtn.SetVisible(false);

  // Only captions are set for these thirteen options; their checked states are not set here.
  IECCB1.SetCaption("自动将买家昵称作为单位名称进行采集");
  IECCB2.SetCaption("启动时从网页复制的内容中自动采集");
  IECCB3.SetCaption("保存快递单时重复订单号提醒操作");
  IECCB4.SetCaption("商品数量");
  IECCB5.SetCaption("件内详情采用商品简称(需设置简称)");
  IECCB6.SetCaption("发货单明细商品名称采用商品简称");
  IECCB7.SetCaption("商品属性(如颜色尺寸套餐等)");
  IECCB8.SetCaption("在支持批量采集的页面中只采集首条");
  IECCB9.SetCaption("非默认发货人时不采集买家昵称(代理发货)");
  IECCB10.SetCaption("商品单价");
  IECCB11.SetCaption("商品标题");
  IECCB12.SetCaption("使用从卖家备注中提取客服名称");
  IECCB13.SetCaption("商品编码");
  // The default unit written after quantities is "件".
  NJDWEdit.SetText("件");
}

}  // namespace quillo
