/*
 * Asks for a print job's settings in a modal dialog: printer or PDF file, page range, copies with
 * collate, and print offsets. The constructor fills the controls from a TPrintJobSettings.
 * OKBtnClick checks them and, only when they pass, writes a new copy into settings_, which
 * QtPrintDialogPort::Execute hands back to the caller after acceptance. The page offered as
 * current comes from one process-wide value that TPrintDialogCurrentPage sets for as long as an
 * instance lives.
 */
#include "report/ui/ReportPrintDialog.h"

#include <QCheckBox>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ports/FileDialogPort.h"
#include "platform/ports/Printers.h"
#include "platform/ports/PromptPort.h"
#include "report/PageRange.h"
#include "report/ui/DialogParts.h"
#include "report/ui/ReportUiGuard.h"

namespace quillo {
namespace {

// One shared value for the whole process, -1 when no TPrintDialogCurrentPage is alive.
int& CurrentPage() {
  static int page = -1;
  return page;
}

// Offsets are edited in mm between -50 and 50, in steps of 0.1, shown with one decimal.
QDoubleSpinBox* OffsetEdit(const char* name, double value, QWidget* parent) {
  auto* edit = new QDoubleSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(-50, 50);
  edit->setSingleStep(0.1);
  edit->setDecimals(1);
  edit->setSuffix(" mm");
  edit->setValue(value);
  return edit;
}

}  // namespace

// Each guard saves the value it replaces and restores it on destruction, so nested guards unwind
// in order: with 2 set inside 5, leaving the inner guard brings back 5.
TPrintDialogCurrentPage::TPrintDialogCurrentPage(int page) : previous_(CurrentPage()) { CurrentPage() = page; }
TPrintDialogCurrentPage::~TPrintDialogCurrentPage() { CurrentPage() = previous_; }
int TPrintDialogCurrentPage::Current() { return CurrentPage(); }

TReportPrintDialog::TReportPrintDialog(const TPrintJobSettings& settings, int pageCount, int currentPage,
                                       QWidget* parent)
    : QDialog(parent), settings_(settings), pageCount_(pageCount), currentPage_(currentPage) {
  setObjectName("TReportPrintDialog");
  setWindowTitle("打印");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);

  auto* printerGroup = new QGroupBox("打印机", this);
  auto* printerForm = new QFormLayout(printerGroup);
  printerBox_ = new QComboBox(printerGroup);
  printerBox_->setObjectName("PrinterBox");
  std::vector<std::string> names;
  std::string defaultPrinter;
  try {
    names = Printers().PrinterNames();
    defaultPrinter = Printers().DefaultPrinter();
  } catch (const std::exception&) {
    // No printers port: the job's printer is the only choice.
  }
  // A saved printer that the system list lacks is put first, so the job's choice is still shown
  // and can be kept.
  if (!settings.printerName.empty() && std::find(names.begin(), names.end(), settings.printerName) == names.end())
    names.insert(names.begin(), settings.printerName);
  for (const std::string& name : names) {
    // Only the shown text carries the default mark; the item's data keeps the bare name that
    // findData and OKBtnClick use.
    const QString shown = QString::fromStdString(name) + (name == defaultPrinter ? QStringLiteral(" (默认)") : QString());
    printerBox_->addItem(shown, QString::fromStdString(name));
  }
  // Taken before the PDF entry is added, so it holds only when neither the system nor the job
  // names a printer.
  const bool noPrinter = names.empty();
  // The PDF entry has no printer name: an invalid QVariant as its data.
  printerBox_->addItem(kPdfEntry);
  const std::string chosen = settings.printerName.empty() ? defaultPrinter : settings.printerName;
  const int chosenIndex = printerBox_->findData(QString::fromStdString(chosen));
  // The PDF entry, which is last, is selected when the job already prints to a file or there is no
  // printer. Otherwise the job's printer is selected, or else the system default, or else the
  // first item when findData returns -1.
  printerBox_->setCurrentIndex(!settings.pdfFile.empty() || noPrinter ? printerBox_->count() - 1
                                                                      : std::max(chosenIndex, 0));
  noPrinterLabel_ = new QLabel("没有找到打印机。可以打印到 PDF 文件，或安装打印机后再打印。", printerGroup);
  noPrinterLabel_->setObjectName("NoPrinterLabel");
  noPrinterLabel_->setWordWrap(true);
  noPrinterLabel_->setVisible(noPrinter);
  pdfFileEdit_ = new QLineEdit(QString::fromStdString(settings.pdfFile), printerGroup);
  pdfFileEdit_->setObjectName("PdfFileEdit");
  pdfBrowseBtn_ = new QPushButton("浏览...", printerGroup);
  pdfBrowseBtn_->setObjectName("PdfBrowseBtn");
  auto* pdfRow = new QHBoxLayout;
  pdfRow->addWidget(pdfFileEdit_, 1);
  pdfRow->addWidget(pdfBrowseBtn_);
  printerForm->addRow(noPrinterLabel_);
  printerForm->addRow("名称:", printerBox_);
  printerForm->addRow("PDF 文件:", pdfRow);
  layout->addWidget(printerGroup);
  // Sets the PDF row for the initial selection; the connection below keeps it in step afterwards.
  ShowPdfRow();
  connect(printerBox_, &QComboBox::currentIndexChanged, this, [this] { ShowPdfRow(); });
  connect(pdfBrowseBtn_, &QPushButton::clicked, this, [this] { GuardedSlot([this] { BrowsePdfFile(); }); });

