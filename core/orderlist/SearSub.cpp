/*
 * Sets up the detail search window. FindOrders turns the item conditions into a query over the
 * order lines, limited to the candidate filter in OrderFilter. It then builds an OR list of the
 * matching order numbers, which the search button stores in ResultFilter before closing with OK.
 */
#include "core/orderlist/SearSub.h"

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"

namespace quillo {

TSearSubFormState::TSearSubFormState(TDataModule1& dm) : TFormState("TSearSubForm"), dm_(dm) {
  SetCaption(kSearSubCaption);
  HeaderLabel.SetCaption("根据条件查询出所包含商品明细的所有订单");
  SPBMLabel.SetCaption("商品编码:");
  SPNameLabel.SetCaption("商品名称:");
  SPATTLabel.SetCaption("商品属性:");
  SLLabel.SetCaption("商品数量:");
  CBox.SetItems({"", "大于", "等于", "小于", "不等于"});
  SearButton.SetCaption("查询(&S)");
  CloseBtn.SetCaption("退出");
  SetOnClick("SearButton", [this] { SearButtonClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
}

bool TSearSubFormState::SLEditAccepts(char key) {
  // This checks single characters only, so text like "1-.-" still gets in.
  return (key >= '0' && key <= '9') || key == '+' || key == '-' || key == '.' || key == '\b';
}

TSearSubValues TSearSubFormState::Values() const {
  return {SPBMEdit.Text(), SPNameEdit.Text(), SPATTEdit.Text(), CBox.Text(), SLEdit.Text()};
}

void TSearSubFormState::SearButtonClick() {
  ResultFilter = FindOrders();
  SetModalResult(mrOk);
}

std::string TSearSubFormState::FindOrders() {
  const std::string clauses = DetailClauses(Values());
  // With no conditions, an empty string is returned, and SearSubBtnClick then leaves the list
  // unchanged.
  if (clauses.empty()) return {};
  // No candidates: nothing can match.
  if (OrderFilter.empty()) return "BH=0";
  TableCloser closer(SearDQ);
  // BH_Index runs by order number (descending), so one order's lines come together.
  if (!dm_.OpenTable(SearDQ, dm_.DatabasePath(), "fhd", "(" + OrderFilter + ")" + clauses, "BH_Index", true))
    return {};
  if (SearDQ.IsEmpty()) return "BH=0";
  std::string orders;
  TField& bh = SearDQ.FieldByName("BH");
  bool first = true;
  int32_t previous = 0;
  for (SearDQ.First(); !SearDQ.Eof(); SearDQ.Next()) {
    const int32_t current = bh.AsInteger();
    // Lines of one order sit next to each other, so comparing with the previous BH drops repeats.
    // For example, BH 7, 7, 5 gives " OR BH=7 OR BH=5".
    if (first || current != previous) orders += " OR BH=" + std::to_string(current);
    first = false;
    previous = current;
  }
  // substr(3) removes the leading " OR", giving "( BH=7 OR BH=5)".
  return "(" + orders.substr(3) + ")";
}

}  // namespace quillo
