/*
 * Lists a day's print batches for the batch dialog. GetPCS reads the day's batch count from
 * PrintPC.ini, in section PC under the date as "yyyymmdd". It then builds the numbers 1 to that
 * count with PrintBatchNumber. A click on a list item copies it into PCHEdit, which the caller
 * reads after OK.
 */
#include "core/orderlist/SelPC.h"

#include <cstdio>

#include "platform/files/IniFiles.h"

namespace quillo {

std::string PrintBatchNumber(int year, int month, int day, int number) {
  char text[32];
  // Each part is zero-padded to its width, so month 3 becomes "03" and batch 12 becomes "0012". A
  // batch above 9999 takes more digits.
  std::snprintf(text, sizeof text, "%04d%02d%02d%04d", year, month, day, number);
  return text;
}

TSelPCFormState::TSelPCFormState(std::string exePath) : TFormState("TSelPCForm"), exePath_(std::move(exePath)) {
  SetCaption("自动按打印批次号选择");
  Label1.SetCaption("请选择日期：");
  Label2.SetCaption("当日所有打印批次：");
  Label3.SetCaption("您也可以手工输入打印批次号后按确定。");
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("取消");
  SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  SetOnClick("MonthCalendar1", [this] { MonthCalendar1Click(); });
  SetOnClick("ListBox1", [this] { ListBox1Click(); });
}

void TSelPCFormState::FormShow() {
  MonthCalendar1.SetDateTime(Date());
  GetPCS();
}

void TSelPCFormState::GetPCS() {
  int year = 0, month = 0, day = 0;
  DecodeDate(MonthCalendar1.DateTime(), year, month, day);
  const std::string key = FormatDateTime("yyyymmdd", MonthCalendar1.DateTime());
  // A day with no key reads as 0 and gives an empty list.
  const int count = TIniFile(exePath_ + "PrintPC.ini").ReadInteger("PC", key, 0);
  std::vector<std::string> batches;
  for (int n = 1; n <= count; ++n) batches.push_back(PrintBatchNumber(year, month, day, n));
  ListBox1.SetItems(std::move(batches));
  // When the day has no batches, a number the user typed stays in PCHEdit.
  if (count > 0) PCHEdit.SetText("");
}

void TSelPCFormState::ListBox1Click() {
  if (ListBox1.ItemIndex() >= 0) PCHEdit.SetText(ListBox1.Text());
}

void TSelPCFormState::ListBox1DblClick() {
  if (ListBox1.ItemIndex() < 0) return;
  ListBox1Click();
  SetModalResult(mrOk);
}

}  // namespace quillo
