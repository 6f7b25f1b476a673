// The main window's decisions without a window: the requests of later starts
// and of the plug-in client, the print buttons against a recording print
// road, the payment kinds and the browser integration at start, plug-in mode
// and the data version.
#include <gtest/gtest.h>

#include <filesystem>

#include "MainFormHandlersFixture.h"
#include "app/forms/MainFormSettings.h"
#include "core/datamodule/ICollectionEngine.h"
#include "core/datamodule/PrintRoad.h"
#include "core/text/TextScrambling.h"
#include "platform/files/IniFiles.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The collection engine as a fake: records each GetHtml call.
struct RecordingCollection : ICollectionEngine {
  // The four GetHtml arguments, compared as a whole by the defaulted ==.
  struct Call {
    bool quiet;
    std::string text;
    bool showMessages;
    std::string extras;
    bool operator==(const Call&) const = default;
  };
  // Answers true every time, so the handlers never see a failed collection.
  bool GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras) override {
    calls.push_back({quiet, text, showMessages, extras});
    return true;
  }
  std::string GetMBH(const std::string&) override { return {}; }
  void GetALLSPName() override {}
  void GetHtmlToDB(TDataSet&, const std::string&) override {}
  void HoldRuleTables() override {}
  void ReleaseRuleTables() override {}
  std::vector<Call> calls;
};

// The printing road as a recorder: what was asked, and what LoadMyReport answers.
struct RecordingPrintRoad : TPrintRoad {
  // Records the report name and action, then answers with loads, so a case can act out a missing
  // template.
  bool LoadMyReport(const std::string& name, const std::string& action) override {
    calls.push_back("LoadMyReport " + name + " " + action);
    return loads;
  }
  bool LoadMyReportDB(const std::string&, TDataSet&) override { return true; }
  bool LoadMyReportALLDB(const std::string&, const std::string&, const std::string&) override { return true; }
  bool PrintFHD(const std::string&, TDataSet&) override { return true; }
  bool PrintALLFHD(const std::string&, const std::string&, const std::string&) override { return true; }
  // Printing and menu requests are recorded with their category, as in "PrintBB FHD".
  void PrintBB(const std::string& category) override { calls.push_back("PrintBB " + category); }
  void showmenu(const std::string& category) override { calls.push_back("showmenu " + category); }
  void showreport(const std::string&) override {}
  void designreport(const std::string&) override {}
  void NsetupClick() override {}
  std::vector<std::string> calls;
  // True unless a case sets it to false.
  bool loads = true;
};

// The single call a clipboard collection is expected to make: not quiet, empty text, messages
// shown, no extras.
const RecordingCollection::Call kClipboardCollection{false, "", true, ""};
// A page capture in the same marker form as the detail page in the maintenance tests; SetUp puts
// it on the clipboard.
constexpr const char* kCapture = "KVSOFTIE9Shttp://t/item.htmKVSOFTIE9E<p>page</p>";

class MainFormHandlersTest : public formstest::MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    // Both fakes are set on the data module before any test creates handlers, so every collection
    // and print request reaches them.
    dm->SetCollectionEngine(&collection);
    dm->SetPrintRoad(&road);
    // Each test starts with this capture on the clipboard, so any collection path has something to
    // save.
    clipboard.SetAsText(kCapture);
  }
  // Starts afresh: no Log/ClipCapture, no collection made.
  void ForgetCollections() {
    // Removing the saved capture and clearing the calls lets ExpectCollected judge only what the
    // next request did.
    std::filesystem::remove(Path("Log/ClipCapture"));
    collection.calls.clear();
  }
  // Whether the clipboard was saved as Log/ClipCapture and then collected,
  // or neither.
  void ExpectCollected(bool collected) const {
    const std::string path = Path("Log/ClipCapture");
    if (collected) {
      ASSERT_TRUE(std::filesystem::exists(path));
      // The saved file is the clipboard text followed by CRLF.
      EXPECT_EQ(ReadFile(path), std::string(kCapture) + "\r\n");
      // Exactly one call, with the clipboard arguments.
      EXPECT_EQ(collection.calls, std::vector<RecordingCollection::Call>{kClipboardCollection});
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
      EXPECT_TRUE(collection.calls.empty());
    }
  }

  RecordingCollection collection;
  RecordingPrintRoad road;
};

