// The grid widget offscreen, as a person uses it: ticking, titles, frozen
// columns while scrolling, the footer after a post, the current row both
// ways, column changes written back, a suspended loop, copying, Enter as
// Tab, pick lists and finding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/grid/ColumnWidthScale.h"
#include "app/grid/DBGridEh.h"
#include "app/grid/DataSetTableModel.h"
#include "app/grid/GridDelegate.h"
#include "app/grid/GridFindDialog.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/testing/ScriptedPrompts.h"
#include "app/GridTestSupport.h"

namespace quillo::testing {
namespace {

class DBGridEhTest : public ::testing::Test {
 protected:
  void Show(int width = 700) {
    view.Bind(orders.grid);
    view.resize(width, 400);
    view.show();
    QApplication::processEvents();
  }
  TDataSet& ds() { return *orders.table; }
  // The centre of a cell's check box, in the view's viewport.
  QPoint CheckPoint(QTableView& v, int row, int column) {
    QStyleOptionViewItem option;
    option.initFrom(&v);
    option.rect = v.visualRect(v.model()->index(row, column));
    return TGridDelegate::CheckRect(option, &v).center();
  }
  // The stored value of a field of the order with that number, read afresh.
  Variant Stored(int bh, const char* field) {
    auto t = MakeTable(orders.table->DatabaseName(), "fhm", "Check");
    t->Open();
    Variant v = t->Lookup("BH", bh, field);
    t->Close();
    return v;
  }

  GridOrders orders{300};
  TDBGridEh view;
};

TEST_F(DBGridEhTest, TickingACheckBoxEditsTheRecordAndLeavingTheRowPostsIt) {
  orders.grid.EditLayout([](TGridLayout& l) { l.RowSelect = true; });  // ticking works outside edit mode
  Show();
  QTableView& frozen = *view.FrozenView();  // 选择 is a frozen column: the overlay takes the click
  const int bh = view.model()->index(2, 1).data().toInt();
  const bool was = view.model()->index(2, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  QTest::mouseClick(frozen.viewport(), Qt::LeftButton, {}, CheckPoint(frozen, 2, 0));
  EXPECT_EQ(ds().State(), dsEdit);
  EXPECT_EQ(ds().FieldByName("BH").AsInteger(), bh);
  EXPECT_EQ(ds().FieldByName("SEL").AsBoolean(), !was);
  EXPECT_EQ(Stored(bh, "SEL").ToBool(), was);  // not yet written
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(6, 5)).center());
  EXPECT_EQ(ds().State(), dsBrowse);
  EXPECT_EQ(ds().FieldByName("BH").AsInteger(), view.model()->index(6, 1).data().toInt());
  EXPECT_EQ(Stored(bh, "SEL").ToBool(), !was);

  // A read-only grid ticks nothing.
  orders.grid.EditLayout([](TGridLayout& l) { l.ReadOnly = true; });
  QTest::mouseClick(frozen.viewport(), Qt::LeftButton, {}, CheckPoint(frozen, 3, 0));
  EXPECT_EQ(ds().State(), dsBrowse);
}

TEST_F(DBGridEhTest, TitleClickGivesTheFieldAndDoubleClickComesOutsideEditing) {
  std::vector<std::string> heard;
  orders.grid.OnTitleClick = [&](const std::string& field) { heard.push_back(field); };
  int doubles = 0;
  orders.grid.OnDblClick = [&] { ++doubles; };
  Show();
  QSignalSpy titles(&view, &TDBGridEh::titleClicked);
  QHeaderView* header = view.horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
  ASSERT_EQ(titles.count(), 1);
  EXPECT_EQ(titles.at(0).at(0).toString(), "SJE");
  EXPECT_EQ(heard, std::vector<std::string>{"SJE"});
  EXPECT_EQ(ds().State(), dsBrowse);  // no column selection, no move

  const QPoint cell = view.visualRect(view.model()->index(4, 5)).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);  // a double click comes after a press
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(doubles, 1);
}

