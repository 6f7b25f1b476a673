#include "app/ui/UserWindows.h"

#include <QLayout>

#include "app/forms/UserSet.h"
#include "ui_LoginUser.h"
#include "ui_UserSet.h"

namespace quillo {
namespace {

void FixedDialog(QDialog* d) {
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

TLoginUserView::TLoginUserView(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::LoginUserForm>()) {
  ui_->setupUi(this);
  FixedDialog(this);
}

TLoginUserView::~TLoginUserView() = default;

TUserSetView::TUserSetView(TUserSetForm& form, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::UserSetForm>()), form_(form), formAction_(form.DBNavPlus1.BeforeAction) {
  ui_->setupUi(this);
  FixedDialog(this);
  // 增加 puts the focus into the user-name edit.
  QLineEdit* name = ui_->DBEdit1;
  form.DBNavPlus1.BeforeAction = [this, name](TNavigateBtn button) {
    if (formAction_) formAction_(button);
    if (button == nbInsert) name->setFocus();
  };
}

TUserSetView::~TUserSetView() { form_.DBNavPlus1.BeforeAction = formAction_; }

}  // namespace quillo
