#pragma once
// TSelOptionForm ("选择操作选项"): which way and how many rows to tick from
// the current one. Used by the order list and the batch-shipping window.
#include "platform/controls/FormState.h"

namespace quillo {

class TSelOptionFormState : public TFormState {
 public:
  TSelOptionFormState();

  TLabelState Label1{this, "Label1"};
  TRadioButtonState RB1{this, "RB1", "Direction"};
  TRadioButtonState RB2{this, "RB2", "Direction"};
  TLabelState Label2{this, "Label2"};
  TEditState NumEdit{this, "NumEdit"};
  TButtonState BitBtn1{this, "BitBtn1"};
  TButtonState CloseBtn{this, "CloseBtn"};

  // NumEdit takes digits and backspace only.
  static bool NumEditAccepts(char key) { return (key >= '0' && key <= '9') || key == '\b'; }
  // The number typed; 0 when empty (or, pasted, no number).
  int Count() const;
};

}  // namespace quillo
