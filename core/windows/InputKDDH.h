#pragma once
// The first-waybill-number window TInputKDDHForm: before a waybill job
// prints on pre-printed forms the seller types the number of the first form
// in the printer, with the courier's fixed prefix and suffix. OK hands them
// to KDDHHead, KDDHStart and KDDHFoot; the printing road reads Accepted()
// after the window closed. Cancel still prints, without numbers.
#include <functional>
#include <string>
#include <string_view>

#include "dbengine/dataset/KelpTable.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;

class TInputKDDHFormState : public TFormState {
 public:
  explicit TInputKDDHFormState(TDataModule1& dm);

  TLabelState Label5{this, "Label5"};
  TLabelState Label6{this, "Label6"};
  TLabelState KDGSLab{this, "KDGSLab"};
  TLabelState Label3{this, "Label3"};
  TLabelState Label8{this, "Label8"};
  TEditState SKDDHEdit{this, "SKDDHEdit"};  // first in tab order, at most kSKDDHMaxLength characters
  TLabelState DigitsLab{this, "DigitsLab"};  // shown once a key was dropped from SKDDHEdit
  TEditState HeadEdit{this, "HeadEdit"};
  TEditState FootEdit{this, "FootEdit"};
  TLabelState Label2{this, "Label2"};  // "[定义]": the courier table, standing on CurKDGS
  TCheckBoxState CBLoadDH{this, "CBLoadDH"};
  TButtonState OKBtn{this, "OKBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};
  TKelpTable KDGSQ;  // kdgs, for the courier's prefix and suffix

  static constexpr int kSKDDHMaxLength = 16;
  static constexpr const char* kDigitsOnly = "快递单起始号只能输入数字，单号中的字母请填入运单号前缀或后缀";

  bool Accepted() const { return accepted_; }

  void FormShow() override;
  void FormClose() override;
  void CBLoadDHClick();
  // A key typed into SKDDHEdit: true when it goes into the edit. Enter
  // clicks OKBtn; only digits, "+", "-", "." and backspace pass. A dropped
  // key shows DigitsLab, so a letter never vanishes without a word.
  bool SKDDHEditKeyPress(char32_t key);
  void OKBtnClick();
  void Label2Click();

  // Asks the view to put the focus into a control.
  std::function<void(const std::string& control)> OnFocus;

  // True for every courier but "EMS"; an EMS number must read two letters or
  // digits, nine digits, two letters or digits.
  static bool ChkYDH(std::string_view courier, std::string_view number);

 private:
  void Focus(const std::string& control) {
    if (OnFocus) OnFocus(control);
  }
  TDataModule1& dm_;
  bool accepted_ = false;
};

}  // namespace quillo
