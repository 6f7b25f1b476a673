// The e-waybill account window on a temporary settings file: what first use
// shows, saving on every way of closing, the shown courier's keys only,
// damaged values, the count query against the ZTO fixture service, and the
// window reference the courier clients read through.
#include "integration/courier/DZMDPrintF.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>

#include "CourierFixtureService.h"
#include "CourierPeers.h"
#include "CourierTestBench.h"
#include "core/text/TextScrambling.h"
#include "integration/courier/CourierClients.h"
#include "integration/courier/CourierDefaults.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

using Action = ScriptedDialogs::Action;
using Strings = std::vector<std::string>;

// A step on the account window while it is shown.
Action On(std::function<void(TDZMDPrintFormState&)> step) {
  // The cast to a reference throws std::bad_cast if the shown window is another form type, so a
  // step aimed at the wrong window fails the test.
  return [step = std::move(step)](TFormState& form) { step(dynamic_cast<TDZMDPrintFormState&>(form)); };
}

class DZMDPrintFormTest : public testing::CourierTestBench {
 protected:
  DZMDPrintFormTest() {
    // The clients read the account through windows_, so they see whatever window is open; this is
    // set before services_ is built from the context.
    context_.Account = DZMDPrintFormAccount(windows_);
    services_ = std::make_unique<TCourierServices>(clients_, context_);
  }
  ~DZMDPrintFormTest() override {
    EXPECT_TRUE(dialogs_.AllAnswered());
    // The message names the first prompt failure; if none was recorded, prompts were left unused.
    EXPECT_TRUE(prompts_.AllAnswered()) << (prompts_.Failures().empty() ? "unused prompts" : prompts_.Failures()[0]);
    // Any held partner request is let go before the problems are read; an empty list means every
    // request passed ZTOPartnerPeer's reader under its key.
    partner_.Release();
    EXPECT_EQ(partner_.Problems(), Strings{});
  }

  // Shows a new account window for the courier of tag, as the printing road
  // does; the actions run after FormShow. The window is freed on return.
  int Show(int tag, std::vector<Action> actions) {
    TDZMDPrintFormInstance window(windows_, context_.SettingsFile, *services_);
    // Tag chooses the courier page: 0 for ST, 1 for YTO, 2 for ZTO, as the first-use cases check.
    window->Tag = tag;
    dialogs_.Expect("TDZMDPrintForm", std::move(actions));
    // The modal result is returned, e.g. mrOk when SetBtn closes the window.
    return ShowModal(*window);
  }

  // The values a new window shows for tag (closed with Cancel, so saved again).
  TCourierAccount Shown(int tag) {
    TCourierAccount shown;
    // The account is copied while the window is shown, i.e. after FormShow has loaded it and
    // before closing saves it.
    Show(tag, {On([&](TDZMDPrintFormState& f) { shown = f.Account(); })});
    return shown;
  }

  std::string Raw(const char* section, const char* key) const {
    // "<missing>" separates an absent key from one stored as empty text.
    return TIniFile(context_.SettingsFile).ReadString(section, key, "<missing>");
  }
  std::string Stored(const char* section, const char* key) const {
    return DecryptText(Raw(section, key), kCourierAccountKey);
  }

  ScriptedDialogs dialogs_;
  ScopedPort<DialogPort> dialogPort_{dialogs_};
  ScriptedPrompts prompts_;
  ScopedPromptPort promptPort_{prompts_};
  TWindowRefs windows_;
  std::unique_ptr<TCourierServices> services_;
  testing::ZTOPartnerPeer partnerPeer_{"ZTO123KEY"};
  testing::CourierFixtureService partner_{R"(/client/interface\.php)", partnerPeer_.Reader()};
};

