// Dispatch notes, default reports, the report menu and the designer's save.
#include <stdlib.h>

#include <filesystem>

#include "PrintRoadFixture.h"
#include "core/text/qmvfun.h"
#include "platform/files/RunTemporaryFiles.h"
#include "report/TemplateFormat.h"

namespace quillo::printtest {
namespace {

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class NotesTest : public PrintRoadTest {
 protected:
  // XH orders the lines: the first test adds XH 2 before XH 1 and expects 杯子 (XH 1) printed first.
  void Line(int32_t bh, int xh, const std::string& name) {
    Add("fhd", {{"BH", bh}, {"XH", xh}, {"HWName", name}, {"SL", 1}, {"DJ", 2}, {"JE", 2}});
  }
  // The prepared-report file the batch road leaves for one order, named by its BH in the temporary
  // folder.
  std::string RmpFile(int32_t bh) { return GetTempDir() + "/" + std::to_string(bh) + ".rmp"; }
};

TEST_F(NotesTest, OneDispatchNoteTakesTheRowsLinesAndRebindsTheFormLines) {
  const int32_t bh = Order("甲");
  Line(bh, 2, "碗");
  Line(bh, 1, "杯子");
  // A line of another order, which must not reach this order's note.
  Line(Order("乙"), 1, "盘子");
  auto row = Table("fhm", "BH=" + std::to_string(bh));
  // With OPCCB1 ticked the note goes to the printer; with it cleared it goes to the preview, as
  // the batch test shows.
  main.OPCCB2.SetChecked(true);
  main.OPCCB1.SetChecked(true);
  main.PrintBBox.SetText("仓库");
  EXPECT_TRUE(road->PrintFHD("发货单", *row));
  ASSERT_EQ(printer.jobs.size(), 1u);
  const std::string& page = printer.jobs[0].pages.at(0);
  EXPECT_LT(page.find("杯子"), page.find("碗"));
  EXPECT_FALSE(Contains(page, "盘子"));
  // After printing, the data set is rebound to FHDataSet and the query is closed.
  EXPECT_EQ(road->RMFHDataSet.DataSet(), &dm->FHDataSet);
  EXPECT_FALSE(dm->FHDQ.Active());
  EXPECT_FALSE(road->PrintFHD("中通快递单", *row));  // a waybill is no dispatch note
  EXPECT_FALSE(road->PrintFHD("", *row));

  // With OPCCB2 cleared a print dialog comes first; cancelling it still returns true but adds no
  // job.
  printDialog.ExpectCancel();  // the dialog, cancelled: nothing printed, the lines rebound
  main.OPCCB2.SetChecked(false);
  EXPECT_TRUE(road->PrintFHD("发货单", *row));
  EXPECT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(road->RMFHDataSet.DataSet(), &dm->FHDataSet);
}

TEST_F(NotesTest, BatchDispatchNotesLeaveAFilePerOrderForTheRunAndJoinThemInOrder) {
  // 丙 is unticked, so "SEL=True" leaves it out and the preview shows two pages in BH order.
  const int32_t a = Order("甲"), b = Order("乙"), c = Order("丙", false);
  Line(a, 1, "杯子");
  Line(b, 1, "碗");
  Line(c, 1, "盘子");
  main.OPCCB1.SetChecked(false);
  EXPECT_TRUE(road->PrintALLFHD("发货单", "SEL=True", "BH"));
  ASSERT_EQ(preview.shown.size(), 1u);
  ASSERT_EQ(preview.shown[0].size(), 2u);
  EXPECT_TRUE(Contains(preview.shown[0][0], "杯子"));
  EXPECT_TRUE(Contains(preview.shown[0][1], "碗"));
  EXPECT_TRUE(std::filesystem::exists(RmpFile(a)));
  EXPECT_TRUE(std::filesystem::exists(RmpFile(b)));
  EXPECT_EQ(road->RMFHDataSet.DataSet(), &dm->FHDataSet);
  EXPECT_FALSE(dm->TempPrintQ.Active());

  // Printing again overwrites the order's file.
  auto row = Table("fhd", "BH=" + std::to_string(a));
  // Renaming a goods line and printing again must rewrite order a's file, checked by reading it
  // back.
  row->Edit();
  row->FieldByName("HWName").SetAsString("茶壶");
  row->Post();
  main.OPCCB1.SetChecked(true);
  main.OPCCB2.SetChecked(true);
  EXPECT_TRUE(road->PrintALLFHD("发货单", "SEL=True", "BH"));
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_TRUE(Contains(printer.jobs[0].pages.at(0), "茶壶"));
  TReport reread;
  reread.LoadPreparedReport(RmpFile(a));
  EXPECT_TRUE(Contains(PageTexts(reread.PreparedPages()).at(0), "茶壶"));

  // The files go when the program ends.
  RemoveRunTemporaryFiles();
  EXPECT_FALSE(std::filesystem::exists(RmpFile(a)));
  EXPECT_FALSE(std::filesystem::exists(RmpFile(b)));

  // A filter matching no order prompts and still returns true.
  prompts.ExpectMessage("请选择需要打印的条目");
  EXPECT_TRUE(road->PrintALLFHD("发货单", "BH<0", "BH"));
  EXPECT_FALSE(road->PrintALLFHD("中通快递单", "SEL=True", "BH"));
  EXPECT_FALSE(dm->TempPrintQ.Active());
}

TEST_F(NotesTest, WithoutATempFolderBatchNotesFailAndLeaveNothingBound) {
  Order("甲");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", (folder_ / "missing/deeper").c_str(), 1);
  EXPECT_THROW(road->PrintALLFHD("发货单", "SEL=True", "BH"), std::runtime_error);
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(road->RMFHDataSet.DataSet(), &dm->FHDataSet);
  EXPECT_FALSE(dm->TempPrintQ.Active());
  EXPECT_FALSE(dm->ReportQ.Active());
  EXPECT_TRUE(preview.shown.empty());
}

TEST_F(NotesTest, DefaultReportOfACategory) {
  main.OPCCB1.SetChecked(false);
  road->PrintBB("FHD");
  EXPECT_EQ(preview.shown.size(), 1u);
  EXPECT_EQ(road->RMReport1.ReportName(), "发货单");
  prompts.ExpectMessage("没有设置默认报表");
  road->PrintBB("其它");
  prompts.ExpectMessage("没有设置默认报表");
  // A category holding quotes finds no default either, so the quotes do not widen the lookup.
  road->PrintBB("' OR replei<>'");
  EXPECT_EQ(preview.shown.size(), 1u);
}

TEST_F(NotesTest, MenuListsTheShownReportsOfTheCategoryAndItsItemsPrintOrDesign) {
  // Hidden reports stay out of the menu, while a name holding a quote is listed.
  Add("report", {{"repname", "隐藏单"}, {"replei", "FHD"}, {"isshow", false}});
  Add("report", {{"repname", "它's 单"}, {"replei", "FHD"}, {"isshow", true}, {"repnr", road->RMReport1.SaveToBlob()}});
  road->showmenu("FHD");
  const TPrintMenuState& menu = main.PrintMenu;
  ASSERT_EQ(menu.Nview.Items.size(), 2u);
  EXPECT_EQ(menu.Nview.Items[0].Caption, "发货单");
  EXPECT_EQ(menu.Nview.Items[1].Caption, "它's 单");
  EXPECT_EQ(menu.Nedit.Items.size(), 2u);
  EXPECT_EQ(menu.Nview.Caption, "报表预览");
  EXPECT_EQ(menu.Nedit.Caption, "报表编辑");
  EXPECT_EQ(menu.Nsetup.Caption, "报表配置");

  main.OPCCB1.SetChecked(false);
  EXPECT_TRUE(menu.Nview.Items[0].Click());
  EXPECT_EQ(preview.shown.size(), 1u);

  // The report went away after the menu was filled.
  road->showmenu("FHD");
  // The row goes after the menu was filled, so both items prompt instead of acting, and refilling
  // drops the item.
  auto gone = Table("report", "repname='发货单'");
  gone->Delete();
  gone.reset();
  prompts.ExpectMessage("该报表不存在,无法进行打印");
  menu.Nview.Items[0].Click();
  prompts.ExpectMessage("该报表不存在,无法进行编辑");
  menu.Nedit.Items[0].Click();
  road->showmenu("FHD");
  EXPECT_EQ(menu.Nview.Items.size(), 1u);

  int lists = 0;
  // The setup item only calls ShowTemplateList.
  road->ShowTemplateList = [&] { ++lists; };
  EXPECT_TRUE(menu.Nsetup.Click());
  EXPECT_EQ(lists, 1);
}

TEST_F(NotesTest, DesignerSaveStoresIntoTheLastTemplateRowSaveAsStoresNothing) {
  const auto stored = [&] { return Rows("report", "repname='EMS快递单'", {"repnr"}).at(0); };
  const std::string before = stored();
  designer.OnNextDesign([](TReportDesignSession& s) {
    s.tmpl.page.width = 200;
    // Save-as leaves the stored template bytes unchanged.
    EXPECT_TRUE(s.save(true));  // 另存为
  });
  EXPECT_TRUE(road->LoadMyReport("EMS快递单", "D"));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(designer.LastRestrictions(), unsigned(rmdrDontCreateReport | rmdrDontLoadReport | rmdrDontEditVariables));

  designer.OnNextDesign([](TReportDesignSession& s) {
    s.tmpl.page.width = 200;
    EXPECT_TRUE(s.save(false));  // 保存
  });
  road->LoadMyReport("EMS快递单", "D");
  TReport reread;
  reread.LoadFromBlob(stored());
  EXPECT_EQ(reread.Template().page.width, 200);

  // The row was deleted while the designer was open.
  designer.OnNextDesign([&](TReportDesignSession& s) {
    auto row = Table("report", "repname='EMS快递单'");
    row->Delete();
    prompts.ExpectMessage("未找到快递单模板，无法保存");
    EXPECT_FALSE(s.save(false));
  });
  road->LoadMyReport("EMS快递单", "D");
}

}  // namespace
}  // namespace quillo::printtest
