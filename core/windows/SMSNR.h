#pragma once
// The content window TSMSNRForm: asks for the text of one notice.
#include "platform/controls/FormState.h"

namespace quillo {

class TSMSNRFormState : public TFormState {
 public:
  TSMSNRFormState();

  TLabelState Label1{this, "Label1"};
  TMemoState Memo1{this, "Memo1"};
  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};
};

}  // namespace quillo
