#pragma once
// The three SMS windows: TSMSSendPLForm ("批量发送短信"), TSMSSendSingleForm
// ("单独指定手机发送短信") and TSMSNRForm ("短信内容"), the views of their
// states in core/windows. The dialog port binds their controls by name.
#include <QDialog>

namespace quillo {

class TSMSSendPLForm : public QDialog {
 public:
  explicit TSMSSendPLForm(QWidget* parent = nullptr);
};

class TSMSSendSingleForm : public QDialog {
 public:
  explicit TSMSSendSingleForm(QWidget* parent = nullptr);
};

class TSMSNRForm : public QDialog {
 public:
  explicit TSMSNRForm(QWidget* parent = nullptr);
};

}  // namespace quillo
