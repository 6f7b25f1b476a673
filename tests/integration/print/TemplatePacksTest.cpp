/*
 * Tests how waybill template packs are imported. SplitTemplateEntryName reads a template name, a
 * category after "#" and a courier after "@" from an entry's file name. ImportTemplatePack then
 * writes the pack's entries into the "report" table, either replacing templates whose names match
 * or only adding new ones. The fixture writes each pack to disk with GBK-encoded entry names,
 * imports it into a working folder and reads rows back as joined column strings. The checks cover
 * the result counts and the list of unreadable entries, packs that throw ETemplatePackError
 * without changing any row, the data module's ReportQ filter and the removal of the working
 * folder.
 */
#include "integration/print/TemplatePacks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/DataModuleFixture.h"
#include "core/PackWriter.h"
#include "core/delivered/DeliveredRows.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using packtest::PackFile;

// Reads the whole file as bytes; if the file cannot be opened, the result is an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A template of ours (the delivered waybill), and a stream in the old
// binary form our report engine does not read.
std::string OurTemplate() { return ReadFile(DeliveredTemplatesFolder() + "/waybill.json"); }
// The length 19 is given explicitly because the literal holds NUL bytes: 9 + 2 + 2 + 6 characters.
// Without it the string would end at the first NUL.
std::string OldStream() { return std::string("TRMReport\x01\x02\0\0binary", 19); }

// Entry names are stored GBK-encoded in the pack, so the UTF-8 test names are converted first.
PackFile File(const std::string& utf8Name, std::string data) { return {Utf8ToGbk(utf8Name), std::move(data), 0}; }

// The name and the category are upper-cased, but the courier only in some cases ("a#b@c" gives "A"
// and "B@C", "Y@z" gives courier "Z"). A "#" takes the rest of the name as category, so a later
// "@" is no courier. An entry is refused when it has no name before its mark, no mark at all, or
// an extension other than rmf in any case.
TEST(TemplateEntryName, SplitsByItsMarks) {
  const struct {
    const char* file;
    bool taken;
    const char* name;
    const char* category;
    const char* courier;
  } cases[] = {
      {"申通@申通.rmf", true, "申通", "", "申通"},
      {"发货单#fhd.rmf", true, "发货单", "FHD", ""},
      {"a#b@c.rmf", true, "A", "B@C", ""},  // "#" wins
      {"Ems@ems.rmf", true, "EMS", "", "EMS"},
      {"Y@z.RMF", true, "Y", "", "Z"},      // the extension in any case
      {"#FHD.rmf", false, "", "", ""},      // no template name
      {"@EMS.rmf", false, "", "", ""},
      {"名称.rmf", false, "", "", ""},      // no mark
      {"X.RMF", false, "", "", ""},
      {"a@b.txt", false, "", "", ""},
      {".rmf", false, "", "", ""},
  };
  for (const auto& c : cases) {
    const auto split = SplitTemplateEntryName(c.file);
    ASSERT_EQ(split.has_value(), c.taken) << c.file;
    if (!split) continue;
    EXPECT_EQ(split->Name, c.name) << c.file;
    EXPECT_EQ(split->Category, c.category) << c.file;
    EXPECT_EQ(split->Courier, c.courier) << c.file;
  }
}

class TemplatePackImport : public datamtest::DataModuleTest {
 protected:
  // Each call writes a new numbered file (pack1.bck, pack2.bck, …), so the packs of one test never
  // overwrite each other.
  std::string Pack(const std::vector<PackFile>& files) {
    const std::string path = Path("pack" + std::to_string(++packs_) + ".bck");
    std::ofstream(path, std::ios::binary) << packtest::WritePack("", files, true);
    return path;
  }
  TTemplateImportResult Import(const std::string& pack, TTemplateImportMode mode) {
    return ImportTemplatePack(*dm, pack, work, mode);
  }
  // Rows come back ordered by ID as "repname|replei|bzname|bz|isshow", e.g. "申通||申通|N|True".
  std::vector<std::string> Reports(const std::string& filter = {}) {
    return Rows("report", filter, {"repname", "replei", "bzname", "bz", "isshow"}, "ID");
  }
  // The stored template stream of the named row, or an empty string when there is no such row.
  std::string Stream(const std::string& name) {
    auto t = Table("report", "repname='" + name + "'");
    return t->Eof() ? "" : t->FieldByName("repnr").AsString();
  }

  // The working folder handed to the import; later checks expect it to be gone after every import.
  std::string work = Path("Quillo");
  int packs_ = 0;
};

// The edge cases of both imports over one pack, in both modes.
TEST_F(TemplatePackImport, ReplacesOrAddsByNameAndNamesWhatItCannotRead) {
  Add("report", {{"repname", "ems"}, {"replei", ""}, {"bzname", "EMS"}, {"bz", "Y"}, {"isshow", true},
                 {"repnr", "old"}});
  // Of the six entries, two are new, "Ems" matches the existing "ems" regardless of case, two
  // carry no usable name or mark, and one is in the old binary form.
  const std::string pack = Pack({File("申通@申通.rmf", OurTemplate()), File("发货单2#fhd.rmf", OurTemplate()),
                                 File("Ems@ems.rmf", OurTemplate()), File("名称.rmf", OurTemplate()),
                                 File("#FHD.rmf", OurTemplate()), File("旧格式@中通.rmf", OldStream())});
  fs::create_directories(work);
  // A file already left in the working folder is not taken into the import.
  std::ofstream(work + "/剩下@圆通.rmf") << OurTemplate();  // from another run
  const size_t before = Reports().size();

  // First Replace: 2 added, 1 replaced, 3 skipped. The second Replace finds all three rows and
  // replaces them. AddOnly skips all six.
  struct Step {
    TTemplateImportMode mode;
    int added, replaced, skipped;
  } steps[] = {
      {TTemplateImportMode::Replace, 2, 1, 3},
      {TTemplateImportMode::Replace, 0, 3, 3},  // twice: no row added
      {TTemplateImportMode::AddOnly, 0, 0, 6},  // everything there already: still a success
  };
  for (const Step& s : steps) {
    const TTemplateImportResult r = Import(pack, s.mode);
    EXPECT_EQ(r.Added, s.added);
    EXPECT_EQ(r.Replaced, s.replaced);
    EXPECT_EQ(r.Skipped, s.skipped);
    // The old-form entry is listed as unreadable on every run, in both modes.
    EXPECT_EQ(r.Unreadable, std::vector<std::string>{"旧格式@中通.rmf"});
    EXPECT_EQ(r.UnreadableNotice(), "以下模板不是本程序的模板格式，未导入：\n旧格式@中通.rmf");
  }
  EXPECT_EQ(Reports().size(), before + 2);
  EXPECT_EQ(Reports("repname='申通'"), std::vector<std::string>{"申通||申通|N|True"});
  EXPECT_EQ(Reports("repname='发货单2'"), std::vector<std::string>{"发货单2|FHD||N|True"});
  // Other case: updated, its name and default kept.
  EXPECT_EQ(Reports("bzname='EMS' and repname='ems'"), std::vector<std::string>{"ems||EMS|Y|True"});
  // The replaced row keeps its lowercase name and its "Y" default; only its stream is new.
  EXPECT_EQ(Stream("ems"), OurTemplate());
  EXPECT_TRUE(Reports("repname='剩下'").empty());
  EXPECT_TRUE(Reports("repname='旧格式'").empty());
}

// "顺丰x" matches the existing "顺丰X" regardless of case, so AddOnly skips it and keeps the stream
// "mine", while "韵达" is added with bz "N".
TEST_F(TemplatePackImport, AddOnlyLeavesAnExistingTemplateAlone) {
  Add("report", {{"repname", "顺丰X"}, {"replei", ""}, {"bzname", "顺丰"}, {"bz", "N"}, {"isshow", true},
                 {"repnr", "mine"}});
  const auto r = Import(Pack({File("顺丰x@顺丰.rmf", OurTemplate()), File("韵达@韵达.rmf", OurTemplate())}),
                        TTemplateImportMode::AddOnly);
  EXPECT_EQ(r.Added, 1);
  EXPECT_EQ(r.Skipped, 1);
  EXPECT_EQ(Stream("顺丰X"), "mine");
  EXPECT_EQ(Reports("repname='韵达'"), std::vector<std::string>{"韵达||韵达|N|True"});
}

