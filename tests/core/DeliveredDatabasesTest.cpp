/*
 * Writes the delivered database files into a temporary folder and checks them three ways. Local
 * little-endian readers compare the raw bytes with the schema list. The engine's file and table
 * classes open each table and index with the fixed password. The delivered rows of regulation.tdb
 * are compared with the courier, template and rule sources. SetUp writes the files before each
 * test body, and Bytes reads a whole file as a string for the offset checks. A second write into
 * the same folder must match the first except for one filler block, and must leave no
 * regulation.tdb.new behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/delivered/DeliveredRows.h"
#include "core/delivered/DeliveredRules.h"
#include "core/rules/RuleRows.h"
#include "dbengine/coding/Hash_SHA.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <memory>

namespace quillo {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture, with its own temp_, for each test, and SetUp writes all delivered
// files into that folder before the body runs.
class DeliveredDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.str();
    WriteDeliveredDatabases(folder_.string());
  }

  std::string Bytes(const std::string& name) {
    // Binary mode keeps newline translation from shifting offsets; a file that cannot be opened
    // reads as an empty string, which the size assertions then catch.
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::TempFolder temp_;
  fs::path folder_;
};

// Little readers written from the file layout, independent of the engine's own.
int32_t Int32At(const std::string& b, std::size_t pos) {
  uint32_t v = 0;
  // Bytes are assembled little-endian: starting at the highest address, each byte is shifted in
  // below those already read, so 01 00 00 00 at pos gives 1. b.at throws std::out_of_range past
  // the end, so a short file fails the test instead of reading beyond it.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(pos + i));
  // Converting back to int32_t keeps negative values such as the -1 held by unused index field
  // slots.
  return static_cast<int32_t>(v);
}
std::string TextAt(const std::string& b, std::size_t pos, std::size_t width) {
  // substr clamps width to what remains, and the text then stops at the first NUL, so a
  // zero-padded fixed-width name reads back as the plain name; a field with no NUL keeps all its
  // bytes.
  std::string s = b.substr(pos, width);
  return s.substr(0, s.find('\0'));
}

TEST_F(DeliveredDatabases, LayoutMatchesTheSchemaByteForByte) {
  // Each delivered file is checked at fixed offsets; SCOPED_TRACE tags a failure with the file
  // name, and below with the table name.
  for (const DatabaseFileSchema& schema : DeliveredDatabaseFiles()) {
    SCOPED_TRACE(schema.fileName);
    const std::string b = Bytes(schema.fileName);
    // The b[...] reads that follow are not bounds-checked, so this minimum size must hold before
    // any of them.
    ASSERT_GT(b.size(), 3821u);
    EXPECT_EQ(TextAt(b, 0, 7), "KelpDB");
    EXPECT_EQ(TextAt(b, 7, 5), "2.0");
    // Options: compressed blobs with zlib, Blowfish encryption, the password's hash.
    EXPECT_EQ(b[2317], 1);
    EXPECT_EQ(TextAt(b, 2319, 33), "ZLIB");
    EXPECT_EQ(b[2352], 1);
    EXPECT_EQ(b[2353], 0);
    EXPECT_EQ(TextAt(b, 2354, 33), "Blowfish");
    // The stored hash is compared as NUL-terminated text with the string HashPassword gives for
    // the fixed password.
    EXPECT_EQ(TextAt(b, 2644, 129), HashPassword(FixedDatabasePassword()));

    // The table count bounds the directory of int32 header offsets that follows, one entry per
    // table in schema order.
    ASSERT_EQ(Int32At(b, 2789), static_cast<int32_t>(schema.tables.size()));
    for (std::size_t t = 0; t < schema.tables.size(); ++t) {
      const TableSchema& table = schema.tables[t];
      SCOPED_TRACE(table.name);
      // Table t's header offset is the t-th directory entry, four bytes apart, e.g. the third
      // table's offset is read at 2797 + 8.
      const std::size_t h = static_cast<std::size_t>(Int32At(b, 2797 + 4 * t));
      // The whole table header must fit inside the file before any h-relative read, since the byte
      // reads below use unchecked operator[].
      ASSERT_LE(h + 6693, b.size());
      EXPECT_EQ(TextAt(b, h, 33), table.name);
      int32_t rows = 0;  // only "regulation.tdb" delivers rows
      if (schema.fileName == "regulation.tdb") {
        if (table.name == "machine") rows = 1;
        if (table.name == "kdgs") rows = static_cast<int32_t>(DeliveredCouriers().size());
        if (table.name == "report") rows = static_cast<int32_t>(DeliveredTemplates().size());
        // Regm holds one row per rule set, while Regd holds one row per step summed over all step
        // sets.
        if (table.name == "Regm") rows = static_cast<int32_t>(DeliveredRuleData().sets.size());
        if (table.name == "Regd") {
          for (const TRuleStepSetSource& steps : DeliveredRuleData().stepSets) rows += static_cast<int32_t>(steps.steps.size());
        }
      }
      EXPECT_EQ(Int32At(b, h + 37), rows);
      ASSERT_EQ(Int32At(b, h + 45), static_cast<int32_t>(table.fields.size()));
      for (std::size_t f = 0; f < table.fields.size(); ++f) {
        // Field descriptors are 43 bytes apart from h + 49: a 33-byte name, the type byte at +33,
        // the int32 size at +34 and a zero byte at +38, so field 2 starts at h + 135.
        const std::size_t item = h + 49 + 43 * f;
        EXPECT_EQ(TextAt(b, item, 33), table.fields[f].name);
        EXPECT_EQ(static_cast<uint8_t>(b[item + 33]), table.fields[f].type);
        EXPECT_EQ(Int32At(b, item + 34), table.fields[f].size);
        EXPECT_EQ(b[item + 38], 0) << "field data is coded as the options say";
      }
      ASSERT_EQ(Int32At(b, h + 4177), static_cast<int32_t>(table.indexes.size()));
      for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        // Index descriptors are 78 bytes apart from h + 4181 and are looked up by their stored
        // name, so the file may list them in any order provided each name is in the schema.
        const std::size_t item = h + 4181 + 78 * i;
        const IndexSchema* expected = table.FindIndex(TextAt(b, item, 33));
        ASSERT_NE(expected, nullptr) << TextAt(b, item, 33);
        EXPECT_EQ(static_cast<uint8_t>(b[item + 33]), expected->options);
        // Each index has eight int32 field slots: the used ones, in the index's field order, point
        // into the table's field list (fields.at throws on a bad number), and the rest hold -1.
        for (std::size_t k = 0; k < 8; ++k) {
          const int32_t fieldNo = Int32At(b, item + 34 + 4 * k);
          if (k < expected->fields.size()) {
            ASSERT_GE(fieldNo, 0);
            EXPECT_EQ(table.fields.at(static_cast<std::size_t>(fieldNo)).name, expected->fields[k]);
          } else {
            EXPECT_EQ(fieldNo, -1);
          }
        }
      }
    }
  }
}

// The engine's own file reader must accept the fixed password, refuse another, and find each
// schema table and, in its header, each of its indexes.
TEST_F(DeliveredDatabases, OpenWithThePasswordAndFindEveryTableAndIndex) {
  for (const DatabaseFileSchema& schema : DeliveredDatabaseFiles()) {
    TKelpDBFileIO io;
    io.Open((folder_ / schema.fileName).string(), mtDisk, false);
    EXPECT_TRUE(io.CheckPassword(FixedDatabasePassword()));
    EXPECT_FALSE(io.CheckPassword("wrong"));
    for (const TableSchema& table : schema.tables) {
      ASSERT_TRUE(io.TableExists(table.name)) << table.name;
      TKelpTableHeader header;
      io.ReadTableHeader(io.GetTableIndex(table.name), header);
      for (const IndexSchema& index : table.indexes) {
        EXPECT_TRUE(TKelpDBFileIO::IndexExists(header, index.name)) << table.name << " " << index.name;
      }
    }
    io.Close();
  }
}

// A second write over the existing files must give the same size and equal bytes outside the
// 256-byte block, and must leave no regulation.tdb.new in the folder.
TEST_F(DeliveredDatabases, SameLayoutEveryTimeApartFromTheRandomFiller) {
  const std::string first = Bytes("regulation.tdb");
  WriteDeliveredDatabases(folder_.string());
  const std::string second = Bytes("regulation.tdb");
  ASSERT_EQ(first.size(), second.size());
  // The filler is 256 bytes at offset 2388; everything else is equal.
  EXPECT_EQ(first.substr(0, 2388), second.substr(0, 2388));
  EXPECT_EQ(first.substr(2388 + 256), second.substr(2388 + 256));
  EXPECT_FALSE(fs::exists(folder_ / "regulation.tdb.new"));
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

std::unique_ptr<TKelpTable> OpenDelivered(const std::string& path, const std::string& table,
                                          const std::string& index) {
  // File, password, table and index are all set before Open reads them; an empty index name is
  // passed through unchanged, as the next test does.
  auto t = std::make_unique<TKelpTable>();
  t->SetDatabaseName(path);
  t->SetPassword(FixedDatabasePassword());
  t->SetTableName(table);
  t->SetIndexName(index);
  t->Open();
  return t;
}

TEST_F(DeliveredDatabases, EveryTableOpensAsADatasetOnEveryIndexByName) {
  for (const DatabaseFileSchema& schema : DeliveredDatabaseFiles()) {
    const std::string path = (folder_ / schema.fileName).string();
    for (const TableSchema& table : schema.tables) {
      // The leading empty name makes each table open once without an index before once per named
      // index.
      std::vector<std::string> indexes = {""};
      for (const IndexSchema& ix : table.indexes) indexes.push_back(ix.name);
      for (const std::string& index : indexes) {
        SCOPED_TRACE(schema.fileName + " " + table.name + " " + index);
        // Table and index names are given in another case, as callers do.
        std::string lowerTable = table.name, lowerIndex = index;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127, such as those
        // of the UTF-8 names.
        for (auto& c : lowerTable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto& c : lowerIndex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto t = OpenDelivered(path, lowerTable, lowerIndex);
        ASSERT_TRUE(t->Active());
        ASSERT_EQ(static_cast<std::size_t>(t->Fields().Count()), table.fields.size());
        for (const FieldSchema& f : table.fields) {
          TField* field = t->FindField(f.name);
          ASSERT_NE(field, nullptr) << f.name;
          // Sizes are compared only for string fields; other types are checked by name alone.
          if (f.type == ftString) {
            EXPECT_EQ(field->Size(), f.size) << f.name;
          }
        }
      }
    }
  }
}

TEST_F(DeliveredDatabases, DeliveredRows) {
  // Checks the delivered contents: one machine row with the delivered DB version and both flags
  // off, couriers marked BZ = N, rule sets in BH_index order and an empty fhm table.
  const std::string path = (folder_ / "regulation.tdb").string();
  auto machine = OpenDelivered(path, "machine", "ID");
  ASSERT_EQ(machine->RecordCount(), 1);
  EXPECT_EQ(machine->FieldByName("DBVer").AsString(), kDeliveredDBVer);
  EXPECT_FALSE(machine->FieldByName("ISLOGIN").AsBoolean());
  EXPECT_FALSE(machine->FieldByName("ISDELDD").AsBoolean());

  auto kdgs = OpenDelivered(path, "kdgs", "ID");
  std::vector<std::string> names;
  for (kdgs->First(); !kdgs->Eof(); kdgs->Next()) {
    names.push_back(kdgs->FieldByName("KDGSName").AsString());
    EXPECT_EQ(kdgs->FieldByName("BZ").AsString(), "N");
  }
  // Only membership is checked, so the courier table may hold more names than these, in any order.
  for (const char* expected : {"EMS", "国内小包", "EMS经济", "顺丰", "宅急送A", "全一", "中通",
                               "申通电子", "圆通电子", "中通电子"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }

  auto regm = OpenDelivered(path, "Regm", "BH_index");
  std::vector<int> bh;
  for (regm->First(); !regm->Eof(); regm->Next()) bh.push_back(regm->FieldByName("BH").AsInteger());
  EXPECT_EQ(bh, (std::vector<int>{2, 40, 82, 500, 600, 610, 620}));  // in BH_index order
  EXPECT_EQ(OpenDelivered(path, "fhm", "BH")->RecordCount(), 0);
}

TEST_F(DeliveredDatabases, RuleRowsEqualTheRuleFiles) {
  const TRuleData& source = DeliveredRuleData();
  // Reads the rule tables back through ReadRuleRows and compares them with DeliveredRuleData.
  const TRuleData rows = ReadRuleRows((folder_ / "regulation.tdb").string(), FixedDatabasePassword());
  // The update check reads the version as a number.
  EXPECT_EQ(rows.version, source.version);
  std::size_t end = 0;
  // stod sets end to the count of characters it parsed, so "1.5" gives 3 and passes while "1.5a"
  // gives 3 against 4 and fails; text with no number makes stod throw, which fails the test too.
  std::stod(rows.version, &end);
  EXPECT_EQ(end, rows.version.size());

  std::vector<TRuleSetRow> sourceSets;
  for (const TRuleSetSource& s : source.sets) sourceSets.push_back(s.row);
  // Source sets are sorted by BH because the read-back rows are compared position by position, so
  // they must come back in ascending BH.
  std::sort(sourceSets.begin(), sourceSets.end(), [](auto& a, auto& b) { return a.BH < b.BH; });
  ASSERT_EQ(rows.sets.size(), sourceSets.size());
  for (std::size_t i = 0; i < sourceSets.size(); ++i) EXPECT_EQ(rows.sets[i].row, sourceSets[i]);

  std::vector<TRuleStep> sourceSteps, rowSteps;
  for (const TRuleStepSetSource& set : source.stepSets) {
    for (const TRuleStepSource& s : set.steps) sourceSteps.push_back(s.step);
  }
  for (const TRuleStepSetSource& set : rows.stepSets) {
    for (const TRuleStepSource& s : set.steps) rowSteps.push_back(s.step);
  }
  std::sort(sourceSteps.begin(), sourceSteps.end(), [](auto& a, auto& b) { return a.BH < b.BH; });
  // rowSteps is not sorted, so the steps read back must already be in BH order across all step
  // sets.
  EXPECT_EQ(rowSteps, sourceSteps);

  // The maintenance page's restore values are the delivered ones.
  for (const DeliveredRuleSet& restore : DeliveredRuleSets()) {
    // Each restore entry must name a delivered set by BH and carry that set's ID as its step set
    // and its two page test strings.
    const auto at = std::find_if(sourceSets.begin(), sourceSets.end(), [&](auto& r) { return r.BH == restore.bh; });
    ASSERT_NE(at, sourceSets.end()) << restore.bh;
    EXPECT_EQ(at->ID, restore.stepSet);
    EXPECT_EQ(at->PageTjStr1, restore.pageTest1);
    EXPECT_EQ(at->PageTjStr2, restore.pageTest2);
  }
  // Both variants' step sets are delivered, with steps.
  for (const auto* variant : {&DeliveredRuleSets(), &RepairedRuleSets()}) {
    for (const DeliveredRuleSet& s : *variant) {
      // Step sets are matched by ID; a variant naming a missing or stepless step set fails here.
      const auto steps = std::find_if(source.stepSets.begin(), source.stepSets.end(),
                                       [&](auto& set) { return set.ID == s.stepSet; });
      ASSERT_NE(steps, source.stepSets.end()) << s.stepSet;
      EXPECT_FALSE(steps->steps.empty()) << s.stepSet;
    }
  }
}

}  // namespace
}  // namespace quillo
