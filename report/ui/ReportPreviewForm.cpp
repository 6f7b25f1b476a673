/*
 * Shows a report's prepared pages in a modal window and drives them through a PreviewState that
 * starts on the preview's own pages. Toolbar buttons, shortcuts and the zoom wheel each change
 * that state and then call Sync, which copies the page number, page label and zoom text back into
 * the toolbar, repaints the view and scrolls any find hit into sight. Opening a ".rmp" file
 * switches the state to pages owned by loaded_. Saving and exporting use whichever pages the state
 * holds, and printing a loaded file goes through a LoadedDocument instead of the preview's print
 * callback.
 */
#include "report/ui/ReportPreviewForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ports/FileDialogPort.h"
#include "platform/ports/PromptPort.h"
#include "report/PreparedFile.h"
#include "report/ReportBase.h"
#include "report/qt/ReportExport.h"
#include "report/ui/PreviewPageView.h"
#include "report/ui/ReportPrintDialog.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Prints a document opened from a file: the report's print path (dialog,
// settings under the report's name) without its page events, which belong
// to the report's own pages.
class LoadedDocument : public TReportBase {
 public:
  LoadedDocument(const std::string& name, const TPreparedReport& pages) {
    SetReportName(name);
    prepared_ = pages;
  }
  // Nothing is rebuilt here: preparing only reports whether the opened file held any pages.
  bool PrepareReport() override { return !prepared_.Empty(); }
};

}  // namespace

TReportPreviewForm::TReportPreviewForm(TReportPreview& preview, QWidget* parent)
    : QDialog(parent), preview_(preview), state_(&preview.pages) {
  setObjectName("TReportPreviewForm");
  setWindowTitle(preview.title.empty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + Q(preview.title));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(900, 700);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildToolbar();
  layout->addWidget(toolbar_);
  view_ = new PreviewPageView(state_, this);
  view_->onZoomWheel = [this](int steps) {
    // The wheel passes the view's scale as a percentage of the screen's logical dpi: a scale of
    // 3.78 at 96 dpi gives 3.78 × 25.4 / 96 × 100 ≈ 100.
    state_.ZoomBy(steps, view_->CurrentScale() * 25.4 / logicalDpiX() * 100);
    Sync();
  };
  layout->addWidget(view_, 1);

  // Each shortcut's action runs inside GuardedSlot, so an error it raises is shown and does not
  // leave the slot.
  auto key = [this](QKeySequence sequence, std::function<void()> action) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, [action] { GuardedSlot(action); });
  };
  // The comma runs both calls: the page moves first, then Sync brings the toolbar and view up to
  // date.
  key(Qt::Key_PageUp, [this] { state_.Prior(), Sync(); });
  key(Qt::Key_PageDown, [this] { state_.Next(), Sync(); });
  key(Qt::Key_Home, [this] { state_.First(), Sync(); });
  key(Qt::Key_End, [this] { state_.Last(), Sync(); });
  key(QKeySequence::Find, [this] { FindBtnClick(); });
  Sync();
}

TReportPreviewForm::~TReportPreviewForm() = default;

QToolButton* TReportPreviewForm::Button(const char* name, const QString& caption) {
  auto* button = new QToolButton(toolbar_);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  // Buttons take no focus, so clicking one leaves keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  toolbar_->layout()->addWidget(button);
  return button;
}

void TReportPreviewForm::BuildToolbar() {
  toolbar_ = new QWidget(this);
  toolbar_->setObjectName("ToolBar");
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->setSpacing(2);

  zoomBox_ = new QComboBox(toolbar_);
  zoomBox_->setObjectName("ZoomBox");
  // The zoom can be typed as well as picked; textActivated fires on a pick or on Enter, and the
  // state interprets the text.
  zoomBox_->setEditable(true);
  for (const std::string& choice : PreviewState::ZoomChoices()) zoomBox_->addItem(Q(choice));
  zoomBox_->setMinimumContentsLength(5);
  bar->addWidget(zoomBox_);
  connect(zoomBox_, &QComboBox::textActivated, this, [this](const QString& text) { ZoomBoxChange(text); });

  connect(Button("OpenBtn", "打开"), &QToolButton::clicked, this, [this] { GuardedSlot([this] { OpenBtnClick(); }); });
  connect(Button("SaveBtn", "保存"), &QToolButton::clicked, this, [this] { GuardedSlot([this] { SaveBtnClick(); }); });
  connect(Button("PrintBtn", "打印"), &QToolButton::clicked, this, [this] { GuardedSlot([this] { PrintBtnClick(); }); });
  connect(Button("FindBtn", "查找"), &QToolButton::clicked, this, [this] { GuardedSlot([this] { FindBtnClick(); }); });
  connect(Button("ExcelBtn", "导出Excel"), &QToolButton::clicked, this,
          [this] { GuardedSlot([this] { ExcelBtnClick(); }); });
  QToolButton* exportBtn = Button("ExportBtn", "导出");
  exportBtn->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(exportBtn);
  menu->setObjectName("ExportMenu");
  // One menu action per export filter; only the filter's name is kept in the lambda, and Export
  // looks the filter up again by it.
  for (const TReportExportFilter& filter : ReportExportFilters()) {
    QAction* action = menu->addAction(Q(filter.caption));
    action->setObjectName(Q(filter.name));
    const std::string name = filter.name;
    connect(action, &QAction::triggered, this, [this, name] { GuardedSlot([this, name] { Export(name); }); });
  }
  exportBtn->setMenu(menu);
  bar->addSpacing(12);

  connect(Button("FirstBtn", "首页"), &QToolButton::clicked, this, [this] { state_.First(), Sync(); });
  connect(Button("PriorBtn", "上页"), &QToolButton::clicked, this, [this] { state_.Prior(), Sync(); });
  pageEdit_ = new QLineEdit(toolbar_);
  pageEdit_->setObjectName("PageEdit");
  pageEdit_->setFixedWidth(60);
  pageEdit_->setAlignment(Qt::AlignCenter);
  bar->addWidget(pageEdit_);
  connect(pageEdit_, &QLineEdit::returnPressed, this, [this] { PageEditReturn(); });
  connect(Button("NextBtn", "下页"), &QToolButton::clicked, this, [this] { state_.Next(), Sync(); });
  connect(Button("LastBtn", "末页"), &QToolButton::clicked, this, [this] { state_.Last(), Sync(); });
  pageLab_ = new QLabel(toolbar_);
  pageLab_->setObjectName("PageLab");
  bar->addWidget(pageLab_);
  bar->addStretch(1);
  connect(Button("ExitBtn", "退出"), &QToolButton::clicked, this, &QDialog::reject);
}