TEST_F(MainFormHandlersTest, RequestsAsTheHandlerTableSays) {
  // shown is on the form before each case; plus, with two lines, is the order that a request with
  // wParam 2 may switch to.
  const int32_t shown = StoreOrder({{"SName", "张三"}}, {"甲货"});
  const int32_t plus = StoreOrder({{"SName", "李四"}}, {"乙货1", "乙货2"});
  enum Order { NoOrder, Stored, Missing };
  // wParam is the request code; lParam is 0, plus, or plus + 100, an id with no row. collects and
  // showsPlus are the expected results.
  struct Case {
    const char* name;
    int32_t wParam;
    bool ieccb2;
    int plusMode;
    Order lParam;
    bool collects;
    bool showsPlus;
  } cases[] = {
      {"1 collects", 1, false, 0, NoOrder, true, false},
      {"0 with IECCB2 on collects", 0, true, 0, NoOrder, true, false},
      {"0 with IECCB2 off changes nothing", 0, false, 0, NoOrder, false, false},
      {"2 outside plug-in mode changes nothing", 2, true, 0, Stored, false, false},
      {"2 in plug-in mode shows the stored order", 2, true, 1, Stored, false, true},
      {"2 with a missing order changes nothing", 2, true, 1, Missing, false, false},
      {"7 collects with IECCB2 on", 7, true, 0, NoOrder, true, false},
      {"7 with IECCB2 off", 7, false, 1, Stored, false, false},
  };
  TMainFormHandlers& handlers = Created();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form goes back to the shown order each round, so one case's switch does not carry into
    // the next.
    program.CurBH = shown;
    ASSERT_EQ(dm->CZFHInfo("SHOW"), TOrderOutcome::Shown);
    ForgetCollections();
    main.IECCB2.SetChecked(c.ieccb2);
    program.PlusMode = c.plusMode;

    // Trace: wParam 2, PlusMode 1 and lParam plus show 李四 with both lines; the same with plus +
    // 100, or with PlusMode 0, leaves 张三 on the form.
    handlers.WMAppRequest(c.wParam, c.lParam == Stored ? plus : c.lParam == Missing ? plus + 100 : 0);

    ExpectCollected(c.collects);
    // CurBH, the name and the lines are checked together, so a half-made switch fails too.
    EXPECT_EQ(program.CurBH, c.showsPlus ? plus : shown);
    EXPECT_EQ(main.NameEdit.Text(), c.showsPlus ? "李四" : "张三");
    EXPECT_EQ(FormLines(), c.showsPlus ? (std::vector<std::string>{"1|乙货1", "2|乙货2"})
                                       : std::vector<std::string>{"1|甲货"});
  }
}

