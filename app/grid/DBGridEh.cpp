/*
 * Implements the grid widget. The constructor builds the frozen-column overlay and the footer
 * strip and ties their scrolling, resizing and clicks to the main view. Bind, which the other work
 * waits for, installs the dataset model and delegates and subscribes to the state's layout and
 * value changes. ApplyLayout and ApplyColumns copy the layout onto both views under the applying_
 * flag, so the header signals they cause are not written back, while ColumnResized and ColumnMoved
 * write the person's own changes into the layout. The current row is kept in step with the dataset
 * through currentChanged and FollowDataSet, and the following_ flag stops the echo between them.
 */
#include "app/grid/DBGridEh.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "app/HandlerGuard.h"
#include "app/grid/DataSetTableModel.h"
#include "app/grid/GridDelegate.h"
#include "app/grid/GridFindDialog.h"
#include "app/grid/ColumnWidthScale.h"
#include "app/grid/GridFooterStrip.h"
#include "platform/data/DBGridState.h"

namespace quillo {

TDBGridEh::TDBGridEh(QWidget* parent) : QTableView(parent) {
  // Saved before any layout touches the header, so a layout with RowHeight 0 falls back to it.
  defaultRowHeight_ = verticalHeader()->defaultSectionSize();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionsClickable(false);

  // The overlay is a child of this view that shows only the frozen columns, kept above the
  // viewport by stackUnder below, so those cells stay put while the rest scroll horizontally.
  frozen_ = new QTableView(this);
  frozen_->setObjectName("FrozenColumns");
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->verticalHeader()->hide();
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
  frozen_->setWordWrap(false);
  frozen_->horizontalHeader()->setHighlightSections(false);
  frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
  frozen_->hide();
  viewport()->stackUnder(frozen_);

  footer_ = new TGridFooterStrip(*this);
  footer_->hide();

  // Each view's vertical scroll bar drives the other's so the overlay's rows stay level with the
  // main view's; setting a slider to its current value emits nothing, which ends the exchange.
  connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
  // Both headers report logical column indexes, the same ones the shared model uses, so one
  // handler serves each signal.
  for (QHeaderView* header : {horizontalHeader(), frozen_->horizontalHeader()}) {
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
      ColumnResized(logical, size);
      footer_->update();
    });
    connect(header, &QHeaderView::sectionMoved, this,
            [this, header](int logical, int from, int to) { ColumnMoved(header, logical, from, to); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { TitleClicked(logical); });
  }
  for (QTableView* view : {static_cast<QTableView*>(this), frozen_})
    connect(view, &QAbstractItemView::doubleClicked, this, [this, view](const QModelIndex& index) { DoubleClicked(view, index); });
  connect(frozen_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowPopup(frozen_, pos, frozen_->viewport()->mapToGlobal(pos)); });
  // Double clicks on the overlay pass through eventFilter first, which records where they were for
  // DoubleClicked.
  frozen_->viewport()->installEventFilter(this);
}

bool TDBGridEh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frozen_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    dblPos_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    dblWhileEditing_ = false;
  }
  return QTableView::eventFilter(watched, event);
}

TDBGridEh::~TDBGridEh() {
  // Stops the state, which outlives the widget, from calling into a destroyed grid.
  if (grid_) grid_->Unobserve(observer_);
}

