/*
 * Paints and edits grid cells. Check-box cells get a centred indicator that toggles on a click or
 * on Space. Columns with a pick list edit in a combo box, and all other cells use the standard
 * delegate. IsCheckCell relies on the model returning a CheckStateRole value only for check-box
 * cells. paint also tints the current row when the grid layout asks for row highlight.
 */
#include "app/grid/GridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/data/DBGridState.h"

namespace quillo {

namespace {

bool IsCheckCell(const QModelIndex& index) { return index.data(Qt::CheckStateRole).isValid(); }

const std::vector<std::string>* PickList(const TDBGridState& grid, const QModelIndex& index) {
  const auto& columns = grid.Layout().Columns;
  if (index.column() < 0 || size_t(index.column()) >= columns.size()) return nullptr;
  const auto& list = columns[size_t(index.column())].PickList;
  // An empty pick list counts as none, so the column gets the standard editor.
  return list.empty() ? nullptr : &list;
}

}  // namespace

QRect TGridDelegate::CheckRect(const QStyleOptionViewItem& option, const QWidget* widget) {
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOptionViewItem withBox = option;
  withBox.features |= QStyleOptionViewItem::HasCheckIndicator;
  // The style gives the indicator's size as if the item had one; the box is then centred in the
  // cell.
  const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &withBox, widget);
  QRect centred(QPoint(0, 0), box.size());
  centred.moveCenter(option.rect.center());
  return centred;
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  PaintCell(painter, option, index);
  // The current row's other cells get a tint over whatever colour they have.
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  // Selected cells keep their selection colour; other cells in the view's current row get the
  // highlight colour at alpha 48 on top.
  if (grid_.Layout().RowHighlight && view && view->currentIndex().row() == index.row() &&
      !(option.state & QStyle::State_Selected)) {
    QColor tint = option.palette.color(QPalette::Highlight);
    tint.setAlpha(48);
    painter->fillRect(option.rect, tint);
  }
}

void TGridDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!IsCheckCell(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const Qt::CheckState state = cell.checkState;
  // Background and frame are drawn first, with no text and no indicator, so the style does not put
  // a box at its usual left position.
  cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  QStyleOptionViewItem box = cell;
  box.features |= QStyleOptionViewItem::HasCheckIndicator;
  box.rect = CheckRect(option, widget);
  // Focus is taken off the box, and the check state maps to On or Off.
  box.state = (box.state & ~QStyle::State_HasFocus) | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
  // A cell the model does not make checkable draws a disabled box.
  if (!(index.flags() & Qt::ItemIsUserCheckable)) box.state &= ~QStyle::State_Enabled;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool TGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (!IsCheckCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
  // Returning false leaves the event to the view.
  if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled)) return false;
  bool toggle = false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A click outside the centred box, or with a button other than the left one, is not taken.
      if (mouse->button() != Qt::LeftButton || !CheckRect(option, option.widget).contains(mouse->position().toPoint()))
        return false;
      // The release ticks; the press and a double click on the box are used up.
      if (event->type() != QEvent::MouseButtonRelease) return true;
      toggle = true;
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Only Space and Select toggle from the keyboard.
      toggle = key == Qt::Key_Space || key == Qt::Key_Select;
      break;
    }
    default: break;
  }
  if (!toggle) return false;
  const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  // The new state is the opposite of what the model reports, written through setData.
  return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const std::vector<std::string>* list = PickList(grid_, index);
  if (!list) return QStyledItemDelegate::createEditor(parent, option, index);
  auto* combo = new QComboBox(parent);
  for (const std::string& item : *list) combo->addItem(QString::fromStdString(item));
  const auto& column = grid_.Layout().Columns[size_t(index.column())];
  // A DropDownRows value below 1 still shows one item.
  combo->setMaxVisibleItems(std::max(column.DropDownRows, 1));
  // The popup opens from the event loop, after the view has placed and shown the editor.
  if (column.DropDownOnEntry) QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
  // A choice made in the list is taken at once.
  connect(combo, &QComboBox::activated, this, [this, combo] { emit const_cast<TGridDelegate*>(this)->commitData(combo); });
  return combo;
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  const QString value = index.data(Qt::EditRole).toString();
  int at = combo->findText(value);
  if (at < 0) {  // a stored value the list does not offer stays choosable
    combo->insertItem(0, value);
    at = 0;
  }
  combo->setCurrentIndex(at);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // Writing only a changed text keeps setData from putting an unchanged record into edit state.
  if (combo->currentText() != index.data(Qt::EditRole).toString()) model->setData(index, combo->currentText(), Qt::EditRole);
}

}  // namespace quillo
