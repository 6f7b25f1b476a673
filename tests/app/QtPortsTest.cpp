// The Qt side of the ports, offscreen: what the dialogs show and answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "app/AppTestSupport.h"
#include "app/ports/QtDialogs.h"
#include "app/ports/QtFileDialogs.h"
#include "app/ports/QtPorts.h"
#include "app/ports/QtProgress.h"
#include "app/ports/QtPrompts.h"
#include "app/ports/QtTimer.h"
#include "app/ports/SlidingMessage.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/Printers.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

using apptest::WaitUntil;
using apptest::WhenShown;

// Sorted, so the comparison does not depend on the order in which the box lays out its buttons.
QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  texts.sort();
  return texts;
}

TEST(QtPrompts, MessageBoxesFollowTheFlags) {
  struct Case {
    int flags;
    std::string caption;
    QStringList buttons;  // sorted
    QMessageBox::Icon icon;
    QString press;  // empty: Escape
    int result;
  };
  // 0x03 is the Win32 value of MB_YESNOCANCEL, given as a bare number here; it gives three
  // buttons. The empty caption in the first case is expected to produce the title "提示".
  const Case cases[] = {
      {MB_OK | MB_ICONINFORMATION, "", {"确定"}, QMessageBox::Information, "确定", IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, "删除", {"取消", "确定"}, QMessageBox::Question, "取消", IDCANCEL},
      {MB_OKCANCEL, "提示", {"取消", "确定"}, QMessageBox::NoIcon, "", IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, "提示", {"否", "是"}, QMessageBox::Warning, "是", IDYES},
      {MB_YESNO, "提示", {"否", "是"}, QMessageBox::NoIcon, "", IDNO},
      {0x03 | MB_ICONERROR, "提示", {"取消", "否", "是"}, QMessageBox::Critical, "否", IDNO},
  };
  QtPrompts prompts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon{};
    Qt::TextFormat format{};
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      buttons = ButtonTexts(box);
      icon = box->icon();
      format = box->textFormat();
      for (QAbstractButton* b : box->buttons()) {
        // Presses the button whose text matches. When press is empty no button matches, so the box
        // is rejected as Escape would reject it.
        if (b->text() == c.press) return b->click();
      }
      box->reject();
    });
    // The text contains markup, yet the box must use plain text, so the tags are shown as written
    // rather than rendered.
    EXPECT_EQ(prompts.MessageBox("<b>订单</b>", c.caption, c.flags), c.result);
    EXPECT_EQ(title, QString::fromStdString(c.caption.empty() ? "提示" : c.caption));
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(format, Qt::PlainText);
  }
}

// A masked query uses password echo and the given length limit, and on accept it writes the typed
// text into value and returns true. On reject it returns false and leaves value as it was, even
// though "typed" was set in the dialog.
TEST(QtPrompts, InputDialogMasksLimitsAndAnswers) {
  QtPrompts prompts;
  std::string value = "start";
  QString ok, cancel, title, label;
  int maxLength = 0;
  QLineEdit::EchoMode echo{};
  WhenShown<QInputDialog>([&](QInputDialog* dialog) {
    ok = dialog->okButtonText();
    cancel = dialog->cancelButtonText();
    title = dialog->windowTitle();
    label = dialog->labelText();
    QLineEdit* edit = dialog->findChild<QLineEdit*>();
    maxLength = edit->maxLength();
    echo = edit->echoMode();
    dialog->setTextValue("secret");
    dialog->accept();
  });
  EXPECT_TRUE(prompts.InputQuery("删除确认", "请输入删除密码:", true, 255, value));
  EXPECT_EQ(value, "secret");
  EXPECT_EQ(ok, "确认(&O)");
  EXPECT_EQ(cancel, "取消(&C)");
  EXPECT_EQ(title, "删除确认");
  EXPECT_EQ(label, "请输入删除密码:");
  EXPECT_EQ(maxLength, 255);
  EXPECT_EQ(echo, QLineEdit::Password);

  WhenShown<QInputDialog>([&](QInputDialog* dialog) {
    echo = dialog->findChild<QLineEdit*>()->echoMode();
    dialog->setTextValue("typed");
    dialog->reject();
  });
  EXPECT_FALSE(prompts.InputQuery("输入寄件人标识", "如：寄件人地址二", false, 255, value));
  EXPECT_EQ(value, "secret");
  EXPECT_EQ(echo, QLineEdit::Normal);
}

