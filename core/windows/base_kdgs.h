#pragma once
// The courier table window Tbase_kdgsForm ("寄件快递物流公司"): the rows of
// table kdgs (courier name, waybill-number prefix and suffix) in a grid on
// KDGSQ through DSKDGS, edited and deleted in the grid, added with the
// navigator (the data module then asks for the name). The default courier's
// row (BZ "Y") is drawn in the colour of the window's legend.
#include "core/datamodule/DataM.h"
#include "platform/controls/Color.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/controls/FormState.h"

namespace quillo {

class Tbase_kdgsFormState : public TFormState {
 public:
  // The legend's colour: the desktop's menu-bar colour.
  static constexpr TColor kDefaultCourierColor = clMenuBar;

  // FormCreate runs here: KDGSQ opens and the window reference is set.
  explicit Tbase_kdgsFormState(TDataModule1& dm);
  // The window reference is cleared as the window goes.
  ~Tbase_kdgsFormState() override;

  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState BitBtn6{this, "BitBtn6"};

  void FormCreate();
  // Closes KDGSQ.
  void FormClose() override;
  void BitBtn6Click() { SetModalResult(mrCancel); }
  void DBGridEh1GetCellParams(const TGridColumn& column, TCellParams& params);
  void DBGridEh1GetFooterParams(const TGridColumn& column, TFooterParams& params);

 private:
  TDataModule1& dm_;
};

// Opens the courier table modally and frees it; for the main window, the
// order list and the number window.
void ShowBaseKdgsForm(TDataModule1& dm);

}  // namespace quillo
