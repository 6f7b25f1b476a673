#pragma once
// The template list TReportForm ("报表配置"): the view of TReportFormState,
// built from resources/ui/report.ui, with the grid's pop-up menu GetMBPop.
// The dialog port binds it to the state and runs it.
#include <QDialog>
#include <memory>

namespace Ui {
class ReportForm;
}

namespace quillo {

class TReportFormState;

class TReportForm : public QDialog {
 public:
  TReportForm(TReportFormState& state, QWidget* parent = nullptr);
  ~TReportForm() override;

 private:
  TReportFormState& state_;
  std::unique_ptr<Ui::ReportForm> ui_;
};

}  // namespace quillo
