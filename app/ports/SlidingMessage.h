#pragma once
// A small notice that slides up at the bottom right of the screen, stays for
// a number of seconds and closes itself. It never takes the focus.
#include <QWidget>

namespace quillo {

class TSlidingMessage : public QWidget {
 public:
  TSlidingMessage(const QString& text, int seconds);
  // Shows a new notice; it deletes itself when it closes.
  static TSlidingMessage* Show(const QString& text, int seconds);
};

}  // namespace quillo
