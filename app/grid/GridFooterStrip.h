#pragma once
// The footer row under a grid's rows: one cell per visible column, following
// the columns' widths, moves and sideways scrolling (frozen columns stay),
// with the texts and colours the grid's state gives.
#include <QWidget>

namespace quillo {

class TDBGridEh;

class TGridFooterStrip : public QWidget {
 public:
  explicit TGridFooterStrip(TDBGridEh& grid);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TDBGridEh& grid_;
};

}  // namespace quillo