TEST_F(DZMDPrintFormTest, EveryControlAndTheMaskedEdits) {
  // The form state is built directly and never shown, so no dialog or prompt is expected.
  TDZMDPrintFormState form(context_.SettingsFile, *services_);
  EXPECT_EQ(form.ClassName(), "TDZMDPrintForm");
  EXPECT_EQ(form.Caption(), "电子面单打印");
  EXPECT_EQ(form.ControlNames(),
            (Strings{"JJNameEdit", "JJTelEdit", "JJMobEdit", "JJShenEdit", "JJShiEdit", "JJQuEdit",
                     "JJAddressEdit", "Notebook1", "STbasepathEdit", "STcusnameEdit", "STcuspwdEdit",
                     "STcusiteEdit", "STInputEdit", "PrintTypeCombo", "YTbasepathEdit", "YTCustIDEdit",
                     "YTCustPWDEdit", "YTMddUrlEdit", "ZTUrlEdit", "ZTPartnerEdit", "ZTPWDEdit",
                     "ZTOSearBtn", "SetBtn", "CloseBtn"}));
  for (const std::string& name : form.ControlNames()) {
    const auto* edit = dynamic_cast<const TEditState*>(form.FindControl(name));
    // Non-edit controls yield a null pointer from the cast and are skipped.
    if (!edit) continue;
    const bool secret = name == "STcuspwdEdit" || name == "YTCustPWDEdit" || name == "ZTPWDEdit";
    // Only the three password edits mask with '*'; every other edit shows its text plain.
    EXPECT_EQ(edit->PasswordChar, secret ? '*' : '\0') << name;
  }
  EXPECT_EQ(form.Notebook1.Pages(), (Strings{"ST", "YTO", "ZTO"}));
  EXPECT_EQ(form.PrintTypeCombo.Items(),
            (Strings{"上传订单并打印(用软件模板打印)", "只上传订单信息(用申通客户端打印)"}));
  EXPECT_EQ(form.ZTOSearBtn.Caption(), "查询剩余单号");
  EXPECT_EQ(form.CloseBtn.Caption(), "退出");
}

TEST_F(DZMDPrintFormTest, FirstUseShowsTheDefaultsOfTheShownCourier) {
  struct Case {
    int tag;
    const char* page;
    const char* caption;
    const char* setCaption;
  };
  for (const Case& c : {Case{0, "ST", "申通电子面单打印", "同步至申通并打印"},
                        Case{1, "YTO", "圆通电子面单打印", "同步至圆通并打印"},
                        Case{2, "ZTO", "中通电子面单打印", "同步至中通并打印"}}) {
    // Each case runs on a fresh, unsaved settings file state only for the first tag; later tags
    // read what the earlier close saved, and the defaults must still show.
    Show(c.tag, {On([&](TDZMDPrintFormState& f) {
           EXPECT_EQ(f.Notebook1.ActivePage(), c.page);
           EXPECT_EQ(f.Caption(), c.caption);
           EXPECT_EQ(f.SetBtn.Caption(), c.setCaption);
           const TCourierAccount shown = f.Account();
           EXPECT_EQ(shown.STbasepathEdit, kCourierDefaults.STOBasePath);
           EXPECT_EQ(shown.YTbasepathEdit, kCourierDefaults.YTOOrderUrl);
           EXPECT_EQ(shown.YTMddUrlEdit, kCourierDefaults.YTOBaseDataUrl);
           EXPECT_EQ(shown.ZTUrlEdit, kCourierDefaults.ZTOPartnerUrl);
           for (TEditState* empty : {&f.JJNameEdit, &f.JJTelEdit, &f.JJMobEdit, &f.JJShenEdit, &f.JJShiEdit,
                                     &f.JJQuEdit, &f.JJAddressEdit, &f.STcusnameEdit, &f.STcuspwdEdit,
                                     &f.STcusiteEdit, &f.STInputEdit, &f.YTCustIDEdit, &f.YTCustPWDEdit,
                                     &f.ZTPartnerEdit, &f.ZTPWDEdit}) {
             EXPECT_EQ(empty->Text(), "") << empty->Name();
           }
           EXPECT_EQ(f.PrintTypeCombo.ItemIndex(), 0);
           EXPECT_EQ(f.PrintTypeCombo.Text(), "上传订单并打印(用软件模板打印)");
         })});
  }
  // Created by the first close, readable by its owner only; PRINTTYPE plain.
  struct stat st {};
  ASSERT_EQ(stat(context_.SettingsFile.c_str(), &st), 0);
  // The mode mask checks that only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // PRINTTYPE is kept as a plain index, while basepath is scrambled and reads back as the default.
  EXPECT_EQ(Raw("STDZMD", "PRINTTYPE"), "0");
  EXPECT_EQ(Stored("STDZMD", "basepath"), kCourierDefaults.STOBasePath);
}

TEST_F(DZMDPrintFormTest, OKCancelAndTheCloseBoxAllSave) {
  struct Case {
    Action close;
    int result;
  };
  int n = 0;
  for (const Case& c : {Case{ScriptedDialogs::Click("SetBtn"), mrOk}, Case{ScriptedDialogs::Click("CloseBtn"), mrCancel},
                        Case{ScriptedDialogs::Close(), mrCancel}}) {
    // Each round writes marked values, so the read-back proves this round's close saved them; n %
    // 2 makes the print type go 1, 0, 1.
    const std::string mark = std::to_string(++n);
    EXPECT_EQ(Show(0, {On([&](TDZMDPrintFormState& f) {
                         f.JJNameEdit.SetText("王五" + mark);
                         // The quote checks that such a character survives saving and reading
                         // back.
                         f.STcuspwdEdit.SetText("pw'" + mark);
                         f.PrintTypeCombo.SetItemIndex(n % 2);
                       }),
                       c.close}),
              c.result);
    const TCourierAccount shown = Shown(0);
    EXPECT_EQ(shown.JJNameEdit, "王五" + mark);
    EXPECT_EQ(shown.STcuspwdEdit, "pw'" + mark);
    EXPECT_EQ(shown.PrintTypeIndex, n % 2);
  }
}

