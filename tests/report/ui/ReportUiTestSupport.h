#pragma once
// Helpers of the report window tests: the ports a window talks to, set up
// as scripted fakes, a small prepared document, widgets found by name, and
// a screenshot of a window when QUILLO_SCREENSHOTS names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ports/PromptPort.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedPrompts.h"
#include "report/ReportTestSupport.h"

namespace quillo::uitest {

template <class W>
W* Named(QWidget& window, const char* name) {
  W* widget = window.findChild<W*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// A prepared page with one text item per line of texts, 8 mm apart.
inline TPreparedPage TextPage(const std::vector<std::string>& texts) {
  TPreparedPage page;
  page.width = 230;
  page.height = 127;
  for (size_t i = 0; i < texts.size(); ++i) {
    TPreparedItem item;
    item.kind = TObjectKind::Text;
    item.name = "Memo" + std::to_string(i + 1);
    item.x = 10;
    item.y = 10 + 8 * double(i);
    item.w = 120;
    item.h = 6;
    item.lines = {texts[i]};
    item.lineHeight = 5;
    item.font.size = 12;
    page.items.push_back(item);
  }
  return page;
}

// Runs action once the next modal window is up (QDialog::exec), on that window.
inline void WhenModal(std::function<void(QWidget&)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(*modal);
    }
  });
  timer->start();
}

inline void Screenshot(QWidget& window, const std::string& name) {
  const QByteArray folder = qgetenv("QUILLO_SCREENSHOTS");
  if (folder.isEmpty()) return;
  window.grab().save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

// The print fixture's fakes plus scripted prompts and file dialogs.
class WindowFixture : public reporttest::PrintFixture {
 protected:
  WindowFixture() : scopedPrompts_(prompts_), scopedFiles_(files_) {}
  ScriptedPrompts prompts_;
  ScriptedFileDialogs files_;

 private:
  ScopedPromptPort scopedPrompts_;
  ScopedPort<FileDialogPort> scopedFiles_;
};

}  // namespace quillo::uitest
