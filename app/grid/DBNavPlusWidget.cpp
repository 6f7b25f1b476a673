/*
 * Draws a row of ten navigator buttons and keeps them in step with a TDBNavPlus state. Each
 * TNavButton measures and paints its own glyph-and-caption block, placed by the layout, spacing
 * and margin it is given. The navigator widget creates all buttons disabled and starts observing
 * the state only in Bind. From then on, value and enabled changes refresh which buttons can be
 * pressed, caption changes reset the texts, and layout changes reset visibility, hints, glyphs and
 * placement. A click reaches the state's BtnClick through the handler guard only once a state is
 * bound.
 */
#include "app/grid/DBNavPlusWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/HandlerGuard.h"
#include "app/QtText.h"

namespace quillo {

// ---- one button ----

void TNavButton::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  // The size hint depends on the glyph, so the layout is asked to measure again before the
  // repaint.
  updateGeometry();
  update();
}

void TNavButton::SetPlacement(TButtonLayout layout, int spacing, int margin) {
  layout_ = layout;
  spacing_ = spacing;
  margin_ = margin;
  // Spacing and margin change both the size hint and where painting puts the block, so both are
  // refreshed.
  updateGeometry();
  update();
}

QSize TNavButton::ContentSize() const {
  const QSize glyph = glyph_.isNull() ? QSize() : glyph_.deviceIndependentSize().toSize();
  const QSize caption = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
  // The spacing counts only between two present parts: a glyph with no caption gets no gap.
  const int gap = glyph.isEmpty() || caption.isEmpty() ? 0 : spacing_;
  // Side-by-side layouts add widths and take the taller height; for example, a 16×16 glyph, a
  // 40×14 caption and spacing 2 give 58×16. Stacked layouts add heights instead.
  if (layout_ == TButtonLayout::GlyphLeft || layout_ == TButtonLayout::GlyphRight)
    return {glyph.width() + gap + caption.width(), std::max(glyph.height(), caption.height())};
  return {std::max(glyph.width(), caption.width()), glyph.height() + gap + caption.height()};
}

QSize TNavButton::sizeHint() const {
  const QSize content = ContentSize();
  // A negative margin (the default -1) still leaves 4 pixels on each side, and the height always
  // adds 4 on each side, so the 58×16 example asks for 66×24 at margin -1.
  const int edge = std::max(margin_, 4);
  return {content.width() + 2 * edge, content.height() + 2 * 4};
}

void TNavButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  option.initFrom(this);
  if (isDown()) option.state |= QStyle::State_Sunken;
  else option.state |= QStyle::State_Raised;
  p.drawControl(QStyle::CE_PushButtonBevel, option);

  // The glyph and caption as one block: centred, or margin pixels from the
  // edge the glyph is on.
  const QSize content = ContentSize();
  // The block is placed inside a 2-pixel inset so it stays clear of the bevel.
  const QRect area = rect().adjusted(2, 2, -2, -2);
  const bool across = layout_ == TButtonLayout::GlyphLeft || layout_ == TButtonLayout::GlyphRight;
  QPoint origin((area.width() - content.width()) / 2, (area.height() - content.height()) / 2);
  // A margin of zero or more moves the block only along the glyph's axis; the other axis stays
  // centred, and a negative margin keeps both axes centred.
  if (margin_ >= 0) {
    switch (layout_) {
      case TButtonLayout::GlyphLeft: origin.setX(margin_); break;
      case TButtonLayout::GlyphRight: origin.setX(area.width() - margin_ - content.width()); break;
      case TButtonLayout::GlyphTop: origin.setY(margin_); break;
      case TButtonLayout::GlyphBottom: origin.setY(area.height() - margin_ - content.height()); break;
    }
  }
  origin += area.topLeft();
  // A pressed button shifts its content one pixel down and right.
  if (isDown()) origin += QPoint(1, 1);

  const QSize glyph = glyph_.isNull() ? QSize() : glyph_.deviceIndependentSize().toSize();
  const QSize caption = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
  const int gap = glyph.isEmpty() || caption.isEmpty() ? 0 : spacing_;
  QRect glyphRect, captionRect;
  // Glyph and caption are each centred across the block's height, in the order the layout names.
  if (across) {
    const int top = origin.y();
    const bool glyphFirst = layout_ == TButtonLayout::GlyphLeft;
    const int glyphX = glyphFirst ? origin.x() : origin.x() + caption.width() + gap;
    const int captionX = glyphFirst ? origin.x() + glyph.width() + gap : origin.x();
    glyphRect = QRect(QPoint(glyphX, top + (content.height() - glyph.height()) / 2), glyph);
    captionRect = QRect(QPoint(captionX, top + (content.height() - caption.height()) / 2), caption);
  } else {
    const int left = origin.x();
    const bool glyphFirst = layout_ == TButtonLayout::GlyphTop;
    const int glyphY = glyphFirst ? origin.y() : origin.y() + caption.height() + gap;
    const int captionY = glyphFirst ? origin.y() + glyph.height() + gap : origin.y();
    glyphRect = QRect(QPoint(left + (content.width() - glyph.width()) / 2, glyphY), glyph);
    captionRect = QRect(QPoint(left + (content.width() - caption.width()) / 2, captionY), caption);
  }
  if (!glyph_.isNull()) {
    const QIcon icon(glyph_);
    // Going through QIcon gives the pixmap its disabled look when the button is disabled, at the
    // widget's pixel ratio.
    p.drawPixmap(glyphRect.topLeft(), icon.pixmap(glyph, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
  }
  if (!caption.isEmpty()) {
    p.drawItemText(captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                   QPalette::ButtonText);
  }
}

// ---- the navigator ----

TDBNavPlusWidget::TDBNavPlusWidget(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Zero spacing and margins, with stretch 1 on each button, make the ten buttons share the width
  // equally.
  row->setSpacing(0);
  static const char* const kNames[kNavigatorButtons] = {"nbFirst", "nbPrior",  "nbNext", "nbLast",   "nbInsert",
                                                         "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
  for (int i = 0; i < kNavigatorButtons; ++i) {
    auto* button = new TNavButton(this);
    button->setObjectName(kNames[i]);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setFocusPolicy(Qt::NoFocus);
    // Buttons start disabled and stay so until Bind reads the state's enabled flags.
    button->setEnabled(false);
    button->SetGlyph(StandardGlyph(TNavigateBtn(i)));
    row->addWidget(button, 1);
    // The lambda checks nav_ because the widget can exist unbound; the loop index names the
    // button's TNavigateBtn.
    connect(button, &QAbstractButton::clicked, this, Guarded([this, i] {
              if (nav_) nav_->BtnClick(TNavigateBtn(i));
            }));
    buttons_[i] = button;
  }
}

TDBNavPlusWidget::~TDBNavPlusWidget() {
  // The observer is removed only if Bind registered one, so no later change can call into a
  // destroyed widget.
  if (nav_) nav_->Unobserve(observer_);
}

void TDBNavPlusWidget::Bind(TDBNavPlus& nav) {
  // A second Bind is ignored: the first state and its observer stay.
  if (nav_) return;
  nav_ = &nav;
  setObjectName(Q(nav.Name()));
  // Each change kind refreshes only the part of the buttons it affects; other kinds are ignored.
  observer_ = nav.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Value || what == TStateChange::Enabled) ShowButtons();
    else if (what == TStateChange::Caption) ShowCaptions();
    else if (what == TStateChange::Layout) ShowLayout();
  });
  // The first refresh runs all three, since the observer reports only later changes.
  ShowLayout();
  ShowCaptions();
  ShowButtons();
}