void TDBGridEh::Bind(TDBGridState& grid) {
  // A second Bind is ignored, and the model, delegates and observer stay tied to the first state.
  if (grid_) return;
  grid_ = &grid;
  setObjectName(QString::fromStdString(grid.Name()));
  model_ = new TDataSetTableModel(grid, this);
  delegate_ = new TGridDelegate(grid, this);
  setModel(model_);
  setItemDelegate(delegate_);
  frozen_->setModel(model_);
  // Each view its own delegate: a delegate tells every view it serves of its editors.
  auto* frozenDelegate = new TGridDelegate(grid, frozen_);
  frozen_->setItemDelegate(frozenDelegate);
  // The overlay takes no focus of its own: after an edit there the grid has it again.
  connect(frozenDelegate, &QAbstractItemDelegate::closeEditor, this, [this] { setFocus(); }, Qt::QueuedConnection);
  // A shared selection model gives both views one current cell, so a click in the overlay reaches
  // this view's currentChanged too.
  frozen_->setSelectionModel(selectionModel());
  connect(model_, &TDataSetTableModel::currentRowChanged, this, [this](int row) { FollowDataSet(row); });
  connect(model_, &TDataSetTableModel::editingEnded, this, [this] { CloseStaleEditors(); });
  connect(model_, &TDataSetTableModel::pendingEditWanted, this, [this] { CommitOpenEditors(); });
  // A reset would otherwise scroll back to the start, so the positions are saved here and restored
  // after ApplyColumns has set the widths again.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    savedVertical_ = verticalScrollBar()->value();
    savedHorizontal_ = horizontalScrollBar()->value();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    ApplyColumns();
    verticalScrollBar()->setValue(savedVertical_);
    horizontalScrollBar()->setValue(savedHorizontal_);
    FollowDataSet(model_->CurrentRow());
  });
  // Layout changes reapply the whole layout, while value changes repaint only the footer strip.
  observer_ = grid.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Layout) ApplyLayout();
    else if (what == TStateChange::Value) footer_->update();
  });
  ApplyLayout();
  FollowDataSet(model_->CurrentRow());
}

// ---- layout ----

std::vector<int> TDBGridEh::FrozenColumns() const {
  // Takes the first FrozenCols visible columns in layout order, and hidden ones are neither taken
  // nor counted. For example, FrozenCols 2 over columns 0 (hidden), 1, 2 and 3 gives 1 and 2.
  std::vector<int> frozen;
  if (!grid_) return frozen;
  const TGridLayout& l = grid_->Layout();
  for (int i : l.VisibleColumns()) {
    if (int(frozen.size()) >= l.FrozenCols) break;
    frozen.push_back(i);
  }
  return frozen;
}

bool TDBGridEh::IsFrozen(int column) const {
  const std::vector<int> frozen = FrozenColumns();
  return std::find(frozen.begin(), frozen.end(), column) != frozen.end();
}

int TDBGridEh::FrozenWidth() const {
  int width = 0;
  for (int i : FrozenColumns()) width += columnWidth(i);
  return width;
}

int TDBGridEh::FooterHeight() const {
  // The footer is one default-height row and takes no space when the layout has no footer rows.
  if (!grid_ || grid_->Layout().FooterRowCount <= 0) return 0;
  return verticalHeader()->defaultSectionSize();
}

