#pragma once
// A ruler in mm beside the designer's page, following its zoom and scrolling.
#include <QWidget>

namespace quillo {

class DesignRuler : public QWidget {
  Q_OBJECT
 public:
  DesignRuler(Qt::Orientation orientation, QWidget* parent = nullptr);
  // origin: the pixel of 0 mm in the ruler's coordinates; scale: pixels per mm.
  void SetMapping(double origin, double scale);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation orientation_;
  double origin_ = 0;
  double scale_ = 1;
};

}  // namespace quillo
