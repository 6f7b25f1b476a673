/*
 * Builds the inspector as one form of labelled editors, each registered under a key that is also
 * its object name, so later code finds it with findChild. Refresh copies the single selected
 * object into every editor and shows only the rows its kind uses. Apply reads every editor back
 * into a copy of that object and passes it to the model in one SetObject call. The updating_ flag
 * keeps the change signals that Refresh causes from running Apply. Picking expressions and
 * pictures goes through callbacks that the owner supplies.
 */
#include "report/ui/DesignInspector.h"

#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <set>

#include "report/ui/DialogParts.h"

namespace quillo {
namespace {

// A report colour packs red, green and blue into the low 24 bits as 0xRRGGBB, so 0x336699 becomes
// (0x33, 0x66, 0x99); FromQColor packs them back the same way.
QColor ToQColor(TReportColor c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }
TReportColor FromQColor(const QColor& c) { return TReportColor((c.red() << 16) | (c.green() << 8) | c.blue()); }

// The colour is kept on the button as a dynamic property so ColorOf can read it back in Apply; the
// style sheet only paints it.
void ShowColor(QPushButton* button, TReportColor color) {
  button->setProperty("reportColor", uint(color));
  button->setStyleSheet(QString("background-color: %1;").arg(ToQColor(color).name()));
}

TReportColor ColorOf(QWidget* button) { return TReportColor(button->property("reportColor").toUInt()); }

// With keyboard tracking off, valueChanged fires when an edit is committed or stepped, not on
// every keystroke, so typing a number applies it once.
QDoubleSpinBox* Number(double min, double max, int decimals, double step) {
  auto* edit = new QDoubleSpinBox;
  edit->setRange(min, max);
  edit->setDecimals(decimals);
  edit->setSingleStep(step);
  edit->setKeyboardTracking(false);
  return edit;
}

// The item order matters: Apply casts the current index straight to THAlign, TVAlign or
// TBarcodeKind, or multiplies it by 90 for rotation, so items must follow the enum order.
QComboBox* Choices(std::initializer_list<const char*> items) {
  auto* box = new QComboBox;
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

// The editors each kind of object shows (the rest are hidden).
const std::set<std::string>& EditorsOf(TObjectKind kind) {
  // Every kind that can be selected needs an entry here, because at() throws std::out_of_range for
  // a missing key.
  static const std::map<TObjectKind, std::set<std::string>> editors = {
      {TObjectKind::Text,
       {"ObjText", "FontName", "FontSize", "FontStyle", "FontColor", "Align", "VAlign", "Wrap", "Stretch", "Shrink",
        "ShrinkMin", "Rotation", "Frame", "FrameWidth", "Fill"}},
      {TObjectKind::Line, {"LineWidth", "LineColor"}},
      {TObjectKind::Rectangle, {"LineWidth", "LineColor", "Fill"}},
      {TObjectKind::Picture, {"PictureFile", "Stretch", "KeepAspect", "Center", "Frame", "FrameWidth"}},
      {TObjectKind::Barcode, {"ObjText", "Symbology", "ShowText", "ModuleWidth", "Rotation", "LineColor", "FontSize"}},
      {TObjectKind::CheckBox, {"ObjText", "LineColor", "Frame", "FrameWidth"}},
  };
  return editors.at(kind);
}

}  // namespace

// Registering the editor and its label under the same key lets Refresh hide or show a whole row at
// once; the object name is what findChild looks up.
template <class W>
W* DesignInspector::Add(const char* name, const QString& caption, W* widget) {
  widget->setObjectName(name);
  widget->setParent(this);
  auto* label = new QLabel(caption, this);
  form_->addRow(label, widget);
  editors_[name] = widget;
  rows_[name] = label;
  return widget;
}

DesignInspector::DesignInspector(TDesignerModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName("Inspector");
  form_ = new QFormLayout(this);
  form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  auto* name = Add("ObjName", "名称", new QLineEdit);
  connect(name, &QLineEdit::editingFinished, this, [this] { Apply(); });
  for (const char* key : {"ObjX", "ObjY", "ObjW", "ObjH"}) {
    const QString caption = QString(key).endsWith('X') ? "左 (mm)" : QString(key).endsWith('Y') ? "顶 (mm)"
                            : QString(key).endsWith('W') ? "宽 (mm)" : "高 (mm)";
    // Position and size allow ±3000 mm to two decimals, in steps of 0.1 mm.
    auto* edit = Add(key, caption, Number(-3000, 3000, 2, 0.1));
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { Apply(); });
  }

