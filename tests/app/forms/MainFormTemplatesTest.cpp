/*
 * Drives the main window's template buttons headless: importing a .bck pack chosen in a scripted
 * file dialog, a damaged or stopped multi-part pack that leaves the report table unchanged,
 * choosing the default in the template list, and opening a template for design. DesignRoad stands
 * in for the print road and records each design load, answering with its loads flag. SetUp
 * installs that road before the window is created and points TMPDIR at a folder inside the test
 * folder, so an import's working folder can be checked afterwards. TearDown requires every
 * scripted file dialog to be answered.
 */
#include <gtest/gtest.h>

#include "MainFormHandlersFixture.h"
#include "TemplateWindowsFixture.h"
#include "app/forms/report.h"
#include "core/datamodule/PrintRoad.h"
#include "core/state/MainFormState.h"
#include "platform/testing/ScriptedFileDialogs.h"

namespace quillo::formstest {
namespace {

struct DesignRoad : TPrintRoad {
  // Records "name action" for each call and reports the load as succeeding or failing according to
  // loads.
  bool LoadMyReport(const std::string& name, const std::string& action) override {
    calls.push_back(name + " " + action);
    return loads;
  }
  bool LoadMyReportDB(const std::string&, TDataSet&) override { return true; }
  bool LoadMyReportALLDB(const std::string&, const std::string&, const std::string&) override { return true; }
  bool PrintFHD(const std::string&, TDataSet&) override { return true; }
  bool PrintALLFHD(const std::string&, const std::string&, const std::string&) override { return true; }
  void PrintBB(const std::string&) override {}
  void showmenu(const std::string&) override {}
  void showreport(const std::string&) override {}
  void designreport(const std::string&) override {}
  void NsetupClick() override {}
  std::vector<std::string> calls;
  bool loads = true;
};

class MainFormTemplatesTest : public MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    std::filesystem::create_directory(Path("tmp"));
    // The third argument 1 overwrites any existing TMPDIR, so the import's working files go under
    // Path("tmp").
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    // Set before Created so the window takes this road rather than the default one.
    dm->SetPrintRoad(&road);
    Created();
    handlers->FormShow();
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    EXPECT_TRUE(files.AllAnswered());
    MainFormHandlersFixture::TearDown();
  }
  std::string PackFile(const std::string& bytes) {
    // The file name matters: a multi-part pack asks for the next part by this name with the part
    // number as its extension.
    const std::string path = Path("pack.bck");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  DesignRoad road;
  ScriptedFileDialogs files;
  ScopedPort<FileDialogPort> filesPort{files};
};

TEST_F(MainFormTemplatesTest, ImportsAPackAndNamesWhatItLeftOut) {
  // A cancelled open dialog returns no path, and the click does nothing.
  files.Expect(TFileDialogKind::Open, std::nullopt);
  main.Click("AddMBBtn");  // Cancel: nothing
  const size_t before = Rows("report", "", {"ID"}).size();

  files.Expect(TFileDialogKind::Open, PackFile(TemplatePack({{"韵达@韵达.rmf", OurTemplate()},
                                                             {"中通快递单@中通.rmf", OurTemplate()},
                                                             {"旧@圆通.rmf", std::string("TRMReport\0\1", 11)}})));
  prompts.ExpectMessage("导入快递单模板包文件成功！\n以下模板不是本程序的模板格式，未导入：\n旧@圆通.rmf");
  main.Click("AddMBBtn");
  EXPECT_EQ(files.History().back().dialog.filter, "快递单模板文件(*.bck)|*.bck");
  EXPECT_EQ(files.History().back().dialog.defaultExt, "bck");
  // The table grows by only one row, although two templates are imported, and the 中通快递单 row holds
  // the imported template afterwards.
  EXPECT_EQ(Rows("report", "", {"ID"}).size(), before + 1);
  EXPECT_NE(main.RepBox.IndexOf("韵达"), -1);
  EXPECT_EQ(main.RepBox.Text(), "EMS快递单");  // the default stays selected
  EXPECT_EQ(main.RepMBBox.Items(), main.RepBox.Items());
  EXPECT_EQ(main.RepMBBox.ItemIndex(), 0);
  EXPECT_EQ(Rows("report", "repname='中通快递单'", {"repnr"}), std::vector<std::string>{OurTemplate()});
}

TEST_F(MainFormTemplatesTest, AFailedRestoreImportsNothing) {
  auto damaged = packtest::Chunked(OurTemplate(), true);
  // Flips one byte in the middle of the first compressed chunk, so that entry fails while the
  // entry before it is intact.
  damaged[0].bytes[damaged[0].bytes.size() / 2] ^= 0x5a;
  const std::string pack = packtest::Header("", 0) +
                           packtest::Entry(Utf8ToGbk("好@好.rmf"), 0,
                                           packtest::Block(packtest::Chunked(OurTemplate(), true))) +
                           packtest::Entry(Utf8ToGbk("坏@坏.rmf"), 0, packtest::Block(damaged)) + packtest::End();
  files.Expect(TFileDialogKind::Open, PackFile(pack));
  prompts.ExpectMessage("Compression error").ExpectMessage("导入快递单模板包文件失败！");
  const auto before = Rows("report", "", {"repname"});
  main.Click("AddMBBtn");
  // The intact entry is not kept either: a failed import leaves the table as it was.
  EXPECT_EQ(Rows("report", "", {"repname"}), before);
}

TEST_F(MainFormTemplatesTest, AStoppedMultiPartImportAsksInChineseAndLeavesNoWorkingFolder) {
  const std::string pack = packtest::Header("", 0) +
                           packtest::Entry("a@a.rmf", 0, packtest::Block(packtest::Chunked(OurTemplate(), true))) +
                           packtest::Name("NEXT:DISK002");
  files.Expect(TFileDialogKind::Open, PackFile(pack));
  prompts.ExpectMessage("模板包还有第2部分：请把文件“pack.002”放到模板包所在的文件夹，然后按“确定”继续；按“取消”停止导入。",
                        IDCANCEL)
      .ExpectMessage("导入快递单模板包文件失败！");
  const auto before = Rows("report", "", {"repname"});
  main.Click("AddMBBtn");
  EXPECT_EQ(Rows("report", "", {"repname"}), before);
  // Nothing of the import stays in the temporary folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("tmp")))
    EXPECT_FALSE(entry.is_directory() && entry.path().filename() == "Quillo") << entry.path();
}

TEST_F(MainFormTemplatesTest, TheListsFollowTheDefaultChosenInTheTemplateList) {
  dialogs.Expect("TReportForm", {[](TFormState& f) {
                                   auto& list = dynamic_cast<TReportFormState&>(f);
                                   EXPECT_EQ(list.Tag, 0);
                                   // Moves the list's cursor to the 顺丰快递单 row, so DefaultButton
                                   // makes it the default.
                                   for (list.RepQ.First(); !list.RepQ.Eof(); list.RepQ.Next())
                                     if (list.RepQ.FieldByName("repname").AsString() == "顺丰快递单") break;
                                   list.Click("DefaultButton");
                                 },
                                 ScriptedDialogs::Click("CloseBtn")});
  prompts.ExpectMessage("设置默认报表成功");
  main.Click("SetDefMBBtn");
  EXPECT_EQ(main.RepBox.Text(), "顺丰快递单");
  // The template combo follows the new default to the same index as RepBox.
  EXPECT_EQ(main.RepMBBox.ItemIndex(), main.RepBox.ItemIndex());
}

TEST_F(MainFormTemplatesTest, EditOpensTheChosenTemplateInTheDesigner) {
  main.RepMBBox.SetItemIndex(main.RepMBBox.IndexOf("顺丰快递单"));
  program.PrintType = "D";
  main.Click("EditMBBtn");
  // The chosen template is loaded with the current PrintType as its action.
  EXPECT_EQ(road.calls, std::vector<std::string>{"顺丰快递单 D"});
  EXPECT_EQ(program.PrintType, "");
  EXPECT_EQ(program.RepVarType, "A");
  // A failed load shows kLoadReportFailed instead of opening the designer.
  road.loads = false;
  prompts.ExpectMessage(kLoadReportFailed);
  main.Click("EditMBBtn");
}

}  // namespace
}  // namespace quillo::formstest