  auto* rangeGroup = new QGroupBox("页码范围", this);
  auto* rangeLayout = new QVBoxLayout(rangeGroup);
  rangeAllRB_ = new QRadioButton("全部", rangeGroup);
  rangeAllRB_->setObjectName("RangeAllRB");
  rangeCurrentRB_ = new QRadioButton("当前页", rangeGroup);
  rangeCurrentRB_->setObjectName("RangeCurrentRB");
  // The current page is offered only as a valid index: -1, or 5 with 5 pages, disables it.
  rangeCurrentRB_->setEnabled(currentPage >= 0 && currentPage < pageCount);
  rangePagesRB_ = new QRadioButton("页码:", rangeGroup);
  rangePagesRB_->setObjectName("RangePagesRB");
  pagesEdit_ = new QLineEdit(rangeGroup);
  pagesEdit_->setObjectName("PagesEdit");
  pagesEdit_->setPlaceholderText("例如 1,3-5");
  rangeLayout->addWidget(rangeAllRB_);
  rangeLayout->addWidget(rangeCurrentRB_);
  auto* pagesRow = new QHBoxLayout;
  pagesRow->addWidget(rangePagesRB_);
  pagesRow->addWidget(pagesEdit_, 1);
  rangeLayout->addLayout(pagesRow);
  if (settings.pageRange.empty()) {
    rangeAllRB_->setChecked(true);
  } else {
    rangePagesRB_->setChecked(true);
    pagesEdit_->setText(QString::fromStdString(settings.pageRange));
  }
  // textEdited fires only on user edits, so the setText above does not trigger it; typing selects
  // the typed-pages option.
  connect(pagesEdit_, &QLineEdit::textEdited, this, [this] { rangePagesRB_->setChecked(true); });