void TDBGridEh::ApplyLayout() {
  if (!grid_) return;
  const TGridLayout& l = grid_->Layout();
  applying_ = true;
  verticalHeader()->setVisible(l.Indicator);
  const int rowHeight = l.RowHeight > 0 ? l.RowHeight : defaultRowHeight_;
  for (QHeaderView* rows : {verticalHeader(), frozen_->verticalHeader()}) {
    // The minimum never lies above the chosen row height, even when that height is smaller than
    // the font.
    rows->setMinimumSectionSize(std::min(rowHeight, fontMetrics().height()));
    rows->setDefaultSectionSize(rowHeight);
  }
  // A title height from the layout is raised to the font height plus 4, so 10 with a 16-pixel font
  // gives 20; 0 leaves the header at its size hint.
  const int titleHeight = l.TitleHeight > 0 ? std::max(l.TitleHeight, fontMetrics().height() + 4) : 0;
  for (QHeaderView* titles : {horizontalHeader(), frozen_->horizontalHeader()}) {
    if (titleHeight > 0) titles->setFixedHeight(titleHeight);
    else titles->setFixedHeight(titles->sizeHint().height());
    titles->setSectionsMovable(l.ColumnsMovable);
    titles->setSectionResizeMode(l.ColumnsResizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    titles->setSectionsClickable(true);
  }
  // Read-only or whole-row selection turns editing off in both views. Otherwise a double click,
  // the platform's edit key, any typed key or a click on the selected cell opens an editor.
  const auto triggers = l.ReadOnly || l.RowSelect ? QAbstractItemView::NoEditTriggers
                                                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
  for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
    view->setSelectionBehavior(l.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view->setEditTriggers(triggers);
  }
  // Cleared before ApplyColumns, which sets and clears the flag itself.
  applying_ = false;
  ApplyColumns();
  footer_->setVisible(l.FooterRowCount > 0);
  updateGeometries();
  footer_->update();
  viewport()->update();
}

void TDBGridEh::ApplyColumns() {
  if (!grid_ || !model_) return;
  const TGridLayout& l = grid_->Layout();
  const std::vector<int> frozen = FrozenColumns();
  const double scale = ColumnWidthScale(fontMetrics());
  applying_ = true;
  // Only columns present in both the layout and the model are set. Widths are scaled to this font,
  // so 60 at scale 1.5 shows as int(90.5) + 4 = 94 pixels.
  for (int i = 0; i < int(l.Columns.size()) && i < model_->columnCount(); ++i) {
    const TGridColumn& c = l.Columns[size_t(i)];
    setColumnHidden(i, !c.Visible);
    setColumnWidth(i, ShownColumnWidth(c.Width, scale));
    // The overlay hides every column but the frozen ones, at the same widths as the main view.
    frozen_->setColumnHidden(i, std::find(frozen.begin(), frozen.end(), i) == frozen.end());
    frozen_->setColumnWidth(i, ShownColumnWidth(c.Width, scale));
  }
  // Fitting replaces the scaled widths just set.
  if (l.FitToWidth) FitColumns();
  frozen_->setVisible(!frozen.empty());
  applying_ = false;
  PlaceOverlays();
}

// Visible columns share the width in proportion to their layout widths.
void TDBGridEh::FitColumns() {
  const TGridLayout& l = grid_->Layout();
  const std::vector<int> shown = l.VisibleColumns();
  int total = 0;
  // Widths below 1 count as 1, so a zero-width column still gets a share.
  for (int i : shown) total += std::max(l.Columns[size_t(i)].Width, 1);
  const int available = viewport()->width();
  if (shown.empty() || total <= 0 || available <= 0) return;
  // std::exchange keeps a caller's flag, because ApplyColumns calls this while already applying
  // and needs the flag to stay set.
  const bool wasApplying = std::exchange(applying_, true);
  int used = 0;
  // Each column but the last gets its share rounded down, and the last takes the rest, so widths
  // 50 and 150 over 400 pixels give 100 and 300. The 16-pixel floor can push the sum past the
  // viewport.
  for (size_t k = 0; k < shown.size(); ++k) {
    const int i = shown[k];
    int width = k + 1 == shown.size() ? available - used
                                      : std::max(l.Columns[size_t(i)].Width, 1) * available / total;
    width = std::max(width, 16);
    used += width;
    setColumnWidth(i, width);
    frozen_->setColumnWidth(i, width);
  }
  applying_ = wasApplying;
}

void TDBGridEh::updateGeometries() {
  QTableView::updateGeometries();
  // Until the constructor has made footer_, only the base geometry is updated.
  if (!footer_) return;  // still being built
  const int footer = FooterHeight();
  const QMargins m = viewportMargins();
  // The bottom viewport margin reserves the footer's height below the cells, and it is set only
  // when it differs, so the call is not repeated on every pass.
  if (m.bottom() != footer) setViewportMargins(m.left(), m.top(), m.right(), footer);
  PlaceOverlays();
}

void TDBGridEh::PlaceOverlays() {
  if (!frozen_ || !footer_) return;
  const int frame = frameWidth();
  const int left = IndicatorWidth();
  const QRect port = viewport()->geometry();
  // isVisibleTo lets the overlay be placed even before the grid itself is shown.
  if (frozen_->isVisibleTo(this)) {
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    int width = 0;
    for (int i : FrozenColumns()) width += columnWidth(i);
    // The overlay starts right of the row indicator, spans the header and cells, and is cut to the
    // viewport's width when the frozen columns are wider.
    frozen_->setGeometry(frame + left, frame, std::min(width, port.width()), port.height() + horizontalHeader()->height());
  }
  // The strip sits directly under the viewport, in the area the bottom margin reserves.
  footer_->setGeometry(frame, port.bottom() + 1, port.right() + 1 - frame, FooterHeight());
  // The cells follow the columns and the row indicator's width: a part
  // repainted alone would leave the old texts beside the moved ones.
  footer_->update();
}

void TDBGridEh::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The columns are refitted to the new viewport width before the overlays are placed over them.
  if (grid_ && grid_->Layout().FitToWidth) FitColumns();
  PlaceOverlays();
}

