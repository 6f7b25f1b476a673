// The delivered rules for a copied receiver block, over the fixtures in
// fixtures/receiver/: each text beside the fields it must give (no fields: a
// text that is no receiver block and chooses no rule set).
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/DataModuleFixture.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

// The order in which FieldsOf and the .fields files join a receiver's values, so both sides
// compare as one "|"-joined string.
const std::vector<std::string> kFields = {"SName", "SMobile", "SPhone", "SAddress", "SCode", "SMDD"};

struct Fixture {
  std::string name;
  std::string text;
  std::string expected;  // the fields joined by "|"; empty: no set
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<Fixture> ReceiverFixtures() {
  const std::filesystem::path folder = std::filesystem::path(QUILLO_FIXTURES) / "receiver";
  std::vector<Fixture> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    Fixture f{entry.path().stem().string(), ReadAll(entry.path()), {}};
    std::istringstream lines(ReadAll(std::filesystem::path(entry.path()).replace_extension(".fields")));
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find(':');
      // Blank lines, lines starting with '#' and lines without a colon carry no field.
      if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
      // The value starts two characters after the colon, past the separating space: "SCode:
      // 100000" gives "100000", and a bare "SCode:" gives an empty value.
      values[line.substr(0, colon)] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    // Fields that a non-empty file leaves out read as empty through map's operator[], so expected
    // then always has six parts.
    if (!values.empty()) {
      for (std::size_t i = 0; i < kFields.size(); ++i) f.expected += (i ? "|" : "") + values[kFields[i]];
    }
    fixtures.push_back(std::move(f));
  }
  // directory_iterator gives no fixed order; sorting by name keeps failure messages stable and
  // lets the stored-order test compare rows by BH against this order.
  std::sort(fixtures.begin(), fixtures.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
  return fixtures;
}

class ReceiverTextTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    engine = std::make_unique<TCollectionEngine>(*dm);
    fixtures = ReceiverFixtures();
    // At least ten fixtures, so an empty or misplaced folder cannot pass with nothing checked.
    ASSERT_GE(fixtures.size(), 10u);
  }
  void TearDown() override {
    engine.reset();
    DataModuleTest::TearDown();
  }

  static std::string FieldsOf(TDataSet& row) {
    std::string all;
    for (std::size_t i = 0; i < kFields.size(); ++i) all += (i ? "|" : "") + row.FieldByName(kFields[i]).AsString();
    return all;
  }

  TMemoryClipboard clipboard;
  // Each port is declared after the object it is given, so it is built after that object and
  // destroyed before it.
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  std::unique_ptr<TCollectionEngine> engine;
  std::vector<Fixture> fixtures;
};

TEST_F(ReceiverTextTest, EachTextIntoANewOrderHeadRowAsTheImportDoes) {
  auto fhm = Table("fhm");
  for (const Fixture& f : fixtures) {
    fhm->Append();
    dm->GetHtmlToDB(*fhm, f.text);
    EXPECT_EQ(fhm->State(), dsInsert) << f.name;
    // Five bars: a text with no set leaves all six fields of the appended row empty.
    EXPECT_EQ(FieldsOf(*fhm), f.expected.empty() ? "|||||" : f.expected) << f.name;
    EXPECT_EQ(dm->GetMBH(f.text).empty(), f.expected.empty()) << f.name;
    // Cancel drops the inserted row so each fixture starts from a fresh Append.
    fhm->Cancel();
  }
}

TEST_F(ReceiverTextTest, EachTextFromTheClipboardIntoAStoredOrder) {
  std::vector<std::string> expected;
  for (const Fixture& f : fixtures) {
    clipboard.SetAsText(f.text);
    EXPECT_TRUE(dm->GetHtml(true, "", false, "")) << f.name;
    // Only texts with a set store an order, tagged with the DASOURCE 复制, in fixture order as the
    // BH order below expects.
    if (!f.expected.empty()) expected.push_back(f.expected + "|复制");
  }
  std::vector<std::string> fields = kFields;
  fields.push_back("DASOURCE");
  EXPECT_EQ(Rows("fhm", "", fields, "BH"), expected);
}

