#pragma once
// The designer's page: draws the template (background picture at its offset
// and scale and the designer's opacity, margins, bands with their captions,
// objects, the selection with its handles) and turns the mouse and arrow keys
// into the model's commands: select, rubber band, move, resize, place a new
// object.
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "report/DesignerModel.h"
#include "report/qt/PageRenderer.h"
#include "report/qt/QtTextMeasurer.h"

namespace quillo {

class DesignCanvas : public QWidget {
  Q_OBJECT
 public:
  DesignCanvas(TDesignerModel& model, QWidget* parent = nullptr);

  double Zoom() const { return zoom_; }
  void SetZoom(double zoom);
  double BackgroundOpacity() const { return opacity_; }
  void SetBackgroundOpacity(double opacity);
  // The object kind the next click places; none: select.
  void SetTool(std::optional<TObjectKind> tool) { tool_ = tool; }
  std::optional<TObjectKind> Tool() const { return tool_; }

  // Pixel of a point in mm, and back.
  QPointF ToPixels(double x, double y) const;
  QPointF ToMm(const QPointF& pixel) const;
  static constexpr int kOrigin = 10;  // pixels of grey before the page

  // After the model changed (the window refreshes its panels).
  std::function<void()> onChanged;
  // A double click on an object (the window opens its editor).
  std::function<void(TObjectRef)> onEditObject;

  void ModelChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { None, Move, Resize, Rubber, Create };
  void DrawObject(QPainter& p, const TReportObject& o, const TRectMm& r);
  // Texts and barcodes as the printer shows them, drawn by the page painter.
  void DrawPrinted(QPainter& p, const TReportObject& o, const TRectMm& r);
  // The object of the chosen tool, dragged out from the press to mm (or at
  // its default size after a click).
  void PlaceNewObject(const QPointF& mm);
  void UpdateSize();
  const QImage& Background();

  TDesignerModel& model_;
  double zoom_ = 1;
  double opacity_ = 0.5;
  std::optional<TObjectKind> tool_;
  Drag drag_ = Drag::None;
  QPointF pressMm_;
  QPointF lastMm_;
  TDesignHandle handle_ = TDesignHandle::None;
  TObjectRef dragObject_;
  TRectMm dragStart_;
  PageRenderer renderer_;
  QtTextMeasurer measurer_;
  TPreparedReport noPictures_;
  QImage background_;
  int backgroundIndex_ = -2;
  const void* backgroundBytes_ = nullptr;
};

}  // namespace quillo
