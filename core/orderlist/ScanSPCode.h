#pragma once
// The pick-checking window TScanSPCodeForm ("扫描商品编码进行配货"): the
// seller scans the product codes of the goods of the ticked orders; each
// scan moves a matching unpicked line to the picked list and marks it picked
// in fhd (MXHave), and an order whose lines are all picked is marked
// ALLMXHave. The lines come from the list's ScanSPMQ (ticked orders) and
// ScanSPDQ (their lines), which the list opens before and closes after.
#include <cstdint>
#include <string>
#include <string_view>

#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TSearFormState;

// The part of a scanned code that is compared: the whole code when both
// start and end read exactly "0"; else characters start..end (1-based, both
// included, a text that is no number counting as 1), empty when end < start,
// shorter at the end of the code.
std::string SubCode(std::string_view code, std::string_view start, std::string_view end);

class TScanSPCodeFormState : public TFormState {
 public:
  explicit TScanSPCodeFormState(TSearFormState& list);
  ~TScanSPCodeFormState() override;

  static constexpr int kSKDDHMaxLength = 16;
  static constexpr const char* kSetCaption = "设置";
  static constexpr const char* kSaveCaption = "保存";

  TDBGridState NGrid{this, "NGrid"};  // unpicked lines
  TDBGridState YGrid{this, "YGrid"};  // picked lines
  TEditState SEdit{this, "SEdit"};
  TEditState EEdit{this, "EEdit"};
  TButtonState SetScanGZBtn{this, "SetScanGZBtn"};
  TEditState SKDDHEdit{this, "SKDDHEdit"};
  TLabelState XXLab{this, "XXLab"};
  TCheckBoxState CB1{this, "CB1"};  // every matching line, not only the first
  TButtonState AddYBtn{this, "AddYBtn"};
  TButtonState DelYBtn{this, "DelYBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TMemoryDataSet SPCodeNQ, SPCodeYQ;
  TDataSource DSSPCodeN, DSSPCodeY;

  // Loads the lines of the ticked orders into the two lists.
  void FormShow() override;
  void FormClose() override;
  std::string GetSubCode(std::string_view code) const { return SubCode(code, SEdit.Text(), EEdit.Text()); }
  void SetScanGZBtnClick();
  // The focus entered SKDDHEdit: a compare window being edited is saved.
  void SKDDHEditEnter();
  // A key typed into SEdit or EEdit: true when it goes in (digits, backspace).
  static bool RangeEditKeyPress(char32_t key);
  // Enter in SKDDHEdit.
  void Scan();
  void AddYBtnClick();
  void DelYBtnClick();
  void HeaderDblClick();

 private:
  // Marks the current line of SPCodeNQ picked in the list's tables and
  // appends it to SPCodeYQ; message is the text before the code in XXLab.
  void PickCurrentLine(const std::string& message);
  // Moves the list's tables to the line's order and line; false when gone.
  void NoMatchingCode();
  bool FindOrder(int32_t bh);
  bool FindLine(int32_t id);
  void BuildGrid(TDBGridState& grid, TDataSource& source);
  TSearFormState& list_;
};

}  // namespace quillo
