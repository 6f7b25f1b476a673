#pragma once
// References to the secondary windows other code must find: set when a
// window is created, cleared right after it is freed, so null means closed.
#include "core/LoginUserFormState.h"
#include "core/SaveTX.h"
#include "core/WebCJFormState.h"
#include "platform/FormState.h"

namespace quillo {

struct TWindowRefs {
  TFormState* base_kdgsForm = nullptr;             // courier table
  TFormState* base_spjcForm = nullptr;             // product short names: collection fills sptable
  TLoginUserFormState* LoginUserForm = nullptr;    // program users
  TWebCJFormState* WebCJForm = nullptr;            // collection browser
  TSaveTXFormState* SaveTXForm = nullptr;          // duplicate-order prompt
};

}  // namespace quillo
