/*
 * Installs the Qt text measurer and print-target port once per process, first registering the
 * default CJK font file and only warning if that fails. The function-local statics outlive every
 * later use of the ports.
 */
#include "report/qt/QtReportServices.h"

#include <QtGlobal>

#include "report/qt/QtPrintTarget.h"
#include "report/qt/QtTextMeasurer.h"
#include "report/qt/ReportFonts.h"

namespace quillo {

void InstallQtReportServices() {
  static QtTextMeasurer measurer;
  static QtPrintTargetPort printers;
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (!RegisterReportFonts()) qWarning("Report font %s could not be registered", kDefaultCjkFontFile);
  InstallPort<TTextMeasurer>(&measurer);
  InstallPort<TPrintTargetPort>(&printers);
}

}  // namespace quillo
