#pragma once
// The duplicate-order prompt: asked when an order about to be saved carries
// an order id that is already stored. It offers four answers and remembers a
// preferred one in [WK2] SaveTX of "QuilloSet.ini":
//   1 RB1 save as a new order
//   2 RB2 overwrite the stored order with that id
//   3 RB3 do not save; the form keeps the order for printing (the default)
//   4 RB4 do not save; go to the stored order
#include <string>

#include "platform/controls/FormState.h"

namespace quillo {

class TSaveTXFormState : public TFormState {
 public:
  // settingsFile: the program's "QuilloSet.ini".
  explicit TSaveTXFormState(std::string settingsFile);

  TRadioButtonState RB1{this, "RB1", "Answer"};
  TRadioButtonState RB2{this, "RB2", "Answer"};
  TRadioButtonState RB3{this, "RB3", "Answer"};
  TRadioButtonState RB4{this, "RB4", "Answer"};
  TCheckBoxState SetDefCBox{this, "SetDefCBox"};
  TButtonState OKBtn{this, "OKBtn"};

  // Checks the preferred answer; a stored value other than 1-4 leaves RB3.
  void FormShow() override;
  // Stores the checked answer as the preferred one when SetDefCBox is
  // checked (nothing when no answer is checked); closes with mrOk.
  void OKBtnClick();

  // The tag of the first checked answer, 3 when none is.
  int CheckedAnswer() const;

 private:
  std::string settingsFile_;
};

}  // namespace quillo
