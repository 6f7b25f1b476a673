// The report windows' tests run with one QApplication on the offscreen
// platform and the Qt report services installed, as the program has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include "report/qt/QtReportServices.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  quillo::InstallQtReportServices();
  return RUN_ALL_TESTS();
}
