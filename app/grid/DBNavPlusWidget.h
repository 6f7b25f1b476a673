#pragma once
// The captioned navigator's widget: a row of ten equal buttons showing a
// TDBNavPlus (Bind attaches it and takes the state's name as objectName).
// Which buttons show, can be pressed, their captions, hints, glyph position,
// spacing and margin follow the state; a press runs the state's BtnClick
// through the handler guard. Glyphs are the state's picture files, or the
// navigator's standard glyphs drawn here. The font is the widget's own.
#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <array>

#include "platform/data/DBNavPlus.h"

namespace quillo {

// One button: a glyph and a caption placed as the navigator says.
class TNavButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TNavButton(QWidget* parent = nullptr) : QAbstractButton(parent) {}
  void SetGlyph(const QPixmap& glyph);
  const QPixmap& Glyph() const { return glyph_; }
  void SetPlacement(TButtonLayout layout, int spacing, int margin);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize ContentSize() const;
  QPixmap glyph_;
  TButtonLayout layout_ = TButtonLayout::GlyphTop;
  int spacing_ = 2;
  int margin_ = -1;
};

class TDBNavPlusWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TDBNavPlusWidget(QWidget* parent = nullptr);
  ~TDBNavPlusWidget() override;

  // Attaches the widget to its state (once); the state outlives the widget.
  void Bind(TDBNavPlus& nav);
  TDBNavPlus* State() const { return nav_; }
  TNavButton* Button(TNavigateBtn button) const { return buttons_[button]; }
  // The glyph a button shows.
  QPixmap Glyph(int index) const;

  // The standard glyph of a button, drawn at size × size pixels.
  static QPixmap StandardGlyph(TNavigateBtn button, int size = 16);

 private:
  void ShowButtons();
  void ShowCaptions();
  void ShowLayout();

  TDBNavPlus* nav_ = nullptr;
  int observer_ = 0;
  std::array<TNavButton*, kNavigatorButtons> buttons_{};
};

}  // namespace quillo
