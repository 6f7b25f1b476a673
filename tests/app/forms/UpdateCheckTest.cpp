// The update check: the Chinese numerals of the server chooser, the version
// texts, the start-up notice and the button "软件升级" against the fixture
// update server through the program's libcurl client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "MainFormHandlersFixture.h"
#include "app/forms/ChineseNumerals.h"
#include "app/forms/UpdateCheck.h"
#include "app/forms/Updater.h"
#include "app/forms/selserver.h"
#include "core/state/UpdateConfig.h"
#include "platform/text/ConvertError.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/ProgressPort.h"
#include "platform/ports/Timer.h"
#include "support/FixtureUpdateServer.h"
#include "TemplateWindowsFixture.h"

namespace quillo {
namespace {

using formstest::ReadBytes;
using formstest::RecordingModeless;

TEST(ChineseNumerals, ReadsNumbersAsTheyAreSpoken) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "一"},          {"10", "十"},           {"15", "十五"},          {"20", "二十"},
      {"101", "一百零一"},  {"110", "一百一十"},    {"10000", "一万"},       {"100000", "十万"},
      {"1000000", "一百万"}, {"1.5", "一点五"},     {"0.5", "点五"},         {"0", ""},
      {"10001", "一万零一"}, {"100010", "十万零一十"}, {"110000", "十一万"}, {"1000001", "一百万零一"},
      {"123456789", "一亿二千三百四十五万六千七百八十九"},
      {"-5", "负五"},       {"1.05", "一点零五"},   {"0.05", "点零五"},      {"3", "三"},
      // 万 only when its group holds a digit.
      {"100000000", "一亿"}, {"100000001", "一亿零一"}, {"100010000", "一亿零一万"},
  };
  for (const auto& [number, reading] : cases) EXPECT_EQ(NumberToChineseNumerals(number), reading) << number;
  EXPECT_THROW(NumberToChineseNumerals("abc"), EConvertError);
  EXPECT_THROW(NumberToChineseNumerals("1000000000"), EConvertError);
}

TEST(VersionTexts, SplitAtTheFirstMarkAfterTrimming) {
  struct Case {
    const char* body;
    const char* program;
    const char* rules;
  };
  const Case cases[] = {
      {"7.690-P3.80", "7.690", "3.80"},
      {"7.690", "", ".690"},
      {"-P3.80", "", "3.80"},
      {"P3", "", "3"},
      {"x-Py", "x", "y"},
      {"", "", ""},
      {"\xEF\xBB\xBF" "7.690-P3.80\r\n", "7.690", "3.80"},
      {" \r\n7.690-P3.80-P9 \r\n", "7.690", "3.80-P9"},
  };
  for (const Case& c : cases) {
    const TVersionParts parts = SplitVersionText(VersionBody(c.body));
    EXPECT_EQ(parts.Program, c.program) << c.body;
    EXPECT_EQ(parts.Rules, c.rules) << c.body;
  }
  EXPECT_EQ(RemoteVersion("y"), 0);
  EXPECT_EQ(RemoteVersion("3.80"), 3.8);
  EXPECT_THROW(LocalVersion("abc"), EConvertError);
}

TEST(UpdateAddresses, HttpsOrThisMachineOnly) {
  EXPECT_TRUE(UpdateAddressAllowed("https://up.example.com/QuilloUP/version.txt"));
  EXPECT_TRUE(UpdateAddressAllowed("http://127.0.0.1:8080/QuilloUP/version.txt"));
  EXPECT_TRUE(UpdateAddressAllowed("http://localhost/QuilloUP/"));
  EXPECT_FALSE(UpdateAddressAllowed("http://up.example.com/QuilloUP/version.txt"));
  EXPECT_FALSE(UpdateAddressAllowed("http://127.0.0.1.example.com/x"));
  EXPECT_FALSE(UpdateAddressAllowed("http://127.0.0.1@example.com/x"));
  EXPECT_FALSE(UpdateAddressAllowed("ftp://127.0.0.1/x"));
  EXPECT_FALSE(UpdateAddressAllowed("version.txt"));
}