TEST_F(TemplatePackImport, APackThatCannotBeRestoredChangesNoRow) {
  // A good entry first, then one whose compressed chunk is damaged.
  auto damaged = packtest::Chunked(OurTemplate(), true);
  // Flips one byte in the middle of the second entry's compressed data, so that entry cannot be
  // restored.
  damaged[0].bytes[damaged[0].bytes.size() / 2] ^= 0x5a;
  const std::string path = Path("damaged.bck");
  std::ofstream(path, std::ios::binary)
      << packtest::Header("", 0)
      << packtest::Entry(Utf8ToGbk("好@好.rmf"), 0, packtest::Block(packtest::Chunked(OurTemplate(), true)))
      << packtest::Entry(Utf8ToGbk("坏@坏.rmf"), 0, packtest::Block(damaged)) << packtest::End();
  const auto before = Reports();
  EXPECT_THROW(Import(path, TTemplateImportMode::Replace), ETemplatePackError);
  EXPECT_THROW(Import(Path("missing.bck"), TTemplateImportMode::AddOnly), ETemplatePackError);
  // The good first entry was not stored either: a failed pack leaves all rows as they were.
  EXPECT_EQ(Reports(), before);
}

// Imports while ReportQ is open with a filter. Afterwards ReportQ must still be active and
// filtered, and the new row, whose replei is empty, must not show through.
TEST_F(TemplatePackImport, TheDataModulesReportListKeepsItsFilter) {
  ASSERT_TRUE(dm->OpenTable(dm->ReportQ, dm->DatabasePath(), "report", "replei='FHD'", "ID", true));
  Import(Pack({File("新单@韵达.rmf", OurTemplate())}), TTemplateImportMode::Replace);
  ASSERT_TRUE(dm->ReportQ.Active());
  EXPECT_EQ(dm->ReportQ.Filter(), "replei='FHD'");
  EXPECT_TRUE(dm->ReportQ.Filtered());
  int rows = 0;
  for (dm->ReportQ.First(); !dm->ReportQ.Eof(); dm->ReportQ.Next()) {
    EXPECT_EQ(dm->ReportQ.FieldByName("replei").AsString(), "FHD");
    ++rows;
  }
  EXPECT_EQ(rows, 1);
}

TEST_F(TemplatePackImport, NothingOfThePackStaysInTheWorkingFolder) {
  // Not even the working folder: after an import, after a pack that runs
  // over the reader's limit (256 MiB of zeros in about 700 KB), and after
  // one that is no pack.
  const packtest::Chunk zeros = packtest::Deflated(std::string(16384, '\0'));
  // 16384 chunks, each inflating to 16384 zero bytes, make 268,435,456 bytes (256 MiB) in one
  // entry, and the reader refuses such an entry.
  const std::string bomb = Path("bomb.bck");
  std::ofstream(bomb, std::ios::binary)
      << packtest::Header("", 0) << packtest::Entry(Utf8ToGbk("好@好.rmf"), 0, packtest::Block(packtest::Chunked(OurTemplate(), true)))
      << packtest::Entry("z@z.rmf", 0, packtest::Block(std::vector<packtest::Chunk>(16384, zeros))) << packtest::End();
  const std::string notAPack = Path("text.bck");
  std::ofstream(notAPack) << "not a pack";
  const auto before = Reports();
  Import(Pack({File("新单@韵达.rmf", OurTemplate())}), TTemplateImportMode::Replace);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_THROW(Import(bomb, TTemplateImportMode::Replace), ETemplatePackError);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_THROW(Import(notAPack, TTemplateImportMode::Replace), ETemplatePackError);
  EXPECT_FALSE(fs::exists(work));
  // Only the first import's "新单" row was added; the rejected packs added nothing, not even the
  // bomb's good first entry.
  EXPECT_EQ(Reports().size(), before.size() + 1);
}

}  // namespace
}  // namespace quillo
