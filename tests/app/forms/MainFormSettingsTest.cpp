// The main window's settings file: a hand-written Windows file loads as the
// window expects, a save writes only its own keys in one replacement and
// comes back at the next start, the SMS account stays scrambled in a file
// only its owner can read, and the print offsets go between the registry
// and [REPOFFSET].
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/forms/MainFormSettings.h"
#include "core/state/MainFormState.h"
#include "core/state/ProgramState.h"
#include "core/text/TextScrambling.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/Registry.h"
#include "platform/text/TextCodec.h"
#include "report/ReportSettings.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

// Each test works on one settings file in its own temporary folder and a fresh program state,
// loading through LoadIinSet and saving through WriteMainFormSettings.
class MainFormSettingsTest : public ::testing::Test {
 protected:
  // A fresh window: printer lists with the empty first item, as at creation.
  std::unique_ptr<TMainFormState> Fresh() {
    auto form = std::make_unique<TMainFormState>();
    // Index 0 is the empty item, so a printer that is not stored selects "no printer" rather than
    // the first real one.
    for (TComboBoxState* box : {&form->PrintABox, &form->PrintBBox}) box->SetItems({"", "HP 1020", "Zebra"});
    return form;
  }
  std::unique_ptr<TMainFormState> Loaded() {
    auto form = Fresh();
    // Fills both the window's controls and program-wide values such as DefZL from the file.
    LoadIinSet(*form, program, file);
    return form;
  }
  void WriteRaw(const std::string& utf8) {
    // Written in binary so the CRLF line ends and GBK bytes reach the file exactly as a Windows
    // tool would write them.
    std::ofstream(file, std::ios::binary) << Utf8ToGbk(utf8);
  }
  std::string Raw() const {
    std::ifstream in(file, std::ios::binary);
    return GbkToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  unsigned Mode() const {
    // Zero-initialised, so a missing file gives mode 0 rather than stale bits.
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 0777;
  }

  testing::TempFolder folder;
  // Declared after folder because its initialiser uses it; members are built in declaration order.
  std::string file = folder / "QuilloSet.ini";
  TProgramState program;
};

TEST_F(MainFormSettingsTest, AnEmptyFolderGivesTheDefaults) {
  auto form = Loaded();
  // The key table is the single source of defaults: a Bool key defaults to checked when its
  // default text starts with '1', and a Text key's edit shows its default text.
  for (const TSettingKey& k : MainFormSettingKeys()) {
    SCOPED_TRACE(std::string(k.section) + "." + k.key);
    if (k.kind == TSettingKind::Bool) {
      EXPECT_EQ(form->Control<TCheckBoxState>(k.control).Checked(), *k.defaultValue == '1');
    }
    if (k.kind == TSettingKind::Text) {
      EXPECT_EQ(form->Control<TEditState>(k.control).Text(), k.defaultValue);
    }
  }
  EXPECT_EQ(form->NJDWEdit.Text(), "件");
  EXPECT_EQ(form->KFAEdit.Text(), "[");
  EXPECT_EQ(form->KFBEdit.Text(), "]");
  EXPECT_EQ(form->PrintABox.ItemIndex(), 0);
  EXPECT_EQ(form->PrintBBox.ItemIndex(), 0);
  EXPECT_EQ(form->SMSUserEdit.Text(), "");
  EXPECT_EQ(form->SMSPWDEdit.Text(), "");
  EXPECT_EQ(form->HFMBMemo.Text(), kHFMBText);
  EXPECT_EQ(form->FHMBMemo.Text(), kFHMBText);
  EXPECT_EQ(form->HFMBMemo.Lines().Count(), 2);
  EXPECT_EQ(form->FHMBMemo.Lines().Count(), 3);
  EXPECT_FALSE(form->JKToolBtn.Visible());
  EXPECT_FALSE(form->CustomBtn.Visible());
  EXPECT_EQ(program.DefZL, "");
  EXPECT_FALSE(std::filesystem::exists(file));  // reading writes nothing
}

TEST_F(MainFormSettingsTest, AHandWrittenWindowsFileLoads) {
  WriteRaw(
      "[PNCB]\r\nCMarkEdit=0\r\nCGGMemo=2\r\nJJDATE=abc\r\n"
      "[PCCB]\r\nNoShouNoPrint=1\r\nAutoTXPrint=0\r\n"
      "[OTHER]\r\nNJDW=个\r\nKFA=【\r\n"
      "[ZLMODI]\r\nDEFZL=0.5\r\n"
      "[PRINT]\r\nA=Zebra\r\nB=zebra\r\n"
      "[SMS]\r\nUNAME=" + EncryptText("卖家帐号", kSmsAccountKey) + "\r\nUPWD=ZZZZ\r\nMB=您好[收件人姓名]\r\n");
  auto form = Loaded();
  EXPECT_FALSE(form->PNCB1.Checked());  // "0"
  EXPECT_TRUE(form->PNCB2.Checked());   // "2": any non-zero number
  EXPECT_TRUE(form->PNCB3.Checked());   // "abc": the default
  EXPECT_TRUE(form->PNCB4.Checked());   // missing: the default
  EXPECT_TRUE(form->PCCB1.Checked());
  EXPECT_FALSE(form->PCCB5.Checked());
  EXPECT_EQ(form->NJDWEdit.Text(), "个");
  EXPECT_EQ(form->KFAEdit.Text(), "【");
  // KFB is absent, so its default "]" stays.
  EXPECT_EQ(form->KFBEdit.Text(), "]");
  EXPECT_EQ(program.DefZL, "0.5");
  // An exact match selects the item by name.
  EXPECT_EQ(form->PrintABox.Text(), "Zebra");
  EXPECT_EQ(form->PrintBBox.ItemIndex(), -1);  // another letter case is another printer
  EXPECT_EQ(form->SMSUserEdit.Text(), "卖家帐号");
  EXPECT_EQ(form->SMSPWDEdit.Text(), "");  // cannot be unscrambled
  EXPECT_EQ(form->HFMBMemo.Text(), "您好[收件人姓名]");
  EXPECT_EQ(form->FHMBMemo.Text(), kFHMBText);  // nothing stored: the built-in text
}

TEST_F(MainFormSettingsTest, TheToolButtonsFollowTheirKeys) {
  // JKToolBtn shows when either UCSUS or SHIPGCE is "1", and SHIPGCE=1 decides the caption; "x"
  // and an empty value count as off. COPYBTN receives the same value as UCSUS and shows CustomBtn
  // only on "1".
  struct Case {
    const char* ucsus;
    const char* shipgce;
    bool shown;
    const char* caption;
  } cases[] = {
      {"0", "0", false, "UCSUS接口"}, {"1", "0", true, "UCSUS接口"},
      {"0", "1", true, "飞洋接口"},   {"1", "1", true, "飞洋接口"},
      {"x", "", false, "UCSUS接口"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ucsus) + "/" + c.shipgce);
    WriteRaw(std::string("[TKTOOL]\r\nUCSUS=") + c.ucsus + "\r\nSHIPGCE=" + c.shipgce + "\r\n[CUSTOMBTN]\r\nCOPYBTN=" +
             c.ucsus + "\r\n");
    auto form = Loaded();
    EXPECT_EQ(form->JKToolBtn.Visible(), c.shown);
    EXPECT_EQ(form->JKToolBtn.Caption(), c.caption);
    EXPECT_EQ(form->CustomBtn.Visible(), std::string(c.ucsus) == "1");
  }
}

