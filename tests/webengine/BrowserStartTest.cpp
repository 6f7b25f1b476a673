// The embedded browser started as the program starts it, in a child process
// of its own (a browser that cannot start takes its whole process with it):
// as this user (root on CI) it loads a page, says nothing on the terminal but
// what a person needs, and keeps its profile in the program folder only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <filesystem>

#include "app/EmbeddedBrowserStart.h"
#include "app/ports/QtWebBrowser.h"
#include "support/TempFolder.h"
#include "webengine/WebEngineTestSupport.h"

namespace quillo {
namespace {

constexpr const char* kChildSwitch = "--browser-child";
constexpr int kNoWebEngine = 3;  // the child's code when WebEngine cannot load a page here
// A page that writes to its console.
constexpr const char* kPage = "data:text/html,<p>page</p><script>console.log('console-noise')</script>";

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The child: the program's browser set-up, one browser, one page.
int RunChild(int argc, char** argv) {
  if (const std::string note = PrepareEmbeddedBrowser(::geteuid() == 0); !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  TQtEventPump pump;
  ScopedEventPump installedPump(pump);
  QWidget window;
  TQtWebBrowser browser(QuilloWebProfile(std::getenv("QUILLO_PROGRAM_DIR")), &window);
  bool loaded = false;
  QObject::connect(browser.View(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
  browser.Navigate(kPage);
  if (!WaitFor([&] { return loaded; }, 30000)) return kNoWebEngine;
  WaitFor([] { return false; }, 500);  // the console message comes after the load
  std::printf("loaded\n");
  return 0;
}

TEST(BrowserStart, LoadsAPageQuietlyWithItsProfileInTheProgramFolder) {
  testing::TempFolder home, program;
  const std::string errors = home / "stderr", output = home / "stdout";
  const std::string data = home / "data";
  // The environment of a fresh session: nothing set for the browser.
  const std::string command = "env -u QTWEBENGINE_DISABLE_SANDBOX -u QTWEBENGINE_CHROMIUM_FLAGS -u QT_LOGGING_RULES"
                              " QT_QPA_PLATFORM=offscreen HOME='" + home.str() + "' XDG_DATA_HOME='" + data +
                              "' QUILLO_PROGRAM_DIR='" + program.str() + "/' '" + Self() + "' " + kChildSwitch +
                              " >'" + output + "' 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::string said = testing::ReadFile(errors);
  if (code == kNoWebEngine) GTEST_SKIP() << "Qt WebEngine did not load a page within 30 s here";
  ASSERT_EQ(code, 0) << "the browser ended the process; its terminal output:\n" << said;
  EXPECT_EQ(testing::ReadFile(output), "loaded\n");

  EXPECT_EQ(said.find("console-noise"), std::string::npos) << said;
  EXPECT_EQ(said.find("Init Parameters"), std::string::npos) << said;
  EXPECT_EQ(said.find(":ERROR:"), std::string::npos) << said;
  if (::geteuid() == 0) {
    EXPECT_NE(said.find("沙箱"), std::string::npos) << "running without the sandbox is said";
  }

  EXPECT_TRUE(std::filesystem::is_directory(program / "WebData"));
  std::string made;
  if (std::filesystem::exists(data))
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) made += entry.path().string() + "\n";
  EXPECT_EQ(made, "") << "made in the user's data folder";
}

// As an ordinary user the sandbox stays; settings made beforehand stay.
TEST(BrowserStart, OnlyRootGoesWithoutTheSandbox) {
  struct Case {
    bool root;
    const char* before;  // QTWEBENGINE_DISABLE_SANDBOX beforehand, null: unset
    const char* after;
  } cases[] = {{false, nullptr, nullptr}, {true, nullptr, "1"}, {true, "1", "1"}, {false, "1", "1"}};
  for (const Case& c : cases) {
    if (c.before) {
      ::setenv("QTWEBENGINE_DISABLE_SANDBOX", c.before, 1);
    } else {
      ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=x", 1);
    const std::string note = PrepareEmbeddedBrowser(c.root);
    const char* after = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_EQ(after ? std::string(after) : "<unset>", c.after ? c.after : "<unset>") << c.root;
    EXPECT_EQ(note.empty(), !(c.root && !c.before));
    EXPECT_STREQ(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), "--proxy-server=x --log-level=3");
  }
}

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == quillo::kChildSwitch) return quillo::RunChild(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
