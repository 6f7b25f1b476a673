// The main window over a temporary program folder with the delivered
// database: a request brings it to the front, the first show, requests
// arriving while an order is saved, and the window's widgets against the
// main window's state. Which request does what runs without a window
// (tests/app/forms).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <filesystem>

#include "app/FormBinder.h"
#include "app/ui/main.h"
#include "core/datamodule/ICollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/Printers.h"
#include "app/AppTestSupport.h"
#include "app/MainFormFixture.h"

namespace quillo {
namespace {

// The collection engine as a fake: records each GetHtml call.
struct RecordingCollection : ICollectionEngine {
  struct Call {
    bool quiet;
    std::string text;
    bool showMessages;
    std::string extras;
    bool operator==(const Call&) const = default;
  };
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

const RecordingCollection::Call kClipboardCollection{false, "", true, ""};
constexpr const char* kCapture = "KVSOFTIE9Shttp://t/item.htmKVSOFTIE9E<p>page</p>";

class MainFormTest : public apptest::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    dm->SetCollectionEngine(&collection);
    clipboard.SetAsText(kCapture);
  }
  // Starts afresh: no Log/ClipCapture, no collection made.
  void ForgetCollections() {
    std::filesystem::remove(Path("Log/ClipCapture"));
    collection.calls.clear();
  }
  // Whether the clipboard was saved as Log/ClipCapture and then collected,
  // or neither.
  void ExpectCollected(bool collected) const {
    const std::string path = Path("Log/ClipCapture");
    if (collected) {
      ASSERT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(apptest::ReadFile(path), std::string(kCapture) + "\r\n");
      EXPECT_EQ(collection.calls, std::vector<RecordingCollection::Call>{kClipboardCollection});
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
      EXPECT_TRUE(collection.calls.empty());
    }
  }

  RecordingCollection collection;
};

TEST_F(MainFormTest, ARequestRestoresAMinimizedWindow) {
  TMainForm& form = Window();
  form.showMinimized();  // the first show collects the clipboard (IECCB2 is on by default)
  ASSERT_TRUE(form.isMinimized());
  form.WMAppRequest(2, 0);
  EXPECT_FALSE(form.isMinimized());
  EXPECT_EQ(collection.calls.size(), 1u);
}

TEST_F(MainFormTest, TheFirstShowCollectsOnlyWhenStartedWithAnArgumentOrIECCB2) {
  struct Case {
    const char* settings;  // QuilloSet.ini; null for none
    const char* runParam;
    bool ieccb2;
    bool collects;
  } cases[] = {
      {nullptr, "", true, true},
      {"[IECCB]\r\nFromClipbrd=0\r\n", "", false, false},
      {"[IECCB]\r\nFromClipbrd=0\r\n", "gettext", false, true},
      {"[IECCB]\r\nFromClipbrd=abc\r\n", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings ? c.settings : "(no file)") + c.runParam);
    if (c.settings) apptest::WriteFile(Path(kSettingsFile), c.settings);
    ForgetCollections();
    main.NameEdit.SetText("上一单");

    TMainForm& form = Window(c.runParam);
    EXPECT_EQ(main.IECCB2.Checked(), c.ieccb2);
    EXPECT_EQ(program.RunParam, c.runParam);
    form.show();
    ExpectCollected(c.collects);
    // Otherwise the clipboard is not touched and the order form starts empty.
    if (!c.collects) {
      EXPECT_EQ(main.NameEdit.Text(), "");
    }
  }
}

