// The table model over a dataset, differentially: every cell's text, check
// state and colours equal a walk of the dataset, on a filtered,
// index-ordered table, also after posts, deletes and a requery; reading the
// cells moves no cursor.
#include <gtest/gtest.h>

#include <QBrush>

#include "app/grid/DataSetTableModel.h"
#include "app/grid/GridColors.h"
#include "platform/testing/ScriptedPrompts.h"
#include "app/GridTestSupport.h"

namespace quillo::testing {
namespace {

struct CellView {
  QString text;
  QVariant check;
  QVariant background;
  QVariant font;
  bool operator==(const CellView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CellView& c) {
  return out << c.text.toStdString() << " check " << c.check.toInt() << " bg "
             << (c.background.isValid() ? c.background.value<QBrush>().color().name().toStdString() : "-");
}

// What the model shows, cell by cell.
std::vector<std::vector<CellView>> ModelCells(const TDataSetTableModel& model) {
  std::vector<std::vector<CellView>> rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < model.columnCount(); ++c) {
      const QModelIndex i = model.index(r, c);
      row.push_back({i.data(Qt::DisplayRole).toString(), i.data(Qt::CheckStateRole), i.data(Qt::BackgroundRole),
                     i.data(Qt::ForegroundRole)});
    }
  }
  return rows;
}

// The same from a walk of the dataset, the model kept out of it.
std::vector<std::vector<CellView>> WalkCells(GridOrders& o) {
  std::vector<std::vector<CellView>> rows;
  TDataSet& ds = *o.table;
  ds.DisableControls();
  const TBookmark at = ds.GetBookmark();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    auto& row = rows.emplace_back();
    for (const TGridColumn& c : o.grid.Layout().Columns) {
      TField& f = ds.FieldByName(c.FieldName);
      CellView cell;
      if (!c.Visible) {  // never drawn: the model reads nothing for it
        row.push_back(cell);
        continue;
      }
      if (f.DataType() == ftBoolean) {
        cell.check = f.AsBoolean() ? Qt::Checked : Qt::Unchecked;
      } else {
        cell.text = QString::fromStdString(CellText(c, f));
        if (f.IsBlob()) cell.text.replace("\r\n", " ");
      }
      TCellParams p;
      o.Colour(p);
      if (p.Background != clDefault) cell.background = QBrush(ToQColor(p.Background));
      if (p.FontColor != clDefault) cell.font = QBrush(ToQColor(p.FontColor));
      row.push_back(cell);
    }
  }
  if (!at.empty()) ds.GotoBookmark(at);
  ds.EnableControls();
  return rows;
}

void ExpectSameCells(GridOrders& o, const TDataSetTableModel& model, const char* when) {
  SCOPED_TRACE(when);
  TDataSet& ds = *o.table;
  const int recNo = ds.RecNo();
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  const auto shown = ModelCells(model);
  EXPECT_EQ(ds.RecNo(), recNo);  // the model moved no cursor
  EXPECT_EQ(scrolls, 0);
  ds.AfterScroll = nullptr;
  const auto walked = WalkCells(o);
  ASSERT_EQ(shown.size(), walked.size());
  for (size_t r = 0; r < shown.size(); ++r)
    for (size_t c = 0; c < shown[r].size(); ++c) ASSERT_EQ(shown[r][c], walked[r][c]) << "row " << r << " column " << c;
  EXPECT_EQ(model.CurrentRow(), ds.IsEmpty() ? -1 : ds.RecNo() - 1);
}

TEST(DataSetTableModel, EveryCellEqualsAWalkOfTheDataSetThroughWritesAndARequery) {
  GridOrders o(320);
  TDataSetTableModel model(o.grid);
  TDataSet& ds = *o.table;
  ASSERT_EQ(model.rowCount(), 240);
  ds.MoveBy(17);
  ModelCells(model);
  const int reads = model.Reads();
  ModelCells(model);
  EXPECT_EQ(model.Reads(), reads);  // a second look comes from the cache
  ExpectSameCells(o, model, "opened");
  // A hidden column shown: its cells are read then.
  o.grid.EditLayout([](TGridLayout& l) { l.Columns[4].Visible = true; });
  ExpectSameCells(o, model, "a hidden column shown");
  o.grid.EditLayout([](TGridLayout& l) { l.Columns[4].Visible = false; });

  // Posts through the dataset: an amount (a colour changes), a name (the row moves in the index), a tick.
  ds.Edit();
  ds.FieldByName("SJE").SetAsFloat(999);
  ds.Post();
  ds.MoveBy(40);
  ds.Edit();
  ds.FieldByName("SName").SetAsString("阿" + ds.FieldByName("SName").AsString());
  ds.FieldByName("SEL").SetAsBoolean(!ds.FieldByName("SEL").AsBoolean());
  ds.Post();
  ExpectSameCells(o, model, "after posts");

  // A record being edited shows its typed values before the post.
  ds.Edit();
  ds.FieldByName("SYF").SetAsFloat(12345);
  ds.FieldByName("SName").SetAsString("正在编辑");
  EXPECT_EQ(model.index(model.CurrentRow(), 2).data().toString(), "正在编辑");
  ds.Cancel();

  for (int i = 0; i < 3; ++i) ds.Delete();
  ds.Last();
  ds.Delete();
  EXPECT_EQ(model.rowCount(), 236);
  ExpectSameCells(o, model, "after deletes");

  ds.SetFilter("KIND='A' AND SJE > 100");
  ExpectSameCells(o, model, "after a requery");
  ds.Close();
  EXPECT_EQ(model.rowCount(), 0);
  o.table->SetIndexName("BH_Index");
  ds.Open();
  ExpectSameCells(o, model, "reopened in another order");
}

TEST(DataSetTableModel, EditingCellsWritesTheRecordAndPostsWhenTheRowIsLeft) {
  GridOrders o(40);
  o.grid.EditLayout([](TGridLayout& l) { l.RowSelect = false; });
  TDataSetTableModel model(o.grid);
  TDataSet& ds = *o.table;
  const QModelIndex name = model.index(4, 2);
  ASSERT_TRUE(model.flags(name) & Qt::ItemIsEditable);
  ASSERT_TRUE(model.flags(model.index(4, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(model.setData(name, "王五"));
  EXPECT_EQ(ds.State(), dsEdit);
  EXPECT_EQ(model.CurrentRow(), 4);
  EXPECT_TRUE(model.setData(model.index(4, 3), "77.5"));
  EXPECT_EQ(model.index(4, 3).data().toString(), "77.50");
  // Leaving the row posts it; the row shows the stored values.
  model.MoveToRow(9);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(o.grid.FooterParams(2).Text, "合计:30 条");
  bool found = false;
  for (int r = 0; r < model.rowCount(); ++r)
    if (model.index(r, 2).data().toString() == "王五") found = model.index(r, 3).data().toString() == "77.50";
  EXPECT_TRUE(found);
  // A value the field refuses is not taken; the person is told why.
  ScriptedPrompts prompts;
  prompts.ExpectMessage("“abc”不是有效的数字");
  {
    auto previous = SetPromptPort(&prompts);
    EXPECT_FALSE(model.setData(model.index(9, 3), "abc"));
    SetPromptPort(previous);
  }
  EXPECT_TRUE(prompts.AllAnswered());
  ds.Cancel();
  // Read-only columns and a read-only grid take nothing.
  o.grid.EditLayout([](TGridLayout& l) { l.Columns[2].ReadOnly = true; });
  EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
  o.grid.EditLayout([](TGridLayout& l) { l.ReadOnly = true; });
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
}

}  // namespace
}  // namespace quillo::testing
