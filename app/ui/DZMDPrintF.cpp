#include "app/ui/DZMDPrintF.h"

#include "ui_DZMDPrintF.h"

namespace quillo {

TDZMDPrintForm::TDZMDPrintForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::DZMDPrintForm>()) {
  ui_->setupUi(this);
  // A fixed dialog: title and close box only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TDZMDPrintForm::~TDZMDPrintForm() = default;

}  // namespace quillo
