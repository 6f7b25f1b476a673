// The data module's courier operations: raising while no services are
// installed, and once installed reaching the clients with the program's Log
// folder and settings file, the open account window and the main window.
#include "integration/courier/DataModuleCouriers.h"

#include <gtest/gtest.h>

#include "CourierFixtureService.h"
#include "CourierPeers.h"
#include "CourierTestBench.h"
#include "integration/courier/DZMDPrintF.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using Strings = std::vector<std::string>;

// Fixture that builds a data module over a program whose ExePath is the bench's temporary folder.
// It also sets up two fixture services for the partner and mark paths, and checks that they record
// what reaches them.
class DataModuleCouriersTest : public testing::CourierTestBench {
 protected:
  DataModuleCouriersTest() {
    // Later paths are formed by appending kSettingsFile straight to ExePath, so the trailing
    // separator is required.
    program_.ExePath = folder_.str() + "/";
    dm_ = std::make_unique<TDataModule1>(program_, mainForm_, windows_);
  }
  ~DataModuleCouriersTest() override {
    // The partner service is released before the problem lists are read. The checks sit in the
    // destructor, so every test in this suite must leave both services without problems.
    partner_.Release();
    EXPECT_EQ(partner_.Problems(), Strings{});
    EXPECT_EQ(mark_.Problems(), Strings{});
  }

  TProgramState program_;
  TMainFormState mainForm_;
  TWindowRefs windows_;
  std::unique_ptr<TDataModule1> dm_;
  testing::ZTOPartnerPeer partnerPeer_{"ZTO123KEY"};
  // The partner path is a pattern with its dot escaped. The mark path is given plainly.
  testing::CourierFixtureService partner_{R"(/client/interface\.php)", partnerPeer_.Reader()};
  testing::CourierFixtureService mark_{"/zto/api_utf8/mark", testing::ZTOMarkReader()};
};

// While no TDataModuleCouriers is alive, the courier calls throw std::logic_error. A
// TDataModuleCouriers exposes its services through the module only for its own lifetime, so
// CourierServices is null again once it leaves scope.
TEST_F(DataModuleCouriersTest, WithoutInstalledServicesTheOperationsRaise) {
  std::string text;
  EXPECT_THROW(dm_->ZTO_GetCount(text), std::logic_error);
  EXPECT_THROW(dm_->STO_vip0009(1, text), std::logic_error);
  {
    TDataModuleCouriers couriers(*dm_);
    EXPECT_EQ(dm_->CourierServices(), &couriers.Services());
  }
  EXPECT_EQ(dm_->CourierServices(), nullptr);
  // These helpers are static and need no services. GetFGStr keeps the text before the first
  // separator, so "T1;T2" gives "T1". GetMDDStr drops one leading dash from "--杭州".
  EXPECT_EQ(TDataModule1::GetFGStr("T1;T2", ";"), "T1");
  EXPECT_EQ(TDataModule1::GetMDDStr("--杭州"), "-杭州");
}

TEST_F(DataModuleCouriersTest, InstalledServicesReadTheProgramsFilesAndWindows) {
  secrets_ = {"ZTO123KEY"};
  TDataModuleCouriers couriers(*dm_);
  // With the settings window not yet open, the stale count is cleared and no request is sent. The
  // reason is written as a line to the ZTO_GetCount log.
  std::string count = "stale";
  dm_->ZTO_GetCount(count);
  EXPECT_EQ(count, "");
  EXPECT_EQ(partner_.Count(), 0u);
  EXPECT_EQ(LogTexts("ZTO_GetCount"), Strings{"  电子面单设置窗口未打开"});

  partner_.Reply(R"({"result":true,"counter":{"available":"7"}})");
  {
    // The window counts as open only inside this scope. Its edits supply the URL, partner id and
    // key, and the reply's counter.available value of "7" becomes the count.
    TDZMDPrintFormInstance window(windows_, program_.ExePath + kSettingsFile, *dm_->CourierServices());
    window->ZTUrlEdit.SetText(partner_.Url("/client/interface.php"));
    window->ZTPartnerEdit.SetText("1000000001");
    window->ZTPWDEdit.SetText("ZTO123KEY");
    dm_->ZTO_GetCount(count);
    EXPECT_EQ(count, "7");
  }

  // The mark URL is read from the ZTDZMD section of the settings file. The sender province comes
  // from the main window's ZTOSendEdit, and the request carries it as send_province.
  TIniFile(program_.ExePath + kSettingsFile).WriteString("ZTDZMD", "markurl", mark_.Url("/zto/api_utf8/mark"));
  mainForm_.ZTOSendEdit.SetText("上海");
  mark_.Reply(R"({"status":true,"result":{"print_mark":"浙江 杭州"}})");
  std::string mark;
  dm_->ZTO_GetMdd("浙江省 杭州市 西湖区 文三路 90号", mark);
  EXPECT_EQ(mark, "浙江 杭州");
  EXPECT_EQ(mark_.Read().at(0).Value("send_province"), "上海");

  // WirteLogRec appends its text as one line to the log named by its first argument.
  dm_->WirteLogRec("DataModule", "一行");
  EXPECT_EQ(LogTexts("DataModule"), Strings{"一行"});
}

}  // namespace
}  // namespace quillo
