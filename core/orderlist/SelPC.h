#pragma once
// TSelPCForm ("自动按打印批次号选择"): the print batches of a day from
// "PrintPC.ini", or a typed batch number.
#include <string>

#include "platform/controls/FormState.h"

namespace quillo {

class TSelPCFormState : public TFormState {
 public:
  // exePath: the program folder with its trailing "/".
  explicit TSelPCFormState(std::string exePath);

  TLabelState Label1{this, "Label1"};
  // The calendar and the list are bound by the window itself (a calendar and a
  // list box, not a picker and a drop-down list).
  TDateTimePickerState MonthCalendar1{nullptr, "MonthCalendar1", TDateTimeKind::Date};
  TLabelState Label2{this, "Label2"};
  TComboBoxState ListBox1{nullptr, "ListBox1", TComboBoxStyle::DropDownList};
  TLabelState Label3{this, "Label3"};
  TEditState PCHEdit{this, "PCHEdit"};
  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};

  static constexpr int kPCHMaxLength = 16;

  // Calendar to today, then GetPCS.
  void FormShow() override;
  // The batches of the calendar's day: "yyyymmdd" + the running number in
  // four digits, 1 to the day's count; PCHEdit emptied when there are any.
  void GetPCS();
  void MonthCalendar1Click() { GetPCS(); }
  void ListBox1Click();
  void ListBox1DblClick();

 private:
  std::string exePath_;
};

// "yyyymmdd" of the day followed by the batch number padded to four digits.
std::string PrintBatchNumber(int year, int month, int day, int number);

}  // namespace quillo
