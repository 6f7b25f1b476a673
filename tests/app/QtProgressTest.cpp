// The progress window through the progress port, offscreen: what it shows,
// that it keeps the other windows from input, that each step lets events
// run, and the stop button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/ports/QtProgress.h"
#include "app/ports/ProgressWindow.h"

namespace quillo {
namespace {

TEST(QtProgress, ShowsStepsAndStops) {
  QtProgress progress;
  progress.ShowProgress(TProgressWindow{"正在导出数据文件", "请稍候...", 10, true});
  TProgressDialog* window = progress.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "正在导出数据文件");
  EXPECT_EQ(window->Prompt()->text(), "请稍候...");
  EXPECT_EQ(window->findChild<QProgressBar*>()->maximum(), 10);
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);  // the other windows take no input
  EXPECT_EQ(QApplication::activeModalWidget(), window);

  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  progress.UpdateProgress(4);
  EXPECT_TRUE(ran);  // the step let pending events run
  EXPECT_EQ(window->Position(), 4);
  progress.SetProgressTitle("同步订单1001...");
  EXPECT_EQ(window->windowTitle(), "同步订单1001...");

  QTest::keyClick(window, Qt::Key_Escape);  // as the stop button
  EXPECT_TRUE(progress.ProgressStopped());
  EXPECT_FALSE(window->isVisible());
  progress.UpdateProgress(5);  // the caller has not looked yet: the window stays closed
  EXPECT_FALSE(window->isVisible());

  // Without a stop button nothing closes it but the code.
  progress.ShowProgress("正在对数据进行整理", 100);
  EXPECT_FALSE(progress.ProgressStopped());
  EXPECT_TRUE(window->StopButton()->isHidden());
  EXPECT_TRUE(window->Prompt()->isHidden());
  window->close();
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  progress.HideProgress();
  EXPECT_FALSE(window->isVisible());
  progress.UpdateProgress(30);  // a step shows it again
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Position(), 30);
  progress.HideProgress();
}

}  // namespace
}  // namespace quillo
