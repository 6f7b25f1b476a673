#pragma once
// The designer's bands panel: the template's bands in print order, adding
// and removing band kinds, and the chosen band's dataset link (from the
// registered links, its fields listed), height, stretch, new page and
// visible expression.
#include <QWidget>
#include <functional>

#include "report/DesignerModel.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;

namespace quillo {

class DesignBandsPanel : public QWidget {
  Q_OBJECT
 public:
  DesignBandsPanel(TDesignerModel& model, QWidget* parent = nullptr);

  void Refresh();
  int CurrentBand() const;
  std::function<void()> onEdited;
  std::function<bool(std::string& text)> editExpression;

 private:
  void ShowBand();
  void Apply();
  void ListFields(const std::string& link);

  TDesignerModel& model_;
  QListWidget* list_;
  QComboBox* kindBox_;
  QComboBox* dataSetBox_;
  QListWidget* fields_;
  QDoubleSpinBox* height_;
  QCheckBox* stretch_;
  QCheckBox* newPage_;
  QLineEdit* visible_;
  QWidget* properties_;
  bool updating_ = false;
};

}  // namespace quillo
