#pragma once
// The application object: an exception that escapes an event handler not
// wrapped by the guard is caught here, shown like the guard shows it, and the
// event loop goes on.
#include <QApplication>

namespace quillo {

class QuilloApplication : public QApplication {
 public:
  QuilloApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillo
