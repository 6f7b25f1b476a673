// The binary workbook (BIFF in a compound file) through freexl, which gives
// texts in UTF-8 and dates already in "yyyy-mm-dd[ hh:mm:ss]".
#include <freexl.h>

#include "platform/text/NumberText.h"
#include "platform/files/Workbook.h"

namespace quillo {

namespace {

class TXlsHandle {
 public:
  // A failed open may still have set the handle, so it is closed here; the destructor is never
  // reached when the constructor throws.
  explicit TXlsHandle(const std::string& fileName) {
    if (freexl_open(fileName.c_str(), &handle_) != FREEXL_OK) {
      if (handle_) freexl_close(handle_);
      throw EWorkbookError("the file is no readable binary workbook");
    }
  }
  ~TXlsHandle() { freexl_close(handle_); }
  TXlsHandle(const TXlsHandle&) = delete;
  TXlsHandle& operator=(const TXlsHandle&) = delete;
  const void* get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

void Check(int result) {
  if (result != FREEXL_OK) throw EWorkbookError("the binary workbook is damaged");
}

std::string CellText(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT: return IntToStr(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return FloatToStr(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    // Texts, dates and times all arrive as freexl's UTF-8 text, and a null text reads as empty.
    case FREEXL_CELL_TIME: return cell.value.text_value ? cell.value.text_value : "";
    // Any other type, an empty cell for one, gives empty text, which SetCell ignores.
    default: return {};
  }
}

}  // namespace

void ReadXlsWorkbook(const std::string& fileName, TWorkbook& book) {
  TXlsHandle xls(fileName);
  unsigned int count = 0;
  Check(freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count));
  // Sheet indexes go to freexl as unsigned short, so at most 65536 sheets are read.
  for (unsigned int s = 0; s < count && s <= 0xFFFF; ++s) {
    TWorksheet sheet;
    const char* name = nullptr;
    Check(freexl_get_worksheet_name(xls.get(), static_cast<unsigned short>(s), &name));
    sheet.Name = name ? name : "";
    Check(freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(s)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    Check(freexl_worksheet_dimensions(xls.get(), &rows, &columns));
    // The size is checked before the loops, which then ask freexl for every cell of the
    // rows-by-columns rectangle.
    if (rows > unsigned(TWorksheet::kMaxRows) || columns > TWorksheet::kMaxColumns)
      throw EWorkbookError("the sheet is bigger than a sheet can be");
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        Check(freexl_get_cell_value(xls.get(), r, c, &cell));
        sheet.SetCell(int(r), int(c), CellText(cell));
      }
    }
    // A damaged sheet throws before it is added, but sheets added earlier stay in the book.
    book.Sheets().push_back(std::move(sheet));
  }
}

}  // namespace quillo
