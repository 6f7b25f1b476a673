#pragma once
// The marketplace pages of fixtures/marketplace collected end to end: a
// program folder holding the delivered database files (written by the
// generator's function), the real data module and main-window state, a
// clipboard, scripted prompts and dialogs and a recording progress window.
// A page is run through GetHtml and the stored orders are compared, as text,
// with the expected file beside it; the rule trace of the run is kept for the
// failure message.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/delivered/DeliveredRows.h"
#include "core/OrderFixture.h"
#include "core/text/PageTidy.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/ProgressPort.h"

namespace quillo::collecttest {

inline std::string ReadFixtureFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline std::filesystem::path MarketplaceFolder() {
  return std::filesystem::path(QUILLO_FIXTURES) / "marketplace";
}

// A page capture as saved (start marker, address, end marker, then the body
// on the lines after) and what collecting it must store.
struct MarketplacePage {
  std::string name;
  std::string capture;
  std::string extras;                   // the expected file's "extras:" line, handed to GetHtml
  std::string message;                  // its "message:" line, the message the run shows
  std::vector<std::string> fields;      // the order-head fields the expected file names
  std::string expected;                 // the stored orders as StoredOrders writes them
};

// <name>.html beside <name>.expected: comment lines (#), "extras: <text>",
// "message: <text shown at the end>", then per stored order a line "order", its "Field: value" lines and its
// detail lines "line: XH|HWName|SPATT|SL|DJ|YHJE|JE|SPBM". A page that must
// store nothing has no "order" line. Line breaks inside a value are "\n".
inline MarketplacePage ReadMarketplacePage(const std::string& name) {
  MarketplacePage page{name, ReadFixtureFile(MarketplaceFolder() / (name + ".html")), {}, {}, {}, {}};
  std::istringstream lines(ReadFixtureFile(MarketplaceFolder() / (name + ".expected")));
  bool firstOrder = true;
  int orders = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("extras: ", 0) == 0) {
      page.extras = line.substr(8);
      continue;
    }
    if (line.rfind("message: ", 0) == 0) {
      page.message = line.substr(9);
      continue;
    }
    if (line == "order") {
      firstOrder = ++orders == 1;
    } else if (firstOrder && line.rfind("line: ", 0) != 0) {
      page.fields.push_back(line.substr(0, line.find(':')));
    }
    page.expected += line + "\n";
  }
  return page;
}

// Every page of the folder, in name order.
inline std::vector<std::string> MarketplacePageNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(MarketplaceFolder())) {
    if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The capture with another marker pair around the same address.
inline std::string WithMarkers(const std::string& capture, const std::string& start, const std::string& end) {
  for (const auto& [s, e] : {std::pair<std::string, std::string>{"KVSOFTIE9S", "KVSOFTIE9E"},
                             {"KVSOFTALLWEBS", "KVSOFTALLWEBE"},
                             {"DOWNALLWEBS", "DOWNALLWEBE"}}) {
    if (capture.rfind(s, 0) != 0) continue;
    const std::size_t close = capture.find(e, s.size());
    return start + capture.substr(s.size(), close - s.size()) + end + capture.substr(close + e.size());
  }
  return capture;
}

// The same page as an older browser serializes it: tag names upper-case and
// attribute values made only of letters, digits, "_", "-" and "." unquoted.
// The first line (markers and address) stays as it is.
inline std::string UpperCaseTwin(const std::string& capture) {
  const std::size_t body = capture.find('\n');
  std::string out = capture.substr(0, body);
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  const auto isSimple = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
  };
  for (std::size_t i = body; i < capture.size();) {
    const char c = capture[i];
    const bool close = c == '<' && i + 1 < capture.size() && capture[i + 1] == '/';
    const std::size_t nameAt = i + (close ? 2 : 1);
    if (c != '<' || nameAt >= capture.size() || !std::isalpha(static_cast<unsigned char>(capture[nameAt]))) {
      out += c;
      ++i;
      continue;
    }
    out += close ? "</" : "<";
    std::size_t j = nameAt;
    for (; j < capture.size() && isName(capture[j]); ++j) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(capture[j])));
    }
    // The rest of the tag: quoted simple values lose their quotes.
    while (j < capture.size() && capture[j] != '>') {
      if (capture[j] == '=' && j + 1 < capture.size() && capture[j + 1] == '"') {
        const std::size_t endQuote = capture.find('"', j + 2);
        const std::string value = capture.substr(j + 2, endQuote - j - 2);
        const bool simple = !value.empty() && std::all_of(value.begin(), value.end(), isSimple);
        out += simple ? "=" + value : "=\"" + value + "\"";
        j = endQuote + 1;
      } else {
        out += capture[j++];
      }
    }
    i = j;
  }
  return out;
}

