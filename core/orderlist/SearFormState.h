#pragma once
// TSearForm, the order list ("订单数据综合管理"): its controls, datasets and
// handlers without a widget toolkit. The main window opens it modally
// (ShowOrderList, core/orderlist/SearOpen.h) and loads PickedBH afterwards; while it
// is shown TWindowRefs::SearForm points at it, and the print roads, the
// report variables, the after-print marking, batch SMS, scanning and the
// batch windows reach the list only through that reference.
//
// Menu items and the status tab row are not widgets of the form's binder:
// they are kept here as TMenuItemState / TTabControlState and the window
// binds them to its actions and tab bar itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/orderlist/SearColors.h"
#include "core/orderlist/SearFilter.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"
#include "platform/data/GridLayoutStorage.h"
#include "platform/controls/MenuItemState.h"

namespace quillo {

class TDataModule1;
class TMainFormState;
struct TBatchFlag;

// Whether the main window's check box of that name (ScanSPCodeCB, DataCHKBox)
// is checked; a main window without it counts as unchecked.
bool SearMainOption(const TMainFormState& main, std::string_view name);

inline constexpr const char* kSearFormCaption = "订单数据综合管理";
inline constexpr const char* kSearLayoutFile = "QUILLO_SEAR.ini";
inline constexpr const char* kSearLayoutSection = "SEARYFFORM";
inline constexpr const char* kPrintBatchFile = "PrintPC.ini";
// Virtual-key codes of the list's key preview: F1 and F2 print (Ctrl: the
// ticked orders), F3 runs the detail search.
inline constexpr int kVKF1 = 0x70;
inline constexpr int kVKF2 = 0x71;
inline constexpr int kVKF3 = 0x72;
// The modifier keys held with a key, as bits.
inline constexpr int kShiftKey = 1, kAltKey = 2, kCtrlKey = 4;

// A row of tabs without pages: the index of the chosen tab; OnChange runs
// after the user chose another one.
struct TTabControlState {
  std::vector<std::string> Tabs;
  int TabIndex = 0;
  std::function<void()> OnChange;
  void ChooseTab(int index) {
    if (index < 0 || index >= int(Tabs.size()) || index == TabIndex) return;
    TabIndex = index;
    if (OnChange) OnChange();
  }
};

// The first four blank-separated words of an address, padded with empty
// words: province, city, district and the rest.
std::vector<std::string> AddressParts(std::string_view address);
// The chosen name of an order file: ".TDB" added unless it ends so (any case).
std::string WithTdbExtension(std::string fileName);

class TSearFormState : public TFormState {
 public:
  explicit TSearFormState(TDataModule1& dm);
  ~TSearFormState() override;

  TDataModule1& DataModule() const { return dm_; }

  // ---- filter panel ----
  TButtonState SDBtn{this, "SDBtn"};
  TDateTimePickerState SDate{this, "SDate", TDateTimeKind::DateTime};
  TDateTimePickerState EDate{this, "EDate", TDateTimeKind::DateTime};
  TComboBoxState OrderComBox{this, "OrderComBox", TComboBoxStyle::DropDownList};
  TComboBoxState KDGSBox{this, "KDGSBox", TComboBoxStyle::DropDown};
  TLabelState Label4{this, "Label4"};
  TEditState KDDHEdit{this, "KDDHEdit"};
  TEditState NameEdit{this, "NameEdit"};
  TEditState PhoneEdit{this, "PhoneEdit"};
  TEditState OrderIDEdit{this, "OrderIDEdit"};
  TEditState MemoEdit{this, "MemoEdit"};
  TEditState KFEdit{this, "KFEdit"};
  TComboBoxState BZColorEdit{this, "BZColorEdit", TComboBoxStyle::DropDown};
  TComboBoxState WEBUSERBox{this, "WEBUSERBox", TComboBoxStyle::DropDown};
  TButtonState SearButton{this, "SearButton"};
  TButtonState WhereBtn{this, "WhereBtn"};
  TButtonState MoreSearBtn{this, "MoreSearBtn"};
  TButtonState SearSubBtn{this, "SearSubBtn"};
  TTabControlState ZTTab;

  // ---- print choices ----
  TComboBoxState RepBox{this, "RepBox", TComboBoxStyle::DropDownList};
  TComboBoxState FHDRepBox{this, "FHDRepBox", TComboBoxStyle::DropDownList};
  TComboBoxState PostNameBox{this, "PostNameBox", TComboBoxStyle::DropDownList};
  TLabelState Label15{this, "Label15"};
  TLabelState Label16{this, "Label16"};

