#pragma once
// How the grid draws and edits a cell beyond Qt's defaults: check boxes
// centred in their cell and ticked with one click (or the space bar) on the
// box, and a drop-down list for columns with a pick list.
#include <QStyledItemDelegate>

namespace quillo {

class TDBGridState;

class TGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TGridDelegate(TDBGridState& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // Where the check box of a cell is drawn.
  static QRect CheckRect(const QStyleOptionViewItem& option, const QWidget* widget);

 private:
  void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  TDBGridState& grid_;
};

}  // namespace quillo