  auto* copiesGroup = new QGroupBox("份数", this);
  auto* copiesForm = new QFormLayout(copiesGroup);
  copiesEdit_ = new QSpinBox(copiesGroup);
  copiesEdit_->setObjectName("CopiesEdit");
  copiesEdit_->setRange(1, 999);
  // A saved count outside 1..999 is pulled into range, so 0 shows as 1.
  copiesEdit_->setValue(std::clamp(settings.copies, 1, 999));
  collateCB_ = new QCheckBox("逐份打印", copiesGroup);
  collateCB_->setObjectName("CollateCB");
  collateCB_->setChecked(settings.collate);
  copiesForm->addRow("打印份数:", copiesEdit_);
  copiesForm->addRow(collateCB_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(rangeGroup, 1);
  middle->addWidget(copiesGroup, 1);
  layout->addLayout(middle);

  auto* offsetGroup = new QGroupBox("打印偏移", this);
  auto* offsetForm = new QFormLayout(offsetGroup);
  offsetLeftEdit_ = OffsetEdit("OffsetLeftEdit", settings.offsetLeft, offsetGroup);
  offsetTopEdit_ = OffsetEdit("OffsetTopEdit", settings.offsetTop, offsetGroup);
  offsetForm->addRow("左边距偏移:", offsetLeftEdit_);
  offsetForm->addRow("上边距偏移:", offsetTopEdit_);
  layout->addWidget(offsetGroup);

  const TOkCancelRow buttons = MakeOkCancelRow(*this, false);
  layout->addLayout(buttons.row);
  // The dialog closes only when OKBtnClick returns true; if it throws, GuardedSlot shows the
  // error, done stays false and the dialog stays open.
  connect(buttons.ok, &QPushButton::clicked, this, [this] {
    bool done = false;
    GuardedSlot([&] { done = OKBtnClick(); });
    if (done) accept();
  });
}

// Printer items carry their name as data, which the PDF entry lacks.
bool TReportPrintDialog::PdfChosen() const { return !printerBox_->currentData().isValid(); }

void TReportPrintDialog::ShowPdfRow() {
  pdfFileEdit_->setEnabled(PdfChosen());
  pdfBrowseBtn_->setEnabled(PdfChosen());
}

void TReportPrintDialog::BrowsePdfFile() {
  TFileDialog dialog;
  dialog.filter = "PDF 文件(*.pdf)|*.pdf";
  dialog.defaultExt = "pdf";
  dialog.fileName = pdfFileEdit_->text().toStdString();
  if (ExecuteSaveDialog(dialog)) pdfFileEdit_->setText(QString::fromStdString(AddDefaultExt(dialog.fileName, "pdf")));
}

bool TReportPrintDialog::OKBtnClick() {
  // Works on a copy, so a refused entry leaves settings_ unchanged.
  TPrintJobSettings result = settings_;
  if (PdfChosen()) {
    const std::string file = pdfFileEdit_->text().trimmed().toStdString();
    // A blank or whitespace-only name is refused and focus moves to the edit.
    if (file.empty()) {
      Prompts().MessageBox("请填写要打印到的 PDF 文件名", "打印", MB_OK | MB_ICONWARNING);
      pdfFileEdit_->setFocus();
      return false;
    }
    result.pdfFile = AddDefaultExt(file, "pdf");
  } else {
    // Choosing a printer drops any earlier PDF file.
    result.pdfFile.clear();
  }
  if (rangePagesRB_->isChecked()) {
    // The text is checked against pageCount_. On failure the parser's error is shown as it is; on
    // success the range it returns is stored, not the typed text.
    const TPageRange range = ParsePageRange(pagesEdit_->text().toStdString(), pageCount_);
    if (!range.ok) {
      Prompts().MessageBox(range.error, "打印", MB_OK | MB_ICONWARNING);
      pagesEdit_->setFocus();
      return false;
    }
    result.pageRange = range.range;
  } else if (rangeCurrentRB_->isChecked() && currentPage_ >= 0) {
    // Stored as a one-based range: index 2 becomes "3".
    result.pageRange = std::to_string(currentPage_ + 1);
  } else {
    result.pageRange.clear();
  }
  // Printing to a file keeps the template's printer as it was.
  if (!PdfChosen()) result.printerName = printerBox_->currentData().toString().toStdString();
  result.copies = copiesEdit_->value();
  result.collate = collateCB_->isChecked();
  // Rounded to 0.1 mm, so 1.26 becomes 1.3.
  result.offsetLeft = std::round(offsetLeftEdit_->value() * 10) / 10;
  result.offsetTop = std::round(offsetTopEdit_->value() * 10) / 10;
  settings_ = result;
  return true;
}

bool QtPrintDialogPort::Execute(TPrintJobSettings& settings, int pageCount) {
  // The current page is the one set by the latest TPrintDialogCurrentPage still alive, or -1 when
  // none is.
  TReportPrintDialog dialog(settings, pageCount, TPrintDialogCurrentPage::Current());
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's settings change only when the dialog is accepted.
  settings = dialog.Settings();
  return true;
}

}  // namespace quillo
