#pragma once
// TCsvTable: a comma-separated file with a header row, read whole into
// memory, as the marketplace's order and item reports come. The bytes are
// GBK, or UTF-8 after a byte-order mark. Fields may be quoted ("" inside a
// quoted field is one quotation mark) and then hold commas and line breaks;
// lines end in CR LF or LF. The reports write text cells as ="…" so a
// spreadsheet keeps leading zeros: every equals sign directly before a
// quotation mark is dropped in memory, the file itself is never touched.
// Columns are found by their exact header text, trailing blanks included.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// The file is not a table we can read (too big, too many columns, a quoted
// field left open, a column the caller needs is missing).
class ECsvError : public std::runtime_error {
 public:
  explicit ECsvError(const std::string& message) : std::runtime_error(message) {}
};

class TCsvTable {
 public:
  // Outside input is bounded before it is held: the whole file, the columns
  // of a row and the rows.
  static constexpr std::size_t kMaxFileBytes = std::size_t(512) << 20;
  static constexpr std::size_t kMaxColumns = 4096;
  static constexpr std::size_t kMaxRows = 10'000'000;

  // Reads the file; EInOutError when it cannot be read, ECsvError when it
  // is not such a table.
  void LoadFromFile(const std::string& fileName);
  // The same from the file's bytes.
  void LoadFromBytes(std::string_view bytes);

  const std::vector<std::string>& Header() const { return header_; }
  // The column whose header is exactly name (the leftmost), or -1.
  int ColumnIndex(std::string_view name) const;
  // The column of that header; ECsvError naming it when there is none.
  int RequireColumn(std::string_view name) const;

  int RowCount() const { return int(rows_.size()); }
  // The cell's text (UTF-8); empty past the end of a short row.
  const std::string& Cell(int row, int column) const;

 private:
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace quillo
