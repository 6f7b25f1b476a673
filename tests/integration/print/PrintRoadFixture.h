#pragma once
// The printing road over a generated "regulation.tdb" with its delivered
// templates: printers, print dialog, preview and designer are fakes that
// keep the text of every page, the number window is scripted, the courier
// service answers ZTO marks, and an order list stands open on fhm.
#include <gtest/gtest.h>

#include "core/DataModuleFixture.h"
#include "core/OrderListStub.h"
#include "core/SilentCourierServices.h"
#include "integration/print/ReportPrintRoad.h"
#include "platform/ports/Printers.h"
#include "platform/ports/ProgressPort.h"
#include "platform/ports/Registry.h"
#include "platform/testing/ScriptedDialogs.h"
#include "report/testing/ReportPortFakes.h"

namespace quillo::printtest {

using datamtest::Row;

// The text lines of pages, one string per page ("a|b|c").
inline std::vector<std::string> PageTexts(const TPreparedReport& report, const std::vector<int>& pages = {}) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < report.Pages().size(); ++i) {
    if (!pages.empty() && std::find(pages.begin(), pages.end(), int(i)) == pages.end()) continue;
    std::string text;
    for (const TPreparedItem& item : report.Pages()[i].items)
      for (const std::string& line : item.lines) text += line + "|";
    texts.push_back(text);
  }
  return texts;
}

// A printer that keeps the jobs with the text of each page handed to it.
class TextPrinter : public TPrintTargetPort {
 public:
  struct Job {
    std::string title;
    TPrintJobSettings settings;
    std::vector<std::string> pages;
  };
  std::vector<Job> jobs;

  std::unique_ptr<TPrintTarget> CreateTarget() override {
    struct Target : TPrintTarget {
      TextPrinter& owner;
      explicit Target(TextPrinter& o) : owner(o) {}
      void BeginDoc(const std::string& title, const TPrintJobSettings& s) override {
        owner.jobs.push_back({title, s, {}});
      }
      void BeginPage(const TPreparedPage&) override {}
      void DrawPage(const TPreparedReport& report, const TPreparedPage& page, double, double, bool) override {
        TPreparedReport one;
        one.Pages().push_back(page);
        owner.jobs.back().pages.push_back(PageTexts(one).at(0));
        (void)report;
      }
      void EndPage() override {}
      void EndDoc() override {}
      void AbortDoc() override {}
    };
    return std::make_unique<Target>(*this);
  }
};

// A preview that keeps the shown pages' texts and may press print.
class TextPreview : public TPreviewPort {
 public:
  std::vector<std::vector<std::string>> shown;
  int pressPrint = 0;
  void Show(TReportPreview& preview) override {
    shown.push_back(PageTexts(preview.pages));
    for (; pressPrint > 0; --pressPrint) preview.print();
  }
};

class MarkServices : public datamtest::SilentCourierServices {
 public:
  std::string mark = "浙江 杭州 02";
  std::vector<std::string> asked;
  void ZTO_GetMdd(std::string_view address, std::string& m) override {
    asked.emplace_back(address);
    m = mark;
  }
};

class PrintRoadTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    road = std::make_unique<TReportPrintRoad>(*dm);
    dm->SetCourierServices(&services);
    main.NameEdit.SetText("张三");
    main.AddressEdit.SetText("浙江省 杭州市 西湖区 文三路1号");
    main.CNameEdit.SetText("李店主");  // a sender, so no job warns of an empty one
    main.PrintABox.SetItems({"", "办公室", "仓库"});
    main.PrintBBox.SetItems({"", "办公室", "仓库"});
    program.RepVarType = "A";
  }
  void TearDown() override {
    road.reset();
    EXPECT_TRUE(dialogs.AllAnswered()) << "number windows left unanswered";
    EXPECT_TRUE(printDialog.AllAnswered());
    DataModuleTest::TearDown();
  }
  int32_t Order(const std::string& name, bool ticked = true) {
    return Add("fhm", {{"SName", name}, {"SAddress", "上海 浦东 " + name}, {"SEL", ticked}, {"SKDDH", ""}});
  }
  std::string Mark(int32_t bh) {
    return Rows("fhm", "BH=" + std::to_string(bh), {"YDY", "SKDD", "SKDDH", "SMDD"}).at(0);
  }
  void OpenList() {
    list.rows = Table("fhm", {}, "BH");
    windows.OrderList = &list;
  }
  // The number window: typed number, then OK.
  void ExpectNumberWindow(const std::string& number) {
    dialogs.Expect("TInputKDDHForm", {[number](TFormState& f) {
                                        f.Control<TEditState>("SKDDHEdit").SetText(number);
                                        f.Control<TEditState>("HeadEdit").SetText("");
                                      },
                                      ScriptedDialogs::Click("OKBtn")});
  }

  ScriptedPrinters printers{{"办公室", "仓库"}, "仓库"};
  ScopedPrinterPort scopedPrinters{printers};
  TMemoryRegistryStore registry;
  ScopedRegistryStore scopedRegistry{registry};
  ScriptedPrintDialog printDialog;
  ScopedPort<TPrintDialogPort> scopedDialog{printDialog};
  TextPrinter printer;
  ScopedPort<TPrintTargetPort> scopedPrinter{printer};
  TextPreview preview;
  ScopedPort<TPreviewPort> scopedPreview{preview};
  ScriptedDesigner designer;
  ScopedPort<TDesignerPort> scopedDesigner{designer};
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> scopedDialogs{dialogs};
  RecordingProgress progress;
  ScopedPort<ProgressPort> scopedProgress{progress};
  MarkServices services;
  datamtest::OrderListStub list;
  std::unique_ptr<TReportPrintRoad> road;
};

}  // namespace quillo::printtest
