/*
 * Serves a dataset's records to a Qt view as rows, with one column per column of the grid layout.
 * Row numbers map to 1-based record numbers through RecNoOfRow, and a record being inserted
 * becomes an extra row with no stored record. Cells of stored rows come from a block cache filled
 * through PeekRecords, while the row being edited is read live from the fields. The Link turns
 * dataset events into RefreshRows, CurrentMoved or CurrentRecordChanged, and layout changes of the
 * grid state arrive through LayoutChanged. Writes from setData go through MoveToRow and Edit, with
 * ownWrites_ telling the Link that a post was started by the grid itself.
 */
#include "app/grid/DataSetTableModel.h"

#include <QBrush>
#include <QTimer>
#include <algorithm>

#include "app/HandlerGuard.h"
#include "app/grid/GridColors.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

namespace {

constexpr int kBlockRows = 48;      // records read in one go: about a screen
constexpr size_t kCacheRows = 2048;  // rows kept before the cache starts afresh

// A check box shows only when the column asks for one and its field exists and is boolean;
// otherwise the cell shows text.
bool ShowsCheckBox(const TGridColumn& c, const TField* f) { return f && c.CheckBox && f->DataType() == ftBoolean; }

Qt::Alignment ToQt(TGridAlignment a, Qt::Alignment fallback) {
  switch (a) {
    case TGridAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case TGridAlignment::Center: return Qt::AlignCenter;
    case TGridAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    // Default alignment leaves the choice to the caller's fallback, which depends on the field
    // type.
    default: return fallback;
  }
}

// What the model shows of a column: a change of anything else (width,
// visibility, heights) needs no new cells.
std::string Signature(const TGridLayout& l) {
  // The read-only and row-select flags lead the signature because they change the item flags. Each
  // column adds its name, caption, format, hint and four one-character flags, so two layouts with
  // equal signatures show the same cells.
  std::string s = l.ReadOnly ? "R" : "W";
  s += l.RowSelect ? "S" : "E";
  for (const TGridColumn& c : l.Columns) {
    s += "|" + c.FieldName + "\x1f" + c.Caption() + "\x1f" + c.DisplayFormat + "\x1f" + c.TitleHint;
    s += char('0' + int(c.CheckBox)) + std::string(1, char('0' + int(c.ReadOnly))) + char('0' + int(c.Alignment)) +
         char('0' + int(c.TitleAlignment));
  }
  return s;
}

// Which columns the view shows, one character each.
std::string ShownColumns(const TGridLayout& l) {
  std::string s;
  for (const TGridColumn& c : l.Columns) s += c.Visible ? '1' : '0';
  return s;
}

}  // namespace

class TDataSetTableModel::Link : public TDataLink {
 public:
  explicit Link(TDataSetTableModel& model) : model_(model) {}

 protected:
  // Activation, a data change and a change of the field layout all refresh every row.
  void ActiveChanged() override { model_.RefreshRows(); }
  void DataSetChanged() override { model_.RefreshRows(); }
  void DataSetScrolled(int /*distance*/) override { model_.CurrentMoved(); }
  void RecordChanged(TField* /*field*/) override { model_.CurrentRecordChanged(); }
  void EditingChanged() override {
    model_.CurrentRecordChanged();
    TDataSet* ds = model_.DataSet();
    // editingEnded fires only when the state has left edit and insert, not when editing begins.
    if (ds && ds->State() != dsEdit && ds->State() != dsInsert) emit model_.editingEnded();
  }
  void LayoutChanged() override { model_.RefreshRows(); }
  // A post from outside the grid (the navigator's 保存, 订单保存) keeps what
  // the open cell editor holds, as the grid's own Enter would.
  void UpdateData() override {
    // ownWrites_ above zero means setData or MoveToRow is posting, and the editor's text is
    // already written.
    if (model_.ownWrites_ == 0) emit model_.pendingEditWanted();
  }

 private:
  TDataSetTableModel& model_;
};

