#pragma once
// The batch-modify window TSetPLDHForm ("批量修改或设置") over the orders
// ticked in the order list: numbering from a courier's waybill-number range
// (kept per courier in "KDDHSET.ini"), clearing courier and number, a
// weight, an added goods line, or the shop user, data source or courier of
// every ticked order. The list collects the orders' BH into BHList before it
// shows the window (N26Click); every change goes to the list's FHMQ, each
// order found by BH, and orders the list no longer shows are skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TSearFormState;

inline constexpr const char* kRangeFile = "KDDHSET.ini";

// Whether the running part number lies past the end of the range. Digit
// strings compare as numbers (so "0051" is past "50"), other texts as texts.
bool PastRangeEnd(std::string_view number, std::string_view end);

class TSetPLDHFormState : public TFormState {
 public:
  explicit TSetPLDHFormState(TSearFormState& list);
  ~TSetPLDHFormState() override;

  enum TPage { pgNumbers, pgRanges, pgWeight, pgGoods, pgOther };

  TNotebookState PageControl1{
      this, "PageControl1", {"批量设置运单号", "运单号段定义", "重量", "商品明细增加", "其它批量更新"}};
  // Page 1: numbering.
  TComboBoxState KDGSBox{this, "KDGSBox", TComboBoxStyle::DropDownList};
  TEditState HeadEdit{this, "HeadEdit"};
  TEditState FootEdit{this, "FootEdit"};
  TEditState Edit1{this, "Edit1"};
  TEditState Edit2{this, "Edit2"};
  TEditState SKDDHEdit{this, "SKDDHEdit"};  // read-only
  TCheckBoxState CB1{this, "CB1"};
  TCheckBoxState CB_A{this, "CB_A"};
  TCheckBoxState CB_B{this, "CB_B"};
  // Page 2: ranges.
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TEditState SEdit{this, "SEdit"};
  TEditState EEdit{this, "EEdit"};
  TEditState LASTEdit{this, "LASTEdit"};
  TButtonState SaveBtn{this, "SaveBtn"};
  // Page 3: weight.
  TCheckBoxState CB_ZL{this, "CB_ZL"};
  TEditState ZLEdit{this, "ZLEdit"};
  TEditState DefZLEdit{this, "DefZLEdit"};
  TButtonState SaveZLBtn{this, "SaveZLBtn"};
  // Page 4: goods line.
  TEditState DSPNameEdit{this, "DSPNameEdit"};
  TEditState DSPBMEdit{this, "DSPBMEdit"};
  TEditState DSPAttEdit{this, "DSPAttEdit"};
  TEditState DSPSLEdit{this, "DSPSLEdit"};
  TEditState DSPDJEdit{this, "DSPDJEdit"};
  TCheckBoxState DSPCheck{this, "DSPCheck"};
  // Page 5: another field.
  TComboBoxState FieldBox{this, "FieldBox", TComboBoxStyle::DropDownList};
  TEditState FieldValueEdit{this, "FieldValueEdit"};

  TButtonState SetBtn{this, "SetBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TKelpTable KDGSQ, TempFHMQ;
  TDataSource DSKDGS;
  // The ticked orders' BH in the list's order.
  std::vector<int32_t> BHList;

  // The edits that take only number keys.
  static constexpr const char* kNumberEdits[] = {"Edit1", "Edit2", "SEdit", "EEdit",
                                                "ZLEdit", "DefZLEdit", "DSPSLEdit", "DSPDJEdit"};
  // A key typed into one of kNumberEdits: true when it goes in.
  static bool NumberKeyPress(char32_t key);

  void FormClose() override;
  // The courier grid moved: its courier's range into SEdit, EEdit, LASTEdit.
  void KDGSQAfterScroll();
  void KDGSBoxChange();
  void SaveBtnClick();
  void SaveZLBtnClick();
  void SetBtnClick();

 private:
  void FormCreate();
  // Runs change on every order of BHList that FHMQ still shows, the list's
  // grid suspended meanwhile (and resumed on error too). Unless the change
  // writes a summed field, the grid's footers are kept, not taken anew.
  void ForEachOrder(const std::function<void(TKelpTable& order)>& change, bool changesSums = false);
  void ClearNumbers();
  void Number();
  void SetWeight();
  void AddGoodsLine();
  void SetOtherField();
  std::string ExePath() const;
  TSearFormState& list_;
};

}  // namespace quillo
