#pragma once
// THandHBForm, the merge window of the order list: the view of
// THandHBFormState (core/orderlist/HandHB.h); the binder binds its controls.
#include <QDialog>

namespace quillo {

class THandHBForm : public QDialog {
 public:
  explicit THandHBForm(QWidget* parent = nullptr);
};

}  // namespace quillo
