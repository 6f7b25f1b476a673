#pragma once
// Small pieces the scanning and batch windows build their widgets from: a
// widget with its control's name, and the key a key press stands for as the
// forms' key handlers see it (Enter as CR, backspace as BS, else the typed
// character; 0 for keys without text such as arrows).
#include <QKeyEvent>
#include <QWidget>

namespace quillo::scankit {

template <class W>
W* Named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

inline char32_t TypedKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return U'\r';
  if (key.key() == Qt::Key_Backspace) return U'\b';
  if (key.text().isEmpty()) return 0;
  return key.text().toUcs4().value(0);
}

inline bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

}  // namespace quillo::scankit
