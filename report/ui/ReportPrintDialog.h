#pragma once
// The print dialog TReportPrintDialog: printer (the system's printers, the
// default marked, and last "打印到 PDF 文件" with the file's name), copies,
// collate, the page range (all, the preview's current page, or typed pages
// checked by ParsePageRange) and the print offsets in mm, which the report
// keeps in its saved settings. With no printer at all it says so and offers
// the PDF file.
#include <QDialog>

#include "report/PrintPorts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quillo {

class TReportPrintDialog : public QDialog {
  Q_OBJECT
 public:
  // currentPage: from 0, the page the preview shows; -1 offers no current page.
  TReportPrintDialog(const TPrintJobSettings& settings, int pageCount, int currentPage, QWidget* parent = nullptr);

  // OKBtn: false (the dialog stays) when the typed range is refused.
  bool OKBtnClick();
  const TPrintJobSettings& Settings() const { return settings_; }

  // The caption of the printer list's PDF entry.
  static constexpr const char* kPdfEntry = "打印到 PDF 文件";

 private:
  bool PdfChosen() const;
  void ShowPdfRow();
  void BrowsePdfFile();

  TPrintJobSettings settings_;
  int pageCount_;
  int currentPage_;
  QComboBox* printerBox_;
  QLabel* noPrinterLabel_;
  QLineEdit* pdfFileEdit_;
  QPushButton* pdfBrowseBtn_;
  QSpinBox* copiesEdit_;
  QCheckBox* collateCB_;
  QRadioButton* rangeAllRB_;
  QRadioButton* rangeCurrentRB_;
  QRadioButton* rangePagesRB_;
  QLineEdit* pagesEdit_;
  QDoubleSpinBox* offsetLeftEdit_;
  QDoubleSpinBox* offsetTopEdit_;
};

// While one exists, the print dialog offers that page as the current page.
class TPrintDialogCurrentPage {
 public:
  explicit TPrintDialogCurrentPage(int page);
  ~TPrintDialogCurrentPage();
  TPrintDialogCurrentPage(const TPrintDialogCurrentPage&) = delete;
  TPrintDialogCurrentPage& operator=(const TPrintDialogCurrentPage&) = delete;
  static int Current();

 private:
  int previous_;
};

class QtPrintDialogPort : public TPrintDialogPort {
 public:
  bool Execute(TPrintJobSettings& settings, int pageCount) override;
};

}  // namespace quillo