TEST_F(MainFormHandlersTest, PrintDecisionsAgainstTheRoad) {
  // YDY true is what makes this order count as already printed for PCCB5.
  const int32_t printed = StoreOrder({{"SName", "张三"}, {"YDY", true}});
  // prompts pairs each expected message with its answer; calls is the road's expected record. A
  // printerB absent from the box's items, as in the first DoublePrintCB case, leads to the
  // equal-printers warning.
  struct Case {
    const char* name;
    const char* nameText;
    bool pccb1, pccb5, doublePrint;
    int32_t curBH;
    const char* printerB;
    bool loads;
    std::vector<std::pair<std::string, int>> prompts;  // message, answer
    std::vector<std::string> calls;
  } cases[] = {
      {"PCCB1 with a one-blank name prints", " ", true, false, false, 0, "", true, {}, {"LoadMyReport 圆通 S"}},
      {"PCCB1 with no name stops", "", true, false, false, 0, "", true,
       {{"不存在收件人姓名或地址,请检查收件人信息是否完整,您也可以从系统设置中将检测项去掉", IDOK}}, {}},
      {"PCCB5 on an unsaved order asks nothing", "李四", false, true, false, 0, "", true, {}, {"LoadMyReport 圆通 S"}},
      {"PCCB5 on a printed order asks; Cancel", "李四", false, true, false, printed, "", true,
       {{"该订单已经打印,是否继续打印?", IDCANCEL}}, {}},
      {"PCCB5 on a printed order asks; OK", "李四", false, true, false, printed, "", true,
       {{"该订单已经打印,是否继续打印?", IDOK}}, {"LoadMyReport 圆通 S"}},
      {"a missing template", "李四", false, false, false, 0, "", false, {{kLoadReportFailed, IDOK}},
       {"LoadMyReport 圆通 S"}},
      {"DoublePrintCB with equal printers warns after the waybill", "李四", false, false, true, 0, "", true,
       {{"您设置了同时打印快递单及发货单,这需要先指定不同的打印机,请在系统设置中重新设置", IDOK}},
       {"LoadMyReport 圆通 S"}},
      {"DoublePrintCB with two printers prints the note too, even without a template", "李四", false, false, true, 0,
       "Zebra", false, {{kLoadReportFailed, IDOK}}, {"LoadMyReport 圆通 S", "PrintBB FHD"}},
  };
  TMainFormHandlers& handlers = Created();
  main.RepBox.SetItems({"圆通"});
  main.RepBox.SetItemIndex(0);
  main.AddressEdit.SetText("地址");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    road.calls.clear();
    road.loads = c.loads;
    // Cleared, so each case's PrintType comes from this click alone.
    program.PrintType.clear();
    main.NameEdit.SetText(c.nameText);
    main.PCCB1.SetChecked(c.pccb1);
    main.PCCB5.SetChecked(c.pccb5);
    main.DoublePrintCB.SetChecked(c.doublePrint);
    program.CurBH = c.curBH;
    main.PrintABox.SetItemIndex(0);
    // The box index is looked up by printer name, so the case names the printer rather than a
    // position.
    main.PrintBBox.SetItemIndex(main.PrintBBox.IndexOf(c.printerB));
    for (const auto& [text, answer] : c.prompts) prompts.ExpectMessage(text, answer);
    main.Click("PrintBtn");
    EXPECT_EQ(road.calls, c.calls);
    // Every expected message was actually shown and answered.
    EXPECT_TRUE(prompts.AllAnswered());
    if (!c.calls.empty()) {
      // D when only the waybill printed, DF when the delivery note printed too.
      EXPECT_EQ(program.PrintType, c.calls.size() == 2 ? "DF" : "D");
    }
  }
  road.calls.clear();
  // PrintButton prints the note directly and the menu button shows the FHD menu; together they
  // leave RepVarType B and PrintType DF.
  main.Click("PrintButton");
  handlers.PrintMenuButtonClick();
  EXPECT_EQ(road.calls, (std::vector<std::string>{"PrintBB FHD", "showmenu FHD"}));
  EXPECT_EQ(program.RepVarType, "B");
  EXPECT_EQ(program.PrintType, "DF");
}

