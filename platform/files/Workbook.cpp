/*
 * TWorksheet stores cell texts in jagged row vectors that grow only as far as the last cell given
 * text. TWorkbook chooses a reader from the file's first four bytes and lets it fill the sheets.
 * WorkbookDateText turns spreadsheet serial numbers into date text for those readers.
 */
#include "platform/files/Workbook.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace quillo {

namespace {
// Shared empty text, so Cell can return a reference for any position without growing the sheet.
const std::string kNoText;
}

int TWorksheet::ColumnCount(int row) const {
  return row >= 0 && row < int(rows_.size()) ? int(rows_[size_t(row)].size()) : 0;
}

const std::string& TWorksheet::Cell(int row, int column) const {
  if (row < 0 || row >= int(rows_.size()) || column < 0) return kNoText;
  const std::vector<std::string>& r = rows_[size_t(row)];
  return size_t(column) < r.size() ? r[size_t(column)] : kNoText;
}

void TWorksheet::SetCell(int row, int column, std::string text) {
  if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
    throw EWorkbookError("a cell lies outside the sheet");
  // Returning before any resize keeps rows_ and each row no longer than their last filled cell,
  // which LastRow and ColumnCount rely on.
  if (text.empty()) return;
  if (size_t(row) >= rows_.size()) rows_.resize(size_t(row) + 1);
  std::vector<std::string>& r = rows_[size_t(row)];
  if (size_t(column) >= r.size()) r.resize(size_t(column) + 1);
  r[size_t(column)] = std::move(text);
}

std::vector<std::string> TWorkbook::SheetNames() const {
  std::vector<std::string> names;
  for (const TWorksheet& sheet : sheets_) names.push_back(sheet.Name);
  return names;
}

void TWorkbook::LoadFromFile(const std::string& fileName) {
  char magic[4] = {};
  {
    std::ifstream in(fileName, std::ios::binary);
    // A file shorter than four bytes fails here as well. The sheets already held are kept in that
    // case, because they are cleared only after this read succeeds.
    if (!in || !in.read(magic, sizeof magic)) throw EWorkbookError("the file cannot be read");
  }
  sheets_.clear();
  if (std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4))
    ReadXlsxWorkbook(fileName, *this);
  else if (std::string_view(magic, 4) == std::string_view("\xD0\xCF\x11\xE0", 4))
    ReadXlsWorkbook(fileName, *this);
  else
    throw EWorkbookError("the file is no workbook");
}

std::string WorkbookDateText(double serial, bool withTime) {
  // Rounded to the second, as the spreadsheet shows it.
  const double seconds = std::floor(serial * 86400.0 + 0.5);
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 2958466.0 * 86400.0)
    throw EWorkbookError("a date lies outside the calendar");
  long long days = static_cast<long long>(seconds / 86400.0);
  const long long secondOfDay = static_cast<long long>(seconds) - days * 86400;
  // Civil date from days since 1899-12-30 (days from civil, proleptic Gregorian).
  long long z = days - 25569 + 719468;  // 1970-01-01 is serial 25569
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // The shifted year begins in March, so January and February belong to the next year. For serial
  // 25569 this gives yoe 369 and month 1, moving y from 1969 to 1970, and 25569.5 prints
  // "1970-01-01 12:00:00".
  if (m <= 2) ++y;
  char text[96];
  if (withTime)
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d, secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
  else
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", y, m, d);
  return text;
}

}  // namespace quillo
