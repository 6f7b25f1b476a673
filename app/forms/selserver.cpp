/*
 * Builds the server-choice window. The constructor sets the captions and wires the two buttons.
 * Each show splits the server list at ';' into one radio button and one address per entry. OK
 * copies the first checked button's address into chosen_ and closes with mrOk.
 */
#include "app/forms/selserver.h"

#include "app/forms/ChineseNumerals.h"

namespace quillo {

TselserverForm::TselserverForm(std::string serverList)
    : TFormState("TselserverForm"), serverList_(std::move(serverList)) {
  SetCaption("选择服务器");
  Label1.SetCaption("选择服务器进行升级");
  Label2.SetCaption("如果某一服务器升级失败，请换个服务器升级。");
  BitBtn1.SetCaption("确定");
  CloseBtn.SetCaption("取消");
  SetOnClick("BitBtn1", [this] { BitBtn1Click(); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  FormCreate();
}

TselserverForm::~TselserverForm() {
  // The buttons unregister from the form while it is still whole.
  buttons_.clear();
}

void TselserverForm::FormCreate() { addresses_.clear(); }

void TselserverForm::FormShow() {
  chosen_.clear();
  buttons_.clear();
  addresses_.clear();
  std::string text = serverList_;
  // A list "a;b;" yields buttons n = 1 and 2, and text after the last ';' makes no button.
  for (int n = 1;; ++n) {
    const std::size_t end = text.find(';');
    if (end == std::string::npos) break;
    auto button = std::make_unique<TRadioButtonState>(this, "RadioButton" + std::to_string(n), kRadioGroup);
    button->SetCaption("在线升级服务器" + NumberToChineseNumerals(std::to_string(n)));
    button->SetChecked(n == 1);
    addresses_.push_back(text.substr(0, end));
    text.erase(0, end + 1);
    buttons_.push_back(std::move(button));
    if (OnServerButtonMade) OnServerButtonMade(*buttons_.back(), n);
  }
}

void TselserverForm::BitBtn1Click() {
  // buttons_ and addresses_ grow together in FormShow, so index i pairs them; with none checked
  // chosen_ stays empty yet the result is still mrOk.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->Checked()) {
      chosen_ = addresses_[i];
      break;
    }
  }
  SetModalResult(mrOk);
}

void TselserverForm::FormClose() { addresses_.clear(); }

}  // namespace quillo
