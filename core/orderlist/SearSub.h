#pragma once
// TSearSubForm ("根据订单明细查询"): finds, among the order list's
// candidates (OrderFilter, an order-number list), the orders holding lines
// with a product code, name, attribute or quantity. The order list sets
// OrderFilter before showing it and reads ResultFilter afterwards.
#include <string>

#include "core/orderlist/SearSubFilter.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;

inline constexpr const char* kSearSubCaption = "根据订单明细查询";

class TSearSubFormState : public TFormState {
 public:
  explicit TSearSubFormState(TDataModule1& dm);

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState SPBMLabel{this, "SPBMLabel"};
  TEditState SPBMEdit{this, "SPBMEdit"};
  TLabelState SPNameLabel{this, "SPNameLabel"};
  TEditState SPNameEdit{this, "SPNameEdit"};
  TLabelState SPATTLabel{this, "SPATTLabel"};
  TEditState SPATTEdit{this, "SPATTEdit"};
  TLabelState SLLabel{this, "SLLabel"};
  TComboBoxState CBox{this, "CBox", TComboBoxStyle::DropDownList};
  TEditState SLEdit{this, "SLEdit"};
  TButtonState SearButton{this, "SearButton"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TKelpTable SearDQ;  // the lines of the candidates that match

  std::string OrderFilter;
  std::string ResultFilter;

  // The keys SLEdit takes as typed: digits, "+", "-", "." and backspace.
  static bool SLEditAccepts(char key);

  TSearSubValues Values() const;
  // Closes the window with OK whatever it found.
  void SearButtonClick();
  void CloseBtnClick() { SetModalResult(mrCancel); }

 private:
  // The orders found as a filter; empty for no detail clause (the list stays as it is).
  std::string FindOrders();
  TDataModule1& dm_;
};

}  // namespace quillo