int TDBGridEh::IndicatorWidth() const { return verticalHeader()->isVisibleTo(this) ? verticalHeader()->width() : 0; }

QRect TDBGridEh::FooterCellRect(int column) const {
  if (!grid_ || column < 0 || column >= int(grid_->Layout().Columns.size()) || isColumnHidden(column)) return {};
  const int left = IndicatorWidth();
  const std::vector<int> frozen = FrozenColumns();
  int x = left;
  // Frozen columns stay at fixed places after the indicator, while the others follow the
  // horizontal scroll. With indicator 20 and frozen widths 50 and 70, the second frozen column
  // starts at x 70.
  for (int i : frozen) {
    if (i == column) return QRect(x, 0, columnWidth(i), FooterHeight());
    x += columnWidth(i);
  }
  return QRect(left + columnViewportPosition(column), 0, columnWidth(column), FooterHeight());
}

// ---- writing back what the person does ----

void TDBGridEh::ColumnResized(int logical, int newSize) {
  // Signals raised while the layout is applied are ignored, so only the person's drags count. The
  // shown width goes back to layout units, so 94 pixels at scale 1.5 stores int(60.5) = 60.
  if (applying_ || !grid_ || logical < 0 || logical >= int(grid_->Layout().Columns.size())) return;
  const int width = LayoutColumnWidth(newSize, ColumnWidthScale(fontMetrics()));
  RunGuarded([&] { grid_->EditLayout([&](TGridLayout& l) { l.Columns[size_t(logical)].Width = width; }); });
}

void TDBGridEh::ColumnMoved(QHeaderView* header, int logical, int oldVisual, int newVisual) {
  if (applying_ || !grid_) return;
  // The header goes back to its own order; the layout takes the move and the model follows it.
  applying_ = true;
  // Undoing the header's own move keeps visual and logical order equal, which the model's column
  // indexes rely on, and applying_ keeps this undo from re-entering.
  header->moveSection(newVisual, oldVisual);
  applying_ = false;
  RunGuarded([&] {
    grid_->EditLayout([&](TGridLayout& l) {
      const int count = int(l.Columns.size());
      // Out-of-range moves are dropped. Otherwise the column is taken out and re-inserted, so
      // moving 0 to 2 in A B C D gives B C A D.
      if (logical < 0 || logical >= count || newVisual < 0 || newVisual >= count) return;
      TGridColumn moved = l.Columns[size_t(logical)];
      l.Columns.erase(l.Columns.begin() + logical);
      l.Columns.insert(l.Columns.begin() + newVisual, std::move(moved));
    });
  });
}

void TDBGridEh::TitleClicked(int logical) {
  if (!grid_ || logical < 0 || logical >= int(grid_->Layout().Columns.size())) return;
  // Copied, because the hook may change the layout and with it Columns.
  const std::string field = grid_->Layout().Columns[size_t(logical)].FieldName;
  emit titleClicked(QString::fromStdString(field));
  if (grid_->OnTitleClick) RunGuarded([&] { grid_->OnTitleClick(field); });
}

// ---- the current row, both ways ----

void TDBGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!grid_ || !current.isValid()) return;
  // The column goes into the state, which CopyCurrentCell also sets before copying.
  grid_->SetSelectedIndex(current.column());
  footer_->update();
  // With row highlight, the old and new rows repaint in both views, or the old highlight would
  // stay.
  if (grid_->Layout().RowHighlight && current.row() != previous.row()) {
    viewport()->update();
    frozen_->viewport()->update();
  }
  // Changes made by FollowDataSet, or within one row, do not move the dataset.
  if (following_ || current.row() == previous.row()) return;
  RunGuarded([&] { model_->MoveToRow(current.row()); });
  // MoveToRow may leave the dataset where it was, and the zero timer lets the view finish its own
  // current change before undoing it.
  if (model_->CurrentRow() != current.row()) {
    // The dataset stayed (a post was refused): the grid goes back to its row.
    QTimer::singleShot(0, this, [this] { FollowDataSet(model_->CurrentRow()); });
  }
}