TEST_F(MainFormSettingsTest, ASaveWritesOnlyItsKeysAndSurvivesARestart) {
  // These sections belong to other windows or to program-wide settings, so the save must leave
  // them exactly as they were.
  WriteRaw("[ZLMODI]\r\nDEFZL=1.2\r\n[TKTOOL]\r\nUCSUS=1\r\nSHIPGCE=0\r\n[CUSTOMBTN]\r\nCOPYBTN=1\r\n"
           "[WK2]\r\nFKType=现金#挂账#\r\nFKBox=2\r\nSaveTX=3\r\n");
  auto form = Loaded();
  form->PNCB8.SetChecked(false);
  form->PCCB1.SetChecked(true);
  form->NJDWEdit.SetText("箱");
  form->PrintBBox.SetItemIndex(2);
  form->SMSUserEdit.SetText("shop01");
  form->SMSPWDEdit.SetText("密码123");
  form->HFMBMemo.SetText("  第一行\r\n\t第二行  \r\n第三行\r\n");
  WriteMainFormSettings(*form, file);

  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("ZLMODI", "DEFZL", "-"), "1.2");
  EXPECT_EQ(ini.ReadString("TKTOOL", "UCSUS", "-"), "1");
  EXPECT_EQ(ini.ReadString("TKTOOL", "SHIPGCE", "-"), "0");
  EXPECT_EQ(ini.ReadString("CUSTOMBTN", "COPYBTN", "-"), "1");
  EXPECT_EQ(ini.ReadString("WK2", "FKType", "-"), "现金#挂账#");
  EXPECT_EQ(ini.ReadString("WK2", "FKBox", "-"), "2");
  EXPECT_EQ(ini.ReadString("WK2", "SaveTX", "-"), "3");
  // The unchecked box is stored as "0".
  EXPECT_EQ(ini.ReadString("PNCB", "WeightEdit", "-"), "0");
  // PrintABox still has the empty first item selected, so the saved name is empty; PrintBBox index
  // 2 stores "Zebra".
  EXPECT_EQ(ini.ReadString("PRINT", "A", "-"), "");
  EXPECT_EQ(ini.ReadString("PRINT", "B", "-"), "Zebra");
  EXPECT_EQ(ini.ReadString("SMS", "MB", "-"), "第一行第二行第三行");  // one tidied line
  // The account is not in the file in the clear.
  EXPECT_EQ(Raw().find("shop01"), std::string::npos);
  EXPECT_EQ(Raw().find("密码123"), std::string::npos);
  EXPECT_NE(Raw().find("\r\n"), std::string::npos);  // still a Windows file

  // The program state is reset, so DefZL after the restart can only come from the file.
  program = {};
  auto restarted = Loaded();
  EXPECT_FALSE(restarted->PNCB8.Checked());
  EXPECT_TRUE(restarted->PCCB1.Checked());
  EXPECT_EQ(restarted->NJDWEdit.Text(), "箱");
  EXPECT_EQ(restarted->PrintBBox.Text(), "Zebra");
  EXPECT_EQ(restarted->SMSUserEdit.Text(), "shop01");
  EXPECT_EQ(restarted->SMSPWDEdit.Text(), "密码123");
  EXPECT_EQ(restarted->HFMBMemo.Text(), "第一行第二行第三行");
  EXPECT_EQ(program.DefZL, "1.2");
  EXPECT_TRUE(restarted->JKToolBtn.Visible());
}

