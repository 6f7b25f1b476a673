/*
 * Loads a comma-separated report into a header and rows. The bytes are decoded to UTF-8 and the
 * formula marks dropped, then a quote-aware scanner splits the text into records, and the first
 * record becomes the header. TCsvTable's limits are checked as the parse grows, so input that is
 * too large raises ECsvError before all of it is held.
 */
#include "platform/files/CsvTable.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/files/InOutError.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {

// A static empty string lets Cell return a reference for cells that do not exist.
const std::string kEmpty;

std::string Decode(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // Only a leading byte-order mark marks UTF-8; it is stripped and the rest is passed on as it is,
  // and all other input is read as GBK.
  if (bytes.substr(0, kBom.size()) == kBom) return std::string(bytes.substr(kBom.size()));
  return GbkToUtf8(bytes);
}

// '="' becomes '"': the reports' way of keeping a cell text.
std::string DropFormulaMarks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // For example =\"007\",x becomes \"007\",x, which parses to the field 007.
    if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '"') continue;
    out += text[i];
  }
  return out;
}

// Splits the text into records of fields.
std::vector<std::vector<std::string>> Parse(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, fieldStarted = false;
  auto endField = [&] {
    // The check comes before the push, so a row of exactly kMaxColumns fields passes and the next
    // field raises.
    if (record.size() >= TCsvTable::kMaxColumns) throw ECsvError("too many columns in a row");
    record.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    // A blank line is no record.
    if (!(record.size() == 1 && record[0].empty())) {
      if (records.size() >= TCsvTable::kMaxRows) throw ECsvError("too many rows");
      records.push_back(std::move(record));
    }
    record.clear();
  };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    // Inside quotes every character but a quotation mark is kept, commas and line breaks included.
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < n && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        // The closing quote leaves fieldStarted set, so characters before the next comma join the
        // same field: "ab"c gives abc.
        quoted = false;
      }
      continue;
    }
    // A quote opens quoted mode only at the start of a field; in ab"c it is kept as a plain
    // character.
    if (c == '"' && !fieldStarted) {
      quoted = fieldStarted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
      // CR LF ends the line; the LF comes next
    } else if (c == '\n') {
      endRecord();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted) throw ECsvError("a quoted field is not closed");
  // A last line with no line break still ends its record, while text that ends in a line break
  // adds no empty record.
  if (fieldStarted || !field.empty() || !record.empty()) endRecord();
  return records;
}

}  // namespace

void TCsvTable::LoadFromFile(const std::string& fileName) {
  // Opening at the end lets tellg report the size before any memory is taken.
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(errno), errno);
  const std::streamoff size = in.tellg();
  if (size < 0) throw EInOutError("Cannot read file \"" + fileName + "\"", EIO);
  if (std::size_t(size) > kMaxFileBytes) throw ECsvError("the file is too big");
  std::string bytes(std::size_t(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) throw EInOutError("Cannot read file \"" + fileName + "\"", EIO);
  LoadFromBytes(bytes);
}

void TCsvTable::LoadFromBytes(std::string_view bytes) {
  // Checked again here for callers that pass bytes directly.
  if (bytes.size() > kMaxFileBytes) throw ECsvError("the file is too big");
  std::vector<std::vector<std::string>> records = Parse(DropFormulaMarks(Decode(bytes)));
  // Parse errors are raised before this point and leave the previous contents; after it, a file
  // with no records leaves the table empty.
  header_.clear();
  rows_.clear();
  if (records.empty()) throw ECsvError("the file has no header row");
  header_ = std::move(records.front());
  // Rows keep their own lengths and are not padded; Cell covers short rows.
  rows_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
}

int TCsvTable::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < header_.size(); ++i)
    if (header_[i] == name) return int(i);
  return -1;
}

int TCsvTable::RequireColumn(std::string_view name) const {
  const int column = ColumnIndex(name);
  if (column < 0) throw ECsvError("the file has no column \"" + std::string(name) + "\"");
  return column;
}

const std::string& TCsvTable::Cell(int row, int column) const {
  // Out-of-range rows and negative columns return empty text instead of raising.
  if (row < 0 || row >= RowCount() || column < 0) return kEmpty;
  const std::vector<std::string>& r = rows_[std::size_t(row)];
  return std::size_t(column) < r.size() ? r[std::size_t(column)] : kEmpty;
}

}  // namespace quillo
