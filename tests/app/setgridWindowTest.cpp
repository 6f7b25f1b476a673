// The column-layout dialog offscreen through the real dialog port: its
// widgets, a click on a row showing it in the edits, a typed title renaming
// the row at once, letters kept out of the width, and OK writing the grid.
#include "app/ui/setgrid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "core/windows/setgrid.h"

namespace quillo {
namespace {

using apptest::WhenShown;

TEST(SetgridWindow, EveryControlHasItsWidget) {
  TsetgridFormState form;
  TsetgridForm window(form);
  EXPECT_EQ(TFormBinder::CheckWidgets(form, window), std::vector<std::string>{});
}

TEST(SetgridWindow, ClickTypeAndOkThroughTheWidgets) {
  QtDialogs dialogs;
  RegisterProgramWindows(dialogs);
  ScopedPort<DialogPort> port(dialogs);
  TDBGridState grid(nullptr, "DBGridEh1");
  grid.AddColumn("BH", "编号", 50);
  grid.AddColumn("SName", "姓名", 80);
  grid.AddColumn("SJE", "销售金额", 90);

  QString firstTitle, listTitle, width, headers;
  WhenShown<QDialog>([&](QDialog* window) {
    auto* list = window->findChild<QTableWidget*>("ListView1");
    auto* show = window->findChild<QLineEdit*>("ShowEdit");
    auto* widthEdit = window->findChild<QLineEdit*>("WidthEdit");
    for (int i = 0; i < list->columnCount(); ++i) headers += list->horizontalHeaderItem(i)->text() + " ";
    firstTitle = show->text();
    list->item(0, 0)->setCheckState(Qt::Unchecked);  // the check box of the first row
    const QRect cell = list->visualItemRect(list->item(1, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    show->selectAll();
    QTest::keyClicks(show, "Buyer");
    listTitle = list->item(1, 2)->text();
    widthEdit->selectAll();
    QTest::keyClicks(widthEdit, "1x2-0");
    width = widthEdit->text();
    window->findChild<QCheckBox*>("ReadCB")->click();
    window->findChild<QPushButton*>("LbButton1")->click();
  });
  SetDbGrid(grid);
  EXPECT_EQ(headers, "是否显示 表格列名称 显示列名称 宽度 只读 ");
  EXPECT_EQ(firstTitle, "编号");
  EXPECT_EQ(listTitle, "Buyer");
  EXPECT_EQ(width, "120");
  const TGridLayout& l = grid.Layout();
  EXPECT_FALSE(l.Columns[0].Visible);
  EXPECT_EQ(l.Columns[1].Title, "Buyer");
  EXPECT_EQ(l.Columns[1].Width, 120);
  EXPECT_TRUE(l.Columns[1].ReadOnly);
  EXPECT_EQ(l.Columns[2].Title, "销售金额");
}

}  // namespace
}  // namespace quillo
