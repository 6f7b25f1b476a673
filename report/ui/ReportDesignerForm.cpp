/*
 * Builds the report designer window around a TDesignerModel made from the session's template and
 * restrictions. The window holds a tool bar of commands, a palette of placing tools, a canvas in a
 * scroll area with rulers, and an inspector and a band panel in side tabs, all working on that one
 * model. Each tool bar and shortcut edit ends in Changed(), which repaints the canvas, refreshes
 * both panels, sets the title with a trailing star while the model is modified and realigns the
 * rulers. Saving writes the model's template back into the session and leaves the writing to
 * session_.save. Closing by any route first asks about unsaved changes through CanClose.
 */
#include "report/ui/ReportDesignerForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <fstream>

#include "platform/ports/FileDialogPort.h"
#include "platform/ports/PromptPort.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/TemplateFormat.h"
#include "report/ui/DesignBandsPanel.h"
#include "report/ui/DesignCanvas.h"
#include "report/ui/DesignInspector.h"
#include "report/ui/DesignRuler.h"
#include "report/ui/DialogParts.h"
#include "report/ui/ExpressionEditor.h"
#include "report/ui/PageSetupDialog.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

constexpr const char* kCaption = "报表设计器";
constexpr const char* kTemplateFilter = "报表模板(*.rmf;*.json)|*.rmf;*.json";

// Reads the file in 64 KiB chunks and raises as soon as the total passes limit, so at most limit
// plus one chunk is held before the error. The loop also runs for the last short read, where read
// fails but gcount is still positive, and stops on the next pass when gcount is 0.
std::string ReadFileBytes(const std::string& fileName, size_t limit) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EReportError("无法打开文件: " + fileName);
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, size_t(in.gcount()));
    if (bytes.size() > limit) throw EReportError("文件太大: " + fileName);
  }
  return bytes;
}

}  // namespace

// Adds an auto-raised button to the bar's layout that takes no focus, so clicking it leaves
// keyboard focus where it was. Each click runs the action inside GuardedSlot.
QToolButton* TReportDesignerForm::Button(QWidget* bar, const char* name, const QString& caption,
                                         std::function<void()> action) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  bar->layout()->addWidget(button);
  connect(button, &QToolButton::clicked, this, [action] { GuardedSlot(action); });
  return button;
}