void TDBGridEh::FollowDataSet(int row) {
  if (!model_ || row < 0 || row >= model_->rowCount()) return;
  const QModelIndex current = currentIndex();
  // Already on the row, which also ends the round trip with currentChanged.
  if (current.isValid() && current.row() == row) return;
  int column = current.isValid() ? current.column() : -1;
  // Keeps the current column when it is visible; otherwise takes the first visible column, or 0
  // when none is.
  if (column < 0 || isColumnHidden(column)) {
    const std::vector<int> shown = grid_->Layout().VisibleColumns();
    column = shown.empty() ? 0 : shown.front();
  }
  const QModelIndex target = model_->index(row, column);
  following_ = true;
  // following_ marks the change as coming from the dataset. With row select the whole row is
  // selected, otherwise just the cell.
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
                                                                                   : QItemSelectionModel::NoUpdate));
  following_ = false;
  scrollTo(target);
}

void TDBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  // A cell of a scrolling column must not stay hidden under the frozen ones.
  const std::vector<int> frozen = FrozenColumns();
  if (!index.isValid() || frozen.empty() || std::find(frozen.begin(), frozen.end(), index.column()) != frozen.end())
    return;
  // How much of the cell lies under the overlay; a frozen width of 120 and the cell's left edge at
  // 80 scroll back by 40 pixels.
  const int covered = FrozenWidth() - visualRect(index).left();
  if (covered > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

// ---- keys, clicks and the menu ----

void TDBGridEh::keyPressEvent(QKeyEvent* event) {
  // Copy goes through the state's clipboard copy, not the base class.
  if (event == QKeySequence::Copy) {
    CopyCurrentCell();
    event->accept();
    return;
  }
  if (grid_ && grid_->Layout().FindDialog && event == QKeySequence::Find) {
    ShowFindDialog();
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // With EnterAsTab, a plain Enter moves to the next cell as Tab does, instead of going to the
  // base class.
  if (enter && grid_ && grid_->Layout().EnterAsTab && event->modifiers() == Qt::NoModifier) {
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid()) setCurrentIndex(next);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TDBGridEh::CloseStaleEditors() {
  for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
    // The grid sets no index widgets of its own: one here is the cell's editor.
    if (QWidget* editor = view->indexWidget(view->currentIndex())) {
      // Through the view's own delegate, as the editor would close itself.
      emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
}

void TDBGridEh::CommitOpenEditors() {
  for (QTableView* view : {static_cast<QTableView*>(this), frozen_}) {
    // Pushes an open editor's text into the model when the dataset asks for the pending edit.
    if (QWidget* editor = view->indexWidget(view->currentIndex())) emit view->itemDelegate()->commitData(editor);
  }
}

void TDBGridEh::FocusFirstEditableCell() {
  if (!model_ || !grid_) return;
  const int row = model_->CurrentRow();
  // Without a current row the focus is left where it is.
  if (row < 0) return;
  for (int column : grid_->Layout().VisibleColumns()) {
    const QModelIndex cell = model_->index(row, column);
    // The first visible column, in layout order, whose cell allows editing.
    if (cell.isValid() && (cell.flags() & Qt::ItemIsEditable)) {
      setCurrentIndex(cell);
      break;
    }
  }
  setFocus();
}

bool TDBGridEh::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool editable = index.isValid() && (index.flags() & Qt::ItemIsEditable);
  // Non-editable cells, scrolling columns, a hidden overlay or a trigger this view does not allow
  // go the normal way; AllEditTriggers, from the public edit slot, always passes.
  if (!editable || !IsFrozen(index.column()) || !frozen_->isVisible() ||
      (trigger != AllEditTriggers && !(editTriggers() & trigger)))
    return QTableView::edit(index, trigger, event);
  // Under the overlay an editor of this view would not be seen.
  frozen_->edit(index);
  // The key that started the edit is sent again to the focused editor so its character is typed
  // into it.
  if (event && event->type() == QEvent::KeyPress && trigger == AnyKeyPressed)
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != this) QApplication::sendEvent(editor, event);
  return true;
}

void TDBGridEh::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Enter in an editor goes on to the next cell, as Tab does.
  if (grid_ && grid_->Layout().EnterAsTab && hint == QAbstractItemDelegate::SubmitModelCache)
    hint = QAbstractItemDelegate::EditNextItem;
  QTableView::closeEditor(editor, hint);
}

void TDBGridEh::DoubleClicked(QTableView* view, const QModelIndex& index) {
  // Does nothing for clicks that came while a cell was being edited, or without a state or a valid
  // cell.
  if (!grid_ || !index.isValid() || dblWhileEditing_) return;
  // A double click on a check box only ticks.
  if (index.data(Qt::CheckStateRole).isValid()) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    // Tests the check box's area against the position recorded by mouseDoubleClickEvent or
    // eventFilter.
    if (TGridDelegate::CheckRect(option, view).contains(dblPos_)) return;
  }
  emit dblClicked();
  if (grid_->OnDblClick) RunGuarded([&] { grid_->OnDblClick(); });
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent* event) {
  dblPos_ = event->position().toPoint();
  // Recorded before the base class runs, which may open an editor and change the state.
  dblWhileEditing_ = state() == EditingState;
  QTableView::mouseDoubleClickEvent(event);
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent* event) {
  ShowPopup(this, event->pos(), event->globalPos());
}