TEST_F(DZMDPrintFormTest, SavesDifferAndReadBackEqual) {
  Show(0, {On([](TDZMDPrintFormState& f) {
             f.JJAddressEdit.SetText("张江路 1号");
             f.STcuspwdEdit.SetText("secret-1");
           }),
           ScriptedDialogs::Click("SetBtn")});
  // Each save scrambles from a new random start byte, so two saves match by
  // chance once in 256; over four saves the stored texts must not all agree.
  std::set<std::string> addresses{Raw("STDZMD", "JJAddress")}, passwords{Raw("STDZMD", "suspwd")};
  // Three more saves after the first make four stored texts per key.
  for (int save = 1; save < 4; ++save) {
    Show(0, {ScriptedDialogs::Click("SetBtn")});
    addresses.insert(Raw("STDZMD", "JJAddress"));
    passwords.insert(Raw("STDZMD", "suspwd"));
  }
  EXPECT_GT(addresses.size(), 1u);
  EXPECT_GT(passwords.size(), 1u);
  // Every differing scrambled text must unscramble to the same value.
  for (const std::string& address : addresses) EXPECT_EQ(DecryptText(address, kCourierAccountKey), "张江路 1号");
  for (const std::string& password : passwords) EXPECT_EQ(DecryptText(password, kCourierAccountKey), "secret-1");
  EXPECT_EQ(Shown(0).STcuspwdEdit, "secret-1");
}

TEST_F(DZMDPrintFormTest, TheYTOPageTouchesNoSTOOrZTOKey) {
  TIniFile ini(context_.SettingsFile);
  ini.WriteStrings({{"STDZMD", "basepath", EncryptText("http://sto.test/", kCourierAccountKey)},
                    {"STDZMD", "suspwd", EncryptText("sto-pw", kCourierAccountKey)},
                    {"STDZMD", "PRINTTYPE", "1"},
                    {"ZTDZMD", "pid", EncryptText("P9", kCourierAccountKey)},
                    {"ZTDZMD", "suspwd", EncryptText("zto-key", kCourierAccountKey)},
                    {"STDZMD", "JJName", EncryptText("王五", kCourierAccountKey)}});
  const Strings ztoBefore = ini.ReadSectionValues("ZTDZMD");
  // Raw scrambled texts are compared, because any re-save would scramble anew; unchanged bytes
  // therefore show the keys were not rewritten.
  const std::map<std::string, std::string> stoBefore{
      {"basepath", Raw("STDZMD", "basepath")}, {"suspwd", Raw("STDZMD", "suspwd")}, {"PRINTTYPE", "1"}};

  Show(1, {On([](TDZMDPrintFormState& f) {
             EXPECT_EQ(f.JJNameEdit.Text(), "王五");  // the sender values are shared
             // A stored STO basepath exists, yet the default shows, so the YTO page does not load
             // STO keys.
             EXPECT_EQ(f.STbasepathEdit.Text(), kCourierDefaults.STOBasePath);  // not loaded
             EXPECT_EQ(f.STcuspwdEdit.Text(), "");
             EXPECT_EQ(f.PrintTypeCombo.ItemIndex(), 0);
             EXPECT_EQ(f.ZTPartnerEdit.Text(), "");
             f.YTCustPWDEdit.SetText("ykey");
           }),
           ScriptedDialogs::Click("SetBtn")});

  EXPECT_EQ(ini.ReadSectionValues("ZTDZMD"), ztoBefore);
  for (const auto& [key, raw] : stoBefore) EXPECT_EQ(Raw("STDZMD", key.c_str()), raw) << key;
  // STO keys that were absent must stay absent after the YTO page saves.
  for (const char* key : {"cusname", "cusite", "inputname"}) EXPECT_EQ(Raw("STDZMD", key), "<missing>") << key;
  EXPECT_EQ(Stored("YTDZMD", "custpwd"), "ykey");
  EXPECT_EQ(Stored("YTDZMD", "mddurl"), kCourierDefaults.YTOBaseDataUrl);
  // The sender values live in the STDZMD section for every courier, so the YTO save rewrites
  // JJName there.
  EXPECT_EQ(Stored("STDZMD", "JJName"), "王五");
}