TReportDesignerForm::TReportDesignerForm(TReportDesignSession& session, QWidget* parent)
    : QDialog(parent), session_(session), model_(session.tmpl, session.restrictions) {
  setObjectName("TReportDesignerForm");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(1200, 800);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Tool bar.
  auto* bar = new QWidget(this);
  bar->setObjectName("DesignToolBar");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 2, 4, 2);
  barLayout->setSpacing(1);
  // Each of these buttons is hidden when the restrictions forbid its command; Save and Save As
  // share one check. The handlers check again, so a shortcut cannot run a forbidden command
  // either.
  Button(bar, "NewBtn", "新建", [this] { NewBtnClick(); })->setVisible(model_.CommandAvailable(TDesignCommand::NewReport));
  Button(bar, "OpenBtn", "打开", [this] { OpenBtnClick(); })->setVisible(model_.CommandAvailable(TDesignCommand::OpenReport));
  const bool canSave = model_.CommandAvailable(TDesignCommand::SaveReport);
  Button(bar, "DesignSaveBtn", "保存", [this] { DesignSaveBtnClick(); })->setVisible(canSave);
  Button(bar, "DesignSaveAsBtn", "另存为", [this] { DesignSaveAsBtnClick(); })->setVisible(canSave);
  Button(bar, "DesignPreviewBtn", "预览", [this] { DesignPreviewBtnClick(); });
  barLayout->addSpacing(8);
  // The comma runs the model step and then Changed, which updates the panels and the title's
  // modified star.
  Button(bar, "UndoBtn", "撤销", [this] { model_.Undo(), Changed(); });
  Button(bar, "RedoBtn", "重做", [this] { model_.Redo(), Changed(); });
  Button(bar, "CopyBtn", "复制", [this] { model_.Copy(); });
  Button(bar, "PasteBtn", "粘贴", [this] { model_.Paste(), Changed(); });
  Button(bar, "DeleteBtn", "删除", [this] { model_.DeleteSelection(), Changed(); });
  barLayout->addSpacing(8);
  const std::pair<const char*, const char*> aligns[] = {{"AlignLeftBtn", "左对齐"}, {"AlignRightBtn", "右对齐"},
                                                        {"AlignTopBtn", "顶对齐"}, {"AlignBottomBtn", "底对齐"},
                                                        {"AlignHCenterBtn", "水平居中"}, {"AlignVCenterBtn", "垂直居中"}};
  // The loop index is cast to TDesignAlign, so the order of aligns has to match that enumeration's
  // order.
  for (int i = 0; i < 6; ++i)
    Button(bar, aligns[i].first, aligns[i].second, [this, i] { model_.Align(TDesignAlign(i)), Changed(); });
  Button(bar, "SameWidthBtn", "同宽", [this] { model_.SameSize(TDesignSize::Width), Changed(); });
  Button(bar, "SameHeightBtn", "同高", [this] { model_.SameSize(TDesignSize::Height), Changed(); });
  barLayout->addSpacing(8);
  Button(bar, "PageSetupBtn", "页面设置", [this] { PageSetupBtnClick(); });
  Button(bar, "VariablesBtn", "变量", [this] { VariablesBtnClick(); })
      ->setVisible(model_.CommandAvailable(TDesignCommand::EditVariables));
  barLayout->addSpacing(8);
  zoomBox_ = new QComboBox(bar);
  zoomBox_->setObjectName("DesignZoomBox");
  // Each item stores its percentage as data. Index 2 is 100 %, and it is selected before the
  // change signal is connected, so selecting it does not call SetZoom.
  for (int percent : {50, 75, 100, 150, 200, 300}) zoomBox_->addItem(QString("%1%").arg(percent), percent);
  zoomBox_->setCurrentIndex(2);
  barLayout->addWidget(zoomBox_);
  auto* grid = new QCheckBox("对齐网格", bar);
  grid->setObjectName("GridCB");
  barLayout->addWidget(grid);
  auto* opacityLabel = new QLabel("底图透明度", bar);
  barLayout->addWidget(opacityLabel);
  auto* opacity = new QSlider(Qt::Horizontal, bar);
  opacity->setObjectName("OpacitySlider");
  opacity->setRange(0, 100);
  opacity->setValue(50);
  opacity->setFixedWidth(80);
  barLayout->addWidget(opacity);
  barLayout->addStretch(1);
  Button(bar, "DesignExitBtn", "退出", [this] { close(); });
  layout->addWidget(bar);

  // Palette | page with rulers | inspector and bands.
  auto* splitter = new QSplitter(this);
  auto* paletteBox = new QWidget(splitter);
  paletteBox->setObjectName("Palette");
  auto* paletteLayout = new QVBoxLayout(paletteBox);
  paletteLayout->setContentsMargins(2, 2, 2, 2);
  palette_ = new QButtonGroup(this);
  // Button ids are the array indices: id 0 is the select tool and id n places TObjectKind(n - 1).
  // The order after SelectTool therefore has to follow TObjectKind.
  const std::pair<const char*, const char*> tools[] = {{"SelectTool", "选择"}, {"TextTool", "文本"},
                                                       {"LineTool", "直线"},   {"RectTool", "矩形"},
                                                       {"PictureTool", "图片"}, {"BarcodeTool", "条码"},
                                                       {"CheckBoxTool", "复选框"}};
  for (int i = 0; i < 7; ++i) {
    auto* tool = new QToolButton(paletteBox);
    tool->setObjectName(tools[i].first);
    tool->setText(tools[i].second);
    tool->setCheckable(true);
    tool->setMinimumWidth(56);
    paletteLayout->addWidget(tool);
    palette_->addButton(tool, i);
  }
  palette_->button(0)->setChecked(true);
  paletteLayout->addStretch(1);

  auto* pageArea = new QWidget(splitter);
  auto* pageGrid = new QGridLayout(pageArea);
  pageGrid->setContentsMargins(0, 0, 0, 0);
  pageGrid->setSpacing(0);
  topRuler_ = new DesignRuler(Qt::Horizontal, pageArea);
  topRuler_->setObjectName("TopRuler");
  leftRuler_ = new DesignRuler(Qt::Vertical, pageArea);
  leftRuler_->setObjectName("LeftRuler");
  scroll_ = new QScrollArea(pageArea);
  scroll_->setObjectName("DesignScroll");
  canvas_ = new DesignCanvas(model_);
  scroll_->setWidget(canvas_);
  pageGrid->addWidget(topRuler_, 0, 1);
  pageGrid->addWidget(leftRuler_, 1, 0);
  pageGrid->addWidget(scroll_, 1, 1);

  auto* side = new QTabWidget(splitter);
  side->setObjectName("SideTabs");
  inspector_ = new DesignInspector(model_);
  auto* inspectorScroll = new QScrollArea;
  inspectorScroll->setWidget(inspector_);
  inspectorScroll->setWidgetResizable(true);
  side->addTab(inspectorScroll, "属性");
  bands_ = new DesignBandsPanel(model_);
  side->addTab(bands_, "栏目");
  splitter->addWidget(paletteBox);
  splitter->addWidget(pageArea);
  splitter->addWidget(side);
  // Only the middle pane, the page, takes extra width when the window grows.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({70, 820, 310});
  layout->addWidget(splitter, 1);

  // Wiring.
  connect(palette_, &QButtonGroup::idClicked, this, [this](int id) {
    canvas_->SetTool(id == 0 ? std::nullopt : std::optional<TObjectKind>(TObjectKind(id - 1)));
    canvas_->setFocus();
  });
  canvas_->onChanged = [this] { Changed(); };
  // Picture objects open the file dialog, and lines and rectangles have nothing to edit. Any other
  // kind has its text edited, as a text for Text objects and as an expression otherwise. The copy
  // o is written back only when the editor was accepted.
  canvas_->onEditObject = [this](TObjectRef ref) {
    GuardedSlot([this, ref] {
      TReportObject o = model_.Object(ref);
      if (o.kind == TObjectKind::Picture) return LoadPicture(ref);
      if (o.kind == TObjectKind::Line || o.kind == TObjectKind::Rectangle) return;
      if (EditExpression(o.text, o.kind == TObjectKind::Text)) {
        model_.SetObject(ref, o);
        Changed();
      }
    });
  };
  inspector_->editExpression = [this](std::string& text, bool asText) { return EditExpression(text, asText); };
  inspector_->loadPicture = [this](TObjectRef ref) { GuardedSlot([this, ref] { LoadPicture(ref); }); };
  // Inspector and band edits only tell the canvas that the model changed; they do not go through
  // Changed().
  inspector_->onEdited = [this] { canvas_->ModelChanged(); };
  bands_->editExpression = [this](std::string& text) { return EditExpression(text, false); };
  bands_->onEdited = [this] { canvas_->ModelChanged(); };
  connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this] {
    canvas_->SetZoom(zoomBox_->currentData().toInt() / 100.0);
    SyncRulers();
  });
  connect(grid, &QCheckBox::toggled, this, [this](bool on) { model_.snapToGrid = on; });
  connect(opacity, &QSlider::valueChanged, this, [this](int value) { canvas_->SetBackgroundOpacity(value / 100.0); });
  // Scrolling moves the canvas against the fixed rulers, so both scroll bars resync them.
  connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncRulers(); });
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncRulers(); });

  // Shortcuts run through GuardedSlot like the tool buttons, and Save goes through the same checks
  // as the Save button.
  auto key = [this](QKeySequence sequence, std::function<void()> action) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, [action] { GuardedSlot(action); });
  };
  key(QKeySequence::Undo, [this] { model_.Undo(), Changed(); });
  key(QKeySequence::Redo, [this] { model_.Redo(), Changed(); });
  key(QKeySequence::Copy, [this] { model_.Copy(); });
  key(QKeySequence::Paste, [this] { model_.Paste(), Changed(); });
  key(QKeySequence::SelectAll, [this] { model_.SelectAll(), Changed(); });
  key(QKeySequence::Save, [this] { DesignSaveBtnClick(); });
  // Enter in a field commits what was typed there: no button of the window
  // takes it as its default.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  Changed();
  canvas_->setFocus();
}

