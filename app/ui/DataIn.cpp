/*
 * Builds the import dialog from its generated UI, then adds a tab bar above each of its two
 * notebooks. Each bar is tied to a notebook state in the form, so a tab change sets that state's
 * page index. The rule and field tables get a stretched last column and 20-pixel rows.
 */
#include "app/ui/DataIn.h"

#include <QHeaderView>
#include <QTabBar>

#include "app/HandlerGuard.h"
#include "integration/import/DataInForm.h"
#include "ui_DataIn.h"

namespace quillo {

namespace {

// A tab row over a notebook whose pages have no tabs of their own.
QTabBar* TabsOver(QWidget* notebook, const QStringList& captions, TNotebookState& state) {
  // The bar is a sibling of the notebook, named after it with Tabs appended, and it starts on the
  // state's page. The state is held by reference, so it must outlive the bar.
  auto* tabs = new QTabBar(notebook->parentWidget());
  tabs->setObjectName(notebook->objectName() + "Tabs");
  tabs->setDrawBase(true);
  tabs->setExpanding(false);
  for (const QString& caption : captions) tabs->addTab(caption);
  tabs->setCurrentIndex(state.PageIndex());
  QObject::connect(tabs, &QTabBar::currentChanged, notebook,
                   [&state](int index) { RunGuarded([&] { state.SetPageIndex(index); }); });
  return tabs;
}

// Works only for a box layout: the bar takes the notebook's place and pushes it one slot down, and
// zero spacing joins the two.
void InsertAbove(QWidget* notebook, QWidget* tabs) {
  auto* box = qobject_cast<QBoxLayout*>(notebook->parentWidget()->layout());
  if (!box) return;
  const int at = box->indexOf(notebook);
  box->insertWidget(at, tabs);
  box->setSpacing(0);
}

}  // namespace

TDataInForm::TDataInForm(TDataInFormState& form, QWidget* parent)
    : QDialog(parent), form_(form), ui_(std::make_unique<Ui::DataInForm>()) {
  ui_->setupUi(this);
  // A fixed dialog in the middle of the desktop: title and close box only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  InsertAbove(ui_->PageControl1,
              TabsOver(ui_->PageControl1,
                       {QString::fromUtf8("淘宝订单接口数据导入"), QString::fromUtf8("任意Excel文件导入"),
                        QString::fromUtf8("TDB数据文件导入")},
                       form_.PageControl1));
  InsertAbove(ui_->PageControl2,
              TabsOver(ui_->PageControl2, {QString::fromUtf8("导入记录日志"), QString::fromUtf8("数据匹配规则设置")},
                       form_.PageControl2));
  for (QTableWidget* list : {ui_->XLSFieldBox, ui_->SysFieldBox, ui_->GZList}) {
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setDefaultSectionSize(20);
  }
}

TDataInForm::~TDataInForm() = default;

}  // namespace quillo