// A receiver written as people write it elsewhere, built from a fixture's
// fields: {name, text, the fields it must give}.
struct ReceiverWriting {
  const char* name;
  std::function<std::string(const std::vector<std::string>&)> write;
};

std::vector<std::string> FieldsOfExpected(const std::string& expected) {
  std::vector<std::string> f;
  std::size_t at = 0;
  // Splits on every bar and keeps empty pieces: "a||b" gives a, an empty piece, and b.
  for (std::size_t bar; (bar = expected.find('|', at)) != std::string::npos; at = bar + 1) f.push_back(expected.substr(at, bar - at));
  f.push_back(expected.substr(at));
  return f;  // SName, SMobile, SPhone, SAddress, SCode, SMDD
}

std::string Joined(const std::vector<std::string>& pieces, const std::string& separator) {
  std::string out;
  for (const std::string& p : pieces) {
    // Empty pieces are skipped so no separator doubles: {"a", "", "b"} with "，" gives "a，b".
    if (!p.empty()) out += (out.empty() ? "" : separator) + p;
  }
  return out;
}

TEST_F(ReceiverTextTest, EveryReceiverWrittenOtherwiseGivesTheSameFields) {
  // None of the writings includes f[5], SMDD, yet the expected string keeps it, so the same SMDD
  // has to come from the other fields alone.
  const ReceiverWriting writings[] = {
      {"ideographic spaces, mobile first",
       [](const std::vector<std::string>& f) { return "\u3000" + Joined({f[1], f[0], f[2], f[3], f[4]}, "\u3000") + "\u3000\n"; }},
      {"labelled lines",
       [](const std::vector<std::string>& f) {
         return "收货人：" + f[0] + "\n" + (f[1].empty() ? "" : "手机：" + f[1] + "\n") +
                (f[2].empty() ? "" : "电话：" + f[2] + "\n") + "收货地址：" + f[3] + "\n" +
                (f[4].empty() ? "" : "邮编：" + f[4] + "\n");
       }},
      {"address first, name and phone on one line",
       [](const std::vector<std::string>& f) {
         // Address and post code share the first line with a full-width comma; an empty mobile or
         // phone drops out of the second line.
         return Joined({f[3], f[4]}, "，") + "\n" + f[0] + " " + Joined({f[1], f[2]}, " ") + "\n";
       }},
      {"spreadsheet row", [](const std::vector<std::string>& f) { return f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4]; }},
  };
  int tried = 0;
  for (const Fixture& fixture : fixtures) {
    if (fixture.expected.empty()) continue;
    std::vector<std::string> f = FieldsOfExpected(fixture.expected);
    // false runs first because masking rewrites f in place for the rest of this fixture.
    for (bool masked : {false, true}) {
      if (masked) {
        // Only an 11-character mobile is masked: 13812345678 becomes 138****5678.
        if (f[1].size() != 11) continue;
        f[1].replace(3, 4, "****");  // a mobile as marketplaces show it
      }
      std::string expected;
      for (std::size_t i = 0; i < f.size(); ++i) expected += (i ? "|" : "") + f[i];
      for (const ReceiverWriting& w : writings) {
        const std::string text = w.write(f);
        auto fhm = Table("fhm");
        fhm->Append();
        dm->GetHtmlToDB(*fhm, text);
        EXPECT_EQ(FieldsOf(*fhm), expected) << fixture.name << " " << w.name << (masked ? " masked" : "") << "\n" << text;
        fhm->Cancel();
        ++tried;
      }
    }
  }
  // Each counted try is one writing of one fixture, masked or not, so this fails when most
  // fixtures are skipped.
  EXPECT_GE(tried, 40);
}

}  // namespace
}  // namespace quillo