TDataSetTableModel::TDataSetTableModel(TDBGridState& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), link_(std::make_unique<Link>(*this)) {
  // Both strings are taken before the first LayoutChanged so that it can tell what changed.
  signature_ = Signature(grid_.Layout());
  shownColumns_ = ShownColumns(grid_.Layout());
  observer_ = grid_.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Layout) LayoutChanged();
  });
  link_->SetDataSource(grid_.DataSource());
  // A plain Recount is enough here, without a reset, because no view has read the model yet.
  Recount();
}

TDataSetTableModel::~TDataSetTableModel() { grid_.Unobserve(observer_); }

TDataSet* TDataSetTableModel::DataSet() const { return link_->Active() ? link_->DataSet() : nullptr; }

void TDataSetTableModel::Recount() {
  TDataSet* ds = DataSet();
  recordCount_ = 0;
  insertRow_ = -1;
  currentRow_ = -1;
  if (!ds || !ds->Active()) return;
  // A negative RecordCount counts as zero.
  recordCount_ = std::max(0, ds->RecordCount());
  if (ds->State() == dsInsert) {
    // Inserting at Eof appends the new row after the last record; otherwise it goes where the
    // cursor is. For example, 10 records with RecNo 4 give insertRow_ 3 and 11 rows.
    insertRow_ = ds->Eof() ? recordCount_ : std::clamp(ds->RecNo() - 1, 0, recordCount_);
    currentRow_ = insertRow_;
  } else if (!ds->IsEmpty()) {
    // The clamp keeps currentRow_ among the stored rows even if RecNo points past the end.
    currentRow_ = std::clamp(ds->RecNo() - 1, 0, std::max(recordCount_ - 1, 0));
  }
}

void TDataSetTableModel::RefreshRows() {
  const int before = rowCount();
  const int oldCurrent = currentRow_;
  // errorShown_ is reset so that a failure after this refresh is reported once more.
  cache_.clear();
  errorShown_ = false;
  TDataSet* ds = DataSet();
  const int records = ds && ds->Active() ? std::max(0, ds->RecordCount()) : 0;
  const bool inserting = ds && ds->Active() && ds->State() == dsInsert;
  // The new count is compared with what the view has now: a change needs a model reset, while an
  // equal count only re-reads every cell and row header.
  if (records + (inserting ? 1 : 0) != before) {
    beginResetModel();
    Recount();
    endResetModel();
  } else {
    Recount();
    if (before > 0) {
      emit dataChanged(index(0, 0), index(before - 1, std::max(columnCount() - 1, 0)));
      emit headerDataChanged(Qt::Vertical, 0, before - 1);
    }
  }
  // currentRowChanged also fires when the number of rows changed, even if the current row did not.
  if (currentRow_ != oldCurrent || rowCount() != before) emit currentRowChanged(currentRow_);
}

void TDataSetTableModel::CurrentMoved() {
  const int old = currentRow_;
  Recount();
  if (currentRow_ == old) return;
  // Only the old and new rows' headers repaint, to move the current-row marker; cell contents are
  // unchanged.
  for (int r : {old, currentRow_})
    if (r >= 0 && r < rowCount()) emit headerDataChanged(Qt::Vertical, r, r);
  emit currentRowChanged(currentRow_);
}

void TDataSetTableModel::CurrentRecordChanged() {
  const int before = rowCount();
  Recount();
  if (rowCount() != before) {  // an insert began or ended without a data-set change
    RefreshRows();
    return;
  }
  if (currentRow_ < 0) return;
  // The stored copy of the row may be out of date once it is written.
  const int recNo = RecNoOfRow(currentRow_);
  // The insert row has recNo 0 and is never cached, so only a stored row has an entry to drop.
  if (recNo > 0) cache_.erase(recNo);
  emit dataChanged(index(currentRow_, 0), index(currentRow_, std::max(columnCount() - 1, 0)));
  emit headerDataChanged(Qt::Vertical, currentRow_, currentRow_);
}

