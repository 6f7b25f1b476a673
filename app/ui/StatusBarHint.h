#pragma once
// A status-bar panel that shows the hint (tool tip) of the control under the
// mouse in one window, and nothing when the control has none or the mouse
// leaves it. Watches the application's enter and leave events for as long
// as it lives.
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace quillo {

class TStatusBarHint : public QObject {
 public:
  // window: whose controls' hints show; panel: where they show.
  TStatusBarHint(QWidget& window, QLabel& panel);
  ~TStatusBarHint() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QLabel& panel_;
  QPointer<QWidget> shown_;  // the control whose hint shows
};

}  // namespace quillo