QPixmap TDBNavPlusWidget::Glyph(int index) const {
  // An out-of-range index gives a null pixmap instead of reading past the array.
  if (index < 0 || index >= kNavigatorButtons) return {};
  return buttons_[index]->Glyph();
}

void TDBNavPlusWidget::ShowButtons() {
  for (int i = 0; i < kNavigatorButtons; ++i) buttons_[i]->setEnabled(nav_->ButtonEnabled(TNavigateBtn(i)));
}

void TDBNavPlusWidget::ShowCaptions() {
  for (int i = 0; i < kNavigatorButtons; ++i) {
    buttons_[i]->setText(Q(nav_->ButtonCaption(TNavigateBtn(i))));
    // A new caption changes the button's size hint, so the layout measures it again.
    buttons_[i]->updateGeometry();
  }
}

void TDBNavPlusWidget::ShowLayout() {
  for (int i = 0; i < kNavigatorButtons; ++i) {
    const auto b = TNavigateBtn(i);
    TNavButton* button = buttons_[i];
    button->setVisible(nav_->ButtonVisible(b));
    button->setToolTip(Q(nav_->ButtonHint(b)));
    const std::string& picture = nav_->Glyph(i);
    // An empty name and a file that does not load as a picture both fall back to the standard
    // glyph.
    QPixmap glyph = picture.empty() ? QPixmap() : QPixmap(Q(picture));
    button->SetGlyph(glyph.isNull() ? StandardGlyph(b) : glyph);
    button->SetPlacement(nav_->Layout(), nav_->Spacing(), nav_->Margin());
  }
}

QPixmap TDBNavPlusWidget::StandardGlyph(TNavigateBtn button, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Shapes are drawn on a 16-unit grid; a 32-pixel glyph scales everything by 2.
  p.scale(size / 16.0, size / 16.0);
  const QColor ink(0, 0, 0);
  auto triangle = [&](QPointF a, QPointF b, QPointF c, const QColor& colour) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, colour);
  };
  switch (button) {
    // nbFirst and nbLast pair a bar with a triangle, while nbPrior and nbNext are single triangles
    // pointing left and right.
    case nbFirst:
      p.fillRect(QRectF(4, 4, 2, 8), ink);
      triangle({12, 4}, {12, 12}, {7, 8}, ink);
      break;
    case nbPrior: triangle({10, 4}, {10, 12}, {5, 8}, ink); break;
    case nbNext: triangle({6, 4}, {6, 12}, {11, 8}, ink); break;
    case nbLast:
      triangle({4, 4}, {4, 12}, {9, 8}, ink);
      p.fillRect(QRectF(10, 4, 2, 8), ink);
      break;
    case nbInsert:
      p.fillRect(QRectF(7, 3, 2, 10), ink);
      p.fillRect(QRectF(3, 7, 10, 2), ink);
      break;
    case nbDelete: p.fillRect(QRectF(3, 7, 10, 2), ink); break;
    case nbEdit: triangle({3, 11}, {13, 11}, {8, 5}, ink); break;
    case nbPost: {
      QPen pen(QColor(0, 128, 0), 2.2);
      p.setPen(pen);
      p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 11.5), QPointF(13, 4)}));
      break;
    }
    case nbCancel: {
      QPen pen(QColor(160, 0, 0), 2.2);
      p.setPen(pen);
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    }
    case nbRefresh: {
      QPen pen(ink, 1.8);
      p.setPen(pen);
      // Qt's arc angles are in sixteenths of a degree: the arc starts at 100° and sweeps 290°,
      // leaving a 70° gap where the arrowhead triangle is drawn.
      p.drawArc(QRectF(3.5, 3.5, 9, 9), 100 * 16, 290 * 16);
      triangle({7, 1.5}, {7, 6.5}, {10.5, 4}, ink);
      break;
    }
  }
  return pixmap;
}

}  // namespace quillo