TReportDesignerForm::~TReportDesignerForm() = default;

void TReportDesignerForm::Changed() {
  canvas_->update();
  // When the canvas no longer has a tool, the select button is checked again so the palette
  // matches the canvas.
  if (!canvas_->Tool()) palette_->button(0)->setChecked(true);  // a placed object ends its tool
  inspector_->Refresh();
  bands_->Refresh();
  QString title = QString::fromUtf8(kCaption);
  if (!session_.reportName.empty()) title += " - " + QString::fromStdString(session_.reportName);
  if (model_.Modified()) title += " *";
  setWindowTitle(title);
  SyncRulers();
}

void TReportDesignerForm::SyncRulers() {
  const double scale = TDesignerModel::PixelsPerMm(canvas_->Zoom());
  QWidget* area = topRuler_->parentWidget();
  // The canvas point (kOrigin, kOrigin) is mapped into the page area, the rulers' shared parent,
  // and each ruler's own position is subtracted. This puts each ruler's zero at that point at the
  // current zoom.
  const QPoint zero = canvas_->mapTo(area, QPoint(DesignCanvas::kOrigin, DesignCanvas::kOrigin));
  topRuler_->SetMapping(zero.x() - topRuler_->x(), scale);
  leftRuler_->SetMapping(zero.y() - leftRuler_->y(), scale);
}

void TReportDesignerForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A resize can move the canvas inside the page area, so the rulers are realigned.
  SyncRulers();
}

bool TReportDesignerForm::EditExpression(std::string& text, bool asText) {
  // Returns false on Cancel and leaves text untouched; on OK, text becomes the edited text.
  TExpressionEditor editor(text, asText, session_.dictionary, &model_.Template(), this);
  if (editor.exec() != QDialog::Accepted) return false;
  text = editor.Text();
  return true;
}

void TReportDesignerForm::LoadPicture(TObjectRef ref) {
  TFileDialog dialog;
  dialog.filter = "图片文件(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp";
  if (!ExecuteOpenDialog(dialog)) return;
  TPictureRef picture;
  // A cancelled file dialog does nothing. ReadFileBytes refuses files over 32 MiB, and read,
  // decode and pixel errors are all rewrapped with PictureErrorText before the template is
  // touched.
  try {
    picture = MakePicture(ReadFileBytes(dialog.fileName, 32u << 20), dialog.fileName, "picture");
    CheckPicturePixels(*picture, dialog.fileName, "picture");
  } catch (const EReportError& e) {
    throw EReportError(PictureErrorText(dialog.fileName, e));
  }
  // The picture joins the template's list in one step with the object.
  TReportTemplate changed = model_.Template();
  // A negative band means the object is in the template's own object list. at() raises
  // std::out_of_range for an index outside the lists.
  TReportObject& o = ref.band < 0 ? changed.objects.at(size_t(ref.index))
                                  : changed.bands.at(size_t(ref.band)).objects.at(size_t(ref.index));
  o.picture = changed.AddPicture(std::move(picture));
  // The selection is taken before ReplaceTemplate and each entry is selected again afterwards.
  const std::vector<TObjectRef> selection = model_.Selection();
  model_.ReplaceTemplate(std::move(changed));
  for (TObjectRef r : selection) model_.Select(r, true);
  Changed();
}

bool TReportDesignerForm::Save(bool saveAs) {
  // Refused when saving is forbidden or the session has no save callback.
  if (!model_.CommandAvailable(TDesignCommand::SaveReport) || !session_.save) return false;
  // The session gets the model's template before save runs, so the callback writes what is on
  // screen. Only a successful save clears the modified flag, and Changed runs either way to update
  // the title.
  session_.tmpl = model_.Template();
  const bool saved = session_.save(saveAs);
  if (saved) model_.SetModified(false);
  Changed();
  return saved;
}

bool TReportDesignerForm::DesignSaveBtnClick() { return Save(false); }
bool TReportDesignerForm::DesignSaveAsBtnClick() { return Save(true); }

