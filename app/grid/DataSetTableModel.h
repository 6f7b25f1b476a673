#pragma once
// The records a dataset lists as a Qt table model, with the columns of a
// grid's layout (hidden ones included: the view hides them, and their cells
// are not read while they are hidden). Rows are the
// dataset's records in list order; a record being inserted shows as one more
// row where it will go. Cells are read through PeekRecords, so drawing never
// moves the dataset's cursor; a small cache keeps the rows last drawn.
//
// A data link turns the dataset's events into model signals: a change of
// its records refreshes every row, a write refreshes its row, a scroll moves
// the current row (currentRowChanged), a change of the field list resets.
// Editing a cell edits the dataset at that row; the record is posted when
// the grid leaves the row (the dataset posts when its cursor moves).
#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/Color.h"

namespace quillo {

class TDataSet;
class TField;
class TDBGridState;

class TDataSetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDataSetTableModel(TDBGridState& grid, QObject* parent = nullptr);
  ~TDataSetTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  TDBGridState& Grid() const { return grid_; }
  TDataSet* DataSet() const;
  // The row of the dataset's current record; -1 when it has none.
  int CurrentRow() const { return currentRow_; }
  // Makes the row's record current; a pending edit of another row is posted first.
  void MoveToRow(int row);
  // Record reads made to fill the cache (for tests and benchmarks).
  int Reads() const { return reads_; }

 signals:
  // The dataset's cursor moved to another row (or the rows were refreshed).
  void currentRowChanged(int row);
  // The dataset left edit or insert state (posted or cancelled).
  void editingEnded();
  // The dataset is about to post: an editor still open must write its text now.
  void pendingEditWanted();

 private:
  class Link;
  struct Cell {
    QString text;
    int check = -1;  // Qt::CheckState, -1: no check box
    TColor background = clDefault;
    TColor font = clDefault;
  };
  using Row = std::vector<Cell>;

  // Counts, the current row and the insert row as the dataset has them now.
  void Recount();
  // Everything may have changed: rows, their number, the current row.
  void RefreshRows();
  void CurrentMoved();
  void CurrentRecordChanged();
  void LayoutChanged();
  // The field of each column the view shows, found once for a block of
  // rows; nullptr for a hidden column (its cell stays empty) or a name the
  // dataset does not have.
  std::vector<TField*> ShownFields() const;
  // The cells of the record the dataset's fields show now.
  Row ReadShown(const std::vector<TField*>& fields) const;
  const Row* CachedRow(int row) const;
  // 1-based position of the stored record a row shows; 0 for the record being inserted.
  int RecNoOfRow(int row) const;
  bool IsActiveRow(int row) const;
  bool CanEdit(int column, bool checkBox) const;
  void ReportLater(std::exception_ptr error) const;

  TDBGridState& grid_;
  std::unique_ptr<Link> link_;
  int observer_ = 0;
  std::string signature_;  // what the cells show of the layout, to tell a column change from a width change
  std::string shownColumns_;  // which columns are visible: only their cells are read
  int recordCount_ = 0;
  int insertRow_ = -1;
  int currentRow_ = -1;
  mutable std::unordered_map<int, Row> cache_;
  mutable int reads_ = 0;
  mutable bool errorShown_ = false;
  int ownWrites_ = 0;  // inside setData or MoveToRow: the grid's own post, its editor already written
};

}  // namespace quillo