class UpdateCheckTest : public formstest::MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    saved_ = UpdateConfig();
    UpdateConfig() = TUpdateConfig{};
    UpdateConfig().NoticeServer = server.Base();
    program.DataVer = "3.77";
    // Downloads are saved in the temporary folder: the test's own.
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    oldTmp_ = old ? old : "";
    std::filesystem::create_directory(Path("tmp"));
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    Created();
    handlers->OpenDownloadPage = [this](const std::string& page) { opened.push_back(page); };
  }
  void TearDown() override {
    UpdateConfig() = saved_;
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1);
    else unsetenv("TMPDIR");
    MainFormHandlersFixture::TearDown();
  }
  void SetDatabaseVersion(const std::string& version) {
    auto machine = Table("machine");
    machine->First();
    machine->Edit();
    machine->FieldByName("DBVer").SetAsString(version);
    machine->Post();
  }
  // A port nothing listens on.
  static int RefusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
  }
  bool PathAsked(const std::string& part) {
    for (const std::string& p : server.Log())
      if (p.find(part) != std::string::npos) return true;
    return false;
  }

  testing::FixtureUpdateServer server;
  CurlHttpClient curl;
  ScopedHttpClient http{curl};
  RecordingNotices notices;
  ScopedPort<NoticePort> noticePort{notices};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  RecordingModeless modeless;
  ScopedPort<ModelessPort> modelessPort{modeless};
  std::vector<std::string> opened;
  TUpdateConfig saved_;
  bool hadTmp_ = false;
  std::string oldTmp_;
};

// A zip archive of stored entries, written by hand (the checksums through zlib).
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i) & 0xFF);
  };
  std::string zip, central;
  for (const auto& [name, data] : entries) {
    const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    const std::uint32_t offset = std::uint32_t(zip.size());
    auto header = [&](std::string& out, bool centralEntry) {
      le(out, centralEntry ? 0x02014b50 : 0x04034b50, 4);
      if (centralEntry) le(out, 20, 2);
      le(out, 20, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0x21, 2);
      le(out, crc, 4), le(out, std::uint32_t(data.size()), 4), le(out, std::uint32_t(data.size()), 4);
      le(out, std::uint32_t(name.size()), 2), le(out, 0, 2);
      if (centralEntry) le(out, 0, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 4), le(out, offset, 4);
      out += name;
    };
    header(zip, false);
    zip += data;
    header(central, true);
  }
  const std::uint32_t at = std::uint32_t(zip.size());
  zip += central;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, std::uint32_t(entries.size()), 2);
  le(zip, std::uint32_t(entries.size()), 2), le(zip, std::uint32_t(central.size()), 4), le(zip, at, 4), le(zip, 0, 2);
  return zip;
}

// An updater that leaves a mark beside itself when it runs.
const std::string kUpdaterScript = "#!/bin/sh\necho ran > \"$0.ran\"\n";

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(path);
}

TEST_F(UpdateCheckTest, ANewerUpdaterIsFetchedPutInPlaceAndStarted) {
  // The server announces updater 2.0 (ours has no version: 1.00) and a
  // newer program: the archive comes through the download window, its
  // program replaces the updater, executable, and is started.
  UpdateConfig().Servers = server.Base() + ";";
  server.Put("updatetool.txt", "2.0");
  server.Put("updatetool.zip", StoredZip({{"updatetool.exe", kUpdaterScript}}));
  server.Put("version.txt", "7.690-P3.77");
  server.Put("tdbver.txt", "1.00");
  const std::string updater = program.ExePath + "updatetool.exe";
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  main.Click("UpdateBtn");
  EXPECT_EQ(modeless.shown, std::vector<std::string>{"TZJDownForm"});
  EXPECT_EQ(ReadBytes(updater), kUpdaterScript);
  EXPECT_EQ(std::filesystem::status(updater).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  EXPECT_TRUE(WaitForFile(updater + ".ran"));
  EXPECT_TRUE(PathAsked("/QuilloUP/updatetool.zip"));
  // The requests ran under the progress window with its stop button.
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events().front().title, "软件升级");
  EXPECT_TRUE(progress.Events().front().stopButton);
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);

  // Nothing newer now: the updater is neither fetched again nor started.
  std::filesystem::remove(updater + ".ran");
  server.Put("version.txt", "7.687-P3.77");
  server.Put("updatetool.txt", "1.00");
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  prompts.ExpectMessage("您目前使用的软件已是最新版本!");
  main.Click("UpdateBtn");
  EXPECT_EQ(modeless.shown.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(updater + ".ran"));
}

TEST_F(UpdateCheckTest, AnUpdaterArchiveThatIsRefusedLeavesNoUpdater) {
  // An archive whose entry would leave "UPTemp", and one without the
  // updater: nothing is put in place or run, and the seller is told.
  UpdateConfig().Servers = server.Base() + ";";
  server.Put("updatetool.txt", "2.0");
  server.Put("version.txt", "7.690-P3.77");
  server.Put("tdbver.txt", "1.00");
  for (const auto& archive : {StoredZip({{"../updatetool.exe", kUpdaterScript}}),
                              StoredZip({{"readme.txt", "no updater here"}})}) {
    server.Put("updatetool.zip", archive);
    dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
    prompts.ExpectMessage(std::string(kUpdaterMissingText) + "\n\n软件有新的版本：7.690\n请到软件下载页面下载安装新版本。");
    main.Click("UpdateBtn");
    EXPECT_FALSE(std::filesystem::exists(program.ExePath + "updatetool.exe"));
  }
}

TEST_F(UpdateCheckTest, StopEndsTheCheckWithoutAWord) {
  UpdateConfig().Servers = server.Base() + ";";
  server.Put("updatetool.txt", "2.0");
  server.Stalled("updatetool.txt");
  server.Put("version.txt", "7.690-P3.77");
  progress.StopAt(0);
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  main.Click("UpdateBtn");  // no message expected
  EXPECT_FALSE(PathAsked("version.txt"));
  EXPECT_TRUE(modeless.shown.empty());
}

TEST_F(UpdateCheckTest, TheStartUpNoticeNamesWhatIsNewer) {
  struct Case {
    const char* what;
    std::string version;  // empty: the file is missing
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"both", "7.690-P3.80\r\n", {"    软件有新的版本：7.690\r", "    采集模块有新的版本：3.80\r"}},
      {"rules only", "7.687-P3.80", {"    采集模块有新的版本：3.80\r"}},
      {"nothing newer", "7.687-P3.77", {}},
      {"not numbers", "x-Py", {}},
      {"missing", "", {}},
  };
  for (const Case& c : cases) {
    notices.slidings.clear();
    if (c.version.empty()) server.Missing("version.txt");
    else server.Put("version.txt", c.version);
    handlers->NewUpTimer().SetEnabled(true);
    handlers->NewUpTimerTimer();
    EXPECT_FALSE(handlers->NewUpTimer().Enabled()) << c.what;
    if (c.lines.empty()) {
      EXPECT_TRUE(notices.slidings.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(notices.slidings.size(), 1u) << c.what;
    std::string expected = "沃岚网店管理系统提醒您：";
    for (const std::string& l : c.lines) expected += l;
    expected += "\r软件升级方法：\r    在软件的[系统设置]中点击[软件升级]按钮，请及时升级！";
    EXPECT_EQ(notices.slidings[0].text, expected) << c.what;
    EXPECT_EQ(notices.slidings[0].seconds, 30);
  }
}

TEST_F(UpdateCheckTest, AnUnreachableOrStalledServerEndsTheNoticeQuietly) {
  UpdateConfig().NoticeServer = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/QuilloUP/";
  handlers->NewUpTimerTimer();
  server.Put("version.txt", "7.690-P3.80");
  server.Stalled("version.txt");
  UpdateConfig().NoticeServer = server.Base();
  TUpdateCheck check(program, *dm, UpdateConfig());
  check.TimeoutMs = 300;
  check.ShowNotice();
  // A plain-http server elsewhere is never asked.
  UpdateConfig().NoticeServer = "http://example.invalid/QuilloUP/";
  handlers->NewUpTimerTimer();
  EXPECT_TRUE(notices.slidings.empty());
}

TEST_F(UpdateCheckTest, TheChooserOffersEveryServerWithTheFirstChecked) {
  UpdateConfig().Servers = "https://a.example/QuilloUP/;https://b.example/QuilloUP/;" + server.Base() + ";";
  server.Put("version.txt", "7.687-P3.77");
  server.Put("tdbver.txt", "1.00");
  std::vector<std::string> captions;
  bool firstChecked = false;
  dialogs.Expect("TselserverForm", {[&](TFormState& f) {
                   auto& chooser = dynamic_cast<TselserverForm&>(f);
                   for (const auto& b : chooser.ServerButtons()) captions.push_back(b->Caption());
                   firstChecked = chooser.ServerButtons()[0]->Checked();
                   EXPECT_EQ(chooser.Caption(), "选择服务器");
                 },
                                    ScriptedDialogs::Check("RadioButton3"), ScriptedDialogs::Click("BitBtn1")});
  prompts.ExpectMessage("您目前使用的软件已是最新版本!");
  main.Click("UpdateBtn");
  EXPECT_EQ(captions, (std::vector<std::string>{"在线升级服务器一", "在线升级服务器二", "在线升级服务器三"}));
  EXPECT_TRUE(firstChecked);
  EXPECT_TRUE(PathAsked("/QuilloUP/version.txt"));
  EXPECT_TRUE(PathAsked("/QuilloUP/tdbver.txt"));
  EXPECT_TRUE(PathAsked("/QuilloUP/updatetool.txt"));
  EXPECT_FALSE(PathAsked("updatetool.zip"));  // no newer updater announced
  EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckTest, NoServerSetSaysWhereToSetItAndCancelChoosesNothing) {
  // A build without update servers: no empty chooser, the way to set one.
  for (const char* servers : {"", ";", ";;"}) {
    UpdateConfig().Servers = servers;
    prompts.ExpectMessage(kNoUpdateServerText);
    main.Click("UpdateBtn");
  }
  EXPECT_NE(std::string(kNoUpdateServerText).find("QUILLO_UPDATE_SERVERS"), std::string::npos);
  // A first entry without address chooses nothing.
  UpdateConfig().Servers = ";" + server.Base() + ";";
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  prompts.ExpectMessage("升级服务器获取失败");
  main.Click("UpdateBtn");
  UpdateConfig().Servers = server.Base() + ";";
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("CloseBtn")});
  main.Click("UpdateBtn");
  EXPECT_TRUE(server.Log().empty());
}