class MarketplaceTest : public datamtest::OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    engine = std::make_unique<TCollectionEngine>(*dm);
    engine->SetTrace([this](const TRuleTraceEvent& e) {
      trace += "step " + std::to_string(e.stepIndex + 1) + " [" + e.step.RegExpRun + " " + e.step.RegExpStr +
               "]: value \"" + e.run.Value + "\", match list " + std::to_string(e.run.MatchList.size()) + "\n";
      for (const TRuleHandOver& h : e.handOvers) {
        trace += "  " + h.labels + ":";
        for (const std::string& v : h.values) trace += " \"" + v + "\"";
        trace += "\n";
      }
    });
    // The goods text shows the titles and quantities unless a test says otherwise.
    main.IECCB11.SetChecked(true);
    main.IECCB4.SetChecked(true);
  }

  void TearDown() override {
    engine.reset();
    OrderTest::TearDown();
  }

  // Forgets every stored order.
  void EmptyOrders() {
    Table("fhm")->EmptyTable();
    Table("fhd")->EmptyTable();
  }

  // Points the three switched rule sets at one variant, as the maintenance
  // page's repair and restore buttons do.
  void SwitchRuleSets(const std::vector<DeliveredRuleSet>& variant) {
    auto regm = Table("Regm", {}, "BH_index");
    for (const DeliveredRuleSet& s : variant) {
      if (!regm->Locate("BH", Variant(s.bh), 0)) continue;
      regm->Edit();
      regm->FieldByName("ID").SetAsInteger(s.stepSet);
      regm->FieldByName("PageTjStr1").SetAsString(s.pageTest1);
      regm->FieldByName("PageTjStr2").SetAsString(s.pageTest2);
      regm->Post();
    }
  }

  // The chosen set of a capture, as the engine chooses it ("80#淘宝", or empty).
  std::string Choice(const std::string& capture) { return dm->GetMBH(ZLHTMLStr(capture, true)); }

  // Collects a capture as the download and batch windows do (quiet, no
  // messages); the trace of this run replaces the last one.
  bool Collect(const std::string& capture, const std::string& extras = {}, bool quiet = true) {
    trace.clear();
    return dm->GetHtml(quiet, capture, false, extras);
  }

  // The stored orders in BH order, in the expected file's form, with the
  // order-head fields named.
  std::string StoredOrders(const std::vector<std::string>& fields) {
    std::string all;
    auto fhm = Table("fhm", {}, "BH");
    for (fhm->First(); !fhm->Eof(); fhm->Next()) {
      all += "order\n";
      for (const std::string& f : fields) all += f + ": " + OneLine(fhm->FieldByName(f).AsString()) + "\n";
      for (const std::string& line : Rows("fhd", Filter(fhm->FieldByName("BH").AsInteger()),
                                          {"XH", "HWName", "SPATT", "SL", "DJ", "YHJE", "JE", "SPBM"}, "XH_index")) {
        all += "line: " + line + "\n";
      }
    }
    return all;
  }

  // Collects the page into empty order tables and compares what is stored.
  void ExpectStored(const MarketplacePage& page, const std::string& capture) {
    EmptyOrders();
    if (!page.message.empty()) prompts.ExpectMessage(page.message);
    Collect(capture, page.extras);
    EXPECT_EQ(StoredOrders(page.fields), page.expected) << page.name << "\nrule trace:\n" << trace;
  }

  // A memo's text on one line: its last line break dropped, the others "\n".
  static std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string out;
    for (char c : text) {
      if (c == '\r') continue;
      out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
  }

  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  std::unique_ptr<TCollectionEngine> engine;
  std::string trace;  // the rule trace of the last Collect
};

}  // namespace quillo::collecttest