void TDBGridEh::ShowPopup(QTableView* view, const QPoint& pos, const QPoint& globalPos) {
  const QModelIndex index = view->indexAt(pos);
  // A right click on another row first makes it current, so the menu acts on the row under the
  // pointer.
  if (index.isValid() && index.row() != currentIndex().row()) setCurrentIndex(index);
  emit popupAboutToShow();
  // QPointer turns a menu deleted elsewhere into null, and then no menu opens, though
  // popupAboutToShow was still emitted.
  if (popup_) popup_->exec(globalPos);
}

void TDBGridEh::CopyCurrentCell() {
  if (!grid_) return;
  // Refreshes the selected column first, so the copy takes the cell shown as current.
  if (currentIndex().isValid()) grid_->SetSelectedIndex(currentIndex().column());
  RunGuarded([&] { grid_->CopyCurrentCell(); });
}

void TDBGridEh::BeginUpdate() {
  if (grid_) grid_->BeginUpdate();
}

void TDBGridEh::EndUpdate() {
  if (grid_) grid_->EndUpdate();
}

// ---- finding ----

bool TDBGridEh::FindNext(const QString& text, int column, bool matchCase) {
  if (!model_ || text.isEmpty()) return false;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const std::vector<int> shown = grid_->Layout().VisibleColumns();
  const int rows = model_->rowCount();
  // Starts on the row after the current one and does not wrap; with no current row (-1) it starts
  // at row 0.
  for (int r = std::max(currentIndex().row() + 1, 0); r < rows; ++r) {
    for (int c : shown) {
      if (column >= 0 && c != column) continue;
      const QModelIndex cell = model_->index(r, c);
      if (!cell.data(Qt::DisplayRole).toString().contains(text, cs)) continue;
      setCurrentIndex(cell);
      scrollTo(cell);
      // Stops at the first match and is true only if the dataset really moved there.
      return model_->CurrentRow() == r;
    }
  }
  return false;
}

void TDBGridEh::ShowFindDialog() {
  if (!grid_) return;
  TGridFindDialog dialog(*this);
  // Modal, so it returns once the dialog closes.
  dialog.exec();
}

QTableView* TDBGridEh::FrozenView() const { return frozen_; }
QWidget* TDBGridEh::FooterStrip() const { return footer_; }

}  // namespace quillo
