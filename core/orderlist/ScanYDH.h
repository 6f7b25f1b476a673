#pragma once
// The state-scan window TScanYDHForm ("扫描快递单号进行订单状态设置"): the
// seller scans the numbers on parcels; each number ticks its order among
// those the order list lists, and the three groups then set the held-back,
// printed or shipped flag of the ticked orders in one go.
//
// A scan is answered from a table of the listed numbers built once when the
// window shows (SKDDH -> BH in list order), so it costs one Locate on BH and
// not a pass over the orders. Nothing here writes SKDDH, so the table stays
// right while the window is open.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TSearFormState;

// The numbers of a table's listed rows: number -> BH of each row that has
// it, in the table's order. Empty numbers are left out.
using TWaybillIndex = std::unordered_map<std::string, std::vector<int32_t>>;
TWaybillIndex BuildWaybillIndex(TDataSet& orders);

class TScanYDHFormState : public TFormState {
 public:
  explicit TScanYDHFormState(TSearFormState& list);
  ~TScanYDHFormState() override;

  static constexpr int kSKDDHMaxLength = 16;

  TEditState SKDDHEdit{this, "SKDDHEdit"};
  TLabelState XXLab{this, "XXLab"};
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TRadioButtonState RB1{this, "RB1", "Held"};
  TRadioButtonState RB2{this, "RB2", "Held"};
  TButtonState SetZBtn{this, "SetZBtn"};
  TRadioButtonState RB3{this, "RB3", "Printed"};
  TRadioButtonState RB4{this, "RB4", "Printed"};
  TButtonState SpeedButton1{this, "SpeedButton1"};
  TRadioButtonState RB5{this, "RB5", "Shipped"};
  TRadioButtonState RB6{this, "RB6", "Shipped"};
  TButtonState SpeedButton2{this, "SpeedButton2"};
  TButtonState CkyBtn{this, "CkyBtn"};
  TButtonState CknBtn{this, "CknBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TKelpTable ScanYDHQ;
  TDataSource DSScanYDH;

  // Opens ScanYDHQ on the list's orders and builds the number table.
  void FormShow() override;
  void FormClose() override;
  // Enter in SKDDHEdit.
  void SKDDHEditEnter();
  // A group's "设置": field set on every ticked row to the group's choice.
  void SetGroup(const char* field, TRadioButtonState& yes, TRadioButtonState& no);
  void SetALLSel(bool value);
  // A double click on the window's header.
  void HeaderDblClick();

  const TWaybillIndex& Index() const { return index_; }

 private:
  void BuildGrid();
  TSearFormState& list_;
  TWaybillIndex index_;
};

}  // namespace quillo
