// The update check: the Chinese numerals of the server chooser, the version
// texts, the start-up notice and the button "软件升级" against the fixture
// update server through the program's libcurl client.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "MainFormHandlersFixture.h"
#include "app/forms/ChineseNumerals.h"
#include "app/forms/UpdateCheck.h"
#include "app/forms/selserver.h"
#include "core/state/UpdateConfig.h"
#include "platform/text/ConvertError.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/Timer.h"
#include "support/FixtureUpdateServer.h"

namespace quillo {
namespace {

// The cases fix the reading rules: 10 and 15 drop the leading 一 while 110 keeps it (一百一十), a
// skipped place between digits reads 零 once (101 → 一百零一, 100010 → 十万零一十), a zero whole part is
// dropped before 点 (0.5 → 点五), and "0" reads as the empty string. Text that is no number throws
// EConvertError, and so does the ten-digit 1000000000.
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

// VersionBody strips a UTF-8 byte order mark and the spaces and line ends around the text.
// SplitVersionText then cuts at the first "-P", so a later "-P9" stays in the rules part. Without
// that mark the program part is empty and the rules part is the text from its second character on:
// "7.690" gives ".690" and "P3" gives "3".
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
  // A remote version that is no number reads as 0 instead of throwing, while a local one that is
  // no number throws.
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
    // The update settings are process-wide: the test saves them and starts from defaults, and
    // TearDown puts them back, so no case sees another case's servers or page.
    saved_ = UpdateConfig();
    UpdateConfig() = TUpdateConfig{};
    UpdateConfig().NoticeServer = server.Base();
    // 3.77 is the own rules version that the "-P" part of version.txt is compared with: a remote
    // 3.77 counts as nothing newer and 3.80 as newer.
    program.DataVer = "3.77";
    Created();
    handlers->OpenDownloadPage = [this](const std::string& page) { opened.push_back(page); };
  }
  void TearDown() override {
    UpdateConfig() = saved_;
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
    // Binding to port 0 on loopback lets the system pick a free port. Reading the port back and
    // closing the socket leaves a port that nothing listens on, so a connection to it is refused
    // at once.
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
  std::vector<std::string> opened;
  TUpdateConfig saved_;
};

TEST_F(UpdateCheckTest, TheStartUpNoticeNamesWhatIsNewer) {
  struct Case {
    const char* what;
    std::string version;  // empty: the file is missing
    std::vector<std::string> lines;
  };
  // By these cases 7.690 counts as a newer program and 7.687 does not, and rules 3.80 beat the
  // 3.77 set in SetUp. Each newer part adds one line ending in "\r". "x-Py" and a missing file
  // give no notice at all.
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
    // The timer is switched on before each tick, and the check after the tick shows that one tick
    // switches it off in every case, whether a notice came or not.
    handlers->NewUpTimer().SetEnabled(true);
    handlers->NewUpTimerTimer();
    EXPECT_FALSE(handlers->NewUpTimer().Enabled()) << c.what;
    if (c.lines.empty()) {
      EXPECT_TRUE(notices.slidings.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(notices.slidings.size(), 1u) << c.what;
    // The notice joins the heading, one line for each newer part and the fixed upgrade advice,
    // with "\r" as its line break.
    std::string expected = "沃岚网店管理系统提醒您：";
    for (const std::string& l : c.lines) expected += l;
    expected += "\r软件升级方法：\r    在软件的[系统设置]中点击[软件升级]按钮，请及时升级！";
    EXPECT_EQ(notices.slidings[0].text, expected) << c.what;
    EXPECT_EQ(notices.slidings[0].seconds, 30);
  }
}

TEST_F(UpdateCheckTest, AnUnreachableOrStalledServerEndsTheNoticeQuietly) {
  // Three attempts follow: a refused connection, a server that never answers, and a plain-http
  // host elsewhere. Each must end without a notice and without throwing.
  UpdateConfig().NoticeServer = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/QuilloUP/";
  handlers->NewUpTimerTimer();
  server.Put("version.txt", "7.690-P3.80");
  server.Stalled("version.txt");
  UpdateConfig().NoticeServer = server.Base();
  // A check built here can be given a short TimeoutMs, so the stalled request gives up after 300
  // ms instead of waiting the default time.
  TUpdateCheck check(program, *dm, UpdateConfig());
  check.TimeoutMs = 300;
  check.ShowNotice();
  // A plain-http server elsewhere is never asked.
  UpdateConfig().NoticeServer = "http://example.invalid/QuilloUP/";
  handlers->NewUpTimerTimer();
  EXPECT_TRUE(notices.slidings.empty());
}

TEST_F(UpdateCheckTest, TheChooserOffersEveryServerWithTheFirstChecked) {
  // The list is split at ";", and the trailing ";" adds no button. Each server gets a caption that
  // names its position in Chinese numerals.
  UpdateConfig().Servers = "https://a.example/QuilloUP/;https://b.example/QuilloUP/;" + server.Base() + ";";
  server.Put("version.txt", "7.687-P3.77");
  server.Put("tdbver.txt", "1.00");
  std::vector<std::string> captions;
  bool firstChecked = false;
  // The first step only inspects the chooser. Then RadioButton3 picks the third server, which is
  // the fixture, and BitBtn1 confirms.
  dialogs.Expect("TselserverForm", {[&](TFormState& f) {
                   auto& chooser = dynamic_cast<TselserverForm&>(f);
                   for (const auto& b : chooser.ServerButtons()) captions.push_back(b->Caption());
                   firstChecked = chooser.ServerButtons()[0]->Checked();
                   EXPECT_EQ(chooser.Caption(), "选择服务器");
                 },
                                    ScriptedDialogs::Check("RadioButton3"), ScriptedDialogs::Click("BitBtn1")});
  // A version of 7.687-P3.77 with database 1.00 is nothing newer, so the up-to-date message is the
  // only prompt.
  prompts.ExpectMessage("您目前使用的软件已是最新版本!");
  main.Click("UpdateBtn");
  EXPECT_EQ(captions, (std::vector<std::string>{"在线升级服务器一", "在线升级服务器二", "在线升级服务器三"}));
  EXPECT_TRUE(firstChecked);
  EXPECT_TRUE(PathAsked("/QuilloUP/version.txt"));
  EXPECT_TRUE(PathAsked("/QuilloUP/tdbver.txt"));
  EXPECT_FALSE(PathAsked("updatetool"));
  EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateCheckTest, AnEmptyServerListOrCancelChoosesNothing) {
  // With no servers the chooser shows no buttons, and OK ends with the failure message. The second
  // round leaves with CloseBtn. Neither round sends any request.
  UpdateConfig().Servers = "";
  dialogs.Expect("TselserverForm", {[](TFormState& f) {
                   EXPECT_TRUE(dynamic_cast<TselserverForm&>(f).ServerButtons().empty());
                 },
                                    ScriptedDialogs::Click("BitBtn1")});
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
  // Each newer part adds one line, joined with "\n" and closed by this sentence. The question
  // about opening the page is added only when a DownloadPage is set, and only IDOK to it opens the
  // page.
  const std::string tail = "请到软件下载页面下载安装新版本。";
  const Case cases[] = {
      {"only the database newer", "7.687-P3.77", "1.10", "", "数据库有新的版本：1.10\n" + tail, IDOK, false},
      {"all three, a page, OK", "7.690-P3.80", "1.10", "https://www.example.com/down.htm",
       "软件有新的版本：7.690\n采集模块有新的版本：3.80\n数据库有新的版本：1.10\n" + tail + "\n是否打开软件下载页面?", IDOK,
       true},
      {"a page, Cancel", "7.690-P3.77", "1.00", "https://www.example.com/down.htm",
       "软件有新的版本：7.690\n" + tail + "\n是否打开软件下载页面?", IDCANCEL, false},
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
  // After all rounds NewDataVer still reads the 3.77 set in SetUp, even though some rounds offered
  // 3.80.
  EXPECT_EQ(program.NewDataVer, "3.77");
  EXPECT_FALSE(PathAsked("updatetool"));
}

TEST_F(UpdateCheckTest, OwnVersionsThatAreNoNumbersEndTheCheck) {
  UpdateConfig().Servers = server.Base() + ";";
  // The stored database version "abc" makes the check throw before any request is sent, so the
  // handler is called directly to catch the exception.
  SetDatabaseVersion("abc");
  dialogs.Expect("TselserverForm", {ScriptedDialogs::Click("BitBtn1")});
  EXPECT_THROW(handlers->UpdateBtnClick(), EConvertError);
  EXPECT_TRUE(server.Log().empty());
}

}  // namespace
}  // namespace quillo
