// The courier table window offscreen, through the real dialog port, on a
// copy of the delivered files with three couriers, one the default: every
// control has its widget, the footer counts, the default row is coloured,
// and the navigator's buttons add and delete with the data module's prompts.
#include "app/ui/base_kdgs.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DBNavPlusWidget.h"
#include "app/grid/DataSetTableModel.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/CourierTableFixture.h"
#include "core/windows/base_kdgs.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// Uses the courier table fixture (three couriers, one of them the default) and registers the
// program windows with the real dialog port.
class BaseKdgsWindowTest : public datamtest::CourierTableTest {
 protected:
  BaseKdgsWindowTest() { RegisterProgramWindows(dialogs); }
  QtDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
};

TEST_F(BaseKdgsWindowTest, EveryControlHasItsWidget) {
  Tbase_kdgsFormState form(*dm);
  Tbase_kdgsForm window;
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
}

TEST_F(BaseKdgsWindowTest, ShowsTheCouriersAndAddsAndDeletesWithTheNavigator) {
  std::string title, banner, footerBefore, footerAfterAdd, footerAfterCancel;
  QColor defaultRow, otherRow;
  std::vector<bool> shownButtons;
  QString insertCaption;
  WhenShown<QDialog>([&](QDialog* window) {
    title = window->windowTitle().toStdString();
    banner = window->findChild<QLabel*>("BannerLabel")->text().toStdString();
    auto* grid = window->findChild<TDBGridEh*>("DBGridEh1");
    auto* nav = window->findChild<TDBNavPlusWidget*>("DBNavPlus1");
    // Reads the background colour of column 0 in the given row; row 1 is the default courier.
    const auto background = [grid](int row) {
      return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    otherRow = background(0);
    defaultRow = background(1);
    // Records, for each navigator button from nbFirst to nbRefresh, whether it is shown; only
    // three of the ten are.
    for (int b = nbFirst; b <= nbRefresh; ++b) shownButtons.push_back(!nav->Button(TNavigateBtn(b))->isHidden());
    insertCaption = nav->Button(nbInsert)->text();
    footerBefore = grid->State()->FooterParams(0).Text;

    // Answering the name prompt with 韵达快递 adds a row, so the footer goes from 3 to 4.
    prompts.ExpectInput("韵达快递", "快递单公司简称");
    nav->Button(nbInsert)->click();
    footerAfterAdd = grid->State()->FooterParams(0).Text;
    // std::nullopt cancels the prompt, and no row is added.
    prompts.ExpectInput(std::nullopt, "快递单公司简称");
    nav->Button(nbInsert)->click();  // Cancel: the guard ends it silently
    // Answering the delete question with IDCANCEL keeps the row, so the footer stays at 4.
    prompts.ExpectMessage("是否删除“韵达快递”资料", IDCANCEL);
    nav->Button(nbDelete)->click();
    footerAfterCancel = grid->State()->FooterParams(0).Text;
    window->findChild<QPushButton*>("BitBtn6")->click();
  });
  ShowBaseKdgsForm(*dm);
  EXPECT_EQ(title, "寄件快递物流公司");
  EXPECT_EQ(banner, "基础资料-寄件快递物流定义，并非快递模板。");
  EXPECT_NE(defaultRow, otherRow);
  EXPECT_EQ(shownButtons, (std::vector<bool>{false, false, false, false, true, true, false, true, false, false}));
  EXPECT_EQ(insertCaption, "增加");
  EXPECT_EQ(footerBefore, "合计:3");
  EXPECT_EQ(footerAfterAdd, "合计:4");
  EXPECT_EQ(footerAfterCancel, "合计:4");
  // The added courier is stored with BZ set to "N".
  EXPECT_EQ(Rows("kdgs", "KDGSName='韵达快递'", {"BZ"}), std::vector<std::string>{"N"});
  // After the window closes, KDGSQ is closed and the window reference is cleared.
  EXPECT_FALSE(dm->KDGSQ.Active());
  EXPECT_EQ(windows.base_kdgsForm, nullptr);
}

}  // namespace
}  // namespace quillo
