// The delivered rules for a copied receiver block, over the fixtures in
// fixtures/receiver/: each text beside the fields it must give (no fields: a
// text that is no receiver block and chooses no rule set).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/DataModuleFixture.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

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
      if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
      values[line.substr(0, colon)] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    if (!values.empty()) {
      for (std::size_t i = 0; i < kFields.size(); ++i) f.expected += (i ? "|" : "") + values[kFields[i]];
    }
    fixtures.push_back(std::move(f));
  }
  std::sort(fixtures.begin(), fixtures.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
  return fixtures;
}

class ReceiverTextTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    engine = std::make_unique<TCollectionEngine>(*dm);
    fixtures = ReceiverFixtures();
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
    EXPECT_EQ(FieldsOf(*fhm), f.expected.empty() ? "|||||" : f.expected) << f.name;
    EXPECT_EQ(dm->GetMBH(f.text).empty(), f.expected.empty()) << f.name;
    fhm->Cancel();
  }
}

TEST_F(ReceiverTextTest, EachTextFromTheClipboardIntoAStoredOrder) {
  std::vector<std::string> expected;
  for (const Fixture& f : fixtures) {
    clipboard.SetAsText(f.text);
    EXPECT_TRUE(dm->GetHtml(true, "", false, "")) << f.name;
    if (!f.expected.empty()) expected.push_back(f.expected + "|复制");
  }
  std::vector<std::string> fields = kFields;
  fields.push_back("DASOURCE");
  EXPECT_EQ(Rows("fhm", "", fields, "BH"), expected);
}

}  // namespace
}  // namespace quillo
