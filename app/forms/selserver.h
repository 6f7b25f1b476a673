#pragma once
// TselserverForm ("选择服务器"): the update servers as radio buttons made when
// the window shows, one per address of the server list, the first checked;
// OK hands back the checked one's address.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/FormState.h"

namespace quillo {

class TselserverForm : public TFormState {
 public:
  static constexpr int kWidth = 320, kHeight = 197;
  static constexpr const char* kRadioGroup = "servers";
  // Where the n-th radio button (from 1) stands.
  static constexpr int kRadioLeft = 88, kRadioWidth = 140, kRadioHeight = 17;
  static constexpr int RadioTop(int n) { return n * 24 + 40; }

  // serverList: the base addresses, each followed by ";".
  explicit TselserverForm(std::string serverList);
  ~TselserverForm() override;

  TLabelState Label1{this, "Label1"};  // banner: 选择服务器进行升级
  TLabelState Label2{this, "Label2"};  // 如果某一服务器升级失败，请换个服务器升级。
  TButtonState BitBtn1{this, "BitBtn1"};  // 确定
  TButtonState CloseBtn{this, "CloseBtn"};  // 取消

  void FormCreate();
  void FormShow() override;
  void BitBtn1Click();
  void FormClose() override;

  // The radio buttons made by the last show, in order.
  const std::vector<std::unique_ptr<TRadioButtonState>>& ServerButtons() const { return buttons_; }
  // The address chosen with OK; empty when none was.
  const std::string& ChosenAddress() const { return chosen_; }
  // The view makes a widget for each radio button as FormShow makes it.
  std::function<void(TRadioButtonState&, int n)> OnServerButtonMade;

 private:
  std::string serverList_;
  std::vector<std::unique_ptr<TRadioButtonState>> buttons_;
  std::vector<std::string> addresses_;
  std::string chosen_;
};

}  // namespace quillo
