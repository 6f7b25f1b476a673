/*
 * Drives the template download window's state against the fixture update server. DownZJandUpdate
 * fetches a named zip from a base address and keeps it in the temp folder. With mode "M" it adds
 * the pack's templates to the report table, while an empty mode unpacks an updater archive into
 * UPTemp. ZJDownTest wraps one download in a fresh state and counts its CloseWindow calls. TMPDIR,
 * the server, the libcurl client and the event pump come from TemplateWindowsTest, and the pump's
 * hook is how a test clicks the cancel label during a download.
 */
#include "app/forms/ZJDown.h"

#include <gtest/gtest.h>

#include <chrono>

#include "TemplateWindowsFixture.h"
#include "core/text/qmvfun.h"
#include "platform/testing/ScriptedHttp.h"

namespace quillo::formstest {
namespace {

namespace fs = std::filesystem;

class ZJDownTest : public TemplateWindowsTest {
 protected:
  bool Download(const std::string& file, const std::string& mode = "M") {
    TZJDownFormState form(program, *dm, windows);
    // The state registers itself as the open download window for as long as it lives.
    EXPECT_EQ(windows.ZJDownForm, &form);
    closed = 0;
    form.CloseWindow = [this] { ++closed; };
    return form.DownZJandUpdate(server.Base() + "MB/", file, mode);
  }
  int closed = 0;
};

TEST_F(ZJDownTest, APackAddsItsNewTemplatesOnly) {
  server.Put("MB/中通.zip", TemplatePack({{"中通新@中通.rmf", OurTemplate()},
                                           {"中通快递单@中通.rmf", MarkedTemplate("不替换")},
                                           {"对账单#dzd.rmf", OurTemplate()}}));
  EXPECT_TRUE(Download("中通.zip"));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Reports("repname='中通新'"), std::vector<std::string>{"中通新||中通|N"});
  EXPECT_EQ(Reports("repname='对账单'"), std::vector<std::string>{"对账单|DZD||N"});
  // A title already in the table keeps its stored template, and the marked copy is not written.
  EXPECT_EQ(Rows("report", "repname='中通快递单'", {"repnr"}), std::vector<std::string>{OurTemplate()});
  EXPECT_EQ(server.Targets(), std::vector<std::string>{"/QuilloUP/MB/%E4%B8%AD%E9%80%9A.zip"});
  EXPECT_EQ(windows.ZJDownForm, nullptr);
}

TEST_F(ZJDownTest, FailedDownloadsReportFalseAndAddNoRow) {
  const size_t before = Reports("").size();
  struct Case {
    const char* name;
    std::function<void(testing::FixtureUpdateServer&)> arrange;
  } cases[] = {
      {"404", [](testing::FixtureUpdateServer& s) { s.Missing("MB/EMS.zip"); }},
      {"stalled, then cancelled", [](testing::FixtureUpdateServer& s) { s.Stalled("MB/EMS.zip"); }},
      {"oversized", [](testing::FixtureUpdateServer& s) { s.Oversized("MB/EMS.zip", std::uint64_t{65} << 20); }},
  };
  for (const Case& c : cases) {
    testing::FixtureUpdateServer local;
    local.Put("MB/EMS.zip", TemplatePack({{"新EMS@EMS.rmf", OurTemplate()}}));
    c.arrange(local);
    TZJDownFormState form(program, *dm, windows);
    const auto start = std::chrono::steady_clock::now();
    // The cancel label, clicked a moment into the download.
    pump.onEvents = [&] {
      // The stalled case ends only through this cancel, which is clicked once 700 ms have passed
      // since the start.
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(700)) form.Click("Label2");
    };
    EXPECT_FALSE(form.DownZJandUpdate(local.Base() + "MB/", "EMS.zip", "M")) << c.name;
    EXPECT_FALSE(form.Success()) << c.name;
    pump.onEvents = nullptr;
  }
  EXPECT_EQ(Reports("").size(), before);
}

TEST_F(ZJDownTest, TheNameIsEncodedInTheUrlAndKeptInsideTheTempFolder) {
  server.Put("MB/中/通 ../x.zip", TemplatePack({{"路径@中通.rmf", OurTemplate()}}));
  EXPECT_TRUE(Download("中/通 ../x.zip"));
  EXPECT_EQ(server.Targets(), std::vector<std::string>{"/QuilloUP/MB/%E4%B8%AD%2F%E9%80%9A%20..%2Fx.zip"});
  // In the saved copy's name "/" becomes "_", so the file stays inside the temp folder.
  EXPECT_TRUE(fs::is_regular_file(GetTempDir() + "/中_通 .._x.zip"));
  EXPECT_EQ(Reports("repname='路径'").size(), 1u);
  // Names that are no file name are never fetched.
  EXPECT_FALSE(Download(".."));
  EXPECT_EQ(server.Log().size(), 1u);
}

TEST_F(ZJDownTest, PacksComeOnlyOverHttpsOrFromThisMachine) {
  ScriptedHttp nothingExpected;
  ScopedHttpClient scripted{nothingExpected};
  TZJDownFormState form(program, *dm, windows);
  // The scripted client expects no request: a plain-http address on another machine is refused
  // before any request is made.
  EXPECT_FALSE(form.DownZJandUpdate("http://update.example/QuilloUP/MB/", "EMS.zip", "M"));
  EXPECT_TRUE(nothingExpected.History().empty());
}

TEST_F(ZJDownTest, APackThatCannotBeReadSaysSoAndFails) {
  server.Put("MB/坏.zip", "PK this is no template pack");
  prompts.ExpectMessage(kTemplateUpdateFailed);
  const size_t before = Reports("").size();
  EXPECT_FALSE(Download("坏.zip"));
  EXPECT_EQ(Reports("").size(), before);
}

TEST_F(ZJDownTest, TheUpdaterArchiveIsUnpackedIntoUPTemp) {
  // A zip with one stored file, written by hand: "updatetool.exe" = "new".
  const std::string zip = ReadBytes(QUILLO_UPDATER_ZIP);
  server.Put("updatetool.zip", zip);
  TZJDownFormState form(program, *dm, windows);
  std::vector<int> progress;
  form.OnProgressChange = [&](int p) { progress.push_back(p); };
  // An empty mode with updatetool.zip unpacks the archive instead of importing templates, and the
  // last progress step reported is 100.
  EXPECT_TRUE(form.DownZJandUpdate(server.Base(), "updatetool.zip", ""));
  EXPECT_EQ(ReadBytes(program.ExePath + "UPTemp/updatetool.exe"), "#!/bin/sh\necho updated\n");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(form.Label1.Caption(), "正在更新组件:updatetool.zip...");
}

}  // namespace
}  // namespace quillo::formstest