void TDataSetTableModel::LayoutChanged() {
  const std::string signature = Signature(grid_.Layout());
  const bool otherSource = link_->DataSource() != grid_.DataSource();
  // Widths and heights are the view's business; a column shown anew needs
  // its cells read, which the rows kept so far left out.
  if (signature == signature_ && !otherSource) {
    const std::string shown = ShownColumns(grid_.Layout());
    // Identical visibility means only widths or heights changed, so nothing is emitted.
    if (shown == shownColumns_) return;
    shownColumns_ = shown;
    // Cached rows hold empty cells for columns that were hidden, so they cannot serve a column
    // shown anew.
    cache_.clear();
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, std::max(columnCount() - 1, 0)));
    return;
  }
  shownColumns_ = ShownColumns(grid_.Layout());
  signature_ = signature;
  // A new data source rebinds the link before the reset, so Recount reads the new dataset.
  if (otherSource) link_->SetDataSource(grid_.DataSource());
  beginResetModel();
  cache_.clear();
  Recount();
  endResetModel();
  // The current row is announced after every reset, since a reset clears the view's current index.
  emit currentRowChanged(currentRow_);
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return recordCount_ + (insertRow_ >= 0 ? 1 : 0);
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(grid_.Layout().Columns.size());
}

int TDataSetTableModel::RecNoOfRow(int row) const {
  // Rows before the insert row map to row + 1 and the insert row gives 0. Rows after it skip it,
  // so with insertRow_ 2, row 3 shows record 3.
  if (insertRow_ < 0 || row < insertRow_) return row + 1;
  return row == insertRow_ ? 0 : row;
}

bool TDataSetTableModel::IsActiveRow(int row) const {
  TDataSet* ds = DataSet();
  // A row counts as active only if it is the current row while the dataset is in edit or insert
  // state.
  return ds && row == currentRow_ && (ds->State() == dsEdit || ds->State() == dsInsert);
}

std::vector<TField*> TDataSetTableModel::ShownFields() const {
  TDataSet* ds = DataSet();
  std::vector<TField*> fields;
  for (const TGridColumn& c : grid_.Layout().Columns) fields.push_back(c.Visible ? ds->FindField(c.FieldName) : nullptr);
  return fields;
}

TDataSetTableModel::Row TDataSetTableModel::ReadShown(const std::vector<TField*>& fields) const {
  const auto& columns = grid_.Layout().Columns;
  Row row(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const TGridColumn& c = columns[i];
    if (!c.Visible) continue;
    Cell& cell = row[i];
    TField* f = fields[i];
    if (ShowsCheckBox(c, f)) {
      // A null boolean shows unchecked.
      cell.check = !f->IsNull() && f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    } else if (f) {
      cell.text = QString::fromStdString(CellText(c, *f));
      // Line breaks in blob text become spaces so the text fits on one line.
      if (f->IsBlob()) cell.text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QChar('\n'), QChar(' '));
    }
    // The cell-params hook runs for each visible cell while the fields show this record; its
    // colours are stored with the cell.
    if (grid_.OnGetCellParams) {
      TCellParams params;
      grid_.OnGetCellParams(c, params);
      cell.background = params.Background;
      cell.font = params.FontColor;
    }
  }
  return row;
}

