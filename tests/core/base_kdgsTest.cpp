// The courier table window's state on a copy of the delivered files with
// three couriers, one of them the default: what it opens and shows, and the
// navigator's add, save and delete with the data module's questions.
#include "core/windows/base_kdgs.h"

#include "core/CourierTableFixture.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo {
namespace {

// Footer reads the text of the grid's first footer cell. Names reads KDGSName from every row of
// the kdgs table.
class BaseKdgsTest : public datamtest::CourierTableTest {
 protected:
  static std::string Footer(const Tbase_kdgsFormState& form) { return form.DBGridEh1.FooterParams(0).Text; }
  std::vector<std::string> Names() const { return Rows("kdgs", "", {"KDGSName"}); }
};

// Constructing the window registers it in windows.base_kdgsForm and opens KDGSQ. FormClose closes
// KDGSQ, and the reference is cleared only when the window is destroyed, which the check after the
// block shows.
TEST_F(BaseKdgsTest, OpensTheCouriersAndMarksTheDefaultOne) {
  {
    Tbase_kdgsFormState form(*dm);
    EXPECT_EQ(windows.base_kdgsForm, &form);
    EXPECT_TRUE(dm->KDGSQ.Active());
    EXPECT_EQ(form.Caption(), "寄件快递物流公司");
    EXPECT_EQ(Footer(form), "合计:3");

    std::vector<TColor> colours;
    const TGridColumn& name = form.DBGridEh1.Layout().Columns[0];
    EXPECT_TRUE(name.ReadOnly);
    // The loop walks every row and asks for the name column's cell params. Only the second of the
    // three couriers, the default one, gets the default colour.
    for (dm->KDGSQ.First(); !dm->KDGSQ.Eof(); dm->KDGSQ.Next()) {
      TCellParams params;
      form.DBGridEh1.OnGetCellParams(name, params);
      colours.push_back(params.Background);
    }
    EXPECT_EQ(colours, (std::vector<TColor>{clWindow, Tbase_kdgsFormState::kDefaultCourierColor, clWindow}));

    const TDBNavPlus& nav = form.DBNavPlus1;
    std::string shown;
    // Only add, delete and save are visible. ConfirmDelete is off because the delete question
    // comes through the prompts, as the last test shows.
    for (int b = nbFirst; b <= nbRefresh; ++b)
      if (nav.ButtonVisible(TNavigateBtn(b))) shown += nav.ButtonCaption(TNavigateBtn(b)) + " ";
    EXPECT_EQ(shown, "增加 删除 保存 ");
    EXPECT_FALSE(nav.ConfirmDelete);

    form.FormClose();
    EXPECT_FALSE(dm->KDGSQ.Active());
  }
  EXPECT_EQ(windows.base_kdgsForm, nullptr);
}

// While the modal window is shown it is the registered one. Clicking BitBtn6 ends it, and
// afterwards the table is closed and the reference cleared.
TEST_F(BaseKdgsTest, ShownModallyItIsFreedWithTheTableClosed) {
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  bool referenced = false;
  dialogs.Expect("Tbase_kdgsForm", {[&](TFormState& f) { referenced = windows.base_kdgsForm == &f; },
                                    ScriptedDialogs::Click("BitBtn6")});
  ShowBaseKdgsForm(*dm);
  EXPECT_TRUE(referenced);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_FALSE(dm->KDGSQ.Active());
  EXPECT_EQ(windows.base_kdgsForm, nullptr);
}

TEST_F(BaseKdgsTest, AddPostsANamedCourierAtOnceAndCancelOrNoNameAddsNothing) {
  Tbase_kdgsFormState form(*dm);
  // Both a cancelled input (nullopt) and an empty name abort the insert with EAbort. The table is
  // left browsing with three rows.
  prompts.ExpectInput(std::nullopt, "快递单公司简称").ExpectInput("", "快递单公司简称");
  EXPECT_THROW(form.DBNavPlus1.BtnClick(nbInsert), EAbort);
  EXPECT_THROW(form.DBNavPlus1.BtnClick(nbInsert), EAbort);
  EXPECT_EQ(dm->KDGSQ.State(), dsBrowse);
  EXPECT_EQ(Footer(form), "合计:3");

  prompts.ExpectInput("韵达快递", "快递单公司简称");
  // A name posts the new courier at once: the table is back in browse and both the footer and the
  // stored rows count four.
  EXPECT_TRUE(form.DBNavPlus1.BtnClick(nbInsert));
  EXPECT_EQ(dm->KDGSQ.State(), dsBrowse);
  EXPECT_EQ(Footer(form), "合计:4");
  EXPECT_EQ(Names().size(), 4u);
}

TEST_F(BaseKdgsTest, ANamelessCourierStaysInEditAndDeleteAsksFirst) {
  Tbase_kdgsFormState form(*dm);
  dm->KDGSQ.First();
  dm->KDGSQ.Edit();
  dm->KDGSQ.FieldByName("KDGSName").SetAsString("");
  prompts.ExpectMessage("公司名称不能为空");
  // Posting with a blank name shows the message and aborts, and the record stays in edit until
  // Cancel.
  EXPECT_THROW(form.DBNavPlus1.BtnClick(nbPost), EAbort);
  EXPECT_EQ(dm->KDGSQ.State(), dsEdit);
  dm->KDGSQ.Cancel();

  // The delete question names the current row, the first courier. IDCANCEL aborts and keeps all
  // three, and IDOK deletes it, leaving the other two.
  prompts.ExpectMessage("是否删除“申通快递”资料", IDCANCEL);
  EXPECT_THROW(form.DBNavPlus1.BtnClick(nbDelete), EAbort);
  EXPECT_EQ(Footer(form), "合计:3");
  prompts.ExpectMessage("是否删除“申通快递”资料", IDOK);
  EXPECT_TRUE(form.DBNavPlus1.BtnClick(nbDelete));
  EXPECT_EQ(Footer(form), "合计:2");
  EXPECT_EQ(Names(), (std::vector<std::string>{"中通快递", "圆通快递"}));
}

}  // namespace
}  // namespace quillo