TEST_F(MainFormSettingsTest, TheFileWithTheAccountIsTheOwnersOnly) {
  auto form = Loaded();
  form->SMSUserEdit.SetText("shop01");
  WriteMainFormSettings(*form, file);
  // The save leaves the file readable and writable by its owner alone.
  EXPECT_EQ(Mode(), 0600u);
  // Another window's write keeps it so.
  TIniFile(file).WriteString("WK2", "SaveTX", "1");
  EXPECT_EQ(Mode(), 0600u);

  // A file another window created readable by all is narrowed by the save.
  std::filesystem::remove(file);
  // The file is recreated by a plain ini write and widened to 0644, so only the save can narrow it
  // again.
  TIniFile(file).WriteString("WK2", "SaveTX", "1");
  ::chmod(file.c_str(), 0644);
  WriteMainFormSettings(*form, file);
  EXPECT_EQ(Mode(), 0600u);
}

TEST_F(MainFormSettingsTest, AFailedSaveChangesNothing) {
  WriteRaw("[PNCB]\r\nCMarkEdit=1\r\n");
  auto form = Loaded();
  form->PNCB1.SetChecked(false);
  const std::string before = Raw();
  // The target folder does not exist, so the save throws, and the existing file keeps every byte.
  EXPECT_THROW(WriteMainFormSettings(*form, folder / "missing/QuilloSet.ini"), EIniFileException);
  EXPECT_EQ(Raw(), before);
}

TEST_F(MainFormSettingsTest, PrintOffsetsGoBetweenTheRegistryAndTheFile) {
  TMemoryRegistryStore store;
  // Installs an in-memory registry, so the offsets are read from this store and not from the
  // machine's registry.
  ScopedPort<RegistryStore> installed(store);
  const std::string key = std::string(kReportSettingsKey);
  store.WriteValue(key + "顺丰", kOffsetLeftValue, {TRegDataType::rdString, "12", 0});
  store.WriteValue(key + "顺丰", kOffsetTopValue, {TRegDataType::rdString, "7", 0});
  // A report key without offset values is saved as ";", with both halves empty.
  store.CreateKey(key + "发货单");  // no offsets
  SaveReportOffsets(file);
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("REPOFFSET", "顺丰", "-"), "12;7");
  EXPECT_EQ(ini.ReadString("REPOFFSET", "发货单", "-"), ";");

  struct Case {
    const char* value;
    bool restored;
    const char* left;
    const char* top;
  } cases[] = {{"12;7", true, "12", "7"}, {";", true, "", ""}, {"3.5", false, "", ""}, {"1;2;3", true, "1", "2;3"}};
  TMemoryRegistryStore fresh;
  // A second, empty store replaces the first for the restore, so only keys written by
  // RestoreReportOffsets can exist in it.
  ScopedPort<RegistryStore> freshInstalled(fresh);
  int n = 0;
  for (const Case& c : cases) TIniFile(file).WriteString("REPOFFSET", "T" + std::to_string(n++), c.value);
  RestoreReportOffsets(file);
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string path = key + "T" + std::to_string(n++);
    // An assertion, so a missing key ends the test before the value reads below dereference a
    // result that is not there.
    ASSERT_EQ(fresh.KeyExists(path), c.restored);
    if (!c.restored) continue;
    EXPECT_EQ(fresh.ReadValue(path, kOffsetLeftValue)->text, c.left);
    EXPECT_EQ(fresh.ReadValue(path, kOffsetTopValue)->text, c.top);
  }
}

}  // namespace
}  // namespace quillo