const TDataSetTableModel::Row* TDataSetTableModel::CachedRow(int row) const {
  const int recNo = RecNoOfRow(row);
  // The insert row has no stored record and is never cached.
  if (recNo <= 0) return nullptr;
  auto it = cache_.find(recNo);
  if (it != cache_.end()) return &it->second;
  // Once the cache holds more than kCacheRows rows, it is dropped whole rather than trimmed.
  if (cache_.size() > kCacheRows) cache_.clear();
  TDataSet* ds = DataSet();
  // Rows are asked for from the top of the screen down, or, scrolling up,
  // from the bottom up: the block runs on in that direction.
  const bool upwards = cache_.count(recNo + 1) != 0;
  // Going down, the block starts at the asked record; going up, it ends there. For example, record
  // 100 going up reads records 53 to 100, and near the top the block starts at record 1.
  const int from = upwards ? std::max(recNo - kBlockRows + 1, 1) : recNo;
  const std::vector<TField*> fields = ShownFields();
  ds->PeekRecords(from, kBlockRows, [&](int at) {
    // Rows already cached are kept, not re-read.
    if (!cache_.count(at)) cache_[at] = ReadShown(fields);
  });
  ++reads_;
  it = cache_.find(recNo);
  // If PeekRecords never reaches the record, no entry is made and the cell shows nothing.
  return it == cache_.end() ? nullptr : &it->second;
}

