#pragma once
// The collection browser window's state that other windows read: the seller
// found on the last list page, the item snapshot ids and merchant codes of
// the sold-items pages (parallel lists), and the batch-shipping filters.
// The window's own issue adds its browsers, toolbar and settings.
#include <string>
#include <vector>

#include "platform/FormState.h"

namespace quillo {

class TWebCJFormState : public TFormState {
 public:
  TWebCJFormState();

  std::string SellerNick;
  std::vector<std::string> PageSnapshotIds;
  std::vector<std::string> PageMerchantCodes;

  TCheckBoxState FH_CB2{this, "FH_CB2"};
  TCheckBoxState FH_CB3{this, "FH_CB3"};
  TCheckBoxState FH_CB4{this, "FH_CB4"};
  TCheckBoxState FH_CB5{this, "FH_CB5"};
};

}  // namespace quillo
