#pragma once
// A grid's rows as a spreadsheet: an Open XML workbook (".xlsx") with one
// sheet. Row 1 holds the visible columns' titles, then come the records the
// dataset lists in list order, last the footer row as the grid shows it.
// Numbers are written as numbers, dates and date-times as dates
// ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"), Booleans as TRUE/FALSE, texts and
// memos as text. The dataset's cursor does not move.
//
// The workbook is written under a temporary name in the target folder and
// then renamed over the target, so a failure (EInOutError) leaves an old
// file of that name as it was.
#include <functional>
#include <string>

namespace quillo {

class TDataSet;
struct TGridLayout;

// The filter of the save dialogs of the grid exports.
inline constexpr const char* kXlsxFileFilter = "Excel 工作簿(*.xlsx)|*.xlsx";

// The chosen name as the workbook's name: kept when it ends in ".xlsx" (in
// any case), ".xls" made ".xlsx", ".xlsx" added to any other name.
std::string WithXlsxExtension(std::string fileName);

// progress(done, total) is told every few thousand records.
void ExportGridToXlsx(TDataSet& dataSet, const TGridLayout& layout, const std::string& fileName,
                      const std::function<void(int done, int total)>& progress = {});

}  // namespace quillo