TEST_F(MainFormHandlersTest, PaymentKindsFromTheSettings) {
  // A null fkType means no settings file at all. Otherwise the value is split at each "#" and the
  // text after the last one is dropped: "现金#挂账" keeps only 现金, and "#甲##" gives an empty item, 甲
  // and an empty item. Null or empty keeps the four items set before Created.
  struct Case {
    const char* fkType;
    std::vector<std::string> items;
  } cases[] = {
      {nullptr, {"现付", "月结", "到付", "其它"}},
      {"", {"现付", "月结", "到付", "其它"}},
      {"现金#挂账#", {"现金", "挂账"}},
      {"现金#挂账", {"现金"}},
      {"#甲##", {"", "甲", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fkType ? c.fkType : "(none)");
    main.FKBox.SetItems({"现付", "月结", "到付", "其它"});
    // Removed, so a null case really finds no settings file.
    std::filesystem::remove(Path(kSettingsFile));
    if (c.fkType) TIniFile(Path(kSettingsFile)).WriteString("WK2", "FKType", c.fkType);
    Created();
    EXPECT_EQ(main.FKBox.Items(), c.items);
  }
  // The label makes the shown kind the default one; nothing selected stores -1.
  main.FKBox.SetItemIndex(1);
  // After the last case, index 1 is 甲; the stored FKBox value is the selected index, read back
  // with 9 as the default when the key is missing.
  prompts.ExpectMessage("是否将“甲”设置为默认付款方式?");
  main.Click("FKBoxLab");
  EXPECT_EQ(TIniFile(Path(kSettingsFile)).ReadInteger("WK2", "FKBox", 9), 1);
  main.FKBox.SetItemIndex(-1);
  // Index -1 puts an empty name in the question and is stored as -1.
  prompts.ExpectMessage("是否将“”设置为默认付款方式?");
  main.Click("FKBoxLab");
  EXPECT_EQ(TIniFile(Path(kSettingsFile)).ReadInteger("WK2", "FKBox", 9), -1);
}

TEST_F(MainFormHandlersTest, BrowserIntegrationAtStart) {
  // The digits are IEToolBar, IEMenu and IECheck: with IECheck 1 the script is always written and
  // the bar and menu follow their own digits; with IECheck 0 nothing is called, even with both
  // others on.
  struct Case {
    const char* iescb;  // IEToolBar, IEMenu, IECheck
    std::vector<std::string> calls;
  } cases[] = {
      {"111", {"CreateLinkFile", "AddToIEBar", "AddToIEMenu"}},
      {"011", {"CreateLinkFile", "AddToIEMenu"}},
      {"101", {"CreateLinkFile", "AddToIEBar"}},
      {"001", {"CreateLinkFile"}},
      {"110", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iescb);
    WriteFile(Path(kSettingsFile), std::string("[IESCB]\r\nIEToolBar=") + c.iescb[0] + "\r\nIEMenu=" + c.iescb[1] +
                                       "\r\nIECheck=" + c.iescb[2] + "\r\n");
    std::vector<std::string> calls;
    // Each recorder checks that start-up calls are unforced and reports success, so the later
    // steps run.
    auto record = [&calls](const char* name) {
      return [&calls, name](bool forced) {
        EXPECT_FALSE(forced);
        calls.push_back(name);
        return true;
      };
    };
    // The integration is installed before the window is created.
    TProgramState fresh;
    TMainFormHandlers handlers(fresh, main);
    handlers.BrowserIntegration = {record("CreateLinkFile"), record("AddToIEBar"), record("AddToIEMenu")};
    handlers.FormCreate(folder_.str() + "/", "");
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(MainFormHandlersTest, PlugInModeAndTheDataVersion) {
  // No page capture on the clipboard: the start-up collection finds nothing.
  WriteFile(Path(kSettingsFile), "[IECCB]\r\nFromClipbrd=0\r\n");
  // Plug-in mode 1 needs both a plus row whose decrypted name is VNPLUS and the file
  // VNPLUS/VNClient.exe; if either is missing, the mode stays 0.
  struct Case {
    const char* name;
    const char* plusName;  // null: no row
    bool client;           // VNPLUS/VNClient.exe exists
    int plusMode;
  } cases[] = {
      {"no row", nullptr, false, 0},
      {"named without VNPLUS", "OTHER", true, 0},
      {"folder without the client", "VNPLUS", false, 0},
      {"present", "VNPLUS", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Delete moves on to the next row, so the loop runs until the table is empty.
    for (auto t = Table("plus"); !t->IsEmpty();) t->Delete();
    if (c.plusName) Add("plus", {{"ID", 1}, {"PlusName", EncryptText(c.plusName, kPlugInClientKey)}});
    // Both folders are removed, so a client left by an earlier case cannot count for this one.
    std::filesystem::remove_all(Path("VNPLUS"));
    std::filesystem::remove_all(Path("OTHER"));
    if (c.client) {
      std::filesystem::create_directories(Path(c.plusName));
      WriteFile(Path(std::string(c.plusName) + "/VNClient.exe"), "");
    }
    // Made visible first, so the visibility checked afterwards comes from FormShow: hidden only in
    // plug-in mode.
    for (TControlState* control : std::initializer_list<TControlState*>{&main.Label16, &main.RepBox, &main.PrintBtn,
                                                                        &main.PrintButton})
      control->SetVisible(true);
    Created().FormShow();
    EXPECT_EQ(program.PlusMode, c.plusMode);
    for (TControlState* control : std::initializer_list<TControlState*>{&main.Label16, &main.RepBox, &main.PrintBtn,
                                                                        &main.PrintButton})
      EXPECT_EQ(control->Visible(), c.plusMode == 0) << control->Name();
  }
  // No database at all: no plug-in table, normal mode.
  std::filesystem::rename(Path(kRegulationFile), Path("moved.tdb"));
  EXPECT_EQ(handlers->GetPLUS(), 0);
  // Moved back before the version cases edit the machine table.
  std::filesystem::rename(Path("moved.tdb"), Path(kRegulationFile));

  // A stored DataVer follows "-P" in the label; an empty one shows 3.77.
  struct Version {
    const char* stored;
    const char* label;
  } versions[] = {{"3.95", "目前软件版本代号：7.687-P3.95"}, {"", "目前软件版本代号：7.687-P3.77"}};
  for (const Version& v : versions) {
    SCOPED_TRACE(v.stored);
    auto machine = Table("machine");
    machine->Edit();
    machine->FieldByName("DataVer").SetAsString(v.stored);
    machine->Post();
    // Released before FormShow, so the test holds no second connection on the file while the
    // handler reads it.
    machine.reset();
    handlers->FormShow();
    EXPECT_EQ(main.VerLab.Caption(), v.label);
  }
}

}  // namespace
}  // namespace quillo
