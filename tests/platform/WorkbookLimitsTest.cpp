// Hostile and oversized workbooks against the reader: each case's result,
// its time and the growth of the process's peak memory, against generous
// budgets. Sheets are read as streams, so a big sheet costs about what its
// cells cost to keep; a part that inflates far beyond any workbook is
// refused before it is read.
#include <zip.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "platform/files/Workbook.h"
#include "support/ResourceProbe.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

const std::string kNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes a part to a file through write(out), block by block, so the test
// itself never holds a big part in memory.
std::string PartFile(const testing::TempFolder& folder, const std::string& name,
                     const std::function<void(std::ofstream&)>& write) {
  const std::string path = folder / name;
  std::ofstream out(path, std::ios::binary);
  write(out);
  return path;
}

// A package whose sheet and shared strings come from files.
std::string Package(const testing::TempFolder& folder, const std::string& sheetFile, const std::string& sharedFile) {
  const std::string file = folder / "book.xlsx";
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  auto addText = [&](const char* name, const std::string& text) {
    zip_source_t* src = zip_source_buffer(zip, strdup(text.c_str()), text.size(), 1);
    zip_file_add(zip, name, src, ZIP_FL_OVERWRITE);
  };
  addText("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="r1" Type=")" + kRel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
  addText("xl/_rels/workbook.xml.rels",
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="a" Type=")" + kRel + R"(/worksheet" Target="sheet.xml"/>)"
          R"(<Relationship Id="b" Type=")" + kRel + R"(/sharedStrings" Target="strings.xml"/></Relationships>)");
  addText("xl/workbook.xml", "<workbook " + kNs + " xmlns:r=\"" + kRel +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>");
  zip_file_add(zip, "xl/sheet.xml", zip_source_file(zip, sheetFile.c_str(), 0, -1), ZIP_FL_OVERWRITE);
  zip_file_add(zip, "xl/strings.xml", zip_source_file(zip, sharedFile.c_str(), 0, -1), ZIP_FL_OVERWRITE);
  zip_close(zip);
  return file;
}

void Rows(std::ofstream& out, int rows, const std::function<std::string(int)>& row) {
  out << "<worksheet " << kNs << "><sheetData>";
  for (int r = 0; r < rows; ++r) out << "<row r=\"" << r + 1 << "\">" << row(r) << "</row>";
  out << "</sheetData></worksheet>";
}

TEST(WorkbookLimits, HostileAndOversizedWorkbooksWithinTheirBudgets) {
  testing::TempFolder folder;
  const std::string noStrings = PartFile(folder, "none.xml", [](std::ofstream& o) { o << "<sst " << kNs << "/>"; });
  struct Case {
    const char* what;
    std::string sheet, shared;
    bool read;
    int cells;                  // kept when read
    std::uint64_t peakBudget;   // bytes the peak may grow by
  };
  // 300 000 cells of distinct numbers, about 20 MB of XML that deflates
  // about 5:1: the cells are what is kept.
  const std::string big = PartFile(folder, "big.xml", [](std::ofstream& o) {
    Rows(o, 30000, [](int r) {
      std::string row;
      for (int c = 0; c < 10; ++c)
        row += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r + 1) + "\" t=\"str\"><v>" +
               std::to_string((r * 7919 + c * 104729) % 1000003) + "-" + std::to_string(r) + "</v></c>";
      return row;
    });
  });
  // About 100 MB of empty cells in a file of a few hundred kilobytes.
  const std::string emptyCells = PartFile(folder, "bomb.xml", [](std::ofstream& o) {
    std::string cells;
    for (int c = 0; c < 1000; ++c) cells += "<c s=\"0\"/>";
    Rows(o, 10000, [&](int) { return cells; });
  });
  // The same kind of part among the shared strings.
  const std::string stringBomb = PartFile(folder, "sst-bomb.xml", [](std::ofstream& o) {
    o << "<sst " << kNs << ">";
    const std::string item(10000, ' ');
    for (int i = 0; i < 10000; ++i) o << "<si><t>" << item << "</t></si>";
    o << "</sst>";
  });
  // One text of 6 MB (more than any cell holds) below the size the ratio is checked from.
  const std::string longText = PartFile(folder, "long.xml", [](std::ofstream& o) {
    Rows(o, 1, [](int) {
      std::string text;
      for (int i = 0; i < 6 * 1024 * 1024; ++i) text += char('a' + (i * 7 + i / 26) % 26);
      return "<c r=\"A1\" t=\"str\"><v>" + text + "</v></c>";
    });
  });
  // An entity declared in a document type (nested expansion).
  const std::string entities = PartFile(folder, "doctype.xml", [](std::ofstream& o) {
    o << "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>";
    Rows(o, 1, [](int) { return std::string("<c r=\"A1\" t=\"str\"><v>&b;</v></c>"); });
  });
  const std::string small = PartFile(folder, "small.xml", [](std::ofstream& o) {
    Rows(o, 2, [](int r) { return "<c r=\"A" + std::to_string(r + 1) + "\" t=\"str\"><v>a&amp;b&#x4E2D;</v></c>"; });
  });
  const Case cases[] = {
      {"a small sheet", small, noStrings, true, 2, 16u << 20},
      {"300 000 cells in 20 MB", big, noStrings, true, 300000, 48u << 20},
      {"100 MB of empty cells", emptyCells, noStrings, false, 0, 16u << 20},
      {"100 MB of shared strings", small, stringBomb, false, 0, 16u << 20},
      {"a text of 6 MB", longText, noStrings, false, 0, 64u << 20},
      {"a document type with entities", entities, noStrings, false, 0, 16u << 20},
  };
  for (const Case& c : cases) {
    const std::string file = Package(folder, c.sheet, c.shared);
    TWorkbook book;
    testing::ResourceProbe probe;
    bool read = true;
    try {
      book.LoadFromFile(file);
    } catch (const EWorkbookError&) {
      read = false;
    }
    const double seconds = probe.Seconds();
    const std::uint64_t peak = probe.PeakGrowthBytes();
    EXPECT_EQ(read, c.read) << c.what;
    if (read) {
      int cells = 0;
      const TWorksheet& s = book.Sheet(0);
      for (int r = 0; r <= s.LastRow(); ++r) cells += s.ColumnCount(r);
      EXPECT_EQ(cells, c.cells) << c.what;
    }
    EXPECT_LT(peak, c.peakBudget) << c.what << ": peak memory grew by " << peak;
    EXPECT_LT(seconds, 120.0) << c.what;
    std::cout << c.what << ": " << (read ? "read" : "refused") << ", " << seconds << " s, peak +" << peak / 1024
              << " KiB\n";
  }
  TWorkbook book;
  book.LoadFromFile(Package(folder, small, noStrings));
  EXPECT_EQ(book.Sheet(0).Cell(1, 0), "a&b中");
}

}  // namespace
}  // namespace quillo
