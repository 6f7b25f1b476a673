#include "app/forms/report.h"

#include <gtest/gtest.h>

#include "TemplateWindowsFixture.h"
#include "platform/files/DatabaseError.h"

namespace quillo::formstest {
namespace {

class ReportFormTest : public TemplateWindowsTest {
 protected:
  // The form shown with that Tag; Tag 1 after the report menus showed category.
  std::unique_ptr<TReportFormState> Shown(int tag, const std::string& category = "FHD") {
    if (tag == 1)
      dm->OpenTable(dm->ReportQ, dm->DatabasePath(), "report", "replei='" + category + "'", "ID", true);
    auto form = std::make_unique<TReportFormState>(*dm);
    form->Tag = tag;
    form->FormShow();
    return form;
  }
  bool Locate(TReportFormState& f, const std::string& name) {
    for (f.RepQ.First(); !f.RepQ.Eof(); f.RepQ.Next())
      if (f.RepQ.FieldByName("repname").AsString() == name) return true;
    return false;
  }
  std::vector<std::string> Listed(TReportFormState& f) {
    std::vector<std::string> names;
    for (f.RepQ.First(); !f.RepQ.Eof(); f.RepQ.Next()) names.push_back(f.RepQ.FieldByName("repname").AsString());
    return names;
  }
  // Runs a step the form may refuse with a message (EAbort after it).
  void Refused(const std::function<void()>& step, const std::string& message) {
    prompts.ExpectMessage(message);
    EXPECT_THROW(step(), EAbort) << message;
  }
};

// The edge cases of the list in one place, both tags.
TEST_F(ReportFormTest, RefusalsAndTheRowsTheySpare) {
  auto waybills = Shown(0);
  EXPECT_EQ(waybills->Notebook1.ActivePage(), "Tag0");
  const size_t rows = Reports("").size();
  Refused([&] { waybills->DBNavPlus1.BtnClick(nbInsert); }, "不能增加新的快递单，请与我们联系！");
  ASSERT_TRUE(Locate(*waybills, "顺丰快递单"));
  Refused([&] { waybills->DBNavPlus1.BtnClick(nbDelete); }, "不能删除快递单");
  // 是否显示 can still be changed in the waybill list.
  waybills->RepQ.Edit();
  waybills->RepQ.FieldByName("isshow").SetAsBoolean(false);
  waybills->RepQ.Post();
  EXPECT_EQ(Rows("report", "repname='顺丰快递单'", {"isshow"}), std::vector<std::string>{"False"});
  // The default must stay shown.
  ASSERT_TRUE(Locate(*waybills, "EMS快递单"));
  waybills->RepQ.Edit();
  waybills->RepQ.FieldByName("isshow").SetAsBoolean(false);
  Refused([&] { waybills->RepQ.Post(); }, "默认报表必需显示");
  waybills->RepQ.Cancel();
  waybills->FormClose();
  EXPECT_EQ(Reports("").size(), rows);

  auto notes = Shown(1);
  EXPECT_EQ(notes->Category(), "FHD");
  EXPECT_EQ(notes->Notebook1.ActivePage(), "Tag1");
  EXPECT_EQ(Listed(*notes), std::vector<std::string>{"发货单"});
  // Copying on: named after the current row, with its template.
  notes->CopyCBox.SetChecked(true);
  notes->DBNavPlus1.BtnClick(nbInsert);
  EXPECT_EQ(notes->DBEdit1.Text(), "发货单-复制");
  notes->DBNavPlus1.BtnClick(nbPost);
  EXPECT_EQ(Reports("repname='发货单-复制'"), std::vector<std::string>{"发货单-复制|FHD||N"});
  EXPECT_EQ(Rows("report", "repname='发货单-复制'", {"repnr"}), Rows("report", "repname='发货单'", {"repnr"}));
  // Copying off: no template, and no name until one is typed.
  notes->CopyCBox.SetChecked(false);
  notes->DBNavPlus1.BtnClick(nbInsert);
  EXPECT_EQ(notes->DBEdit1.Text(), "");
  Refused([&] { notes->DBNavPlus1.BtnClick(nbPost); }, "报表名称不能为空");
  notes->DBEdit1.SetText("月结单");
  notes->DBNavPlus1.BtnClick(nbPost);
  EXPECT_EQ(Rows("report", "repname='月结单'", {"replei", "repnr", "isshow"}),
            std::vector<std::string>{"FHD||True"});
  // Delete asks; Cancel keeps the row.
  ASSERT_TRUE(Locate(*notes, "月结单"));
  prompts.ExpectMessage("是否删除当前报表", IDCANCEL);
  EXPECT_THROW(notes->DBNavPlus1.BtnClick(nbDelete), EAbort);
  prompts.ExpectMessage("是否删除当前报表", IDOK);
  notes->DBNavPlus1.BtnClick(nbDelete);
  EXPECT_TRUE(Reports("repname='月结单'").empty());
}

TEST_F(ReportFormTest, SearchAndDefaultTouchOnlyTheListedRows) {
  auto form = Shown(0);
  form->SearEdit.SetText(" 中通 ");
  EXPECT_EQ(Listed(*form), (std::vector<std::string>{"中通快递单", "中通电子快递单"}));
  ASSERT_TRUE(Locate(*form, "中通快递单"));
  prompts.ExpectMessage("设置默认报表成功");
  form->DefaultButtonClick();
  EXPECT_EQ(Rows("report", "bz='Y' and replei=''", {"repname"}),
            (std::vector<std::string>{"EMS快递单", "中通快递单"}));  // EMS was not listed
  EXPECT_EQ(form->RepQ.FieldByName("repname").AsString(), "中通快递单");
  TCellParams params;
  form->DBGridEh1GetCellParams(form->DBGridEh1.Layout().Columns[0], params);
  EXPECT_EQ(params.Background, TReportFormState::kDefaultReportColor);
  // A quote in the search is text, not filter syntax.
  form->SearEdit.SetText("'");
  EXPECT_TRUE(form->RepQ.Active());
  EXPECT_TRUE(Listed(*form).empty());
  form->SearEdit.SetText("o' or 'a'='a");
  EXPECT_TRUE(Listed(*form).empty());
  form->SearEdit.SetText("");
  EXPECT_EQ(Listed(*form).size(), 10u);
}

TEST_F(ReportFormTest, ModifyModeOpensTheNameColumns) {
  auto form = Shown(0);
  auto readOnly = [&] { return form->DBGridEh1.Layout().Columns[0].ReadOnly; };
  EXPECT_TRUE(readOnly());
  form->N2.Click();
  EXPECT_TRUE(form->N2.Checked);
  EXPECT_FALSE(readOnly());
  form->N2.Click();
  EXPECT_TRUE(readOnly());
}

// The pack is named after the row's courier in Tag 0 and after the
// category in Tag 1; a fetched pack shows in the open list.
TEST_F(ReportFormTest, GetNewTemplatesByCourierOrCategory) {
  server.Put("MB/中通.zip", TemplatePack({{"中通新版@中通.rmf", OurTemplate()}}));
  server.Put("MB/FHD.zip", TemplatePack({{"新发货单#FHD.rmf", OurTemplate()}}));
  UpdateConfig().Servers = server.Base() + ";";

  auto waybills = Shown(0);
  waybills->SearEdit.SetText("中通");
  ASSERT_TRUE(Locate(*waybills, "中通电子快递单"));
  prompts.ExpectMessage("是否更新中通电子模板", IDOK).ExpectMessage("中通电子更新失败,或无更新");
  waybills->GetNewMBItem.Click();
  ASSERT_TRUE(Locate(*waybills, "中通快递单"));
  prompts.ExpectMessage("是否更新中通模板", IDOK).ExpectMessage("中通更新成功");
  waybills->GetNewMBItem.Click();
  // The new row shows; the seller's search and row stay.
  EXPECT_EQ(waybills->RepQ.FieldByName("repname").AsString(), "中通快递单");
  EXPECT_EQ(Listed(*waybills), (std::vector<std::string>{"中通快递单", "中通电子快递单", "中通新版"}));
  waybills.reset();

  auto notes = Shown(1);
  // Whatever the shared ReportQ shows meanwhile, the list keeps its category.
  dm->OpenTable(dm->ReportQ, dm->DatabasePath(), "report", "", "ID", false);
  prompts.ExpectMessage("是否更新FHD模板", IDOK).ExpectMessage("FHD更新成功");
  notes->GetNewMBItem.Click();
  EXPECT_EQ(Listed(*notes), (std::vector<std::string>{"发货单", "新发货单"}));
  EXPECT_EQ(Reports("repname='新发货单'"), std::vector<std::string>{"新发货单|FHD||N"});

  // Cancel asks nothing more; a missing pack fails.
  prompts.ExpectMessage("是否更新FHD模板", IDCANCEL);
  notes->GetNewMBItem.Click();
  server.Missing("MB/FHD.zip");
  prompts.ExpectMessage("是否更新FHD模板", IDOK).ExpectMessage("FHD更新失败,或无更新");
  notes->GetNewMBItem.Click();

  EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/QuilloUP/MB/%E4%B8%AD%E9%80%9A%E7%94%B5%E5%AD%90.zip",
                                                         "/QuilloUP/MB/%E4%B8%AD%E9%80%9A.zip", "/QuilloUP/MB/FHD.zip",
                                                     "/QuilloUP/MB/FHD.zip"}));
  EXPECT_EQ(modeless.shown, std::vector<std::string>(4, "TZJDownForm"));
  EXPECT_EQ(modeless.open, 0);
}

TEST(ReportFormCategory, IsTakenFromTheMenusFilter) {
  EXPECT_EQ(CategoryOfFilter(" replei='fhd' "), "FHD");
  EXPECT_EQ(CategoryOfFilter("REPLEI='TJR' and isshow"), "TJR");
  EXPECT_EQ(CategoryOfFilter(""), "");
}

// Packs are fetched from the first server's host, in the template folder.
TEST(TemplateFolderAddress, IsTheFirstServersHostAndTheFolder) {
  TUpdateConfig c;
  EXPECT_EQ(TemplateFolderAddress(c), "");
  c.Servers = "https://a.example:8443/QuilloUP/;https://b.example/QuilloUP/;";
  EXPECT_EQ(TemplateFolderAddress(c), "https://a.example:8443/QuilloUP/MB/");
  c.Servers = "https://a.example;";
  EXPECT_EQ(TemplateFolderAddress(c), "https://a.example/QuilloUP/MB/");
  c.Servers = "no address;";
  EXPECT_EQ(TemplateFolderAddress(c), "");
}

}  // namespace
}  // namespace quillo::formstest
