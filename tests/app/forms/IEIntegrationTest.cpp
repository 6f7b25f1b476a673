// The browser integration's script file, byte for byte, and its registry
// entries in the program's registry store.
#include <gtest/gtest.h>

#include <filesystem>

#include "MainFormHandlersFixture.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/Registry.h"
#include "support/TempFolder.h"

namespace quillo::formstest {
namespace {

// Registry key holding the browser's svcVersion and Version values; each version case deletes it
// first, so no value carries over from the case before.
constexpr const char* kIE = "HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\INTERNET EXPLORER";
// Toolbar button key that AddToIEBar fills: exactly eight values, among them ICON and Script.
constexpr const char* kBar =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\EXTENSIONS\\{DB8E05CE-6A67-4057-ACE1-1F3129300443}";
// Context-menu key that AddToIEMenu creates; its value with the empty name holds the script file's
// path.
constexpr const char* kMenu = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\使用沃岚快递单智能采集打印";
// Per-user key whose "quillo" integer WriteQuilloIEVer sets: 11000 for version 11, and 8000 once
// SYS/IE is 8 and the write is forced.
constexpr const char* kEmulation =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

class IEIntegrationTest : public MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    // The start-up check has a test of its own.
    TIniFile(Path("QuilloSet.ini")).WriteStrings({{"IESCB", "IECheck", "0"}});
    // FormCreate, run by Created, reads the settings file written just above, so the start-up
    // integration stays off and writes neither the script nor any key.
    Created();
    // Set after creation, so the ICON value is built from this fixed path:
    // "/opt/quillo/quillo,160".
    handlers->ExecutableFile = "/opt/quillo/quillo";
  }
  std::string LinkFile() const { return testing::ReadFile(Path("GetinfoToWk.htm")); }
  static std::string Fixture(const char* name) {
    return testing::ReadFile(std::string(QUILLO_FORMS_FIXTURES) + "/" + name);
  }
  // The in-memory store that every registry read and write goes to while the fixture lives.
  TMemoryRegistryStore store;
  // Declared after store, so it is destroyed first while store still exists.
  ScopedRegistryStore installed{store};
};

TEST_F(IEIntegrationTest, TheVersionComesFromTheRegistryAsItsMajorNumber) {
  // A null svc writes no values at all. By the table, "11.0.9600.19036" gives 11 whatever Version
  // says; an empty svcVersion with Version "8.0.7601" gives 8; both empty, "11" without a ".",
  // "x11.0" or no values at all give 9.
  struct Case {
    const char* svc;
    const char* version;
    int major;
  } cases[] = {{"11.0.9600.19036", "9.11.9600", 11}, {"", "8.0.7601", 8}, {"", "", 9},
               {"11", "", 9},                         {"x11.0", "", 9},       {nullptr, nullptr, 9}};
  for (const Case& c : cases) {
    store.DeleteKey(kIE);
    if (c.svc) {
      store.WriteValue(kIE, "svcVersion", {TRegDataType::rdString, c.svc, 0});
      store.WriteValue(kIE, "Version", {TRegDataType::rdString, c.version, 0});
    }
    // The streamed svc text names the failing case.
    EXPECT_EQ(handlers->GetIEVersion(), c.major) << (c.svc ? c.svc : "none");
  }
}

TEST_F(IEIntegrationTest, TheScriptFileIsWrittenByteForByte) {
  store.WriteValue(kIE, "svcVersion", {TRegDataType::rdString, "11.0.9600", 0});
  // Forced, with svcVersion 11.0.9600 and no SYS/IE setting, the file must equal the ie11 fixture
  // exactly.
  ASSERT_TRUE(handlers->CreateLinkFile(true));
  EXPECT_EQ(LinkFile(), Fixture("GetinfoToWk-ie11.htm"));
  // SYS/IE 8 in the settings wins over the registry's 11 and selects the ie8 script.
  TIniFile(Path("QuilloSet.ini")).WriteString("SYS", "IE", "8");
  ASSERT_TRUE(handlers->CreateLinkFile(true));
  EXPECT_EQ(LinkFile(), Fixture("GetinfoToWk-ie8.htm"));
  // Not forced, an existing file stays; a folder of its name goes first.
  testing::WriteFile(Path("GetinfoToWk.htm"), "mine");
  EXPECT_TRUE(handlers->CreateLinkFile(false));
  EXPECT_EQ(LinkFile(), "mine");
  std::filesystem::remove(Path("GetinfoToWk.htm"));
  // A directory with content at the file's path: the unforced call has to remove all of it and
  // then write the file.
  std::filesystem::create_directories(Path("GetinfoToWk.htm") + "/inner");
  EXPECT_TRUE(handlers->CreateLinkFile(false));
  EXPECT_EQ(LinkFile(), Fixture("GetinfoToWk-ie8.htm"));
  // A version without "." counts as 9: the selection test is there.
  TIniFile(Path("QuilloSet.ini")).DeleteKey("SYS", "IE");
  store.WriteValue(kIE, "svcVersion", {TRegDataType::rdString, "11", 0});
  ASSERT_TRUE(handlers->CreateLinkFile(true));
  EXPECT_EQ(LinkFile(), Fixture("GetinfoToWk-ie8.htm"));
}

