/*
 * Writes a grid's visible columns and its dataset's records into an xlsx workbook through
 * libxlsxwriter. ExportGridToXlsx makes an empty temporary file beside the target, and a Writer
 * opens a workbook on it. Write fills the title row, one row per record and an optional footer
 * row. Writer::Close then finishes the workbook, and Commit syncs it and renames it over the
 * target. The Writer owns the workbook and keeps one format per number picture. Each Column links
 * a layout column to its field and gathers that column's sum.
 */
#include "platform/data/GridExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/text/DateTime.h"
#include "platform/data/GridLayout.h"
#include "platform/files/InOutError.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

namespace {

constexpr int kMaxRows = 1048576;      // of a worksheet
constexpr size_t kMaxTextChars = 32767;  // of a cell
constexpr int kProgressStep = 4096;

[[noreturn]] void Fail(const std::string& fileName, const std::string& why, int code) {
  throw EInOutError("Cannot create file \"" + fileName + "\". " + why, code);
}

// Text as a cell holds it: line breaks as the sheet's line feeds (a CR
// would be stored as an escape), at most the characters a cell takes.
std::string CellString(std::string_view source) {
  std::string text;
  text.reserve(source.size());
  // A CR LF pair loses its CR and a lone CR becomes LF: "a\r\nb\rc" gives "a\nb\nc".
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '\r') text += source[i];
    else if (i + 1 >= source.size() || source[i + 1] != '\n') text += '\n';
  }
  size_t chars = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). The cut falls at the lead
  // byte of the first character past the limit, so no multi-byte character is ever split.
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > kMaxTextChars) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// "r.xlsx" gives ".", "/r.xlsx" gives "/", and "/data/r.xlsx" gives "/data".
std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// A new empty file beside the target, with the target's permissions (or the
// usual ones of a new file).
std::string CreateTemporary(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // "/data/r.xlsx" gives "/data/.r.xlsx.XXXXXX", and mkstemp replaces the X's. Keeping the file in
  // the target's folder lets the later rename replace the target within one file system.
  std::string path = FolderOf(fileName) + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) Fail(fileName, std::strerror(errno), errno);
  struct stat st {};
  mode_t mode;
  // Copies the target's permission and special mode bits over mkstemp's owner-only mode.
  if (::stat(fileName.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  return path;
}

// Flushes the written file and puts it in the target's place.
void Commit(const std::string& temporary, const std::string& fileName) {
  // The data is synced before the rename, so the target name never points at a file whose contents
  // are not yet on disk.
  const int fd = ::open(temporary.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    // errno is saved first because close may change it.
    const int code = errno;
    if (fd >= 0) ::close(fd);
    Fail(fileName, std::strerror(code), code);
  }
  ::close(fd);
  if (::rename(temporary.c_str(), fileName.c_str()) != 0) Fail(fileName, std::strerror(errno), errno);
  // Syncing the folder makes the rename itself durable. A folder that cannot be opened or synced
  // does not raise an error.
  const int dir = ::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

class Writer {
 public:
  Writer(const std::string& temporary, const std::string& fileName) : fileName_(fileName) {
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes a row once a later row is written. Cells must
    // therefore go in ascending row order: titles, then records, then the footer.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(temporary.c_str(), &options);
    if (!book_) Fail(fileName_, "The workbook could not be started.", 0);
    sheet_ = workbook_add_worksheet(book_, nullptr);
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = NumberFormat("yyyy-mm-dd");
    dateTime_ = NumberFormat("yyyy-mm-dd hh:mm:ss");
    time_ = NumberFormat("hh:mm:ss");
  }
  ~Writer() {
    if (book_) workbook_close(book_);  // after a failure: the temporary file goes anyway
  }

  // An empty picture gives no format, which means the sheet's General format. Each other picture
  // is added to the workbook once and shared by later callers.
  lxw_format* NumberFormat(const std::string& picture) {
    if (picture.empty()) return nullptr;
    lxw_format*& f = formats_[picture];
    if (!f) {
      f = workbook_add_format(book_);
      format_set_num_format(f, picture.c_str());
    }
    return f;
  }
  void Width(int col, int pixels) { Check(worksheet_set_column_pixels(sheet_, lxw_col_t(col), lxw_col_t(col), uint32_t(pixels), nullptr)); }
  void Text(int row, int col, const std::string& text, lxw_format* f = nullptr) {
    // An empty text leaves the cell blank instead of writing an empty string.
    if (text.empty()) return;
    Check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), CellString(text).c_str(), f));
  }
  void Number(int row, int col, double value, lxw_format* f) {
    Check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, f));
  }
  void Boolean(int row, int col, bool value) {
    Check(worksheet_write_boolean(sheet_, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, nullptr));
  }
  // A time of day alone when timeOnly (the sheet's day 0).
  void Date(int row, int col, TDateTime value, bool timeOnly, lxw_format* f) {
    // With timeOnly, year, month and day stay 0, which libxlsxwriter stores as a fraction of a
    // day. 12:30:05.250 becomes seconds 5.25.
    int y = 0, m = 0, d = 0, h, n, s, ms;
    if (!timeOnly) DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, ms);
    lxw_datetime dt{y, m, d, h, n, s + ms / 1000.0};
    Check(worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt, f));
  }
  lxw_format* Bold() const { return bold_; }
  lxw_format* DateFormat() const { return date_; }
  lxw_format* DateTimeFormat() const { return dateTime_; }
  lxw_format* TimeFormat() const { return time_; }

  void Close() {
    // Clearing book_ first keeps the destructor from closing the workbook a second time. Only a
    // failure to create the file is reported with EACCES.
    const lxw_error error = workbook_close(std::exchange(book_, nullptr));
    if (error != LXW_NO_ERROR) Fail(fileName_, lxw_strerror(error), error == LXW_ERROR_CREATING_XLSX_FILE ? EACCES : 0);
  }

 private:
  void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) Fail(fileName_, lxw_strerror(error), 0);
  }
  std::string fileName_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* bold_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  lxw_format* time_ = nullptr;
  std::map<std::string, lxw_format*> formats_;
};