TEST_F(MainFormTest, ARequestDuringTheDuplicatePromptRunsAfterTheSave) {
  const int32_t twin = StoreOrder({{"SName", "张三"}, {"SOrderID", "1001"}, {"SAddress", "旧址"}}, {"旧货"});
  const int32_t plus = StoreOrder({{"SName", "李四"}}, {"乙货"});
  program.PlusMode = 1;
  TMainForm& form = Window();
  TypeOrder("张三", "1001", "买家已付款", "新址1号");
  TypeLines({"新货"});
  main.IECCB3.SetChecked(true);
  auto requestArrives = [&](TFormState&) {
    form.PostAppRequest({2, plus});
    EXPECT_EQ(form.Requests().Waiting(), 1u);  // held back while the order is saved
    EXPECT_EQ(main.NameEdit.Text(), "张三");
  };
  dialogs.Expect("TSaveTXForm", {requestArrives, ScriptedDialogs::Check("RB1"), ScriptedDialogs::Click("OKBtn")});

  ASSERT_EQ(dm->CZFHInfo("APPE"), TOrderOutcome::StoredNew);
  const int32_t saved = program.CurBH;
  ASSERT_TRUE(apptest::WaitUntil([&] { return form.Requests().Waiting() == 0; }, 5000));

  // The request ran after the save: the plug-in's order is shown, and the
  // order the prompt asked about was stored whole.
  EXPECT_EQ(program.CurBH, plus);
  EXPECT_EQ(main.NameEdit.Text(), "李四");
  EXPECT_EQ(Head(saved, {"SName", "SOrderID", "SAddress"}), "张三|1001|新址1号");
  EXPECT_EQ(StoredLines(saved), std::vector<std::string>{"1|新货"});
  EXPECT_EQ(Head(twin, {"SName", "SAddress"}), "张三|旧址");
  EXPECT_EQ(StoredLines(twin), std::vector<std::string>{"1|旧货"});
  EXPECT_EQ(StoredLines(plus), std::vector<std::string>{"1|乙货"});

  // During any other modal window a request runs at once.
  TFormState shortNames("TSPJCForm");
  dialogs.Expect("TSPJCForm", {[&](TFormState&) {
    form.PostAppRequest({2, twin});
    EXPECT_EQ(form.Requests().Waiting(), 0u);
    EXPECT_EQ(program.CurBH, twin);
  }});
  ShowModal(shortNames);
}

TEST_F(MainFormTest, ARequestDuringABatchRunRunsAfterTheRun) {
  const int32_t plus = StoreOrder({{"SName", "李四"}}, {"乙货"});
  program.PlusMode = 1;
  TMainForm& form = Window();
  main.NameEdit.SetText("批量中的订单");
  {
    // A batch run waits for a page between two of its orders.
    TDataModule1::TBatchRunMark running(*dm);
    form.PostAppRequest({2, plus});
    apptest::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(form.Requests().Waiting(), 1u);
    EXPECT_EQ(main.NameEdit.Text(), "批量中的订单");
  }
  ASSERT_TRUE(apptest::WaitUntil([&] { return form.Requests().Waiting() == 0; }, 5000));
  EXPECT_EQ(program.CurBH, plus);
  EXPECT_EQ(main.NameEdit.Text(), "李四");
}

TEST_F(MainFormTest, EveryControlOfTheStateHasItsWidget) {
  TMainForm& form = Window();
  EXPECT_EQ(TFormBinder::CheckWidgets(main, form), std::vector<std::string>{});
  auto* pages = form.findChild<QTabWidget*>("PageControl1");
  ASSERT_NE(pages, nullptr);
  QStringList titles;
  for (int i = 0; i < pages->count(); ++i) titles << pages->tabText(i);
  EXPECT_EQ(titles, QStringList({"快递单打印", "发货单明细", "寄件方信息", "批量采集/发货", "系统设置", "帮助关于"}));
  EXPECT_NE(form.findChild<QWidget*>("Panel1"), nullptr);
  ASSERT_NE(form.findChild<QStatusBar*>("fcStatusBar1"), nullptr);
  EXPECT_EQ(form.findChild<QLabel*>("fcStatusBar1Panel0")->text(), "(Ver7.68)");
  EXPECT_EQ(form.windowTitle(), "沃岚网店管理系统(Ver7.68)");
  EXPECT_EQ(form.findChild<QCheckBox*>("IECCB2")->text(), "启动时从网页复制的内容中自动采集");
  EXPECT_TRUE(form.findChild<QWidget*>("OtherPanel")->isHidden());
}

TEST_F(MainFormTest, CoreClosesTheWindowOnceItsHandlerHasReturned) {
  TMainForm& form = Window();
  form.show();
  ASSERT_TRUE(program.CloseMainForm);
  program.CloseMainForm();
  EXPECT_TRUE(form.isVisible());  // not inside the handler that asked
  EXPECT_TRUE(apptest::WaitUntil([&] { return !form.isVisible(); }, 5000));
  EXPECT_EQ(main.DBGridEh1.DataSource(), nullptr);  // the grid let go of the lines first
  window.reset();
  EXPECT_FALSE(program.CloseMainForm);
}

}  // namespace
}  // namespace quillo
