#pragma once
// The data grid: a table view over a dataset, shown and driven through its
// TDBGridState (one per grid; Bind attaches the widget and takes the state's
// name as objectName). It draws the state's layout: uniform rows, the
// indicator of the current row, frozen columns (an overlay view sharing the
// model and the selection), a footer row that follows column widths, moves
// and scrolling; column resizes and moves are written back into the layout.
//
// The current row follows the dataset's cursor both ways. Outside row
// select cells edit in place; check-box columns tick with one click unless
// read-only. Title clicks, double clicks (not while a cell is being edited)
// and the popup menu go to the window through signals and the state's hooks.
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <vector>

class QHeaderView;

namespace quillo {

class TDBGridState;
class TDataSetTableModel;
class TGridDelegate;
class TGridFooterStrip;

class TDBGridEh : public QTableView {
  Q_OBJECT

 public:
  explicit TDBGridEh(QWidget* parent = nullptr);
  ~TDBGridEh() override;

  // Attaches the grid to its state (once); the state outlives the widget.
  void Bind(TDBGridState& grid);
  TDBGridState* State() const { return grid_; }
  TDataSetTableModel* DataModel() const { return model_; }

  using QTableView::edit;  // the public slot beside the override below
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }
  // Suspends the grid over a loop of changes: one refresh at the end.
  void BeginUpdate();
  void EndUpdate();
  // The text of the current cell to the clipboard (through the clipboard port).
  void CopyCurrentCell();
  // The find dialog (Ctrl+F when the layout asks for it).
  void ShowFindDialog();
  // The next row after the current one whose cell in column (any visible
  // column when column < 0) contains text; it becomes current. False when none does.
  bool FindNext(const QString& text, int column, bool matchCase);

  // The current row's first editable column becomes current and the grid
  // takes the focus (a line just added is typed into at once).
  void FocusFirstEditableCell();

  QTableView* FrozenView() const;
  QWidget* FooterStrip() const;
  // Width of the frozen columns together; 0 without frozen columns.
  int FrozenWidth() const;
  int FooterHeight() const;
  // Width of the indicator column; 0 when it is not shown.
  int IndicatorWidth() const;
  // The footer cell of a layout column in the footer strip's coordinates; empty when not shown.
  QRect FooterCellRect(int column) const;

 signals:
  void titleClicked(const QString& fieldName);
  void dblClicked();
  void popupAboutToShow();

 protected:
  void updateGeometries() override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Cells of frozen columns are edited in the overlay that shows them.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void ApplyLayout();
  void ApplyColumns();
  void FitColumns();
  void PlaceOverlays();
  void FollowDataSet(int row);
  // Closes an editor left open when the record was posted or cancelled from
  // outside the grid (the navigator's buttons), so the grid leaves edit state.
  void CloseStaleEditors();
  void CommitOpenEditors();
  void ColumnResized(int logical, int newSize);
  void ColumnMoved(QHeaderView* header, int logical, int oldVisual, int newVisual);
  void TitleClicked(int logical);
  void DoubleClicked(QTableView* view, const QModelIndex& index);
  void ShowPopup(QTableView* view, const QPoint& pos, const QPoint& globalPos);
  std::vector<int> FrozenColumns() const;
  bool IsFrozen(int column) const;

  TDBGridState* grid_ = nullptr;
  TDataSetTableModel* model_ = nullptr;
  TGridDelegate* delegate_ = nullptr;
  QTableView* frozen_ = nullptr;
  TGridFooterStrip* footer_ = nullptr;
  QPointer<QMenu> popup_;
  int observer_ = 0;
  int defaultRowHeight_ = 0;
  bool applying_ = false;    // the layout is being applied: size and move signals are ours
  bool following_ = false;   // the current row follows the dataset
  QPoint dblPos_;                 // where the last double click was, in its view
  bool dblWhileEditing_ = false;  // a cell was being edited when it came
  int savedVertical_ = 0;
  int savedHorizontal_ = 0;
};

}  // namespace quillo