void TDataSetTableModel::ReportLater(std::exception_ptr error) const {
  // Never from inside a paint: the message waits for the event loop, once per refresh.
  if (errorShown_) return;
  errorShown_ = true;
  // A zero-delay singleShot runs the report from the event loop, after the current paint.
  QTimer::singleShot(0, [error] { ReportException(error); });
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
  TDataSet* ds = DataSet();
  // Row and column are checked against the current counts, since the view may ask with indexes
  // from before a change.
  if (!index.isValid() || !ds || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const TGridColumn& c = grid_.Layout().Columns[size_t(index.column())];
  try {
    if (role == Qt::TextAlignmentRole) {
      const TField* f = ds->FindField(c.FieldName);
      // With no alignment set, check boxes centre, numbers go right and everything else goes left.
      const Qt::Alignment fallback = ShowsCheckBox(c, f)                ? Qt::Alignment(Qt::AlignCenter)
                                     : f && IsNumberType(f->DataType()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                    : Qt::AlignLeft | Qt::AlignVCenter;
      return QVariant::fromValue(ToQt(c.Alignment, fallback));
    }
    // The editor on the current row gets the field's raw AsString value, not the formatted cell
    // text.
    if (role == Qt::EditRole && index.row() == currentRow_) {
      const TField* f = ds->FindField(c.FieldName);
      return f ? QString::fromStdString(f->AsString()) : QString();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && role != Qt::BackgroundRole &&
        role != Qt::ForegroundRole)
      return {};
    Row live;
    const Row* row = nullptr;
    // The row being edited is read from the live fields, since the cache holds the record as it
    // was last read.
    if (IsActiveRow(index.row())) {
      live = ReadShown(ShownFields());
      row = &live;
    } else {
      row = CachedRow(index.row());
    }
    if (!row) return {};
    const Cell& cell = (*row)[size_t(index.column())];
    switch (role) {
      case Qt::DisplayRole:
      // A check-box cell has no text, and a text cell has no check state.
      case Qt::EditRole: return cell.check >= 0 ? QVariant() : QVariant(cell.text);
      case Qt::CheckStateRole: return cell.check >= 0 ? QVariant(cell.check) : QVariant();
      // clDefault leaves the view's own colour in place.
      case Qt::BackgroundRole: return cell.background == clDefault ? QVariant() : QVariant(QBrush(ToQColor(cell.background)));
      case Qt::ForegroundRole: return cell.font == clDefault ? QVariant() : QVariant(QBrush(ToQColor(cell.font)));
      default: return {};
    }
  } catch (...) {
    // A failing read gives an empty cell and one delayed message, so no exception escapes into Qt.
    ReportLater(std::current_exception());
    return {};
  }
}

bool TDataSetTableModel::CanEdit(int column, bool checkBox) const {
  const TGridLayout& l = grid_.Layout();
  TDataSet* ds = DataSet();
  // Row selection blocks text editing but not the toggling of check boxes.
  if (!ds || l.ReadOnly || (!checkBox && l.RowSelect)) return false;
  const TGridColumn& c = l.Columns[size_t(column)];
  const TField* f = ds->FindField(c.FieldName);
  // A cell is editable only if it is a data field (fkData) that neither the column nor the field
  // marks read-only, in a dataset that can be modified.
  return f && !c.ReadOnly && !f->ReadOnly && f->FieldKind() == TFieldKind::fkData && ds->CanModify();
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  TDataSet* ds = DataSet();
  if (!ds) return f;
  const TGridColumn& c = grid_.Layout().Columns[size_t(index.column())];
  const bool check = ShowsCheckBox(c, ds->FindField(c.FieldName));
  // A check-box cell is made checkable, not editable, so the delegate toggles it instead of
  // opening an editor.
  if (CanEdit(index.column(), check)) f |= check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

void TDataSetTableModel::MoveToRow(int row) {
  TDataSet* ds = DataSet();
  // Moving to the current row does nothing, so an edit in progress stays open.
  if (!ds || row < 0 || row >= rowCount() || row == currentRow_) return;
  ++ownWrites_;
  // ownWrites_ counts nesting, as setData calls MoveToRow with the count already raised.
  ScopeExit done([&] { --ownWrites_; });
  int target = RecNoOfRow(row);
  if (ds->State() == dsEdit || ds->State() == dsInsert) {
    // Posting may move the written record (its index order, the filter);
    // the record the row showed is followed through that move.
    const int oldPos = ds->State() == dsEdit ? currentRow_ + 1 : 0;
    const int countBefore = recordCount_;
    // CheckBrowseMode ends the pending edit or insert before the scroll.
    ds->CheckBrowseMode();
    // Example: editing row 2 (record 3) and moving to row 5 (record 6). Posting takes record 3 out
    // of its place, so target becomes 5. If the count is unchanged and the posted record now sits
    // at or before 5, it went back in ahead of the target, and target returns to 6. If the filter
    // drops the record, the count falls and target stays 5. During an insert oldPos is 0, so only
    // the second step applies.
    if (oldPos > 0 && oldPos < target) --target;
    const int countWithout = countBefore - (oldPos > 0 ? 1 : 0);
    if (ds->RecordCount() == countWithout + 1 && ds->RecNo() <= target) ++target;
  }
  ds->ScrollToRecNo(target);
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TDataSet* ds = DataSet();
  if (!index.isValid() || !ds || (role != Qt::EditRole && role != Qt::CheckStateRole)) return false;
  const TGridColumn& c = grid_.Layout().Columns[size_t(index.column())];
  bool done = false;
  ++ownWrites_;
  // The count stays raised through any post that moving rows causes, so the Link does not ask the
  // open editor for its text again.
  ScopeExit own([&] { --ownWrites_; });
  // Errors are handled by RunGuarded; done then stays false, and setData reports failure.
  RunGuarded([&] {
    MoveToRow(index.row());
    TField& f = ds->FieldByName(c.FieldName);
    ds->Edit();
    if (role == Qt::CheckStateRole) {
      f.SetAsBoolean(value.toInt() == Qt::Checked);
    } else {
      const std::string text = value.toString().toStdString();
      // Empty editor text clears the field to null instead of storing an empty string.
      if (text.empty()) f.Clear();
      else f.SetAsString(text);
    }
    done = true;
  });
  return done;
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role != Qt::DisplayRole) return {};
    if (section != currentRow_) return QString();
    TDataSet* ds = DataSet();
    if (ds && ds->State() == dsInsert) return QStringLiteral("*");
    if (ds && ds->State() == dsEdit) return QStringLiteral("I");
    return QStringLiteral("▶");
  }
  // Sections outside the columns return nothing.
  if (section < 0 || section >= columnCount()) return {};
  const TGridColumn& c = grid_.Layout().Columns[size_t(section)];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(c.Caption());
    case Qt::ToolTipRole: return c.TitleHint.empty() ? QVariant() : QVariant(QString::fromStdString(c.TitleHint));
    case Qt::TextAlignmentRole: return QVariant::fromValue(ToQt(c.TitleAlignment, Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
  }
}

}  // namespace quillo
