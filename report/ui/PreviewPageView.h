#pragma once
// The preview's page area: one page at a time in a scroll area, drawn only
// when it is painted and kept as an image until the page or the scale
// changes, so opening a document costs one page however many it has. The
// find hit is framed over the page.
#include <QImage>
#include <QScrollArea>
#include <functional>

#include "report/PreviewState.h"
#include "report/qt/PageRenderer.h"

namespace quillo {

class PreviewPageView : public QScrollArea {
  Q_OBJECT
 public:
  PreviewPageView(PreviewState& state, QWidget* parent = nullptr);

  // After the state changed page, zoom or hit.
  void Refresh();
  // Pixels per mm the current page shows at.
  double CurrentScale() const;
  // Pages drawn so far (a page is drawn again only after a change).
  int PagesRendered() const { return rendered_; }
  // Called after each paint of a page.
  std::function<void()> onPainted;
  // Ctrl+wheel: steps up (positive) or down.
  std::function<void(int steps)> onZoomWheel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PreviewPageWidget;
  void PaintPage(QPainter& painter);

  PreviewState& state_;
  QWidget* page_;
  PageRenderer renderer_;
  QImage cache_;
  int cachePage_ = -1;
  double cacheScale_ = 0;
  const TPreparedReport* cacheReport_ = nullptr;
  int rendered_ = 0;
};

}  // namespace quillo
