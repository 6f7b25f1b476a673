#pragma once
// The template list ("报表配置") without a widget toolkit: the rows of table
// `report` in its own RepQ, in Tag 0 the waybill templates, in Tag 1 the
// reports of the category the report menus last showed. The seller marks
// the default, shows or hides rows, searches waybills by name, adds reports
// (a copy of the current one when asked), deletes reports, and fetches a
// newer template pack from the update server.
#include <cstdint>
#include <string>

#include "core/datamodule/DataM.h"
#include "platform/controls/Color.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDataLink.h"
#include "platform/controls/FormState.h"
#include "platform/controls/MenuItemState.h"

namespace quillo {

struct TUpdateConfig;

class TReportFormState : public TFormState {
 public:
  // The header swatch's colour, and the default row's in the name column.
  static constexpr TColor kDefaultReportColor = RGBColor(166, 202, 240);

  explicit TReportFormState(TDataModule1& dm);
  ~TReportFormState() override;

  int Tag = 0;  // 0 waybill templates, 1 the reports of one category

  TLabelState Label1{this, "Label1"};
  TLabelState Shape1{this, "Shape1"};
  TLabelState Label7{this, "Label7"};
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TNotebookState Notebook1{this, "Notebook1", {"Tag0", "Tag1"}};
  TEditState SearEdit{this, "SearEdit"};
  TEditState DBEdit1{this, "DBEdit1"};
  TCheckBoxState CopyCBox{this, "CopyCBox"};
  TButtonState DefaultButton{this, "DefaultButton"};
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState CloseBtn{this, "CloseBtn"};
  // The grid's pop-up menu GetMBPop: GetNewMBItem, a separator, N2.
  TMenuItemState GetNewMBItem{"GetNewMBItem", "获取模板"};
  TMenuItemState N2{"N2", "修改模式"};

  TKelpTable RepQ;
  TDataSource DSRep;

  // Show (also run again after a pack import): the page, the columns and RepQ.
  void FormShow() override;
  void FormClose() override;  // closes RepQ
  // After a pack import: shown again with the seller's search and on the
  // row that was current.
  void RefreshList();
  void DBGridEh1GetCellParams(const TGridColumn& column, TCellParams& params);
  void SearEditChange();
  void DBNavPlus1BeforeAction(TNavigateBtn button);
  void RepQBeforeInsert(TDataSet& dataSet);
  void RepQNewRecord(TDataSet& dataSet);
  void RepQBeforePost(TDataSet& dataSet);
  void RepQBeforeDelete(TDataSet& dataSet);
  void DefaultButtonClick();
  void N2Click();
  void GetNewMBItemClick();
  void CloseBtnClick() { SetModalResult(mrCancel); }

  // The category of Tag 1 (upper case) and the report to copy (0: none).
  const std::string& Category() const { return category_; }
  int32_t CopySource() const { return copySource_; }

 private:
  void SetNameColumnsReadOnly(bool readOnly);
  // The waybill templates, narrowed by SearEdit's text when there is one.
  std::string WaybillFilter() const;
  void ShowDBEdit1();

  TDataModule1& dm_;
  TFieldDataLink dbEdit1Link_;
  bool showingField_ = false;
  std::string category_;
  int32_t copySource_ = 0;
};

// The category in a filter text the report menus set:
// "replei='FHD'" -> "FHD" (trimmed, upper case, the text after "REPLEI='"
// up to the next "'").
std::string CategoryOfFilter(std::string_view filter);

// Opens the template list modally with that Tag and frees it.
void ShowReportForm(TDataModule1& dm, int tag);

}  // namespace quillo
