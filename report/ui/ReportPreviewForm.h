#pragma once
// The preview window TReportPreviewForm: the prepared pages of a report (or
// of a ".rmp" file opened in it) with its toolbar: zoom, open, save, print
// through the report's own print path, find, exit, export to Excel and the
// other export filters, and the page navigator. Modal: the preview port's
// Show returns when it closes.
#include <QDialog>
#include <memory>

#include "report/PreviewState.h"
#include "report/PrintPorts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quillo {

class PreviewPageView;

class TReportPreviewForm : public QDialog {
  Q_OBJECT
 public:
  TReportPreviewForm(TReportPreview& preview, QWidget* parent = nullptr);
  ~TReportPreviewForm() override;

  PreviewState& State() { return state_; }
  PreviewPageView& View() { return *view_; }
  // The pages shown: the report's, or a file's after OpenBtn.
  const TPreparedReport& Pages() const { return *state_.Report(); }

  // The toolbar's handlers.
  void ZoomBoxChange(const QString& text);
  void OpenBtnClick();
  void SaveBtnClick();
  bool PrintBtnClick();
  void FindBtnClick();
  void ExcelBtnClick();
  void Export(const std::string& filterName);
  void PageEditReturn();

 private:
  void BuildToolbar();
  void Sync();
  QToolButton* Button(const char* name, const QString& caption);

  TReportPreview& preview_;
  std::unique_ptr<TPreparedReport> loaded_;  // a file opened in the preview
  PreviewState state_;
  PreviewPageView* view_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QLineEdit* pageEdit_ = nullptr;
  QLabel* pageLab_ = nullptr;
  QWidget* toolbar_ = nullptr;
};

}  // namespace quillo
