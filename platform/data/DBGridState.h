#pragma once
// The state of a data grid, one object per grid: the data source it shows,
// its layout (columns, heights, options; see GridLayout.h), the selected
// column, its footer row and the hooks by which a window colours cells and
// footers and hears clicks. The grid widget binds to it by the control's name.
//
// Footers ("the sum list"): sums and counts over the records the dataset
// lists, read without moving its cursor and without any record event. With
// LiveFooters on they follow the dataset by themselves: a full pass when it
// opens, is refreshed, filtered, re-indexed or re-ranged; one record's post,
// insert or delete adjusts the sums by its old and new values; nothing while
// its controls are disabled and one pass when they are enabled again;
// nothing while it is closed (the footers then show nothing).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/Color.h"
#include "platform/controls/FormState.h"
#include "platform/data/GridLayout.h"

namespace quillo {

class TDataSet;
class TDataSource;

// What the cell hook may change for one cell; the fields show its record.
struct TCellParams {
  TColor Background = clDefault;
  TColor FontColor = clDefault;
};

// What the footer hook may change for one footer cell.
struct TFooterParams {
  std::string Text;
  TColor Background = clDefault;  // default: the layout's footer colour
};

class TDBGridState : public TControlState {
 public:
  TDBGridState(TFormState* form, std::string name);
  ~TDBGridState() override;
  TControlKind Kind() const override { return TControlKind::DBGrid; }

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;

  // The layout. Every change is told to the observers as TStateChange::Layout;
  // footer values move with their columns and are taken again when the
  // footers themselves change.
  const TGridLayout& Layout() const { return layout_; }
  void SetLayout(TGridLayout layout);
  void EditLayout(const std::function<void(TGridLayout&)>& edit);
  TGridColumn& AddColumn(std::string fieldName, std::string title = {}, int width = 64);

  // The column of the selected cell (a place in the layout's columns; -1: none).
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int column);
  // The text of the selected cell of the current record to the clipboard.
  void CopyCurrentCell() const;

  // The footer of the column showing the field; the column is added at the
  // end when the grid has none. The grid then shows one footer row.
  void AddFooter(std::string fieldName, TFooterValueType type, std::string text = {});
  bool LiveFooters() const { return liveFooters_; }
  // Switching on takes the footers again (callers switch off and on to recompute).
  void SetLiveFooters(bool value);
  // Takes the sums and counts again; the dataset's current record stays.
  void RecalcFooters();
  // The last sum taken for the field (its name without regard to case); 0
  // when the field has no sum footer.
  double FooterSum(std::string_view fieldName) const;
  // The footer cell of a column as the grid shows it: empty while the
  // dataset is closed (static texts stay), then OnGetFooterParams.
  TFooterParams FooterParams(int column) const;
  // The number of full passes taken so far (for tests and benchmarks).
  int FooterPasses() const { return footerPasses_; }

  // Suspends the grid over a loop of changes: the dataset's controls are
  // disabled, and the grid (rows and footers) follows once at the end.
  void BeginUpdate();
  void EndUpdate();
  // EndUpdate after a loop that changed no summed field of any listed record
  // (numbers, couriers, texts): the footers stay as they were unless the
  // number of listed records moved, and no full pass is taken.
  void EndUpdateKeepingSums();

  // Cell colours of the record the dataset's fields show while the hook runs.
  std::function<void(const TGridColumn& column, TCellParams& params)> OnGetCellParams;
  std::function<void(const TGridColumn& column, TFooterParams& params)> OnGetFooterParams;
  // A click on a column title, with the column's field name.
  std::function<void(const std::string& fieldName)> OnTitleClick;
  // A double click on a cell while no cell is being edited.
  std::function<void()> OnDblClick;

 private:
  class SumList;
  void SetFooterValues(const std::vector<double>& values);
  std::unique_ptr<SumList> sumList_;
  TGridLayout layout_;
  int selectedIndex_ = -1;
  bool liveFooters_ = false;
  int footerPasses_ = 0;
  int updateDepth_ = 0;
  TDataSet* suspended_ = nullptr;  // the dataset BeginUpdate disabled
  bool keepSums_ = false;          // inside EndUpdateKeepingSums
};

}  // namespace quillo
