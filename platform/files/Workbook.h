#pragma once
// TWorkbook: the sheets of a spreadsheet file as cell texts, for imports.
// The kind is told by the file's first bytes, not its name: the old binary
// workbook (.xls, BIFF in a compound file) is read through freexl, the Open
// XML workbook (.xlsx, also the order list's exports) through libzip and
// pugixml. Cells come as the spreadsheet shows them plainly: numbers in the
// platform's general form (15 significant digits, no ".0"), dates as
// "yyyy-mm-dd" or, with a time part in the format, "yyyy-mm-dd hh:mm:ss",
// booleans as "TRUE"/"FALSE" (a binary workbook's as "1"/"0": freexl gives
// them as the numbers they are stored as). The file is outside input: sizes, counts and
// cell positions are checked before use and inflated parts are capped.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillo {

// The file cannot be read as a workbook (unknown kind, damaged, too big).
class EWorkbookError : public std::runtime_error {
 public:
  explicit EWorkbookError(const std::string& message) : std::runtime_error(message) {}
};

class TWorksheet {
 public:
  static constexpr int kMaxRows = 1'048'576;
  static constexpr int kMaxColumns = 16'384;

  std::string Name;
  // The index of the last row that has a cell with text, -1 for none.
  int LastRow() const { return int(rows_.size()) - 1; }
  // The cells of row up to its last one with text.
  int ColumnCount(int row) const;
  // The cell's text; empty outside the filled cells.
  const std::string& Cell(int row, int column) const;
  // Sets a cell; EWorkbookError outside the sheet's limits. Empty text
  // leaves the sheet as it is.
  void SetCell(int row, int column, std::string text);

 private:
  std::vector<std::vector<std::string>> rows_;
};

class TWorkbook {
 public:
  // Reads the whole file; EWorkbookError when it is no workbook we can read.
  void LoadFromFile(const std::string& fileName);

  int SheetCount() const { return int(sheets_.size()); }
  std::vector<std::string> SheetNames() const;
  const TWorksheet& Sheet(int index) const { return sheets_.at(size_t(index)); }

  // The readers fill the sheets.
  std::vector<TWorksheet>& Sheets() { return sheets_; }

 private:
  std::vector<TWorksheet> sheets_;
};

// The readers of the two kinds (Workbook.cpp chooses between them).
void ReadXlsxWorkbook(const std::string& fileName, TWorkbook& book);
void ReadXlsWorkbook(const std::string& fileName, TWorkbook& book);

// A spreadsheet serial date (days since 1899-12-30) as "yyyy-mm-dd", with
// " hh:mm:ss" when withTime.
std::string WorkbookDateText(double serial, bool withTime);

}  // namespace quillo
