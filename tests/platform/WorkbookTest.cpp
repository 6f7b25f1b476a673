// Workbooks written at test time by independent writers, read back cell by cell.
#include "platform/files/Workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "support/TempFolder.h"
#include "support/WorkbookWriter.h"

namespace quillo {
namespace {

const char* kSheets = R"("sheets": [
  {"name": "订单", "rows": [
    ["姓名", null, "金额", "数量", "下单时间", "日期", "是否", "长号"],
    ["张三", "x", 12.5, 3, {"date": "2026-12-01 10:20:30", "format": "yyyy-mm-dd hh:mm:ss"},
     {"date": "2026-02-03", "format": "yyyy/m/d"}, true, 123456789012345678],
    [null, null, 0.1, -4, null, null, false, 1e-7]
  ]},
  {"name": "空表", "rows": []}
])";

// Each run of the test gets its own temporary folder, and the parameter names the file kind the
// writer produces.
class WorkbookTest : public ::testing::TestWithParam<const char*> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(WorkbookTest, IndependentWritersReadBackAsTheSheetShowsThem) {
  const std::string kind = GetParam();
  // The JSON opens with "kind", then the sheets fragment, then the closing brace.
  const std::string file = testing::WriteWorkbook(folder_, "book." + kind, R"({"kind": ")" + kind + "\", " + kSheets + "}");
  TWorkbook book;
  book.LoadFromFile(file);
  ASSERT_EQ(book.SheetNames(), (std::vector<std::string>{"订单", "空表"}));
  const TWorksheet& s = book.Sheet(0);
  // Rows are zero-based, so three rows give a last row of 2.
  EXPECT_EQ(s.LastRow(), 2);
  EXPECT_EQ(s.Cell(0, 0), "姓名");
  // A null cell reads as empty text, not as a missing cell.
  EXPECT_EQ(s.Cell(0, 1), "");
  EXPECT_EQ(s.Cell(0, 2), "金额");
  EXPECT_EQ(s.Cell(1, 2), "12.5");
  EXPECT_EQ(s.Cell(1, 3), "3");  // no ".0"
  // The date-time keeps its time of day in year-month-day form.
  EXPECT_EQ(s.Cell(1, 4), "2026-12-01 10:20:30");
  // The date written with the format yyyy/m/d still reads back as 2026-02-03, so the reader uses
  // its own fixed form, not the cell's format.
  EXPECT_EQ(s.Cell(1, 5), "2026-02-03");
  // freexl hands a binary workbook's Boolean over as the number it is stored as.
  const bool binary = kind == "xls";
  EXPECT_EQ(s.Cell(1, 6), binary ? "1" : "TRUE");
  // 123456789012345678 rounds to 15 significant digits (…345|678 gives …346) and, at 18 digits,
  // takes the exponent form.
  EXPECT_EQ(s.Cell(1, 7), "1.23456789012346E17");  // 15 significant digits
  EXPECT_EQ(s.Cell(2, 0), "");
  EXPECT_EQ(s.Cell(2, 2), "0.1");
  EXPECT_EQ(s.Cell(2, 3), "-4");
  EXPECT_EQ(s.Cell(2, 6), binary ? "0" : "FALSE");
  // 1e-7 takes the exponent form, as FloatToStr gives it.
  EXPECT_EQ(s.Cell(2, 7), "1E-7");
  // A sheet with no rows reports -1 as its last row.
  EXPECT_EQ(book.Sheet(1).LastRow(), -1);
}

// Runs the test once for each writer: Open XML and binary.
INSTANTIATE_TEST_SUITE_P(Writers, WorkbookTest, ::testing::Values("xlsx", "xls"));

// The workbook counts dates from 1904 and carries the wrong extension. The same calendar date must
// still come back, so the reader applies the file's date system and judges the format by content.
TEST(WorkbookDates, The1904SystemAndTheFileNameDoNotMislead) {
  testing::TempFolder folder;
  // An Open XML workbook under the old extension is still read by its content.
  const std::string file = testing::WriteWorkbook(
      folder, "mac.xlsx",
      R"({"kind": "xlsx", "date1904": true, "sheets": [{"name": "S", "rows": [[{"date": "2026-12-01", "format": "yyyy-mm-dd"}]]}]})");
  const std::string renamed = folder / "mac.xls";
  std::rename(file.c_str(), renamed.c_str());
  TWorkbook book;
  book.LoadFromFile(renamed);
  // Both the 1904 base and the .xls name were undone: the date matches what was written.
  EXPECT_EQ(book.Sheet(0).Cell(0, 0), "2026-12-01");
}

