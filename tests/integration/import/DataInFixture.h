#pragma once
// The import window over a temporary program folder: its form on the real
// data module, a frozen clock, and helpers that write the files a seller
// would import.
#include <memory>
#include <string>
#include <vector>

#include "core/DataModuleFixture.h"
#include "integration/import/DataInForm.h"
#include "platform/text/DateTime.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/text/TextCodec.h"

namespace quillo::dataintest {

class DataInTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    main.FKBox.SetItems({"在线支付", "货到付款"});
    main.FKBox.SetItemIndex(1);
    form = std::make_unique<TDataInFormState>(*dm, main);
  }
  void TearDown() override {
    EXPECT_TRUE(dialogs.AllAnswered());
    form.reset();
    DataModuleTest::TearDown();
  }

  // A comma-separated file in GBK with CR LF line ends.
  std::string WriteCsv(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string path = Path(name);
    testing::WriteFile(path, Utf8ToGbk(text));
    return path;
  }

  std::vector<std::string> Log(const TMemoState& memo) const { return memo.Lines().ToVector(); }

  // Chooses the workbook as the seller does: 选择, the file, the first sheet.
  void ChooseWorkbook(const std::string& file) {
    dialogs.Expect(TFileDialogKind::Open, file);
    form->B1SelFileBtnClick();
  }

  // A rule of the given rows, made and saved through the window.
  void MakeRule(const std::string& name, const std::vector<TImportRuleRow>& rows) {
    prompts.ExpectInput(name);
    form->GZAddBtnClick();
    for (const TImportRuleRow& row : rows) {
      form->XLSFieldBox.SetItemIndex(IndexOf(form->XLSFieldBox, row.Column));
      form->SysFieldBox.SetItemIndex(IndexOf(form->SysFieldBox, row.Target));
      form->AddGZBtnClick();
    }
  }

  static int IndexOf(const TListViewState& list, const std::string& caption) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Items()[size_t(i)].Caption == caption) return i;
    ADD_FAILURE() << "no " << caption << " in " << list.Name();
    return -1;
  }

  ScriptedFileDialogs dialogs;
  ScopedPort<FileDialogPort> dialogPort{dialogs};
  ScopedClock clock{EncodeDate(2026, 12, 13) + 0.5};
  std::unique_ptr<TDataInFormState> form;
};

}  // namespace quillo::dataintest