// One visible column of the export.
struct Column {
  // Points into the layout's Columns, so the layout must outlive the export.
  const TGridColumn* layout;
  // Null when the dataset is inactive or has no such field; that column then gets only its title.
  TField* field;
  // Set only for plain digit pictures; other pictures leave numbers in General format.
  lxw_format* numberFormat;
  // Grows only for columns whose footer is a Sum, skipping null values.
  double sum = 0;
};

void WriteValue(Writer& w, int row, int col, Column& c) {
  TField& f = *c.field;
  if (f.IsNull()) return;
  if (IsNumberType(f.DataType())) {
    w.Number(row, col, f.AsFloat(), c.numberFormat);
    return;
  }
  switch (f.DataType()) {
    case ftBoolean: w.Boolean(row, col, f.AsBoolean()); break;
    case ftDate:
    case ftDateTime:
    case ftTime: {
      const TDateTime value = f.AsDateTime();
      int y, m, d;
      DecodeDate(value, y, m, d);
      // Spreadsheets count days from 1900: earlier dates go as text.
      if (y < 1900 && f.DataType() != ftTime) {
        w.Text(row, col, CellText(*c.layout, f));
      } else if (f.DataType() == ftTime) {
        w.Date(row, col, value, true, w.TimeFormat());
      } else {
        w.Date(row, col, value, false, f.DataType() == ftDate ? w.DateFormat() : w.DateTimeFormat());
      }
      break;
    }
    case ftBlob:
    case ftGraphic: break;
    default: w.Text(row, col, f.AsString()); break;
  }
}