TEST_F(DZMDPrintFormTest, ADamagedValueGivesAnEmptyEditWithoutAMessage) {
  // Values that do not unscramble, and a non-numeric PRINTTYPE, must load as empty edits and index
  // 0 without raising.
  TIniFile(context_.SettingsFile)
      .WriteStrings({{"STDZMD", "cusname", "XYZ"}, {"STDZMD", "basepath", "ABC"}, {"STDZMD", "JJName", "0"},
                     {"STDZMD", "PRINTTYPE", "x"}});
  const TCourierAccount shown = Shown(0);  // a message would be an unexpected prompt
  EXPECT_EQ(shown.STcusnameEdit, "");
  EXPECT_EQ(shown.STbasepathEdit, "");  // present but damaged: empty, not the default
  EXPECT_EQ(shown.JJNameEdit, "");
  EXPECT_EQ(shown.PrintTypeIndex, 0);
}

TEST_F(DZMDPrintFormTest, ASettingsFileThatCannotBeWrittenRaisesWhenTheWindowCloses) {
  // The folder does not exist, so saving on close cannot create the file.
  context_.SettingsFile = folder_ / "gone/QuilloSet.ini";
  EXPECT_THROW(Show(2, {ScriptedDialogs::Click("SetBtn")}), EIniFileException);
  // The window reference is cleared even though closing raised.
  EXPECT_EQ(windows_.DZMDPrintForm, nullptr);
}

TEST_F(DZMDPrintFormTest, TheCountQueryUsesTheEditsAsTyped) {
  // The base test's destructor checks that no log file contains the key, in clear or encoded.
  secrets_ = {"ZTO123KEY"};
  partner_.Queue(R"({"result":true,"counter":{"available":120}})");
  // The second reply echoes the key, so the failure line written to the log must mask it.
  partner_.Queue(R"({"result":false,"echo":"ZTO123KEY"})");
  prompts_.ExpectMessage("剩余面单号120张").ExpectMessage("查询失败");
  Show(2, {On([this](TDZMDPrintFormState& f) {
             f.ZTUrlEdit.SetText(partner_.Url("/client/interface.php"));
             f.ZTPartnerEdit.SetText("1000000001");
             f.ZTPWDEdit.SetText("ZTO123KEY");
           }),
           ScriptedDialogs::Click("ZTOSearBtn"), ScriptedDialogs::Click("ZTOSearBtn"),
           ScriptedDialogs::Click("CloseBtn")});
  ASSERT_EQ(partner_.Count(), 2u);
  // The partner field reaches the service exactly as typed in the edit.
  EXPECT_EQ(partner_.Read().at(0).Field("partner"), "1000000001");
  for (const auto& shown : prompts_.History()) {
    EXPECT_EQ(shown.caption, "提示");
    EXPECT_EQ(shown.flags, MB_ICONINFORMATION);
  }
  // Only the failed query is logged, with the echoed key replaced by asterisks.
  EXPECT_EQ(LogTexts("ZTO_GetCount"), Strings{R"({"result":false,"echo":"******"})"});
  // The key is stored scrambled, never in clear.
  EXPECT_EQ(testing::ReadFile(context_.SettingsFile).find("ZTO123KEY"), std::string::npos);
  EXPECT_EQ(Stored("ZTDZMD", "suspwd"), "ZTO123KEY");
}

TEST_F(DZMDPrintFormTest, TheClientsFindTheWindowOnlyWhileItLives) {
  const TCourierAccountSource source = DZMDPrintFormAccount(windows_);
  // With no window open, the source yields no account.
  EXPECT_FALSE(source());
  {
    TDZMDPrintFormInstance window(windows_, context_.SettingsFile, *services_);
    // While the instance lives, windows_ points at it.
    EXPECT_EQ(windows_.DZMDPrintForm, &*window);
    window->ZTPartnerEdit.SetText(" P1 ");
    // The account is read from the live edits at each call, untrimmed, so a later change shows at
    // once.
    EXPECT_EQ(source()->ZTPartnerEdit, " P1 ");  // read at call time, as typed
    window->ZTPartnerEdit.SetText("P2");
    EXPECT_EQ(source()->ZTPartnerEdit, "P2");
  }
  EXPECT_EQ(windows_.DZMDPrintForm, nullptr);
  EXPECT_FALSE(source());

  std::string count = "stale";
  // The query needs the window's account; without it the output is cleared, one line is logged and
  // no request goes out.
  services_->ZTO_GetCount(count);  // no window: logged, nothing sent
  EXPECT_EQ(count, "");
  EXPECT_EQ(partner_.Count(), 0u);
  EXPECT_EQ(LogTexts("ZTO_GetCount"), Strings{"  电子面单设置窗口未打开"});
}

}  // namespace
}  // namespace quillo
