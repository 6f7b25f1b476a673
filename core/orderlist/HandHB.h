#pragma once
// THandHBForm ("手动合并已勾选的订单"): the ticked orders of one buyer
// before they are merged. The seller picks the row whose address the merged
// order keeps; the order list fills HandFHMQ, sets MesLab, shows the window
// and reads the picked row's BH after OK. The window has no logic of its own.
#include <string>

#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDataLink.h"
#include "platform/controls/FormState.h"

namespace quillo {

inline constexpr const char* kHandHBCaption = "手动合并已勾选的订单";

class THandHBFormState : public TFormState {
 public:
  THandHBFormState();
  ~THandHBFormState() override;

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState MesLab{this, "MesLab"};
  TDBGridState NGrid{this, "NGrid"};
  TLabelState AddressLabel{this, "AddressLabel"};
  // The picked row's address, fed by its field link.
  TLabelState DBText1{this, "DBText1"};
  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TKelpTable HandFHMQ;
  TDataSource DataSource1;

 private:
  TFieldDataLink addressLink_;
};

// The caption of MesLab for the ticked orders' nicks and addresses compared
// with the first one's: empty when all agree.
std::string MergeDifferenceText(bool nickDiffers, bool addressDiffers);

}  // namespace quillo