TEST(QtFileDialogs, FiltersAndDefaultExtension) {
  // Each "description|pattern" pair becomes "description (pattern)". The pattern replaces any
  // parenthesised part of the description, so "(*.xls)" shows as "(*.XLS)". Patterns split by ';'
  // become space-separated, an unpaired last entry is dropped, and an empty string gives no
  // filters.
  EXPECT_EQ(QtNameFilters("快递单模板文件(*.bck)|*.bck"), QStringList{"快递单模板文件 (*.bck)"});
  EXPECT_EQ(QtNameFilters("Microsoft Excel(*.xls)|*.XLS|所有文件|*.*"),
            (QStringList{"Microsoft Excel (*.XLS)", "所有文件 (*.*)"}));
  EXPECT_EQ(QtNameFilters("图片|*.png;*.jpg|unpaired"), QStringList{"图片 (*.png *.jpg)"});
  EXPECT_TRUE(QtNameFilters("").isEmpty());

  testing::TempFolder folder;
  apptest::WriteFile(folder / "a.bck", "x");
  QtFileDialogs dialogs;
  // The fourth field becomes the dialog's default suffix.
  TFileDialog open{"", "快递单模板文件(*.bck)|*.bck", 1, "bck", folder.str(), ""};
  QStringList filters;
  QString suffix;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    dialog->selectFile(QString::fromStdString(folder / "a.bck"));
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(dialogs.Execute(TFileDialogKind::Open, open));
  EXPECT_EQ(open.fileName, folder / "a.bck");
  EXPECT_EQ(filters, QStringList{"快递单模板文件 (*.bck)"});
  EXPECT_EQ(suffix, "bck");

  // The leading dot of ".txt" is dropped from the suffix. A cancelled save returns false and
  // leaves fileName as "log".
  TFileDialog save{"", "文本文件(*.txt)|*.txt", 1, ".txt", folder.str(), "log"};
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    suffix = dialog->defaultSuffix();
    dialog->reject();
  });
  EXPECT_FALSE(dialogs.Execute(TFileDialogKind::Save, save));
  EXPECT_EQ(save.fileName, "log");
  EXPECT_EQ(suffix, "txt");
}

TEST(QtFileDialogs, OpenInTheProgramFolderThenWhereThatKindOfFileWasLastChosen) {
  testing::TempFolder program, other;
  std::filesystem::create_directories(other / "sub");
  apptest::WriteFile(other / "sub/a.bck", "x");
  // The environment variable sets the program folder that StartFolder uses; it is removed at the
  // end so other tests do not see it.
  qputenv("QUILLO_PROGRAM_DIR", QByteArray::fromStdString(program.str()));
  QtFileDialogs dialogs;
  const TFileDialog templates{"", "快递单模板文件(*.bck)|*.bck", 1, "bck", "", ""};
  const TFileDialog texts{"", "文本文件(*.txt)|*.txt", 1, "txt", "", ""};
  const QString programFolder = QString::fromStdString(program.str() + "/");
  EXPECT_EQ(dialogs.StartFolder(templates), programFolder);

  TFileDialog open = templates;
  QString shownIn;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    shownIn = dialog->directory().absolutePath() + "/";
    dialog->selectFile(QString::fromStdString(other / "sub/a.bck"));
    static_cast<QDialog*>(dialog)->accept();
  });
  ASSERT_TRUE(dialogs.Execute(TFileDialogKind::Open, open));
  EXPECT_EQ(shownIn, programFolder);
  // The folder of the chosen file is remembered for each filter, so templates now start there
  // while text files still start in the program folder.
  EXPECT_EQ(dialogs.StartFolder(templates), QString::fromStdString(other / "sub"));
  EXPECT_EQ(dialogs.StartFolder(texts), programFolder);
  // A folder or a full name of the caller's comes first.
  TFileDialog named = templates;
  named.fileName = other / "b.bck";
  EXPECT_EQ(dialogs.StartFolder(named), QString::fromStdString(other.str()));
  // Files the seller keeps start in the documents folder, not beside the database.
  TFileDialog exported = texts;
  exported.inDocuments = true;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when there is no documents folder.
  EXPECT_EQ(dialogs.StartFolder(exported), QDir(documents).exists() ? documents : QDir::homePath());
  EXPECT_NE(dialogs.StartFolder(exported), programFolder);
  qunsetenv("QUILLO_PROGRAM_DIR");
}

