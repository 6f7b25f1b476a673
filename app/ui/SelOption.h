#pragma once
// TSelOptionForm ("选择操作选项") and TSelPCForm ("自动按打印批次号选择"):
// the views of TSelOptionFormState and TSelPCFormState. SelPC's calendar and
// batch list are bound here (they are no picker and no drop-down list).
#include <QDialog>

class QCalendarWidget;
class QListWidget;

namespace quillo {

class TSelOptionFormState;
class TSelPCFormState;

class TSelOptionForm : public QDialog {
 public:
  explicit TSelOptionForm(QWidget* parent = nullptr);
};

class TSelPCForm : public QDialog {
 public:
  TSelPCForm(TSelPCFormState& state, QWidget* parent = nullptr);
  ~TSelPCForm() override;

 private:
  void ShowBatches();
  TSelPCFormState& state_;
  QCalendarWidget* calendar_ = nullptr;
  QListWidget* list_ = nullptr;
  int listObserver_ = 0;
  int calendarObserver_ = 0;
};

}  // namespace quillo
