#pragma once
// TDataInForm ("订单数据导入"), the order import window without a widget
// toolkit: orders come into fhm/fhd of "regulation.tdb" from the
// marketplace's order and item reports (tab 0), any workbook through column
// rules the seller saves in "INPUPGZ.ini" (tab 1) or another order-database
// file (tab 2). The order list opens it modally from its button "导入数据".
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbengine/dataset/KelpTable.h"
#include "integration/import/ImportRuleFile.h"
#include "integration/import/KnownOrderNumbers.h"
#include "integration/import/ReceiverMemory.h"
#include "platform/controls/FormState.h"
#include "platform/controls/ListViewState.h"

namespace quillo {

class TDataModule1;
class TMainFormState;
class TWorkbook;

inline constexpr const char* kDataInCaption = "订单数据导入";

class TDataInFormState : public TFormState {
 public:
  TDataInFormState(TDataModule1& dm, const TMainFormState& main);
  ~TDataInFormState() override;

  // ---- frame ----
  TLabelState Banner{this, "Banner"};
  TLabelState BannerHint{this, "BannerHint"};
  TNotebookState PageControl1{this, "PageControl1", {"TabSheet1", "TabSheet2", "TabSheet3"}};
  TButtonState StartBtn{this, "StartBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};
  TCheckBoxState PackBox{this, "PackBox"};

  // ---- tab 0: the marketplace's order and item reports ----
  TEditState FileNameEdit{this, "FileNameEdit"};
  TEditState FileNameEdit2{this, "FileNameEdit2"};
  TButtonState A1SelFileBtn{this, "A1SelFileBtn"};
  TButtonState A2SelFileBtn{this, "A2SelFileBtn"};
  TCheckBoxState CB1{this, "CB1"};
  TEditState WebUserEdit{this, "WebUserEdit"};
  TLabelState CB1Note{this, "CB1Note"};
  TMemoState Memo1{this, "Memo1"};
  TLabelState Tab0Note{this, "Tab0Note"};

  // ---- tab 1: any workbook by column rules ----
  TEditState BFileEdit{this, "BFileEdit"};
  TButtonState B1SelFileBtn{this, "B1SelFileBtn"};
  TComboBoxState ETableBox{this, "ETableBox", TComboBoxStyle::DropDownList};
  TComboBoxState GZNameBox{this, "GZNameBox", TComboBoxStyle::DropDownList};
  TButtonState GZAddBtn{this, "GZAddBtn"};
  TButtonState GZSaveBtn{this, "GZSaveBtn"};
  TCheckBoxState HBChkBox{this, "HBChkBox"};
  TLabelState Tab1Note{this, "Tab1Note"};
  TNotebookState PageControl2{this, "PageControl2", {"LogSheet", "RuleSheet"}};
  TMemoState Memo2{this, "Memo2"};
  TListViewState XLSFieldBox{this, "XLSFieldBox"};
  TListViewState SysFieldBox{this, "SysFieldBox"};
  // The field of each caption of SysFieldBox, at the same position.
  std::vector<std::string> HideSysFieldBox;
  TListViewState GZList{this, "GZList"};
  TButtonState AddGZBtn{this, "AddGZBtn"};
  TButtonState UPGZBtn{this, "UPGZBtn"};
  TButtonState DelGZBtn{this, "DelGZBtn"};

  // ---- tab 2: an order-database file ----
  TEditState DBEdit{this, "DBEdit"};
  TButtonState DBSelBtn{this, "DBSelBtn"};
  TMemoState Memo3{this, "Memo3"};

  // ---- handlers ----
  void FormShow() override;
  void FormClose() override;
  void StartBtnClick();
  void CloseBtnClick();
  void A1SelFileBtnClick();
  void A2SelFileBtnClick();
  void B1SelFileBtnClick();
  void DBSelBtnClick();
  void CB1Click();
  void ETableBoxChange();
  void GZNameBoxSelect();
  void GZAddBtnClick();
  void GZSaveBtnClick();
  void AddGZBtnClick();
  void UPGZBtnClick();
  void DelGZBtnClick();
  // A press on a rule row: the row is selected and its column and target
  // are selected in the two lists.
  void GZListMouseDown(int row);

  // Counters of the last run.
  int Imported() const { return imported_; }
  int Skipped() const { return skipped_; }

  // Working datasets of a run.
  TKelpTable MTempQ, DTempQ, EmptyMQ, EmptyDQ;

 private:
  // ---- runs, one per tab; false when the run ended without the common end ----
  bool ImportReports();
  bool ImportWorkbook();
  bool ImportDatabaseFile();
  void CommonEnd(TMemoState& log);

  // ---- shared pieces of the runs ----
  bool OpenOrderTables();
  void CloseTables();
  // The text of the order's contents line for the current fhd row.
  std::string ContentsLine(TDataSet& line);
  // An order's contents text with one more line after it.
  static std::string WithContentsLine(const std::string& contents, const std::string& line);
  // Appends the contents line of the current fhd row to MTempQ's SSPName.
  void AddContentsLine(TDataSet& line);
  // Moves MTempQ to the order bh.
  void GotoOrder(int32_t bh);
  // The next line number of order bh (lines numbered from 1 in this run).
  int32_t NextLineNo(int32_t bh);

  // ---- rules ----
  std::string RulePath() const;
  std::string SettingsPath() const;
  void LoadRule(const std::string& name);
  bool AskNewRuleName(std::string& name);
  std::vector<TImportRuleRow> RuleRows() const;
  void SetRuleRows(const std::vector<TImportRuleRow>& rows, int selected);
  bool OpenWorkbook();

  TDataModule1& dm_;
  const TMainFormState& main_;
  TKnownOrderNumbers known_;
  TReceiverMemory receivers_;
  std::unordered_map<int32_t, int32_t> lastLineNo_;
  std::unique_ptr<TWorkbook> workbook_;
  int imported_ = 0, skipped_ = 0;
};

}  // namespace quillo