TEST_F(DBGridEhTest, FrozenColumnsStayWhenScrollingAndTheFooterFollowsBoth) {
  Show(480);
  QScrollBar* sideways = view.horizontalScrollBar();
  ASSERT_GT(sideways->maximum(), 0);
  QTableView& frozen = *view.FrozenView();
  ASSERT_TRUE(frozen.isVisible());
  for (int c : {0, 1, 2}) EXPECT_FALSE(frozen.isColumnHidden(c));
  EXPECT_TRUE(frozen.isColumnHidden(3));
  const QRect frozenBefore = frozen.geometry();
  const QRect nameFooter = view.FooterCellRect(2);
  const QRect amountFooter = view.FooterCellRect(3);
  sideways->setValue(sideways->maximum());
  QApplication::processEvents();
  EXPECT_EQ(frozen.geometry(), frozenBefore);
  EXPECT_EQ(frozen.visualRect(frozen.model()->index(0, 2)).x(), view.columnWidth(0) + view.columnWidth(1));
  EXPECT_EQ(view.FooterCellRect(2), nameFooter);              // the frozen footer stays
  EXPECT_EQ(view.FooterCellRect(3).x(), amountFooter.x() - sideways->value());  // the others scroll
  // The rows scroll together up and down.
  view.verticalScrollBar()->setValue(50);
  EXPECT_EQ(frozen.verticalScrollBar()->value(), 50);
  // The current cell of a scrolling column is brought out from under the frozen ones.
  view.setCurrentIndex(view.model()->index(60, 3));
  EXPECT_GE(view.visualRect(view.model()->index(60, 3)).left(), view.FrozenWidth());
}

TEST_F(DBGridEhTest, TheFooterFollowsAPostAndTheCurrentRowFollowsTheCursorBothWays) {
  orders.grid.EditLayout([](TGridLayout& l) { l.RowSelect = false; });
  Show();
  const double before = orders.grid.FooterSum("SJE");
  ds().Next();
  ds().Next();
  EXPECT_EQ(view.currentIndex().row(), 2);
  const double old = ds().FieldByName("SJE").AsFloat();
  const int passes = orders.grid.FooterPasses();
  ASSERT_TRUE(view.model()->setData(view.model()->index(2, 3), "1000"));
  EXPECT_EQ(orders.grid.FooterSum("SJE"), before);  // not before the post
  view.setCurrentIndex(view.model()->index(7, 3));
  EXPECT_EQ(ds().RecNo(), 8);
  EXPECT_DOUBLE_EQ(orders.grid.FooterSum("SJE"), before - old + 1000);
  EXPECT_EQ(orders.grid.FooterPasses(), passes);  // the post moved the sum, no pass
  EXPECT_EQ(orders.grid.FooterParams(3).Text, QString::number(before - old + 1000, 'f', 2).toStdString());
  ds().Last();
  EXPECT_EQ(view.currentIndex().row(), view.model()->rowCount() - 1);
  EXPECT_EQ(view.currentIndex().column(), 3);
}

TEST_F(DBGridEhTest, ResizesAndMovesGoIntoTheLayout) {
  Show();
  // Layout widths are the original font's pixels: shown scaled to this font.
  const double scale = ColumnWidthScale(view.fontMetrics());
  EXPECT_GE(scale, 1.0);
  EXPECT_EQ(view.columnWidth(2), ShownColumnWidth(orders.grid.Layout().Columns[2].Width, scale));
  const int dragged = ShownColumnWidth(123, scale);
  view.horizontalHeader()->resizeSection(5, dragged);
  EXPECT_EQ(orders.grid.Layout().Columns[5].Width, 123);
  view.horizontalHeader()->moveSection(6, 4);
  const auto& columns = orders.grid.Layout().Columns;
  EXPECT_EQ(columns[4].FieldName, "SSPName");
  EXPECT_EQ(columns[5].FieldName, "SYF");
  EXPECT_EQ(columns[6].FieldName, "SJJDate");
  EXPECT_EQ(view.model()->headerData(4, Qt::Horizontal).toString(), "内件详情");
  for (int c = 0; c < view.model()->columnCount(); ++c) EXPECT_EQ(view.horizontalHeader()->visualIndex(c), c);
  EXPECT_TRUE(view.isColumnHidden(5));  // 总运费 stays hidden at its new place
  EXPECT_EQ(view.columnWidth(6), dragged);
}

TEST(ColumnWidthScale, ALargerFontWidensTheColumnsAndTheOriginalsKeepsThem) {
  QFont small("WenQuanYi Micro Hei");
  small.setPixelSize(8);
  EXPECT_DOUBLE_EQ(ColumnWidthScale(QFontMetrics(small)), 1.0);
  QFont large("WenQuanYi Micro Hei");
  large.setPixelSize(16);
  const double scale = ColumnWidthScale(QFontMetrics(large));
  EXPECT_GT(scale, 1.2);
  // A width taken back from the screen is the layout's own, whatever the scale.
  for (int width : {1, 40, 80, 123, 300}) EXPECT_EQ(LayoutColumnWidth(ShownColumnWidth(width, scale), scale), width);
}

