#pragma once
// The one binder between a form's control states and the widgets of its
// window: each control is bound to the widget whose objectName is the
// control's name, both ways. What code writes into a state shows at once;
// what the user types, picks or ticks goes into the state; clicks run the
// form's click handlers through the handler guard. Enabled, Visible and
// Caption follow the state; a state without a caption takes the one the
// window's layout gives. The form's caption is the window title.
//
// Widget kinds: edits QLineEdit (a password edit echoes as a password),
// memos QPlainTextEdit, notebooks QStackedWidget or QTabWidget (its pages in order), lists QComboBox,
// check boxes QCheckBox, radio buttons QRadioButton (their groups are the
// states'), pickers QDateTimeEdit, labels QLabel, buttons any other
// QAbstractButton, grids TDBGridEh and navigators TDBNavPlusWidget (bound to
// their state through their Bind), list views QTableWidget (the first column
// holds the check box; a click on a row selects it, then runs the handler).
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/FormState.h"

namespace quillo {

class TFormBinder {
 public:
  // Binds every control of form that has a widget of its name under root.
  // The states must outlive the binder; widgets may go first.
  TFormBinder(TFormState& form, QWidget& root);
  ~TFormBinder();
  TFormBinder(const TFormBinder&) = delete;
  TFormBinder& operator=(const TFormBinder&) = delete;

  // One line per control of form without exactly one widget of the matching
  // kind under root ("NameEdit: no widget", "IECCB2: QLineEdit, not a check
  // box"); empty when every control has its widget.
  static std::vector<std::string> CheckWidgets(const TFormState& form, const QWidget& root);

  struct TBinding;

 private:
  TFormState& form_;
  QPointer<QWidget> window_;
  int formObserver_ = 0;
  std::vector<std::unique_ptr<TBinding>> bindings_;
};

}  // namespace quillo
