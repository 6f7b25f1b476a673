/*
 * Edits the template's bands through TDesignerModel. The list mirrors the model's bands; selecting
 * a row runs ShowBand, which loads the band into the property editors. Editor signals run Apply,
 * which copies the band, overwrites it from the editors and writes it back with SetBand. The
 * updating_ flag is set while Refresh and ShowBand fill widgets, so the signals those fills raise
 * do not write half-loaded values back. onEdited tells the owner after each change.
 */
#include "report/ui/DesignBandsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/data/DataSet.h"
#include "report/ReportDataSet.h"
#include "report/ui/DialogParts.h"

namespace quillo {

DesignBandsPanel::DesignBandsPanel(TDesignerModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("BandsPanel");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("BandList");
  layout->addWidget(list_, 1);
  auto* addRow = new QHBoxLayout;
  kindBox_ = new QComboBox(this);
  kindBox_->setObjectName("BandKindBox");
  // Each item's data holds the kind's numeric value, which the add button reads back as the kind
  // to create.
  for (int k = btReportTitle; k <= btReportSummary; ++k) kindBox_->addItem(BandKindCaption(TBandKind(k)), k);
  kindBox_->setCurrentIndex(btMasterData);
  auto* add = new QPushButton("添加", this);
  add->setObjectName("AddBandBtn");
  auto* remove = new QPushButton("删除", this);
  remove->setObjectName("RemoveBandBtn");
  addRow->addWidget(kindBox_, 1);
  addRow->addWidget(add);
  addRow->addWidget(remove);
  layout->addLayout(addRow);

  properties_ = new QWidget(this);
  auto* form = new QFormLayout(properties_);
  form->setContentsMargins(0, 0, 0, 0);
  dataSetBox_ = new QComboBox(properties_);
  dataSetBox_->setObjectName("BandDataSetBox");
  form->addRow("数据集", dataSetBox_);
  fields_ = new QListWidget(properties_);
  fields_->setObjectName("BandFieldsList");
  fields_->setMaximumHeight(110);
  form->addRow("字段", fields_);
  height_ = new QDoubleSpinBox(properties_);
  height_->setObjectName("BandHeightEdit");
  height_->setRange(1, 1000);
  height_->setDecimals(1);
  height_->setSuffix(" mm");
  // With keyboard tracking off, valueChanged fires when editing ends rather than on every
  // keystroke, so Apply does not write each partial number to the model.
  height_->setKeyboardTracking(false);
  form->addRow("高度", height_);
  stretch_ = new QCheckBox("自动伸展", properties_);
  stretch_->setObjectName("BandStretchCB");
  form->addRow(stretch_);
  newPage_ = new QCheckBox("新页开始", properties_);
  newPage_->setObjectName("BandNewPageCB");
  form->addRow(newPage_);
  const TExpressionRow visibleRow = MakeExpressionRow("BandVisibleEdit", "BandVisibleBtn", properties_);
  visible_ = visibleRow.edit;
  QPushButton* visibleBtn = visibleRow.button;
  form->addRow("显示条件", visibleRow.row);
  layout->addWidget(properties_);

  connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowBand(); });
  connect(add, &QPushButton::clicked, this, [this] {
    // AddBand returns the new band's index; the list is rebuilt first so that row exists when it
    // is selected.
    const int band = model_.AddBand(TBandKind(kindBox_->currentData().toInt()));
    Refresh();
    list_->setCurrentRow(band);
    if (onEdited) onEdited();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // Nothing happens when no valid row is selected.
    if (CurrentBand() < 0) return;
    model_.RemoveBand(CurrentBand());
    Refresh();
    if (onEdited) onEdited();
  });
  // The field list follows the combo even while ShowBand fills it, but Apply returns during that
  // fill because updating_ is set.
  connect(dataSetBox_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    ListFields(text.toStdString());
    Apply();
  });
  connect(height_, &QDoubleSpinBox::valueChanged, this, [this] { Apply(); });
  connect(stretch_, &QCheckBox::toggled, this, [this] { Apply(); });
  connect(newPage_, &QCheckBox::toggled, this, [this] { Apply(); });
  connect(visible_, &QLineEdit::editingFinished, this, [this] { Apply(); });
  connect(visibleBtn, &QPushButton::clicked, this, [this] {
    std::string text = visible_->text().toStdString();
    // The expression editor edits text in place and returns true when accepted; a cancelled edit
    // leaves the line edit and the model unchanged.
    if (editExpression && editExpression(text)) {
      visible_->setText(QString::fromStdString(text));
      Apply();
    }
  });
  Refresh();
}