  // Text and its "..." button share one row; the button edits the text through editExpression, and
  // asText is true only for Text objects.
  const TExpressionRow textRow = MakeExpressionRow("ObjTextEdit", "ObjTextBtn");
  QLineEdit* text = textRow.edit;
  QPushButton* textBtn = textRow.button;
  Add("ObjText", "内容", textRow.row);
  connect(text, &QLineEdit::editingFinished, this, [this] { Apply(); });
  connect(textBtn, &QPushButton::clicked, this, [this, text] {
    // The button does nothing without exactly one selected object and a callback from the window.
    if (model_.Selection().size() != 1 || !editExpression) return;
    std::string value = text->text().toStdString();
    // editExpression rewrites value in place and returns true when accepted; only then is the
    // field updated and applied.
    if (editExpression(value, model_.Object(model_.Selection()[0]).kind == TObjectKind::Text)) {
      text->setText(QString::fromStdString(value));
      Apply();
    }
  });

  auto* fontName = Add("FontName", "字体", Choices({"宋体", "黑体", "楷体", "仿宋", "微软雅黑", "Arial"}));
  // Being editable, the box accepts any font name, not just the listed ones.
  fontName->setEditable(true);
  connect(fontName, &QComboBox::currentTextChanged, this, [this] { Apply(); });
  connect(Add("FontSize", "字号", Number(4, 96, 1, 0.5)), &QDoubleSpinBox::valueChanged, this, [this] { Apply(); });
  // The three style boxes are looked up by their own names (BoldCB and so on); the row itself is
  // registered as "FontStyle" only so it can be shown or hidden.
  auto* styleRow = new QWidget;
  auto* styleLayout = new QHBoxLayout(styleRow);
  styleLayout->setContentsMargins(0, 0, 0, 0);
  using Named = std::pair<const char*, const char*>;
  const Named styles[] = {{"BoldCB", "粗体"}, {"ItalicCB", "斜体"}, {"UnderlineCB", "下划线"}};
  for (auto [key, caption] : styles) {
    auto* box = new QCheckBox(caption, styleRow);
    box->setObjectName(key);
    styleLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { Apply(); });
  }
  Add("FontStyle", "字形", styleRow);