// A package written part by part: rich runs in shared strings, inline
// strings, and what a damaged file looks like.
std::string WritePackage(const testing::TempFolder& folder, const std::string& sheetXml,
                         const std::string& sharedXml) {
  const std::string file = folder / "hand.xlsx";
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  auto add = [&](const char* name, const std::string& text) {
    // The copy holds no terminator and is handed to zip_source_buffer with freep set, so libzip
    // frees it.
    char* copy = static_cast<char*>(malloc(text.size()));
    memcpy(copy, text.data(), text.size());
    zip_source_t* src = zip_source_buffer(zip, copy, text.size(), 1);
    zip_file_add(zip, name, src, ZIP_FL_OVERWRITE);
  };
  const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The main part lives at book/main.xml rather than a usual path, so the reader must follow the
  // relationships instead of fixed names.
  add("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     R"(<Relationship Id="r1" Type=")" + rel + R"(/officeDocument" Target="book/main.xml"/></Relationships>)");
  // "../sheets/one.xml" resolves against book/ to sheets/one.xml, the part written below.
  add("book/_rels/main.xml.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="a" Type=")" + rel + R"(/worksheet" Target="../sheets/one.xml"/>)"
      R"(<Relationship Id="b" Type=")" + rel + R"(/sharedStrings" Target="strings.xml"/></Relationships>)");
  // The workbook part uses the x: prefix for the main namespace, so elements must be matched by
  // namespace, not by prefix.
  add("book/main.xml", "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                           rel + "\"><x:sheets><x:sheet name=\"手写\" sheetId=\"1\" r:id=\"a\"/></x:sheets></x:workbook>");
  add("book/strings.xml", "<sst " + ns + ">" + sharedXml + "</sst>");
  add("sheets/one.xml", "<worksheet " + ns + "><sheetData>" + sheetXml + "</sheetData></worksheet>");
  zip_close(zip);
  return file;
}

TEST(WorkbookParts, RichRunsInlineStringsAndDamage) {
  testing::TempFolder folder;
  TWorkbook book;
  book.LoadFromFile(WritePackage(
      folder,
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>内联</t></is></c></row>)"
      R"(<row r="3"><c r="B3" t="str"><v>公式</v></c><c t="e"><v>#N/A</v></c></row>)",
      R"(<si><r><t>红</t></r><r><rPr><b/></rPr><t xml:space="preserve">色 帽</t></r><rPh><t>ホ</t></rPh></si>)"));
  const TWorksheet& s = book.Sheet(0);
  EXPECT_EQ(s.Name, "手写");
  EXPECT_EQ(s.Cell(0, 0), "红色 帽");
  EXPECT_EQ(s.Cell(0, 2), "内联");
  EXPECT_EQ(s.Cell(2, 1), "公式");
  EXPECT_EQ(s.Cell(2, 2), "#N/A");  // a cell without reference follows the one before
  EXPECT_EQ(s.LastRow(), 2);

  // Shared index 7 with no shared strings, a reference far past the sheet's size, a reference with
  // the row before the column, and XML cut off in the middle.
  for (const char* sheet : {R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)",
                            R"(<row r="1"><c r="A9999999" t="str"><v>x</v></c></row>)",
                            R"(<row r="1"><c r="1A" t="str"><v>x</v></c></row>)", "<row r=\"1\"><c"}) {
    // The same book is reused, and each load must fail with EWorkbookError.
    EXPECT_THROW(book.LoadFromFile(WritePackage(folder, sheet, "")), EWorkbookError) << sheet;
  }
  const std::string text = folder / "plain.xls";
  // Comma-separated text named .xls is refused by its content.
  testing::WriteFile(text, "姓名,地址\n");
  EXPECT_THROW(book.LoadFromFile(text), EWorkbookError);
  // A file that does not exist is reported as EWorkbookError too.
  EXPECT_THROW(book.LoadFromFile(folder / "none.xlsx"), EWorkbookError);
  const std::string cut = folder / "cut.xls";
  // Eight leading bytes followed by 600 zeros, named cut.xls. This truncated binary file must end
  // in EWorkbookError, not some other failure.
  testing::WriteFile(cut, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  EXPECT_THROW(book.LoadFromFile(cut), EWorkbookError);
}

}  // namespace
}  // namespace quillo