void TReportPreviewForm::Sync() {
  // Pages are numbered from 1 here; with no pages the edit shows 0.
  pageEdit_->setText(QString::number(state_.PageCount() ? state_.Page() + 1 : 0));
  pageLab_->setText(Q(state_.PageLabel()));
  // The edit text is rewritten only when it differs from the state's zoom text.
  if (zoomBox_->currentText() != Q(state_.ZoomText())) zoomBox_->setEditText(Q(state_.ZoomText()));
  view_->Refresh();
  const TPreviewHit hit = state_.Hit();
  // A find hit is scrolled to only when it lies on the page now shown and names an item. The
  // target is the item's centre in view pixels, with half its size plus 30 as margin: x 100, w 40
  // at scale 2 gives centre 240 and margin 70.
  if (hit.page == state_.Page() && hit.item >= 0) {
    const TPreparedItem& item = Pages().Pages()[size_t(hit.page)].items[size_t(hit.item)];
    const double scale = view_->CurrentScale();
    view_->ensureVisible(int((item.x + item.w / 2) * scale), int((item.y + item.h / 2) * scale),
                         int(item.w * scale / 2) + 30, int(item.h * scale / 2) + 30);
  }
}

void TReportPreviewForm::ZoomBoxChange(const QString& text) {
  state_.SetZoomText(text.toStdString());
  Sync();
}

void TReportPreviewForm::PageEditReturn() {
  // The state parses the typed text, and Sync then rewrites the edit with the page actually shown,
  // so input that cannot be used is replaced.
  state_.GoTo(pageEdit_->text().toStdString());
  Sync();
}

void TReportPreviewForm::OpenBtnClick() {
  TFileDialog dialog;
  dialog.filter = "报表文件(*.rmp)|*.rmp";
  dialog.defaultExt = "rmp";
  if (!ExecuteOpenDialog(dialog)) return;
  // The file is read before anything changes, so if reading throws, the shown pages stay as they
  // were and the error reaches GuardedSlot.
  auto pages = std::make_unique<TPreparedReport>(LoadPreparedReportFile(dialog.fileName));
  loaded_ = std::move(pages);
  // The state keeps only a pointer to the file's pages; loaded_ owns them.
  state_.SetReport(loaded_.get());
  Sync();
}

void TReportPreviewForm::SaveBtnClick() {
  TFileDialog dialog;
  dialog.filter = "报表文件(*.rmp)|*.rmp";
  dialog.defaultExt = "rmp";
  dialog.fileName = preview_.title.empty() ? "report.rmp" : preview_.title + ".rmp";
  if (!ExecuteSaveDialog(dialog)) return;
  // Saves the pages now shown, so a file opened in the preview can be saved again under another
  // name.
  SavePreparedReportFile(dialog.fileName, Pages());
}

bool TReportPreviewForm::PrintBtnClick() {
  // While current lives, the print dialog offers the page shown here as its current page; leaving
  // this method restores the previous value.
  TPrintDialogCurrentPage current(state_.Page());
  // Without a print callback the click reports false.
  if (!loaded_) return preview_.print && preview_.print();
  // A file opened here has no report behind it, so a LoadedDocument named after the preview's
  // title prints its pages.
  LoadedDocument document(preview_.title, *loaded_);
  return document.PrintPreparedReport();
}

void TReportPreviewForm::FindBtnClick() {
  // The query starts from the last searched text; a cancelled or empty query does nothing, and
  // Sync afterwards scrolls to any hit.
  std::string text = state_.FindText();
  if (!Prompts().InputQuery("查找", "查找内容:", false, 200, text) || text.empty()) return;
  if (!state_.FindNext(text)) Prompts().MessageBox("未找到\"" + text + "\"", "查找", MB_OK | MB_ICONINFORMATION);
  Sync();
}

void TReportPreviewForm::ExcelBtnClick() { Export("RMXLS"); }

void TReportPreviewForm::Export(const std::string& filterName) {
  const TReportExportFilter* filter = FindExportFilter(filterName);
  if (!filter) return;
  TFileDialog dialog;
  // The default extension drops the filter extension's first character, so ".xls" gives "xls"; an
  // extension of one character or none gives no default.
  const std::string ext = filter->extension.size() > 1 ? filter->extension.substr(1) : "";
  dialog.filter = filter->caption + "|*" + filter->extension;
  dialog.defaultExt = ext;
  dialog.fileName = (preview_.title.empty() ? std::string("report") : preview_.title) + filter->extension;
  if (!ExecuteSaveDialog(dialog)) return;
  // Excel opens what it wrote (its own option); the others stay closed.
  filter->run(Pages(), dialog.fileName, TExportOptions{});
}

}  // namespace quillo
