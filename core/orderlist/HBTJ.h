#pragma once
// The item statistics window THBTJForm ("合并统计订单"): counts the goods
// lines of the orders the order list shows, merged by name or code (and
// attribute), per code with its attributes, or by name and quantity, into
// the in-memory result HBSPQ that its grid shows and the "HBTJR" reports
// print (the printing road links HBSPQ while the window is open).
#include <string>
#include <vector>

#include "core/orderlist/HBTJGroup.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;
class TSearFormState;

inline constexpr const char* kHBTJCaption = "合并统计订单";
inline constexpr const char* kHBTJReportCategory = "HBTJR";

class THBTJFormState : public TFormState {
 public:
  // FormCreate runs here; the window reference is set until the window goes.
  THBTJFormState(TDataModule1& dm, TSearFormState& list);
  ~THBTJFormState() override;
  TDataModule1& DataModule() const { return dm_; }

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState HintLabel{this, "HintLabel"};
  TRadioButtonState RB1{this, "RB1", "KeyGroup"};
  TRadioButtonState RB2{this, "RB2", "KeyGroup"};
  TCheckBoxState CB1{this, "CB1"};
  TButtonState HBSPTJBtn{this, "HBSPTJBtn"};
  TButtonState CustomTJBtn{this, "CustomTJBtn"};
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TButtonState PrintButton{this, "PrintButton"};
  TButtonState PrintMenuButton{this, "PrintMenuButton"};
  TButtonState CustomTJ1Btn{this, "CustomTJ1Btn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TMemoryDataSet HBSPQ, TempQ;
  TDataSource DSHBSPQ;

  void FormCreate();
  void FormShow() override;
  void HBSPTJBtnClick();
  void CustomTJBtnClick();
  void CustomTJ1BtnClick();
  void PrintButtonClick();
  // Fills the main window's report menu with the "HBTJR" reports; the view
  // pops it up at the button.
  void PrintMenuButtonClick();
  void DBGridEh1TitleClick(const std::string& fieldName);
  void CloseBtnClick() { SetModalResult(mrCancel); }

  // The goods lines of the listed orders: the orders in list order, each
  // one's lines as the list's line grid shows them; read without moving
  // the list, which then stands on its last order.
  std::vector<THBTJLine> WalkListedLines();

 private:
  void DefineResultFields(TMemoryDataSet& dataSet, int codeSize, int attributeSize);
  // HBSPQ := rows (one fill), sorted by sortFields ("" keeps their order).
  void FillResult(const std::vector<THBTJRow>& rows, const std::string& sortFields);
  TDataModule1& dm_;
  TSearFormState& list_;
};

// The order list's 合并统计: the window modally.
void ShowHBTJForm(TDataModule1& dm, TSearFormState& list);

}  // namespace quillo