  // ---- buttons (those of the batch, print, export and scan work are wired by their own code) ----
  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};
  TButtonState CkyBtn{this, "CkyBtn"};
  TButtonState CknBtn{this, "CknBtn"};
  TButtonState SMBtn{this, "SMBtn"};
  TButtonState KDDGetBtn{this, "KDDGetBtn"};
  TButtonState KDDSetBtn{this, "KDDSetBtn"};
  TButtonState WebCJBtn{this, "WebCJBtn"};
  TButtonState ScanBtn{this, "ScanBtn"};
  TButtonState DelAllBtn{this, "DelAllBtn"};
  TButtonState HBBtn{this, "HBBtn"};
  TButtonState HBTJBtn{this, "HBTJBtn"};
  TButtonState InDataBtn{this, "InDataBtn"};
  TButtonState PrintBtn{this, "PrintBtn"};
  TButtonState PrintAllBtn{this, "PrintAllBtn"};
  TButtonState PrintButton{this, "PrintButton"};
  TButtonState PrintMenuButton{this, "PrintMenuButton"};

  // ---- legend (shape colours and hints in the window) ----
  TLabelState HeldLegend{this, "HeldLegend"};
  TLabelState AddressLegend{this, "AddressLegend"};
  TLabelState PaidLegend{this, "PaidLegend"};
  TLabelState UnpaidLegend{this, "UnpaidLegend"};

  // ---- grids ----
  TDBGridState DBGridEh1{this, "DBGridEh1"};  // orders
  TDBGridState DBGridEh2{this, "DBGridEh2"};  // lines of the current order
  TLabelState MXPanelTitle{this, "MXPanelTitle"};

  // ---- menus ----
  // SDPopup: the nine span items (kSpanItems order), radio items.
  std::vector<TMenuItemState> SDPopup;
  // PopupMenu1 (order grid) and PopupMenu2 (line grid).
  std::vector<TMenuItemState> PopupMenu1;
  std::vector<TMenuItemState> PopupMenu2;
  TMenuItemState& MenuItem(std::string_view name);
  const TMenuItemState* FindMenuItem(std::string_view name) const;
  std::vector<std::string> MenuItemNames() const;

  // ---- datasets ----
  TKelpTable FHMQ, FHDQ, ATempQ, TempFHDQ, ScanQ, ScanSPMQ, ScanSPDQ, KDGZQ, EmptyMQ, EmptyDQ, TempDQ;
  TDataSource DSFHM, DSFHD;
  TColorZTSet ColorZTDataSet;  // the colour set, indexed by buyer nick
  TGridLayoutStorage PropStorageEh1{"", kSearLayoutSection};

  // ---- private state others read ----
  int32_t PickedBH = 0;
  int MultiSelMode = 1;
  int PrintBatchNo = 0;

  // ---- set-up and close ----
  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  // Reads and writes the four [WK2] keys of "QuilloSet.ini".
  void ReadSettings();
  void WriteSettings();

  // ---- query ----
  // The span menu's OnClick: sets the pickers and checks the item; no query.
  void GetCurSD(int tag);
  int CheckedSpanTag() const;  // 0 when no span item is checked
  TSearFilterValues FilterValues() const;
  void SearButtonClick();
  void ZTTabChange() { SearButtonClick(); }
  void WhereBtnClick();
  // The filter of the ticked orders of the list, for every batch operation
  // and print road; open it with TickedFilterOptions() so it ticks what is listed.
  std::string TickedOrderFilter() const;
  TFilterOptions TickedFilterOptions() const { return FHMQ.FilterOptions(); }
  // Reopens FHMQ with the filter and index; false when it stays closed.
  bool OpenOrders(const std::string& filter, const std::string& index);
  // Switches the footers of both grids off and on.
  void RecalcFooters();

  // ---- search windows ----
  // The multi-condition search: its filter replaces the list's.
  void MoreSearBtnClick();
  // The detail search (also F3) over the orders the list's controls select.
  void SearSubBtnClick();
  // The list's key preview (virtual-key codes; shift: the modifier bits held).
  void FormKeyDown(int key, int shift = 0);
  void SMBtnClick();
  // The courier rules (then both grids requeried) and the item statistics.
  void KDDGetBtnClick();
  void HBTJBtnClick();

  // ---- sorting, picking, edit mode, lines ----
  void DBGridEh1TitleClick(const std::string& fieldName);
  void OKBtnClick();
  void DBGridEh1DblClick();
  void CloseBtnClick() { SetModalResult(mrCancel); }
  bool EditMode() const;
  void EditItemClick();
  void N38Click();      // add a line
  void N39Click();      // save the line
  void DelMXItemClick();
  void Label4Click();  // the courier table, then KDGSBox refilled
  void PostNameBoxChange();
  void FHMQAfterOpen();

  // ---- layouts ----
  void RestoreLayouts();
  void SaveLayouts();
  void N1Click();          // column dialog (SetDbGrid) for DBGridEh1, then save
  void MenuItem14Click();  // the same for DBGridEh2

  // ---- colours ----
  void GetColorBZDataSet();
  bool ColoursOn() const;
  void DBGridEh1GetCellParams(TCellParams& params);
  void DBGridEh2GetCellParams(TCellParams& params);

