/*
 * Test doubles for the print ports, each driven by a queue filled in advance. The dialog takes one
 * scripted answer per Execute. The printer's targets append jobs and pages to their
 * RecordingPrinter and can be made to throw at a chosen page. The preview takes how many times to
 * press print, and the designer takes the next scripted action.
 */
#include "report/testing/ReportPortFakes.h"

namespace quillo {

ScriptedPrintDialog& ScriptedPrintDialog::ExpectOk(std::function<void(TPrintJobSettings&)> edit) {
  // A missing edit becomes a no-op callable, so OK is always a present value, distinct from the
  // nullopt that means cancel.
  answers_.push_back(edit ? std::move(edit) : [](TPrintJobSettings&) {});
  return *this;
}

ScriptedPrintDialog& ScriptedPrintDialog::ExpectCancel() {
  answers_.push_back(std::nullopt);
  return *this;
}

bool ScriptedPrintDialog::Execute(TPrintJobSettings& settings, int /*pageCount*/) {
  // Settings are recorded as the dialog received them, before the answer edits them.
  shown_.push_back(settings);
  if (answers_.empty()) throw std::logic_error("print dialog shown without an expected answer");
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  if (!answer) return false;
  (*answer)(settings);
  return true;
}

class RecordingTarget : public TPrintTarget {
 public:
  explicit RecordingTarget(RecordingPrinter& printer) : printer_(printer) {}
  void BeginDoc(const std::string& title, const TPrintJobSettings& settings) override {
    printer_.jobs_.push_back({title, settings, {}, false, false});
  }
  void BeginPage(const TPreparedPage&) override {}
  void DrawPage(const TPreparedReport& report, const TPreparedPage& page, double offsetLeft, double offsetTop,
                bool printBackground) override {
    // The counter runs across all jobs and rises only after a page passes this check, so
    // FailAtPage(3) throws on the fourth page handed overall.
    if (printer_.failAt_ >= 0 && printer_.handed_ == printer_.failAt_) throw std::runtime_error("printer failed");
    ++printer_.handed_;
    // The index comes from the page's address within the report's page vector, so page must be an
    // element of report.Pages().
    const int index = int(&page - report.Pages().data());
    printer_.jobs_.back().pages.push_back({index, offsetLeft, offsetTop, printBackground, page.items.size()});
  }
  void EndPage() override {}
  void EndDoc() override { printer_.jobs_.back().ended = true; }
  void AbortDoc() override { printer_.jobs_.back().aborted = true; }

 private:
  RecordingPrinter& printer_;
};

std::unique_ptr<TPrintTarget> RecordingPrinter::CreateTarget() { return std::make_unique<RecordingTarget>(*this); }

void RecordingPreview::Show(TReportPreview& preview) {
  Shown shown{preview.title, preview.pages.Pages().size(), {}};
  int presses = 0;
  // With no queued count, the preview closes without pressing print.
  if (!presses_.empty()) {
    presses = presses_.front();
    presses_.pop_front();
  }
  for (int i = 0; i < presses; ++i) shown.printResults.push_back(preview.print());
  shown_.push_back(std::move(shown));
}

void ScriptedDesigner::Design(TReportDesignSession& session) {
  ++sessions_;
  // Restrictions are recorded for every session, even when no action is queued.
  restrictions_ = session.restrictions;
  if (actions_.empty()) return;
  auto action = std::move(actions_.front());
  actions_.pop_front();
  action(session);
}

}  // namespace quillo