TEST_F(DBGridEhTest, FittedColumnsFillTheWidthAndThePopupOpensOnTheRowClicked) {
  orders.grid.EditLayout([](TGridLayout& l) {
    l.FitToWidth = true;
    l.FrozenCols = 0;
  });
  Show(900);
  int total = 0;
  for (int c : orders.grid.Layout().VisibleColumns()) total += view.columnWidth(c);
  EXPECT_EQ(total, view.viewport()->width());
  EXPECT_EQ(orders.grid.Layout().Columns[2].Width, 80);  // the layout keeps its own widths
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

  QMenu menu;
  view.SetPopupMenu(&menu);
  QSignalSpy opened(&view, &TDBGridEh::popupAboutToShow);
  QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
  const QPoint at = view.visualRect(view.model()->index(5, 2)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(ds().RecNo(), 6);
}

TEST_F(DBGridEhTest, ASuspendedLoopOfPostsRefreshesOnce) {
  Show();
  int refreshes = 0;
  QObject::connect(view.model(), &QAbstractItemModel::dataChanged, [&] { ++refreshes; });
  QObject::connect(view.model(), &QAbstractItemModel::modelReset, [&] { ++refreshes; });
  const int passes = orders.grid.FooterPasses();
  view.BeginUpdate();
  for (ds().First(); !ds().Eof(); ds().Next()) {
    ds().Edit();
    ds().FieldByName("SJE").SetAsFloat(1);
    ds().Post();
  }
  ds().First();
  view.EndUpdate();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(orders.grid.FooterPasses(), passes + 1);
  EXPECT_EQ(orders.grid.FooterSum("SJE"), view.model()->rowCount());
}

TEST_F(DBGridEhTest, CopyEnterAsTabPickListAndFind) {
  orders.grid.EditLayout([](TGridLayout& l) {
    l.RowSelect = false;
    l.EnterAsTab = true;
    l.FindDialog = true;
  });
  Show();
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> installed(clipboard);
  view.setCurrentIndex(view.model()->index(1, 3));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard.AsText(), view.model()->index(1, 3).data().toString().toStdString());

  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(view.currentIndex(), view.model()->index(1, 5));  // 总运费 is hidden: skipped
  view.setCurrentIndex(view.model()->index(1, 7));
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(view.currentIndex().row(), 2);
  EXPECT_EQ(ds().RecNo(), 3);

  // The courier column edits through its pick list.
  const QModelIndex courier = view.model()->index(2, 7);
  view.setCurrentIndex(courier);
  view.edit(courier);
  auto* combo = view.findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->findText("圆通"), 2);
  combo->setCurrentIndex(combo->findText("圆通"));
  QTest::keyClick(combo, Qt::Key_Return);  // the last column: on to the next row, which posts
  EXPECT_EQ(view.currentIndex().row(), 3);
  EXPECT_EQ(ds().RecNo(), 4);
  EXPECT_EQ(view.model()->index(2, 7).data().toString(), "圆通");

  // A frozen column edits in the overlay, where the editor can be seen.
  view.setCurrentIndex(view.model()->index(5, 2));
  const int bh = view.model()->index(5, 1).data().toInt();
  view.edit(view.model()->index(5, 2));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(view.FrozenView()->isAncestorOf(editor));
  editor->setText("新名字");
  QTest::keyClick(editor, Qt::Key_Tab);  // on to the next row, which posts
  EXPECT_EQ(Stored(bh, "SName").ToString(), "新名字");

  const QString wanted = view.model()->index(40, 2).data().toString();
  view.setCurrentIndex(view.model()->index(30, 2));
  EXPECT_TRUE(view.FindNext(wanted, 2, true));
  EXPECT_EQ(view.currentIndex().row(), 40);
  EXPECT_EQ(ds().FieldByName("SName").AsString(), wanted.toStdString());
  EXPECT_FALSE(view.FindNext("没有这个", -1, false));
  EXPECT_EQ(view.currentIndex().row(), 40);

  // The dialog looks in the column it offers and says when nothing is found.
  TGridFindDialog dialog(view);
  EXPECT_EQ(dialog.ColumnBox()->currentData().toInt(), 2);  // the current column
  dialog.TextEdit()->setText("没有这个");
  ScriptedPrompts prompts;
  prompts.ExpectMessage("找不到“没有这个”");
  PromptPort* previous = SetPromptPort(&prompts);
  dialog.FindNextClick();
  SetPromptPort(previous);
  EXPECT_TRUE(prompts.AllAnswered());
}

}  // namespace
}  // namespace quillo::testing
