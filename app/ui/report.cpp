/*
 * Builds the template list dialog over TReportFormState. It shows a swatch in the default report's
 * row colour and gives the grid a pop-up menu of two actions that forward to GetNewMBItem and N2.
 * The check mark of 修改模式 is read back from N2.Checked after each click and before each showing.
 */
#include "app/ui/report.h"

#include <QAction>
#include <QMenu>

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/forms/report.h"
#include "app/grid/GridColors.h"
#include "ui_report.h"

namespace quillo {

TReportForm::TReportForm(TReportFormState& state, QWidget* parent)
    : QDialog(parent), state_(state), ui_(std::make_unique<Ui::ReportForm>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The swatch shows the colour of the default report's row.
  QPalette sample = ui_->Shape1->palette();
  sample.setColor(QPalette::Window, ToQColor(TReportFormState::kDefaultReportColor));
  ui_->Shape1->setPalette(sample);

  // GetMBPop: 获取模板, a separator, 修改模式 (a check item).
  auto* menu = new QMenu(this);
  menu->setObjectName("GetMBPop");
  QAction* fetch = menu->addAction(Q(state_.GetNewMBItem.Caption));
  fetch->setObjectName("GetNewMBItem");
  menu->addSeparator();
  QAction* edit = menu->addAction(Q(state_.N2.Caption));
  edit->setObjectName("N2");
  edit->setCheckable(true);
  connect(fetch, &QAction::triggered, this, [this] { RunGuarded([this] { state_.GetNewMBItem.Click(); }); });
  connect(edit, &QAction::triggered, this, [this, edit] {
    RunGuarded([this] { state_.N2.Click(); });
    // The click handler decides Checked, so the mark is taken from the state rather than left as
    // Qt toggled it.
    edit->setChecked(state_.N2.Checked);
  });
  connect(menu, &QMenu::aboutToShow, this, [this, edit] {
    edit->setChecked(state_.N2.Checked);
    // 修改模式 is offered only while the state's Tag is 0.
    edit->setVisible(state_.Tag == 0);
  });
  ui_->DBGridEh1->SetPopupMenu(menu);
}

TReportForm::~TReportForm() = default;

}  // namespace quillo
