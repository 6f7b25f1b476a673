#include "app/ui/StatusBarHint.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace quillo {

TStatusBarHint::TStatusBarHint(QWidget& window, QLabel& panel) : QObject(&panel), window_(window), panel_(panel) {
  qApp->installEventFilter(this);
}

TStatusBarHint::~TStatusBarHint() { qApp->removeEventFilter(this); }

bool TStatusBarHint::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Enter && type != QEvent::Leave) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &window_) return false;
  if (type == QEvent::Enter) {
    // Entering a child also enters its parents first; the innermost wins.
    shown_ = widget;
    panel_.setText(widget->toolTip());
  } else if (widget == shown_) {
    // Back on the parent, whose own hint shows again.
    QWidget* parent = widget->parentWidget();
    shown_ = parent && parent->window() == &window_ ? parent : nullptr;
    panel_.setText(shown_ ? shown_->toolTip() : QString());
  }
  return false;
}

}  // namespace quillo