  // The dialog opens at the button's current colour; cancelling returns an invalid colour, which
  // leaves the button and the object unchanged.
  auto pickColor = [this](QPushButton* button) {
    connect(button, &QPushButton::clicked, this, [this, button] {
      const QColor chosen = QColorDialog::getColor(ToQColor(ColorOf(button)), this);
      if (!chosen.isValid()) return;
      ShowColor(button, FromQColor(chosen));
      Apply();
    });
  };
  const Named colors[] = {{"FontColor", "文字颜色"}, {"LineColor", "线条颜色"}};
  for (auto [key, caption] : colors) pickColor(Add(key, caption, new QPushButton));
  connect(Add("Align", "水平对齐", Choices({"左", "居中", "右"})), &QComboBox::currentIndexChanged, this,
          [this] { Apply(); });
  connect(Add("VAlign", "垂直对齐", Choices({"上", "居中", "下"})), &QComboBox::currentIndexChanged, this,
          [this] { Apply(); });
  // These keys match those in EditorsOf; "Stretch" is one shared editor that serves both Text and
  // Picture objects.
  const Named switches[] = {{"Wrap", "自动换行"},     {"Stretch", "自动伸展"}, {"Shrink", "缩小字体适应"},
                            {"KeepAspect", "保持比例"}, {"Center", "居中"},      {"ShowText", "显示文字"}};
  for (auto [key, caption] : switches) {
    auto* box = Add(key, caption, new QCheckBox);
    connect(box, &QCheckBox::toggled, this, [this] { Apply(); });
  }
  // The smallest size shrinking to fit may go down to.
  connect(Add("ShrinkMin", "最小字号", Number(kMinFontSize, 96, 1, 0.5)), &QDoubleSpinBox::valueChanged, this,
          [this] { Apply(); });
  // The index times 90 is the angle, so index 3 means 270 degrees.
  connect(Add("Rotation", "旋转", Choices({"0", "90", "180", "270"})), &QComboBox::currentIndexChanged, this,
          [this] { Apply(); });
  auto* frameRow = new QWidget;
  auto* frameLayout = new QHBoxLayout(frameRow);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  const Named sides[] = {{"FrameLeftCB", "左"}, {"FrameTopCB", "上"}, {"FrameRightCB", "右"}, {"FrameBottomCB", "下"}};
  for (auto [key, caption] : sides) {
    auto* box = new QCheckBox(caption, frameRow);
    box->setObjectName(key);
    frameLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { Apply(); });
  }
  Add("Frame", "边框", frameRow);
  connect(Add("FrameWidth", "边框宽 (mm)", Number(0.05, 5, 2, 0.05)), &QDoubleSpinBox::valueChanged, this,
          [this] { Apply(); });
  // The fill row splits the setting: the check box switches fill on (hasFill) and the button holds
  // the colour (fill).
  auto* fillRow = new QWidget;
  auto* fillLayout = new QHBoxLayout(fillRow);
  fillLayout->setContentsMargins(0, 0, 0, 0);
  auto* fillCB = new QCheckBox("填充", fillRow);
  fillCB->setObjectName("FillCB");
  auto* fillColor = new QPushButton(fillRow);
  fillColor->setObjectName("FillColorBtn");
  fillLayout->addWidget(fillCB);
  fillLayout->addWidget(fillColor, 1);
  Add("Fill", "背景", fillRow);
  connect(fillCB, &QCheckBox::toggled, this, [this] { Apply(); });
  pickColor(fillColor);
  connect(Add("LineWidth", "线宽 (mm)", Number(0.05, 10, 2, 0.05)), &QDoubleSpinBox::valueChanged, this,
          [this] { Apply(); });
  connect(Add("Symbology", "条码类型",
              Choices({"Code128", "Code128B", "Code39", "EAN13", "QR码", "PDF417", "DataMatrix"})),
          &QComboBox::currentIndexChanged, this, [this] { Apply(); });
  connect(Add("ModuleWidth", "模块宽 (mm, 0 自动)", Number(0, 5, 2, 0.05)), &QDoubleSpinBox::valueChanged, this,
          [this] { Apply(); });
  auto* picture = Add("PictureFile", "图片", new QPushButton("载入图片..."));
  // Loading a picture is left to the window's callback and needs exactly one selected object.
  connect(picture, &QPushButton::clicked, this, [this] {
    if (model_.Selection().size() == 1 && loadPicture) loadPicture(model_.Selection()[0]);
  });

  const TExpressionRow visibleRow = MakeExpressionRow("VisibleEdit", "VisibleBtn");
  QLineEdit* visible = visibleRow.edit;
  QPushButton* visibleBtn = visibleRow.button;
  Add("Visible", "显示条件", visibleRow.row);
  connect(visible, &QLineEdit::editingFinished, this, [this] { Apply(); });
  connect(visibleBtn, &QPushButton::clicked, this, [this, visible] {
    std::string value = visible->text().toStdString();
    // The visible condition is edited as an expression, so asText is false.
    if (editExpression && editExpression(value, false)) {
      visible->setText(QString::fromStdString(value));
      Apply();
    }
  });
  // With nothing selected, this first Refresh hides every row.
  Refresh();
}

void DesignInspector::Refresh() {
  // Every setter below emits a change signal that reaches Apply; the flag makes those calls return
  // at once, so a half-filled object is never written back.
  updating_ = true;
  const bool one = model_.Selection().size() == 1;
  const std::set<std::string>* shown = one ? &EditorsOf(model_.Object(model_.Selection()[0]).kind) : nullptr;
  static const std::set<std::string> common = {"ObjName", "ObjX", "ObjY", "ObjW", "ObjH", "Visible"};
  for (auto& [key, editor] : editors_) {
    // shown is only dereferenced when one is true, so the null pointer for a multi-selection is
    // never read.
    const bool visible = one && (common.count(key) || shown->count(key));
    editor->setVisible(visible);
    rows_[key]->setVisible(visible);
  }
  if (one) {
    const TReportObject& o = model_.Object(model_.Selection()[0]);
    // X and Y come from the page rectangle, while width and height come from the object itself.
    const TRectMm r = model_.ObjectRect(model_.Selection()[0]);
    auto spin = [&](const char* key, double value) { findChild<QDoubleSpinBox*>(key)->setValue(value); };
    auto check = [&](const char* key, bool value) { findChild<QCheckBox*>(key)->setChecked(value); };
    auto combo = [&](const char* key, int value) { findChild<QComboBox*>(key)->setCurrentIndex(value); };
    findChild<QLineEdit*>("ObjName")->setText(QString::fromStdString(o.name));
    spin("ObjX", r.x), spin("ObjY", r.y), spin("ObjW", o.w), spin("ObjH", o.h);
    findChild<QLineEdit*>("ObjTextEdit")->setText(QString::fromStdString(o.text));
    findChild<QComboBox*>("FontName")->setCurrentText(QString::fromStdString(o.font.name));
    spin("FontSize", o.font.size);
    check("BoldCB", o.font.bold), check("ItalicCB", o.font.italic), check("UnderlineCB", o.font.underline);
    ShowColor(findChild<QPushButton*>("FontColor"), o.font.color);
    ShowColor(findChild<QPushButton*>("LineColor"), o.lineColor);
    ShowColor(findChild<QPushButton*>("FillColorBtn"), o.fill);
    // Rotation maps back to an index by dividing by 90, so 180 becomes index 2.
    combo("Align", int(o.align)), combo("VAlign", int(o.valign)), combo("Rotation", o.rotation / 90);
    check("Wrap", o.wrap), check("Stretch", o.stretch), check("Shrink", o.shrinkToFit);
    spin("ShrinkMin", o.shrinkMinSize);
    check("KeepAspect", o.keepAspect), check("Center", o.center), check("ShowText", o.showText);
    check("FrameLeftCB", o.frame.left), check("FrameTopCB", o.frame.top), check("FrameRightCB", o.frame.right);
    check("FrameBottomCB", o.frame.bottom);
    spin("FrameWidth", o.frame.width), spin("LineWidth", o.lineWidth), spin("ModuleWidth", o.moduleWidth);
    check("FillCB", o.hasFill);
    combo("Symbology", int(o.symbology));
    findChild<QLineEdit*>("VisibleEdit")->setText(QString::fromStdString(o.visible));
  }
  updating_ = false;
}

