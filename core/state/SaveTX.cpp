/*
 * Builds the duplicate-order prompt and ties its four answers to the integers kept in the settings
 * file: each radio button's Tag is its answer number. FormShow checks the stored preference,
 * OKBtnClick writes the checked answer back when SetDefCBox is ticked, and the caller reads
 * CheckedAnswer after the dialog closes.
 */
#include "core/state/SaveTX.h"

#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

constexpr const char* kSection = "WK2";
constexpr const char* kPreferredKey = "SaveTX";
constexpr int kDoNotSave = 3;

}  // namespace

TSaveTXFormState::TSaveTXFormState(std::string settingsFile)
    : TFormState("TSaveTXForm"), settingsFile_(std::move(settingsFile)) {
  SetCaption("保存提示");
  RB1.SetCaption("保存为新的记录，快递单信息可能重复");
  RB2.SetCaption("覆盖相同的记录，将覆盖相同的订单号记录");
  RB3.SetCaption("不保存该记录，此时仍可进行打印");
  RB4.SetCaption("不更新该记录，并定位到相同订单号的记录");
  int tag = 0;
  // Tags run 1-4 in the order RB1..RB4, and all three methods below find buttons by these tags.
  for (TRadioButtonState* answer : {&RB1, &RB2, &RB3, &RB4}) answer->Tag = ++tag;
  RB3.SetChecked(true);
  SetDefCBox.SetCaption("将该选项设为默认");
  OKBtn.SetCaption("确定");
  SetOnClick("OKBtn", [this] { OKBtnClick(); });
}

void TSaveTXFormState::FormShow() {
  // A missing key reads as 3, so RB3 is checked.
  const int preferred = TIniFile(settingsFile_).ReadInteger(kSection, kPreferredKey, kDoNotSave);
  for (TRadioButtonState* answer : {&RB1, &RB2, &RB3, &RB4})
    if (answer->Tag == preferred) answer->SetChecked(true);
}

void TSaveTXFormState::OKBtnClick() {
  if (SetDefCBox.Checked()) {
    for (const TRadioButtonState* answer : {&RB1, &RB2, &RB3, &RB4})
      if (answer->Checked()) {
        TIniFile(settingsFile_).WriteInteger(kSection, kPreferredKey, answer->Tag);
        break;
      }
  }
  SetModalResult(mrOk);
}

int TSaveTXFormState::CheckedAnswer() const {
  for (const TRadioButtonState* answer : {&RB1, &RB2, &RB3, &RB4})
    if (answer->Checked()) return answer->Tag;
  return kDoNotSave;
}

}  // namespace quillo