  // ---- ticking ----
  void SetALLSel(bool value);
  void CkyBtnClick();
  void CknBtnClick();
  void SetSel(int mode);
  void SetMultiSelMode(int mode);
  // Shift + left button pressed or moved over the row recNo (1-based) of the
  // order grid: the row becomes current and gets SetSel(MultiSelMode) once
  // for each time the pointer enters it; DragEnd when the button is released.
  void DragOverRow(int recNo);
  void DragEnd() { dragRow_ = 0; }
  void N37Click();
  void N19Click();
  // Batch SMS to the ticked orders: the batch SMS window as ShowBatchSMS (SearBatchSMS.cpp).
  void WireBatchSMS();

  // ---- scanning, pick checking and batch modify (SearScan.cpp) ----
  TDataSource DSScan, DSScanSPM;
  // ScanBtn's popup while pick checking is on: ScanYYDItem, ScanSPCodeItem, ScanYDHItem.
  std::vector<TMenuItemState> ScanPop;
  // Set by the window: opens ScanPop at ScanBtn's right edge, level with its top.
  std::function<void()> OnPopupScanPop;
  void ScanBtnClick();
  void ScanYYDItemClick();
  void ScanYDHItemClick();
  void ScanSPCodeItemClick();
  void ScanQAfterScroll();
  void N21Click();  // the current line picked
  void N22Click();  // the current line not picked
  void N26Click();  // batch modify of the ticked orders
  // Posts a pending edit, opens table on the ticked orders with the list's
  // index; false (table closed) when none is ticked.
  bool OpenTicked(TKelpTable& table);
  // ---- printing (SearPrint.cpp) ----
  // The popups of PrintBtn and PrintAllBtn: waybill, then dispatch note.
  std::vector<TMenuItemState> OnePrintPop, PLPrintPop;
  void OnePrintKDDMenuClick();  // also N9, F1
  void OnePrintFHDMenuClick();  // also N11, F2
  void PLPrintKDDMenuClick();   // also Label16, Ctrl+F1
  void PLPrintFHDMenuClick();   // also Label15, Ctrl+F2
  void PrintBtnClick();
  void PrintAllBtnClick();
  void PrintButtonClick();
  void PrintMenuButtonClick();
  // F1/F2 alone print the current row, with exactly Ctrl the ticked rows.
  void PrintKeyDown(int key, int shift);
  // Set by the window: opens the popup menu named at the right edge of the
  // button named, level with its top.
  std::function<void(const std::string& menu, const std::string& button)> OnPopupAtButton;
  // Set by the window: opens the main window's PrintMenu (showmenu filled it)
  // at PrintMenuButton's top-left corner.
  std::function<void()> OnShowPrintMenu;

  // ---- batch work on the ticked orders (SearBatch.cpp) ----
  // A flag item of BatchFlags(): question, the ticked rows changed, done message.
  void SetTickedFlag(const TBatchFlag& flag);
  void DelAllBtnClick();
  void N8Click();  // deletes the current order
  // Merges the ticked orders into one new order (SearMerge.cpp).
  void HBBtnClick();

  // The ticked orders into an order file (SearExportOrders.cpp).
  void DDOutTDBItemClick();
  // Whether the file is one of the program's databases or one it holds open.
  bool DatabaseInUse(const std::string& fileName) const;

  // Rule learning from the listed orders (SearRules.cpp).
  void KDDSetBtnClick();

  // ---- other items (SearOther.cpp) ----
  void DDOutItemClick();
  // Run by the window before PopupMenu1 opens: the YTO withdraw is offered
  // for an order with a YTO e-waybill number only.
  void PopupMenu1Popup();
  void UnYTDZItemClick();
  void N24Click();
  void N28Click();
  void InDataBtnClick();
  void WebCJBtnClick();
  // The batch SMS window over ScanQ and the import window; unset, nothing opens.
  std::function<void()> ShowBatchSMS, ShowImport;

  // Set by the window while it is shown: the order grid suspends and resumes
  // its repaint over batch loops (the state's BeginUpdate covers the rest).
  std::function<void()> OnBeginGridUpdate, OnEndGridUpdate;

 private:
  TMenuItemState* FindItem(std::string_view name);
  void BuildGrids();
  void BuildMenus();
  void BuildScanMenus();
  // The list back on the order bh after FHMQ was closed and reopened.
  void ReopenOn(int32_t bh);
  // The print popups, items, buttons and labels (SearPrint.cpp).
  void WirePrinting();
  void WireBatchWork();
  void WireOtherItems();
  // FHMQ closed and opened again with its filter and index.
  void ReopenOrders();
  // The order grid's updates suspended and resumed over a batch.
  void SuspendGrid();
  void ResumeGrid();
  // FHMQ reopened with its filter and index, FHDQ over it again.
  void ReopenAfterDelete();
  // The merge window over the ticked orders: the BH of the row picked, 0
  // when none is ticked or the seller cancels.
  int32_t PickMergeAddress();
  void FillCourierBox();
  // Posts a pending edit of the list.
  void PostPending();
  // Sets SEL of the current row and posts, when it differs.
  void PutSel(bool value);

  TDataModule1& dm_;
  int dragRow_ = 0;  // the row a drag last applied SetSel to
};

}  // namespace quillo