// The Qt ports are installed for the life of TQtPorts, and the ports that were installed before
// come back afterwards. With no dialog or printer port left, Printers throws, and the clipboard
// falls back to the memory one.
TEST(QtPorts, InstalledForTheirLifeThenPutBack) {
  ScriptedPrompts scripted;
  ScopedPromptPort port(scripted);
  {
    TQtPorts ports;
    EXPECT_NE(dynamic_cast<QtPrompts*>(&Prompts()), nullptr);

    Clipboard().SetAsText("KVSOFTIE9S页面");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("KVSOFTIE9S页面"));
    EXPECT_EQ(Clipboard().AsText(), "KVSOFTIE9S页面");
    Clipboard().Clear();
    EXPECT_EQ(Clipboard().AsText(), "");

    // crHourGlass maps to Qt's wait cursor and crSQLWait to the busy cursor. crDefault leaves no
    // override cursor, even after two cursors were set in a row.
    SetScreenCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetScreenCursor(crSQLWait);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    SetScreenCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_NE(dynamic_cast<QtTimer*>(CreateTimer().get()), nullptr);

    EXPECT_NE(dynamic_cast<QtDialogs*>(InstalledPort<DialogPort>()), nullptr);
    EXPECT_NE(dynamic_cast<QtProgress*>(&Progress()), nullptr);
    // The print service's printers, whatever this machine has; the default is one of them.
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    // The printer port must list exactly the names that Qt's printer info reports, in the same
    // order.
    EXPECT_EQ(Printers().PrinterNames(), names);
    const std::string defaultPrinter = Printers().DefaultPrinter();
    EXPECT_TRUE(defaultPrinter.empty() || PrinterInstalled(Printers(), defaultPrinter)) << defaultPrinter;
  }
  EXPECT_EQ(&Prompts(), &scripted);
  EXPECT_EQ(InstalledPort<DialogPort>(), nullptr);
  EXPECT_EQ(dynamic_cast<QtProgress*>(&Progress()), nullptr);
  EXPECT_THROW(Printers(), std::logic_error);
  EXPECT_NE(dynamic_cast<TMemoryClipboard*>(&Clipboard()), nullptr);
  EXPECT_EQ(dynamic_cast<QtTimer*>(CreateTimer().get()), nullptr);
}

// A 1-interval timer must not tick while disabled. Once enabled, its first tick throws; the guard
// turns the exception into a message through the prompt port, and ticking goes on to reach three.
TEST(QtTimer, TicksFromTheLoopThroughTheGuard) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("tick failed");
  QtTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    if (++ticks == 1) throw std::runtime_error("tick failed");
  };
  timer.SetInterval(1);
  // A tick seen while the timer is still disabled fails here.
  EXPECT_FALSE(WaitUntil([&] { return ticks > 0; }, 50)) << "ticked while disabled";
  timer.SetEnabled(true);
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  EXPECT_TRUE(prompts.AllAnswered());
}

TEST(SlidingMessage, ShowsWithoutTakingTheFocusAndCloses) {
  QWidget main;
  main.show();
  main.activateWindow();
  // Show returns the message already visible. The QPointer turns null once the window is deleted,
  // which is how the wait below sees that it closed.
  QPointer<TSlidingMessage> message = TSlidingMessage::Show("沃岚网店管理系统提醒您：有新版本", 1);
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->testAttribute(Qt::WA_ShowWithoutActivating));
  // The main window keeps the activation; the message never becomes the active window.
  EXPECT_NE(QApplication::activeWindow(), message.data());
  EXPECT_TRUE(WaitUntil([&] { return message.isNull(); })) << "never closed";
}

}  // namespace
}  // namespace quillo