void DesignInspector::Apply() {
  // Changes made by Refresh, and any edit without exactly one selected object, are ignored.
  if (updating_ || model_.Selection().size() != 1) return;
  const TObjectRef ref = model_.Selection()[0];
  // Every field is overwritten from the editors, hidden ones included; those still hold the values
  // Refresh copied from this object, so they pass through unchanged.
  TReportObject o = model_.Object(ref);
  auto spin = [&](const char* key) { return findChild<QDoubleSpinBox*>(key)->value(); };
  auto check = [&](const char* key) { return findChild<QCheckBox*>(key)->isChecked(); };
  auto combo = [&](const char* key) { return findChild<QComboBox*>(key)->currentIndex(); };
  const std::string name = findChild<QLineEdit*>("ObjName")->text().trimmed().toStdString();
  // A blank name keeps the old one.
  if (!name.empty()) o.name = name;
  o.text = findChild<QLineEdit*>("ObjTextEdit")->text().toStdString();
  o.font.name = findChild<QComboBox*>("FontName")->currentText().toStdString();
  o.font.size = spin("FontSize");
  o.font.bold = check("BoldCB"), o.font.italic = check("ItalicCB"), o.font.underline = check("UnderlineCB");
  o.font.color = ColorOf(findChild<QPushButton*>("FontColor"));
  o.lineColor = ColorOf(findChild<QPushButton*>("LineColor"));
  o.fill = ColorOf(findChild<QPushButton*>("FillColorBtn"));
  o.align = THAlign(combo("Align"));
  o.valign = TVAlign(combo("VAlign"));
  o.rotation = combo("Rotation") * 90;
  o.wrap = check("Wrap"), o.stretch = check("Stretch"), o.shrinkToFit = check("Shrink");
  // A size the box cannot show exactly stays as the template has it.
  if (std::abs(spin("ShrinkMin") - o.shrinkMinSize) >= 0.05) o.shrinkMinSize = spin("ShrinkMin");
  o.keepAspect = check("KeepAspect"), o.center = check("Center"), o.showText = check("ShowText");
  o.frame.left = check("FrameLeftCB"), o.frame.top = check("FrameTopCB");
  o.frame.right = check("FrameRightCB"), o.frame.bottom = check("FrameBottomCB");
  o.frame.width = spin("FrameWidth");
  o.lineWidth = spin("LineWidth");
  o.moduleWidth = spin("ModuleWidth");
  o.hasFill = check("FillCB");
  o.symbology = TBarcodeKind(combo("Symbology"));
  o.visible = findChild<QLineEdit*>("VisibleEdit")->text().toStdString();
  // Width and height are rounded with RoundMm before they reach the model.
  o.w = RoundMm(spin("ObjW"));
  o.h = RoundMm(spin("ObjH"));
  // Position as shown (page coordinates) back into the object's own.
  const TRectMm r = model_.ObjectRect(ref);
  // Only the difference from the shown page position is applied: with own x 5, page x 25 and 30
  // typed, o.x becomes 5 + 30 − 25 = 10.
  o.x = RoundMm(o.x + spin("ObjX") - r.x);
  o.y = RoundMm(o.y + spin("ObjY") - r.y);
  // The whole edit is a single model command, followed by a notice to the owner.
  model_.SetObject(ref, o);
  if (onEdited) onEdited();
}

}  // namespace quillo