TEST_F(IEIntegrationTest, RegistryEntriesOfTheButtonTheMenuAndTheEmulation) {
  store.WriteValue(kIE, "svcVersion", {TRegDataType::rdString, "11.0.9600", 0});
  // No message is expected for the button, unlike the menu below.
  EXPECT_TRUE(handlers->AddToIEBar(false));
  EXPECT_EQ(store.ReadValue(kBar, "ICON")->text, "/opt/quillo/quillo,160");
  EXPECT_EQ(store.ReadValue(kBar, "Script")->text, Path("GetinfoToWk.htm"));
  // Exactly eight values, so a stray or a missing one fails.
  EXPECT_EQ(store.ValueNames(kBar).size(), 8u);
  // A changed value shows that the second call leaves an existing key as it is instead of
  // rewriting it.
  store.WriteValue(kBar, "BUTTONTEXT", {TRegDataType::rdString, "changed", 0});
  EXPECT_TRUE(handlers->AddToIEBar(false));  // present: kept
  EXPECT_EQ(store.ReadValue(kBar, "BUTTONTEXT")->text, "changed");

  // Declining writes nothing, and the question comes again.
  prompts.ExpectMessage("检测到浏览器未创建右键菜单，按确定创建，按取消则不支持浏览器右键采集订单数据", IDCANCEL);
  EXPECT_FALSE(handlers->AddToIEMenu(false));
  EXPECT_FALSE(store.KeyExists(kMenu));
  prompts.ExpectMessage("检测到浏览器未创建右键菜单，按确定创建，按取消则不支持浏览器右键采集订单数据", IDOK);
  EXPECT_TRUE(handlers->AddToIEMenu(false));
  EXPECT_EQ(store.ReadValue(kMenu, "")->text, Path("GetinfoToWk.htm"));
  EXPECT_TRUE(handlers->AddToIEMenu(false));  // present: no question

  // Unforced, with version 11 from svcVersion, this gives 11000.
  handlers->WriteQuilloIEVer(false);
  EXPECT_EQ(store.ReadValue(kEmulation, "quillo")->integer, 11000);
  TIniFile(Path("QuilloSet.ini")).WriteString("SYS", "IE", "8");
  // Unforced, the existing 11000 stays although SYS/IE now says 8; only the forced call below
  // writes 8000.
  handlers->WriteQuilloIEVer(false);
  EXPECT_EQ(store.ReadValue(kEmulation, "quillo")->integer, 11000);
  handlers->WriteQuilloIEVer(true);
  EXPECT_EQ(store.ReadValue(kEmulation, "quillo")->integer, 8000);
}

TEST_F(IEIntegrationTest, TheStartUpCheckRunsOnlyWithItsOption) {
  TIniFile ini(Path("QuilloSet.ini"));
  ini.WriteStrings({{"IESCB", "IECheck", "0"}});
  // With IECheck 0, Created writes neither the script nor the button key.
  Created();
  EXPECT_FALSE(std::filesystem::exists(Path("GetinfoToWk.htm")));
  EXPECT_FALSE(store.KeyExists(kBar));
  // With IECheck 1 and IEMenu 0, the button key is written and the menu key is not.
  ini.WriteStrings({{"IESCB", "IECheck", "1"}, {"IESCB", "IEMenu", "0"}});
  // The script written beforehand shows that the unforced check keeps an existing file.
  testing::WriteFile(Path("GetinfoToWk.htm"), "mine");
  Created();
  EXPECT_EQ(LinkFile(), "mine");  // present: not rewritten
  EXPECT_TRUE(store.KeyExists(kBar));
  EXPECT_FALSE(store.KeyExists(kMenu));
}

}  // namespace
}  // namespace quillo::formstest
