#pragma once
// The program users window as the data module sees it: the user-name edit it
// enables or disables as rows scroll. The window's own issue adds the rest.
#include "platform/FormState.h"

namespace quillo {

class TLoginUserFormState : public TFormState {
 public:
  TLoginUserFormState() : TFormState("TLoginUserForm") {}

  TEditState NameEdit{this, "NameEdit"};
};

}  // namespace quillo