TEST_F(UpdateCheckTest, NewerPartsAreNamedAndTheDownloadPageOpensOnlyOnOk) {
  UpdateConfig().Servers = server.Base() + ";";
  struct Case {
    const char* what;
    std::string version, database, page;
    std::string message;  // empty: nothing newer
    int answer;
    bool opens;
  };
  // No updater in the program folder: the seller is told so, with what is
  // newer and the way to the download page.
  const std::string head = std::string(kUpdaterMissingText) + "\n\n";
  const std::string tail = "请到软件下载页面下载安装新版本。";
  const Case cases[] = {
      {"only the database newer", "7.687-P3.77", "1.10", "", head + "数据库有新的版本：1.10\n" + tail, IDOK, false},
      {"all three, a page, OK", "7.690-P3.80", "1.10", "https://www.example.com/down.htm",
       head + "软件有新的版本：7.690\n采集模块有新的版本：3.80\n数据库有新的版本：1.10\n" + tail + "\n是否打开软件下载页面?",
       IDOK, true},
      {"a page, Cancel", "7.690-P3.77", "1.00", "https://www.example.com/down.htm",
       head + "软件有新的版本：7.690\n" + tail + "\n是否打开软件下载页面?", IDCANCEL, false},
      {"nothing newer", "7.687-P3.77", "1.00", "", "您目前使用的软件已是最新版本!", IDOK, false},
      {"files missing: the fallbacks", "", "", "", "您目前使用的软件已是最新版本!", IDOK, false},
  };
  for (const Case& c : cases) {
    opened.clear();
    UpdateConfig().DownloadPage = c.page;
    if (c.version.empty()) {
      server.Missing("version.txt");
      server.Missing("tdbver.txt");
    } else {
      server.Put("version.txt", c.version);
      server.Put("tdbver.txt", c.database);
    }
    dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
    prompts.ExpectMessage(c.message, c.answer);
    main.Click("UpdateBtn");
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.what;
    if (c.opens) {
      EXPECT_EQ(opened[0], c.page);
    }
  }
  EXPECT_EQ(program.NewDataVer, "3.77");
  EXPECT_FALSE(PathAsked("updatetool.zip"));
}

TEST_F(UpdateCheckTest, OwnVersionsThatAreNoNumbersEndTheCheck) {
  UpdateConfig().Servers = server.Base() + ";";
  SetDatabaseVersion("abc");
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  EXPECT_THROW(handlers->UpdateBtnClick(), EConvertError);
  EXPECT_TRUE(server.Log().empty());
}

}  // namespace
}  // namespace quillo
