#pragma once
// The template windows over a generated program folder: a private temp
// folder (TMPDIR), a fixture update server with template packs, the libcurl
// client, and a modeless port that records the windows shown and runs the
// test's hook whenever the code lets events run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/DataModuleFixture.h"
#include "core/PackWriter.h"
#include "core/delivered/DeliveredRows.h"
#include "core/state/UpdateConfig.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/EventPump.h"
#include "platform/ports/ModelessPort.h"
#include "platform/text/TextCodec.h"
#include "support/FixtureUpdateServer.h"

namespace quillo::formstest {

// The event pump of the tests: runs the test's hook whenever the code lets events run.
class HookPump : public IEventPump {
 public:
  std::function<void()> onEvents;
  void ProcessMessages() override {
    if (onEvents) onEvents();
  }
  uint32_t GetTickCount() override { return 0; }
};

class RecordingModeless : public ModelessPort {
 public:
  std::vector<std::string> shown;
  int open = 0;
  std::unique_ptr<TShownWindow> Show(TFormState& form) override {
    shown.push_back(form.ClassName());
    struct Window : TShownWindow {
      int& open;
      explicit Window(int& o) : open(o) { ++open; }
      ~Window() override { --open; }
    };
    return std::make_unique<Window>(open);
  }
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string OurTemplate() { return ReadBytes(DeliveredTemplatesFolder() + "/waybill.json"); }
// Our waybill template with one caption changed, so its stream is told apart.
inline std::string MarkedTemplate(const std::string& marker) {
  std::string json = OurTemplate();
  const std::string from = "\"text\": \"订单编号\"";
  json.replace(json.find(from), from.size(), "\"text\": \"" + marker + "\"");
  return json;
}

// A template pack of (UTF-8 entry name, bytes).
inline std::string TemplatePack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<packtest::PackFile> entries;
  for (const auto& [name, bytes] : files) entries.push_back({Utf8ToGbk(name), bytes, 0});
  return packtest::WritePack("", entries, true);
}

class TemplateWindowsTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    std::filesystem::create_directory(Path("tmp"));
    setenv("TMPDIR", Path("tmp").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1); else unsetenv("TMPDIR");
    UpdateConfig() = savedConfig_;
    DataModuleTest::TearDown();
  }
  std::vector<std::string> Reports(const std::string& filter) {
    return Rows("report", filter, {"repname", "replei", "bzname", "bz"}, "ID");
  }

  testing::FixtureUpdateServer server;
  CurlHttpClient http;
  ScopedHttpClient httpInstalled{http};
  RecordingModeless modeless;
  ScopedPort<ModelessPort> modelessInstalled{modeless};
  HookPump pump;
  ScopedEventPump pumpInstalled{pump};

 private:
  std::string oldTmp_;
  bool hadTmp_ = false;
  TUpdateConfig savedConfig_ = UpdateConfig();
};

}  // namespace quillo::formstest
