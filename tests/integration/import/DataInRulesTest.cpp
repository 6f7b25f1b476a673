// The column rules: the rule file's form and the window's rule handlers.
#include <gtest/gtest.h>

#include "DataInFixture.h"
#include "platform/files/IniFiles.h"
#include "support/WorkbookWriter.h"

namespace quillo::dataintest {
namespace {

TEST(ImportRuleFile, RowsSurviveTheFileWithLineFeedsButNotTheSeparators) {
  const std::vector<TImportRuleRow> rows = {{"收货\n地址", "详细地址"}, {"姓名", "姓名"}};
  const std::string value = EncodeRuleRows(rows);
  EXPECT_EQ(value, "收货％％地址@详细地址#姓名@姓名#");
  EXPECT_EQ(DecodeRuleRows(value), rows);
  // A CR LF from a cell is kept as one line feed.
  EXPECT_EQ(DecodeRuleRows(EncodeRuleRows({{"a\r\nb", "姓名"}})), (std::vector<TImportRuleRow>{{"a\nb", "姓名"}}));
  // "@" and "#" are the file's own separators: such a column name comes back changed.
  for (const char* name : {"单价@元", "编号#1"})
    EXPECT_NE(DecodeRuleRows(EncodeRuleRows({{name, "姓名"}})), (std::vector<TImportRuleRow>{{name, "姓名"}})) << name;
}

class DataInRulesTest : public DataInTest {
 protected:
  void SetUp() override {
    DataInTest::SetUp();
    dialogs.Expect(TFileDialogKind::Open, testing::WriteWorkbook(
                                              folder_, "rule.xlsx",
                                              R"({"kind": "xlsx", "sheets": [{"name": "S", "rows": [["姓名", "收货\n地址", "商品"]]}]})"));
    form->FormShow();
    form->B1SelFileBtnClick();
  }
  std::vector<std::string> RuleText() const {
    std::vector<std::string> rows;
    for (const TListItem& item : form->GZList.Items())
      rows.push_back(item.Caption + item.SubItems.at(0) + item.SubItems.at(1));
    return rows;
  }
};

TEST_F(DataInRulesTest, RowsAreAddedUpdatedDeletedAndSaved) {
  // Adding needs a column, a target and a rule.
  prompts.ExpectMessage("请选择XLS文件列名");
  form->AddGZBtnClick();
  form->XLSFieldBox.SetItemIndex(0);
  prompts.ExpectMessage("请选择目标字段");
  form->AddGZBtnClick();
  form->SysFieldBox.SetItemIndex(IndexOf(form->SysFieldBox, "姓名"));
  prompts.ExpectMessage("请点击新建规则按钮创建规则");
  form->AddGZBtnClick();

  MakeRule("规则一", {{"姓名", "姓名"}, {"收货\n地址", "详细地址"}, {"商品", "商品名称"}, {"姓名", "单位名称(买家ID)"}});
  // The same row again is only selected.
  form->XLSFieldBox.SetItemIndex(0);
  form->SysFieldBox.SetItemIndex(IndexOf(form->SysFieldBox, "姓名"));
  form->AddGZBtnClick();
  EXPECT_EQ(form->GZList.ItemIndex(), 0);
  EXPECT_EQ(RuleText(), (std::vector<std::string>{"姓名-->姓名", "收货\n地址-->详细地址", "商品-->商品名称",
                                                  "姓名-->单位名称(买家ID)"}));
  // A press on a row shows its column and target.
  form->GZListMouseDown(1);
  EXPECT_EQ(form->XLSFieldBox.ItemIndex(), 1);
  EXPECT_EQ(form->SysFieldBox.ItemIndex(), IndexOf(form->SysFieldBox, "详细地址"));
  // Update: the selected row takes the chosen pair; a pair that exists is selected instead.
  form->GZListMouseDown(3);
  form->SysFieldBox.SetItemIndex(IndexOf(form->SysFieldBox, "客户留言"));
  form->UPGZBtnClick();
  form->SysFieldBox.SetItemIndex(IndexOf(form->SysFieldBox, "商品名称"));
  form->XLSFieldBox.SetItemIndex(2);
  form->UPGZBtnClick();
  EXPECT_EQ(form->GZList.ItemIndex(), 2);
  form->DelGZBtnClick();
  EXPECT_EQ(RuleText(), (std::vector<std::string>{"姓名-->姓名", "收货\n地址-->详细地址", "姓名-->客户留言"}));

  prompts.ExpectMessage("保存成功");
  form->GZSaveBtnClick();
  // A new window shows the saved rule first; the line feed came back.
  TDataInFormState again(*dm, main);
  again.FormShow();
  EXPECT_EQ(again.GZNameBox.Text(), "规则一");
  ASSERT_EQ(again.GZList.Count(), 3);
  EXPECT_EQ(again.GZList.Items()[1].Caption, "收货\n地址");
}

TEST_F(DataInRulesTest, NamesAreAskedForAndChecked) {
  MakeRule("规则一", {});
  prompts.ExpectInput("规则一").ExpectMessage("已经存在该规则名称,请重新输入");
  form->GZAddBtnClick();
  prompts.ExpectInput("  ");
  form->GZAddBtnClick();
  EXPECT_EQ(form->GZNameBox.Items(), std::vector<std::string>{"规则一"});

  // Saving with no rule shown asks for a name; Cancel saves nothing.
  form->GZNameBox.SetItemIndex(-1);
  form->XLSFieldBox.SetItemIndex(0);
  prompts.ExpectInput(std::nullopt);
  form->GZSaveBtnClick();
  EXPECT_EQ(TIniFile(Path(kImportRuleFile)).ReadSection(kImportRuleSection), std::vector<std::string>{"规则一"});
  prompts.ExpectInput("规则二").ExpectMessage("保存成功");
  form->GZSaveBtnClick();
  EXPECT_EQ(form->GZNameBox.Text(), "规则二");
  EXPECT_EQ(TIniFile(Path(kImportRuleFile)).ReadSection(kImportRuleSection),
            (std::vector<std::string>{"规则一", "规则二"}));
}

TEST_F(DataInRulesTest, TheMergeBoxIsKeptBetweenWindows) {
  EXPECT_TRUE(form->HBChkBox.Checked());  // checked when never saved
  form->HBChkBox.SetChecked(false);
  form->FormClose();
  TDataInFormState again(*dm, main);
  again.FormShow();
  EXPECT_FALSE(again.HBChkBox.Checked());
}

}  // namespace
}  // namespace quillo::dataintest
