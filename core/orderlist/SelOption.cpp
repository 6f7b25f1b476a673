/*
 * Sets up the tick-count dialog. The defaults are forward direction and 100 rows. Both buttons
 * only set the modal result, and the caller reads RB1 and Count once the dialog has closed.
 */
#include "core/orderlist/SelOption.h"

#include <charconv>

#include "platform/text/TextBlanks.h"

namespace quillo {

TSelOptionFormState::TSelOptionFormState() : TFormState("TSelOptionForm") {
  SetCaption("选择操作选项");
  Label1.SetCaption("当前订按顺序勾选：");
  RB1.SetCaption("向后");
  RB2.SetCaption("向前");
  RB1.SetChecked(true);
  Label2.SetCaption("勾选条数：");
  NumEdit.SetText("100");
  BitBtn1.SetCaption("确定");
  CloseBtn.SetCaption("取消");
  SetOnClick("BitBtn1", [this] { SetModalResult(mrOk); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
}

int TSelOptionFormState::Count() const {
  const std::string_view text = TrimBlanks(NumEdit.Text());
  int value = 0;
  // The whole trimmed text must parse. " 12" gives 12, while "12a" stops short of the end and
  // gives 0, as a negative number does.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
  return value;
}

}  // namespace quillo
