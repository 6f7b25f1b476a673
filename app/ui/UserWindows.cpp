/*
 * Two views built from designer forms, each wrapping its form's navigator hook. The constructor
 * saves the form's BeforeAction and installs a wrapper that runs the saved action first and then,
 * after an insert, focuses the name edit. The destructor puts the saved action back, so the
 * wrapper never outlives the edit it points to.
 */
#include "app/ui/UserWindows.h"

#include <QLayout>
#include <QLineEdit>

#include "app/forms/LoginUser.h"
#include "app/forms/UserSet.h"
#include "ui_LoginUser.h"
#include "ui_UserSet.h"

namespace quillo {
namespace {

// Must run after setupUi, which creates the layout it dereferences.
void FixedDialog(QDialog* d) {
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// 增加 puts the focus into the window's name edit; the form's own action
// runs first and is put back when the view goes.
void FocusOnInsert(TDBNavPlus& navigator, const std::function<void(TNavigateBtn)>& formAction, QLineEdit* name) {
  // The form's action is captured by copy; a null action is skipped.
  navigator.BeforeAction = [formAction, name](TNavigateBtn button) {
    if (formAction) formAction(button);
    // The focus comes after the form's own action, so the new record already exists.
    if (button == nbInsert) name->setFocus();
  };
}

}  // namespace

TLoginUserView::TLoginUserView(TLoginUserForm& form, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::LoginUserForm>()), form_(form), formAction_(form.DBNavPlus1.BeforeAction) {
  ui_->setupUi(this);
  FixedDialog(this);
  FocusOnInsert(form.DBNavPlus1, formAction_, ui_->NameEdit);
}

TLoginUserView::~TLoginUserView() { form_.DBNavPlus1.BeforeAction = formAction_; }

TUserSetView::TUserSetView(TUserSetForm& form, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::UserSetForm>()), form_(form), formAction_(form.DBNavPlus1.BeforeAction) {
  ui_->setupUi(this);
  FixedDialog(this);
  FocusOnInsert(form.DBNavPlus1, formAction_, ui_->DBEdit1);
}

TUserSetView::~TUserSetView() { form_.DBNavPlus1.BeforeAction = formAction_; }

}  // namespace quillo