void WriteFooter(Writer& w, int row, const std::vector<Column>& columns, int count) {
  for (size_t i = 0; i < columns.size(); ++i) {
    // Works on a copy so the footer's Value can be filled in although the layout is const.
    // FooterText then reads that copied value.
    TGridColumn shown = *columns[i].layout;
    TColumnFooter& footer = shown.Footer;
    const int col = int(i);
    switch (footer.ValueType) {
      case TFooterValueType::None: break;
      case TFooterValueType::StaticText: w.Text(row, col, footer.Text, w.Bold()); break;
      case TFooterValueType::Sum:
      case TFooterValueType::Count: {
        footer.Value = footer.ValueType == TFooterValueType::Sum ? columns[i].sum : count;
        const std::string& picture =
            footer.DisplayFormat.empty() && footer.ValueType == TFooterValueType::Sum ? shown.DisplayFormat : footer.DisplayFormat;
        if (picture.empty() || IsPlainNumberPicture(picture)) w.Number(row, col, footer.Value, w.NumberFormat(picture));
        else w.Text(row, col, FooterText(shown));
        break;
      }
    }
  }
}

void Write(Writer& w, TDataSet& dataSet, const TGridLayout& layout,
           const std::function<void(int done, int total)>& progress, const std::string& fileName) {
  std::vector<Column> columns;
  std::vector<TField*> read;
  for (int i : layout.VisibleColumns()) {
    const TGridColumn& c = layout.Columns[size_t(i)];
    TField* f = dataSet.Active() ? dataSet.FindField(c.FieldName) : nullptr;
    lxw_format* number = IsPlainNumberPicture(c.DisplayFormat) ? w.NumberFormat(c.DisplayFormat) : nullptr;
    columns.push_back({&c, f, number});
    if (f) read.push_back(f);
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    // Column widths are at least 8 pixels.
    w.Width(int(i), std::max(columns[i].layout->Width, 8));
    w.Text(0, int(i), columns[i].layout->Caption(), w.Bold());
  }
  const int count = dataSet.Active() ? dataSet.RecordCount() : 0;
  const bool footer = layout.FooterRowCount > 0 && layout.HasFooters();
  // Counts the record rows, the title row and the footer row. 1048575 records fit alone, but with
  // a footer they fail before anything is written.
  if (count + 1 + (footer ? 1 : 0) > kMaxRows) Fail(fileName, "Too many rows for one worksheet.", EFBIG);
  int row = 0;
  if (count > 0) {
    dataSet.PeekRecords(1, count, [&](int recNo) {
      // The record number is used as the sheet row, so record 1 lands under the titles in row 1.
      // row ends at the last record number, and the footer goes one row below it (row 1 when there
      // are no records).
      row = recNo;
      for (size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        if (!c.field) continue;
        WriteValue(w, row, int(i), c);
        if (c.layout->Footer.ValueType == TFooterValueType::Sum && !c.field->IsNull()) c.sum += c.field->AsFloat();
      }
      // Reported at every 4096th record. The final call after the loop reports count of count even
      // for an empty dataset.
      if (progress && recNo % kProgressStep == 0) progress(recNo, count);
    }, &read);
  }
  if (footer) WriteFooter(w, row + 1, columns, count);
  if (progress) progress(count, count);
}

}  // namespace

// Suffixes compare without regard to ASCII case. "r.XLSX" is kept, "r.xls" becomes "r.xlsx", and
// "r.csv" becomes "r.csv.xlsx".
std::string WithXlsxExtension(std::string fileName) {
  auto endsWith = [&](std::string_view tail) {
    if (fileName.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
      char c = fileName[fileName.size() - tail.size() + i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c != tail[i]) return false;
    }
    return true;
  };
  if (endsWith(".xlsx")) return fileName;
  return fileName + (endsWith(".xls") ? "x" : ".xlsx");
}

void ExportGridToXlsx(TDataSet& dataSet, const TGridLayout& layout, const std::string& fileName,
                      const std::function<void(int done, int total)>& progress) {
  const std::string temporary = CreateTemporary(fileName);
  // Declared before w, so on unwinding w's destructor closes the workbook first and the temporary
  // file is unlinked after it.
  ScopeFailure removeTemporary([&] { ::unlink(temporary.c_str()); });
  Writer w(temporary, fileName);
  Write(w, dataSet, layout, progress, fileName);
  w.Close();
  Commit(temporary, fileName);
}

}  // namespace quillo
