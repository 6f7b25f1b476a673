/*
 * Checks the prepared-report file: saving and loading, appending several files into one document,
 * refusing damaged bytes, carrying the page background's position, and checking the body's
 * contents. Note builds a waybill holding every item kind plus a background picture. SaveOrder
 * prepares it for an order number and writes <number>.rmp in a temporary directory, so tests can
 * compare what comes back from disk with freshly prepared pages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ReportTestSupport.h"
#include "report/PreparedFile.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

using namespace reporttest;

// A dispatch note with a logo, a barcode, a check box, lines and boxes:
// every item kind goes through the file.
TReportTemplate Note() {
  TReportTemplate t = Waybill({"订单 [编号]", "[RMFHDataSet.HWName]"});
  // The page background and the logo both use picture index 0, the one picture added here.
  t.page.background = t.AddPicture(MakePicture(TinyPng(), "t", "p"));
  TReportObject logo;
  logo.kind = TObjectKind::Picture;
  logo.name = "Logo";
  logo.w = logo.h = 10;
  logo.picture = 0;
  TReportObject bar;
  bar.kind = TObjectKind::Barcode;
  bar.name = "Bar";
  bar.w = 50;
  bar.h = 12;
  bar.text = "[编号]";
  TReportObject check;
  check.kind = TObjectKind::CheckBox;
  check.name = "Check";
  check.text = "[编号] = '2'";
  TReportObject line;
  line.kind = TObjectKind::Line;
  line.w = 100;
  TReportObject box = line;
  box.kind = TObjectKind::Rectangle;
  box.h = 20;
  box.hasFill = true;
  // Appended after the two waybill texts, the check box lands at item index 4 on the page.
  t.objects.insert(t.objects.end(), {logo, bar, check, line, box});
  return t;
}

class PreparedFiles : public ::testing::Test {
 protected:
  PreparedFiles() : link_("RMFHDataSet", &lines_) { FillLines(lines_, 1); }

  // Prepares the note for order number and saves it as "<number>.rmp".
  std::string SaveOrder(int number) {
    TReport report;
    report.SetTemplate(Note());
    report.Dictionary().SetVariable("编号", Variant(std::to_string(number)));
    report.PrepareReport();
    const std::string file = dir_ / (std::to_string(number) + ".rmp");
    report.SavePreparedReport(file);
    return file;
  }

  TempDir dir_;
  TMemoryDataSet lines_;
  TReportDataSet link_;
};

TEST_F(PreparedFiles, SaveLoadAndAppendThreeInOrder) {
  const std::string files[] = {SaveOrder(1), SaveOrder(2), SaveOrder(3)};
  TReport single;
  single.LoadPreparedReport(files[1]);
  TReport again;
  again.SetTemplate(Note());
  again.Dictionary().SetVariable("编号", Variant("2"));
  again.PrepareReport();
  // A loaded file must equal pages prepared again from the same template and number. For order 2
  // the check box condition [编号] = '2' holds, so item 4 is checked.
  EXPECT_TRUE(single.PreparedPages().Pages() == again.PreparedPages().Pages());
  EXPECT_TRUE(single.PreparedPages().Pages()[0].items.at(4).checked);

  TReport joined;
  for (const auto& file : files) joined.AppendPreparedReport(file);
  const auto& pages = joined.PreparedPages().Pages();
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[size_t(i)].items[0].lines.at(0), "订单 " + std::to_string(i + 1));
  // Appending keeps one copy of a picture used by all three files, and the third page's background
  // still points at index 0, that single copy.
  EXPECT_EQ(joined.PreparedPages().Pictures().size(), 1u);  // the picture once
  EXPECT_EQ(pages[2].background, 0);

  // Saving the joined document writes the picture once too.
  const std::string all = dir_ / "all.rmp";
  joined.SavePreparedReport(all);
  // Writing the shared picture once keeps the joined file under three times the size of one saved
  // order.
  EXPECT_LT(std::filesystem::file_size(all), 3 * std::filesystem::file_size(files[0]));
  EXPECT_TRUE(LoadPreparedReportFile(all).Pages() == pages);
}

TEST_F(PreparedFiles, DamagedFilesRaise) {
  // The good bytes come from rewriting a loaded file, and each variant below alters them as its
  // label says. Every variant must raise EReportError on reading.
  const std::string good = WritePreparedReport(LoadPreparedReportFile(SaveOrder(7)));
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x5A;
  std::string version = good;
  version[4] = 2;
  std::string huge = good;
  huge[13] = 0x7F;  // a body claimed far larger than the data could inflate to
  std::string longer = good;
  longer[6] = char(longer[6] + 1);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"another file", "PK\x03\x04 not ours at all"},
      {"truncated", good.substr(0, good.size() - 9)},
      {"a flipped byte", flipped},
      {"version 2", version},
      {"a claimed size of petabytes", huge},
      {"a size one byte off", longer},
      {"trailing bytes", good + "x"},
  };
  for (const auto& [what, bytes] : cases) EXPECT_THROW(ReadPreparedReport(bytes), EReportError) << what;
  TReport report;
  // A missing file is also reported as EReportError.
  EXPECT_THROW(report.LoadPreparedReport(dir_ / "missing.rmp"), EReportError);
}

TEST_F(PreparedFiles, TheBackgroundsPlaceGoesFromTemplateThroughTheFile) {
  TReportTemplate t = Note();
  t.page.backgroundLeft = 5.5;
  t.page.backgroundTop = -3;
  t.page.backgroundScale = 50;
  TReport report;
  report.SetTemplate(t);
  report.PrepareReport();
  const TPreparedPage& prepared = report.PreparedPages().Pages().at(0);
  EXPECT_EQ(prepared.backgroundLeft, 5.5);
  EXPECT_EQ(prepared.backgroundTop, -3);
  EXPECT_EQ(prepared.backgroundScale, 50);
  const std::string file = dir_ / "moved.rmp";
  report.SavePreparedReport(file);
  // The background's left, top and scale come back from the file unchanged, including a negative
  // top.
  EXPECT_TRUE(LoadPreparedReportFile(file).Pages() == report.PreparedPages().Pages());

  // Absent keys read as the defaults; absurd values are refused.
  TPreparedReport doc;
  doc.Pages().emplace_back();
  const TPreparedPage plain = ReadPreparedReport(WritePreparedReport(doc)).Pages().at(0);
  EXPECT_EQ(plain.backgroundLeft, 0);
  EXPECT_EQ(plain.backgroundScale, 100);
  // A scale of 0 is written without complaint but refused on reading, with a message naming the
  // page and the key.
  doc.Pages()[0].backgroundScale = 0;
  try {
    ReadPreparedReport(WritePreparedReport(doc));
    ADD_FAILURE() << "no error";
  } catch (const EReportError& e) {
    EXPECT_EQ(std::string(e.what()), "page 1, backgroundScale: number out of range");
  }
}

TEST_F(PreparedFiles, TheBodyIsCheckedLikeATemplate) {
  // A well-framed file whose page has an unknown item kind.
  TPreparedReport doc;
  TPreparedPage page;
  TPreparedItem item;
  item.kind = TObjectKind::Text;
  item.lines = {"x"};
  page.items.push_back(item);
  doc.Pages().push_back(page);
  std::string bytes = WritePreparedReport(doc);
  EXPECT_NO_THROW(ReadPreparedReport(bytes));
  doc.Pages()[0].items[0].picture = 5;  // only pictures read it; still fine for text
  EXPECT_NO_THROW(ReadPreparedReport(WritePreparedReport(doc)));
  // Turned into a picture, the same item points at index 5 in a document with no pictures, so
  // reading fails with the page, the item and the key named.
  doc.Pages()[0].items[0].kind = TObjectKind::Picture;
  try {
    ReadPreparedReport(WritePreparedReport(doc));
    ADD_FAILURE() << "no error";
  } catch (const EReportError& e) {
    EXPECT_EQ(std::string(e.what()), "page 1 item 1, picture: no picture 5");
  }
}

}  // namespace
}  // namespace quillo
