/*
 * Builds the update-server chooser by hand, at fixed positions taken from TselserverForm's
 * constants: a banner, a note, and the OK and close buttons. The radio buttons are not made here.
 * The form calls OnServerButtonMade for each server state, and this view makes the widget at
 * RadioTop(n) and ties it to that state in both directions. The destructor removes the callback.
 */
#include "app/ui/selserver.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/QtText.h"
#include "app/forms/selserver.h"

namespace quillo {
namespace {

// Creates a child widget of type W with the given object name and fixed geometry; the parent owns
// it.
template <class W>
W* Placed(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* w = new W(parent);
  w->setObjectName(name);
  w->setGeometry(left, top, width, height);
  return w;
}

}  // namespace

TselserverView::TselserverView(TselserverForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(TselserverForm::kWidth, TselserverForm::kHeight);
  // The banner across the top, white as the program's banners are.
  auto* banner = Placed<QLabel>(this, "Label1", 0, 0, TselserverForm::kWidth, 40);
  banner->setAutoFillBackground(true);
  banner->setStyleSheet("background: white; font-weight: bold; padding-left: 12px;");
  auto* note = Placed<QLabel>(this, "Label2", 12, TselserverForm::kHeight - 76, TselserverForm::kWidth - 24, 20);
  note->setStyleSheet("color: #800000;");
  Placed<QPushButton>(this, "BitBtn1", TselserverForm::kWidth - 180, TselserverForm::kHeight - 40, 75, 27)
      ->setDefault(true);
  Placed<QPushButton>(this, "CloseBtn", TselserverForm::kWidth - 95, TselserverForm::kHeight - 40, 75, 27);

  form_.OnServerButtonMade = [this](TRadioButtonState& state, int n) {
    auto* button = new QRadioButton(Q(state.Caption()), this);
    button->setObjectName(QString::fromStdString(state.Name()));
    button->setGeometry(TselserverForm::kRadioLeft, TselserverForm::RadioTop(n), TselserverForm::kRadioWidth,
                        TselserverForm::kRadioHeight);
    button->setChecked(state.Checked());
    button->show();
    // The buttons' states exclude each other; the widgets follow the state.
    connect(button, &QRadioButton::toggled, this, [&state](bool on) {
      // Only switching on is reported to the state; a button turns off only as the result of
      // another one turning on.
      if (on) state.SetChecked(true);
    });
    // The QPointer keeps the observer away from a button already destroyed with the dialog.
    // setChecked with an unchanged value emits no toggled signal, so the two directions do not
    // loop.
    state.Observe([button = QPointer<QRadioButton>(button), &state](TControlState&, TStateChange what) {
      if (what == TStateChange::Value && button) button->setChecked(state.Checked());
    });
  };
}

TselserverView::~TselserverView() { form_.OnServerButtonMade = nullptr; }

}  // namespace quillo
