/*
 * Builds a frameless, always-on-top tool window holding a plain-text label, with a timer that
 * closes it. Show starts the window at the screen's bottom edge and animates its position up to
 * the corner.
 */
#include "app/ports/SlidingMessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace quillo {

TSlidingMessage::TSlidingMessage(const QString& text, int seconds)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
  setObjectName("SlidingMessage");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  auto* label = new QLabel(text, this);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addWidget(label);
  setStyleSheet("TSlidingMessage, QWidget#SlidingMessage { background: #fffbe6; border: 1px solid #c8b46e; }");
  setFixedWidth(300);
  adjustSize();
  // Negative seconds count as 0, which closes the notice on the next pass of the event loop.
  QTimer::singleShot(std::max(seconds, 0) * 1000, this, &QWidget::close);
}

TSlidingMessage* TSlidingMessage::Show(const QString& text, int seconds) {
  auto* message = new TSlidingMessage(text, seconds);
  const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 800, 600);
  // The notice is inset 8 pixels from the corner. In an area ending at 1919,1039, a 300 by 60
  // notice has its top left at 1611,971.
  const QPoint shown(area.right() - message->width() - 8, area.bottom() - message->height() - 8);
  message->move(shown.x(), area.bottom());
  message->show();
  // Parented to the notice and deleted when it stops, so an early close takes the animation with
  // it.
  auto* slide = new QPropertyAnimation(message, "pos", message);
  slide->setDuration(400);
  slide->setStartValue(QPoint(shown.x(), area.bottom()));
  slide->setEndValue(shown);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
  return message;
}

}  // namespace quillo
