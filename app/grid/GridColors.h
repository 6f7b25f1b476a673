#pragma once
// The platform's colours in Qt: own colours as they are, system colours
// from the application's palette.
#include <QApplication>
#include <QColor>
#include <QPalette>

#include "platform/controls/Color.h"

namespace quillo {

inline QColor ToQColor(TColor c) {
  if (!IsSystemColor(c)) return QColor(RedOf(c), GreenOf(c), BlueOf(c));
  const QPalette palette = QApplication::palette();
  switch (c) {
    case clWindow: return palette.color(QPalette::Base);
    case clBtnFace: return palette.color(QPalette::Button);
    default: return palette.color(QPalette::Window);  // the menu bar and other frames
  }
}

}  // namespace quillo
