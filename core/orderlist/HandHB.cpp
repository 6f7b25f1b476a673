/*
 * Sets up the merge-pick window: captions, OK and cancel as modal results, and a grid over
 * HandFHMQ with a counting footer. A field link copies the current row's SAddress into DBText1 on
 * each data change. The destructor unhooks the link and the grid before closing the table.
 * MergeDifferenceText builds the warning from the two mismatch flags.
 */
#include "core/orderlist/HandHB.h"

namespace quillo {

THandHBFormState::THandHBFormState() : TFormState("THandHBForm") {
  SetCaption(kHandHBCaption);
  HeaderLabel.SetCaption("操作提示：在表格中选择一条订单地址信息作为合并后的地址");
  MesLab.SetCaption("提示");
  AddressLabel.SetCaption("合并后\r\n的地址：");
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("取消");
  SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });

  HandFHMQ.SetReadOnly(false);
  DataSource1.SetDataSet(&HandFHMQ);
  NGrid.EditLayout([](TGridLayout& layout) {
    TGridColumn& nick = layout.AddColumn("SDW", "买家昵称", 110);
    nick.Footer.ValueType = TFooterValueType::Count;
    nick.Footer.DisplayFormat = "合计:0 条";
    layout.AddColumn("SName", "姓名", 70);
    layout.AddColumn("SAddress", "地址", 300);
    layout.AddColumn("SPhone", "电话", 90);
    layout.AddColumn("SMobile", "手机", 90);
    layout.AddColumn("SCode", "邮编", 60);
    layout.FooterRowCount = 1;
    layout.RowSelect = true;
    layout.Indicator = true;
  });
  NGrid.SetDataSource(&DataSource1);
  NGrid.SetLiveFooters(true);
  addressLink_.SetFieldName("SAddress");
  addressLink_.OnDataChange = [this] {
    TField* field = addressLink_.Field();
    DBText1.SetCaption(field ? field->AsString() : "");
  };
  addressLink_.SetDataSource(&DataSource1);
}

THandHBFormState::~THandHBFormState() {
  // The link and the grid are detached first, so closing HandFHMQ reaches neither of them.
  addressLink_.SetDataSource(nullptr);
  NGrid.SetDataSource(nullptr);
  HandFHMQ.Close();
}

std::string MergeDifferenceText(bool nickDiffers, bool addressDiffers) {
  std::string text;
  // With both flags, the two texts are joined by the trailing space; with neither, the result is
  // empty.
  if (nickDiffers) text += "勾选的订单中含不同的买家昵称 ";
  if (addressDiffers) text += "不同收货地址";
  return text;
}

}  // namespace quillo