void TReportDesignerForm::DesignPreviewBtnClick() {
  // The template as it stands now, with the variables the report was given.
  TReport report;
  // A separate report built from the current template and the session's dictionary and name; the
  // designer's model is not changed.
  report.SetTemplate(model_.Template());
  report.Dictionary() = session_.dictionary;
  report.SetReportName(session_.reportName);
  if (!report.PrepareReport()) {
    Prompts().MessageBox("报表没有可预览的页面", kCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  report.ShowPreparedReport();
}

void TReportDesignerForm::NewBtnClick() {
  if (!model_.CommandAvailable(TDesignCommand::NewReport)) return;
  // Replaces the template with a default one without asking about unsaved changes.
  model_.ReplaceTemplate(TReportTemplate{});
  Changed();
}

void TReportDesignerForm::OpenBtnClick() {
  if (!model_.CommandAvailable(TDesignCommand::OpenReport)) return;
  TFileDialog dialog;
  dialog.filter = kTemplateFilter;
  if (!ExecuteOpenDialog(dialog)) return;
  try {
    // Files over kMaxTemplateBytes are refused before parsing, and read and parse errors are
    // rewrapped with TemplateErrorText. When reading raises, ReplaceTemplate is never reached and
    // the model keeps its template.
    model_.ReplaceTemplate(ReadTemplate(ReadFileBytes(dialog.fileName, kMaxTemplateBytes)));
  } catch (const EReportError& e) {
    throw EReportError(TemplateErrorText(dialog.fileName, e));
  }
  Changed();
}

void TReportDesignerForm::PageSetupBtnClick() {
  TPageSetupDialog dialog(model_.Template(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  model_.BeginEdit();
  // The page's background index is taken from the model, not from the dialog. A new or removed
  // picture is applied afterwards by SetBackground, and only when Background() is engaged.
  TReportPage page = dialog.Page();
  page.background = model_.Template().page.background;
  model_.SetPage(page);
  if (dialog.Background()) model_.SetBackground(*dialog.Background());
  model_.SetOverlayPrint(dialog.OverlayPrint());
  model_.EndEdit();
  Changed();
}

void TReportDesignerForm::VariablesBtnClick() {
  if (!model_.CommandAvailable(TDesignCommand::EditVariables)) return;
  QDialog dialog(this);
  dialog.setObjectName("TVariablesDialog");
  dialog.setWindowTitle("变量");
  auto* layout = new QVBoxLayout(&dialog);
  auto* table = new QTableWidget(0, 2, &dialog);
  table->setObjectName("VariablesTable");
  table->setHorizontalHeaderLabels({"分类", "变量名"});
  table->horizontalHeader()->setStretchLastSection(true);
  // The table starts with one row per declared variable; Add appends an empty row and Remove
  // deletes the current row, if there is one.
  for (const TReportVariableDecl& v : model_.Template().variables) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(v.category)));
    table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(v.name)));
  }
  layout->addWidget(table);
  const TOkCancelRow buttons = MakeOkCancelRow(dialog);
  auto* add = new QPushButton("添加", &dialog);
  auto* remove = new QPushButton("删除", &dialog);
  buttons.row->insertWidget(0, add);
  buttons.row->insertWidget(1, remove);
  layout->addLayout(buttons.row);
  connect(add, &QPushButton::clicked, &dialog, [table] {
    table->insertRow(table->rowCount());
    table->editItem(table->item(table->rowCount() - 1, 1));
  });
  connect(remove, &QPushButton::clicked, &dialog, [table] {
    if (table->currentRow() >= 0) table->removeRow(table->currentRow());
  });
  if (dialog.exec() != QDialog::Accepted) return;
  // Nothing changes on Cancel. On OK, cells are trimmed, and a row whose name is empty or has no
  // item is dropped; the category may be empty.
  std::vector<TReportVariableDecl> variables;
  for (int row = 0; row < table->rowCount(); ++row) {
    auto text = [&](int column) {
      const QTableWidgetItem* item = table->item(row, column);
      return item ? item->text().trimmed().toStdString() : std::string();
    };
    if (!text(1).empty()) variables.push_back({text(0), text(1)});
  }
  model_.SetVariables(std::move(variables));
  Changed();
}

bool TReportDesignerForm::CanClose() {
  if (!model_.Modified()) return true;
  // 是 saves and closes, 否 closes without saving, 取消 (or closing the box) stays.
  const int answer = Prompts().MessageBox("报表已修改,是否保存?", kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  // saved becomes true only when Save returns true, so a refused or failed save keeps the window
  // open.
  bool saved = false;
  GuardedSlot([&] { saved = Save(false); });
  return saved;
}

void TReportDesignerForm::closeEvent(QCloseEvent* event) {
  // closing_ is set while the base reject runs below, so a close that arrives from inside it is
  // accepted without asking again.
  if (closing_) return event->accept();
  bool ok = false;
  GuardedSlot([&] { ok = CanClose(); });
  if (!ok) return event->ignore();
  closing_ = true;
  event->accept();
  // After the close is accepted, QDialog::reject ends exec with Rejected.
  QDialog::reject();
  closing_ = false;
}

void TReportDesignerForm::reject() {
  // Esc and the window's close button go through the same question.
  if (closing_) return QDialog::reject();
  // close() sends the close event, so the question in closeEvent runs; QDialog::reject is reached
  // from there with closing_ set.
  close();
}

}  // namespace quillo
