#pragma once
// Fakes of the print ports for tests and headless runs: a print dialog whose
// answers are set in advance, a printer that records every job and page, a
// preview that records what it showed and can press its print button, and a
// designer that runs a scripted edit.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/PrintPorts.h"

namespace quillo {

class ScriptedPrintDialog : public TPrintDialogPort {
 public:
  // OK, after edit changes what the user changes.
  ScriptedPrintDialog& ExpectOk(std::function<void(TPrintJobSettings&)> edit = {});
  ScriptedPrintDialog& ExpectCancel();
  // The settings each shown dialog opened with.
  const std::vector<TPrintJobSettings>& Shown() const { return shown_; }
  bool AllAnswered() const { return answers_.empty(); }

  // Raises std::logic_error when no answer was expected.
  bool Execute(TPrintJobSettings& settings, int pageCount) override;

 private:
  std::deque<std::optional<std::function<void(TPrintJobSettings&)>>> answers_;
  std::vector<TPrintJobSettings> shown_;
};

class RecordingPrinter : public TPrintTargetPort {
 public:
  struct Page {
    int index;  // in the prepared report, from 0
    double offsetLeft, offsetTop;
    bool printBackground;
    size_t items;
  };
  struct Job {
    std::string title;
    TPrintJobSettings settings;
    std::vector<Page> pages;
    bool ended = false;
    bool aborted = false;
  };

  const std::vector<Job>& Jobs() const { return jobs_; }
  // Makes the target raise std::runtime_error when handed that page (counting
  // pages of all jobs from 0); -1 never.
  void FailAtPage(int page) { failAt_ = page; }

  std::unique_ptr<TPrintTarget> CreateTarget() override;

 private:
  friend class RecordingTarget;
  std::vector<Job> jobs_;
  int failAt_ = -1;
  int handed_ = 0;
};

class RecordingPreview : public TPreviewPort {
 public:
  struct Shown {
    std::string title;
    size_t pages;
    std::vector<bool> printResults;  // one per press of the print button
  };
  // The next preview presses its print button that many times before closing.
  void PressPrintOnNextShow(int times) { presses_.push_back(times); }
  const std::vector<Shown>& ShownPreviews() const { return shown_; }

  void Show(TReportPreview& preview) override;

 private:
  std::deque<int> presses_;
  std::vector<Shown> shown_;
};

class ScriptedDesigner : public TDesignerPort {
 public:
  // What the user does in the next designer: edit the session, press save...
  void OnNextDesign(std::function<void(TReportDesignSession&)> action) { actions_.push_back(std::move(action)); }
  int Sessions() const { return sessions_; }
  unsigned LastRestrictions() const { return restrictions_; }

  void Design(TReportDesignSession& session) override;

 private:
  std::deque<std::function<void(TReportDesignSession&)>> actions_;
  int sessions_ = 0;
  unsigned restrictions_ = 0;
};

}  // namespace quillo
