/*
 * Registers Qt windows as the report engine's preview, print dialog and designer ports; each port
 * opens its window modally over the active window and returns when it closes.
 */
#include "report/ui/ReportWindows.h"

#include <QApplication>

#include "report/PrintPorts.h"
#include "report/ui/ReportDesignerForm.h"
#include "report/ui/ReportPreviewForm.h"
#include "report/ui/ReportPrintDialog.h"

namespace quillo {
namespace {

class QtPreviewPort : public TPreviewPort {
 public:
  void Show(TReportPreview& preview) override {
    TReportPreviewForm form(preview, QApplication::activeWindow());
    form.exec();
  }
};

class QtDesignerPort : public TDesignerPort {
 public:
  void Design(TReportDesignSession& session) override {
    TReportDesignerForm form(session, QApplication::activeWindow());
    form.exec();
  }
};

}  // namespace

void InstallReportWindows() {
  // Function-local statics outlive every call, so the installed pointers stay valid; a repeat call
  // installs the same objects again.
  static QtPreviewPort preview;
  static QtPrintDialogPort dialog;
  static QtDesignerPort designer;
  InstallPort<TPreviewPort>(&preview);
  InstallPort<TPrintDialogPort>(&dialog);
  InstallPort<TDesignerPort>(&designer);
}

}  // namespace quillo
