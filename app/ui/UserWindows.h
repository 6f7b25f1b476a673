#pragma once
// The views of the program users window (TLoginUserForm) and the
// marketplace accounts window (TUserSetForm), built from
// resources/ui/LoginUser.ui and UserSet.ui. The dialog port binds each to
// its form and runs it.
#include <QDialog>
#include <functional>
#include <memory>

#include "platform/data/DBNavPlus.h"

namespace Ui {
class LoginUserForm;
class UserSetForm;
}  // namespace Ui

namespace quillo {

class TLoginUserForm;
class TUserSetForm;

class TLoginUserView : public QDialog {
 public:
  TLoginUserView(TLoginUserForm& form, QWidget* parent = nullptr);
  ~TLoginUserView() override;

 private:
  std::unique_ptr<Ui::LoginUserForm> ui_;
  TLoginUserForm& form_;
  std::function<void(TNavigateBtn)> formAction_;  // the form's own, put back when the view goes
};

class TUserSetView : public QDialog {
 public:
  TUserSetView(TUserSetForm& form, QWidget* parent = nullptr);
  ~TUserSetView() override;

 private:
  std::unique_ptr<Ui::UserSetForm> ui_;
  TUserSetForm& form_;
  std::function<void(TNavigateBtn)> formAction_;  // the form's own, put back when the view goes
};

}  // namespace quillo
