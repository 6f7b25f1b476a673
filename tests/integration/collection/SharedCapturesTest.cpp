// The marketplace captures written by others (pages, consign replies and chat
// texts of shared/pages beside the project's clone) collected through the
// delivered rules and the real order save: every capture must store its
// expected order, each field exactly or as one of the values its `lenient`
// list allows. The captures are read where they are, never copied into the
// project; without them the test says it skipped.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "MarketplaceFixture.h"
#include "core/text/TextHelpers.h"

namespace quillo::collecttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// shared/pages beside the clone (the source tree's parent folder), or the
// folder QUILLO_SHARED_PAGES names.
std::optional<fs::path> SharedPagesFolder() {
  if (const char* env = std::getenv("QUILLO_SHARED_PAGES"); env != nullptr && fs::is_directory(env)) return fs::path(env);
  const fs::path beside = fs::path(QUILLO_FIXTURES) / ".." / ".." / ".." / ".." / "shared" / "pages";
  if (fs::is_regular_file(beside / "manifest.json")) return fs::weakly_canonical(beside);
  return std::nullopt;
}

// Text compared as the captures' notes say: trimmed of codes <= 32, CR LF as LF.
std::string Compared(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return Trim(out);
}

class SharedCapturesTest : public MarketplaceTest {
 protected:
  void SetUp() override {
    MarketplaceTest::SetUp();
    // A fresh installation's collection settings.
    for (TCheckBoxState* on : {&main.IECCB1, &main.IECCB4, &main.IECCB5, &main.IECCB6, &main.IECCB7, &main.IECCB11})
      on->SetChecked(true);
    for (TCheckBoxState* off : {&main.IECCB3, &main.IECCB8, &main.IECCB9, &main.IECCB10, &main.IECCB13})
      off->SetChecked(false);
    main.NJDWEdit.SetText("件");
    main.XQFilteEdit.SetText("");
  }

  // Collects one capture folder as its manifest entry says and returns the
  // differences from its expected file, one per line (empty: it passed).
  std::string CollectAndCompare(const fs::path& folder, const json& entry) {
    const json expected = json::parse(ReadFixtureFile(folder / entry.at("expected").get<std::string>()));
    const std::string capture = ReadFixtureFile(folder / entry.at("capture").get<std::string>());
    EmptyOrders();
    if (entry.at("extras").is_null()) {
      clipboard.SetAsText(capture);
      trace.clear();
      // As the main window's clipboard collection, with its message off: an
      // order left unstored is reported by the comparison below.
      dm->GetHtml(false, "", false, "");
    } else {
      std::string extras = ReadFixtureFile(folder / entry.at("extras").get<std::string>());
      while (!extras.empty() && (extras.back() == '\n' || extras.back() == '\r')) extras.pop_back();
      Collect(capture, extras);
    }
    const json lenient = expected.value("lenient", json::object());
    std::string faults;
    auto fhm = Table("fhm", {}, "BH");
    int orders = 0;
    for (fhm->First(); !fhm->Eof(); fhm->Next()) ++orders;
    if (orders != 1) return "stored " + std::to_string(orders) + " orders, not 1\n";
    fhm->First();
    for (const auto& [field, want] : expected.at("fhm").items()) {
      if (field == "SSPName") {
        faults += CompareGoodsText(fhm->FieldByName("SSPName").AsString(), want, lenient);
        continue;
      }
      faults += CompareField("fhm." + field, fhm->FieldByName(field), want, lenient);
    }
    auto fhd = Table("fhd", "BH=" + fhm->FieldByName("BH").AsString(), "XH_index");
    std::size_t i = 0;
    const json& lines = expected.at("fhd");
    for (fhd->First(); !fhd->Eof(); fhd->Next(), ++i) {
      if (i >= lines.size()) {
        faults += "fhd: a line " + std::to_string(i + 1) + " more than expected (" + fhd->FieldByName("HWName").AsString() + ")\n";
        continue;
      }
      for (const auto& [field, want] : lines[i].items())
        faults += CompareField("fhd[" + std::to_string(i) + "]." + field, fhd->FieldByName(field), want, lenient);
    }
    if (i < lines.size()) faults += "fhd: " + std::to_string(i) + " lines, " + std::to_string(lines.size()) + " expected\n";
    return faults;
  }

  static bool Matches(const TField& field, const json& want) {
    if (want.is_null()) return field.IsNull();
    if (want.is_number()) return !field.IsNull() && std::fabs(field.AsFloat() - want.get<double>()) < 0.005;
    if (want.is_boolean()) return field.AsBoolean() == want.get<bool>();
    return Compared(field.AsString()) == Compared(want.get<std::string>());
  }

  static std::string CompareField(const std::string& key, const TField& field, const json& want, const json& lenient) {
    if (Matches(field, want)) return {};
    if (lenient.contains(key)) {
      for (const json& also : lenient.at(key)) {
        if (Matches(field, also)) return {};
      }
    }
    return key + ": stored \"" + (field.IsNull() ? std::string("(null)") : field.AsString()) + "\", expected " +
           want.dump(-1, ' ', false) + "\n";
  }

  // The goods text line by line; its line separator is not compared.
  static std::string CompareGoodsText(const std::string& stored, const json& want, const json& lenient) {
    std::vector<std::string> lines;
    std::istringstream in(stored);
    for (std::string line; std::getline(in, line);) {
      if (!Compared(line).empty()) lines.push_back(Compared(line));
    }
    std::string faults;
    if (lines.size() != want.size())
      return "fhm.SSPName: " + std::to_string(lines.size()) + " lines, " + std::to_string(want.size()) +
             " expected: \"" + stored + "\"\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string key = "fhm.SSPName[" + std::to_string(i) + "]";
      bool ok = lines[i] == Compared(want[i].get<std::string>());
      if (!ok && lenient.contains(key)) {
        for (const json& also : lenient.at(key)) ok = ok || lines[i] == Compared(also.get<std::string>());
      }
      if (!ok) faults += key + ": stored \"" + lines[i] + "\", expected " + want[i].dump(-1, ' ', false) + "\n";
    }
    return faults;
  }
};

TEST_F(SharedCapturesTest, EveryCaptureStoresItsExpectedOrder) {
  const std::optional<fs::path> folder = SharedPagesFolder();
  if (!folder) GTEST_SKIP() << "shared/pages is not beside the source tree: the shared captures were not collected";
  const json manifest = json::parse(ReadFixtureFile(*folder / "manifest.json"));
  ASSERT_FALSE(manifest.at("fixtures").empty());
  for (const json& entry : manifest.at("fixtures")) {
    const std::string name = entry.at("fixture").get<std::string>();
    const std::string faults = CollectAndCompare(*folder / entry.at("dir").get<std::string>(), entry);
    if (!faults.empty()) ADD_FAILURE() << name << " stores another order:\n" << faults;
  }
}

}  // namespace
}  // namespace quillo::collecttest
