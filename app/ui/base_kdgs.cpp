#include "app/ui/base_kdgs.h"

#include "app/grid/GridColors.h"
#include "core/windows/base_kdgs.h"
#include "ui_base_kdgs.h"

namespace quillo {

Tbase_kdgsForm::Tbase_kdgsForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::base_kdgsForm>()) {
  ui_->setupUi(this);
  // A fixed dialog: title and close box only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The legend shows the colour the default courier's row is drawn in.
  QPalette sample = ui_->ColorSample->palette();
  sample.setColor(QPalette::Window, ToQColor(Tbase_kdgsFormState::kDefaultCourierColor));
  ui_->ColorSample->setPalette(sample);
}

Tbase_kdgsForm::~Tbase_kdgsForm() = default;

}  // namespace quillo
