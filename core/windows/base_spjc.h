#pragma once
// The product short-name window Tbase_spjcForm ("商品简称对照表"): the rows
// of table sptable (item title, merchant code, short name) on the data
// module's SPJCQ through DSSPJC, searched by title, deleted (one or all
// shown), completed by a pattern over the titles and exported. While the
// window exists the collection puts captured selling-item titles into
// sptable (TWindowRefs::base_spjcForm).
#include <string>
#include <vector>

#include "core/datamodule/DataM.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/controls/FormState.h"
#include "platform/data/GridLayoutStorage.h"
#include "platform/controls/MenuItemState.h"

namespace quillo {

inline constexpr const char* kSpjcCaption = "商品简称对照表";
inline constexpr const char* kSpjcLayoutFile = "QUILLO_SPJC.ini";
inline constexpr const char* kSpjcLayoutSection = "SEARYFFORM";

class Tbase_spjcFormState : public TFormState {
 public:
  // FormCreate runs here: SPJCQ opens, the layout is restored and the
  // window reference is set.
  explicit Tbase_spjcFormState(TDataModule1& dm);
  // The window reference is cleared as the window goes.
  ~Tbase_spjcFormState() override;

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState HintLabel{this, "HintLabel"};
  TLabelState HintLabel2{this, "HintLabel2"};
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TButtonState SetBtn{this, "SetBtn"};
  TLabelState KeyLabel{this, "KeyLabel"};
  TEditState KeyEdit{this, "KeyEdit"};
  TButtonState SearBitBtn{this, "SearBitBtn"};
  TButtonState DelAllBtn{this, "DelAllBtn"};
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState CloseBtn{this, "CloseBtn"};
  // The grid's pop-up menu: 剪切, 复制, 粘贴, 导出为Excel, 标题选配商品简称, 表格配置.
  std::vector<TMenuItemState> GridPop;
  TGridLayoutStorage PropStorageEh1{"", kSpjcLayoutSection};

  void FormCreate();
  // Saves the layout and closes SPJCQ.
  void FormClose() override;
  void SetBtnClick();
  void SearBitBtnClick();
  // Enter searches; true when the key was taken (it goes no further).
  bool KeyEditKeyPress(char key);
  void DelAllBtnClick();
  void DBNavPlus1BeforeAction(TNavigateBtn button);
  void CutCell();
  void CopyCell();
  void PasteCell();
  void ExportClick();  // 导出为Excel
  void N4Click();      // 标题选配商品简称
  void GridSetupClick();  // 表格配置
  void CloseBtnClick() { SetModalResult(mrCancel); }

 private:
  TField* CurrentField() const;
  TDataModule1& dm_;
};

// The main window's 商品简称设置: the window modally.
void ShowBaseSpjcForm(TDataModule1& dm);

}  // namespace quillo