int DesignBandsPanel::CurrentBand() const {
  const int row = list_->currentRow();
  // A row past the model's band count, as after a removal before the list is rebuilt, reads as -1
  // like no selection.
  return row >= 0 && row < int(model_.Template().bands.size()) ? row : -1;
}

void DesignBandsPanel::Refresh() {
  // clear, addItem and setCurrentRow each emit currentRowChanged; the flag makes those calls skip
  // ShowBand, which then runs once after the list is complete.
  updating_ = true;
  const int row = list_->currentRow();
  list_->clear();
  for (const TReportBand& band : model_.Template().bands) {
    QString text = QString::fromUtf8(BandKindCaption(band.kind)) + "  " + QString::fromStdString(band.name);
    if (!band.dataSet.empty()) text += "  (" + QString::fromStdString(band.dataSet) + ")";
    list_->addItem(text);
  }
  // The band of the selected object, else the one chosen before.
  const auto& selection = model_.Selection();
  // The first selected object's band wins; otherwise the earlier row is clamped to the new count.
  // Example: row 2 of three bands, last one removed: min(2, 1) selects row 1. With no bands left,
  // min gives -1, which clears the selection.
  list_->setCurrentRow(!selection.empty() && selection[0].band >= 0 ? selection[0].band
                                                                   : std::min(row, list_->count() - 1));
  updating_ = false;
  ShowBand();
}

void DesignBandsPanel::ListFields(const std::string& link) {
  fields_->clear();
  const TReportDataSet* found = link.empty() ? nullptr : TReportDataSet::Find(link);
  // An empty name, an unknown link or a link with no dataset leaves the field list empty.
  if (!found || !found->DataSet()) return;
  TDataSet* data = found->DataSet();
  // Fields of an open dataset are listed; otherwise the field definitions supply the names.
  if (data->FieldCount() > 0) {
    for (int i = 0; i < data->FieldCount(); ++i) fields_->addItem(QString::fromStdString(data->Fields()[i].FieldName()));
  } else {
    for (const auto& def : data->FieldDefs()) fields_->addItem(QString::fromStdString(def.Name));
  }
}

// Loads the current band into the editors and disables them all when no band is selected.
void DesignBandsPanel::ShowBand() {
  if (updating_) return;
  const int band = CurrentBand();
  properties_->setEnabled(band >= 0);
  if (band < 0) return;
  updating_ = true;
  const TReportBand& b = model_.Template().bands[size_t(band)];
  dataSetBox_->clear();
  // The empty first entry lets a band have no dataset. Registered names are added without
  // duplicates, and the band's own name is added even when unregistered, so showing a band never
  // loses its link.
  dataSetBox_->addItem("");
  for (const TReportDataSet* link : TReportDataSet::Registered())
    if (dataSetBox_->findText(QString::fromStdString(link->Name())) < 0)
      dataSetBox_->addItem(QString::fromStdString(link->Name()));
  if (!b.dataSet.empty() && dataSetBox_->findText(QString::fromStdString(b.dataSet)) < 0)
    dataSetBox_->addItem(QString::fromStdString(b.dataSet));
  dataSetBox_->setCurrentText(QString::fromStdString(b.dataSet));
  // Only master data bands may choose a dataset; Apply also clears the link for every other kind.
  dataSetBox_->setEnabled(b.kind == btMasterData);
  ListFields(b.dataSet);
  height_->setValue(b.height);
  stretch_->setChecked(b.stretch);
  newPage_->setChecked(b.newPageBefore);
  visible_->setText(QString::fromStdString(b.visible));
  updating_ = false;
}

void DesignBandsPanel::Apply() {
  const int band = CurrentBand();
  if (updating_ || band < 0) return;
  // The band is copied whole so fields without an editor keep their values through SetBand.
  TReportBand b = model_.Template().bands[size_t(band)];
  b.dataSet = b.kind == btMasterData ? dataSetBox_->currentText().toStdString() : std::string();
  b.height = height_->value();
  b.stretch = stretch_->isChecked();
  b.newPageBefore = newPage_->isChecked();
  b.visible = visible_->text().toStdString();
  model_.SetBand(band, b);
  if (onEdited) onEdited();
}

}  // namespace quillo
