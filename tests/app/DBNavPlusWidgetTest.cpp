// The navigator widget over its state: captions, hidden and enabled buttons
// follow the state, and a press acts on the dataset through the guard.
#include "app/grid/DBNavPlusWidget.h"

#include <gtest/gtest.h>

#include "core/state/ProgramNavigator.h"
#include "platform/ArrayDataSet.h"
#include "platform/data/DataSource.h"

namespace quillo {
namespace {

TEST(DBNavPlusWidget, ShowsItsStateAndPressesActOnTheDataSet) {
  testing::TArrayDataSet ds({{"ID", ftInteger}});
  TDataSource source;
  source.SetDataSet(&ds);
  TDBNavPlus nav(nullptr, "DBNavPlus1");
  SetUpProgramNavigator(nav, &source, {nbFirst, nbPrior, nbNext, nbLast, nbPost, nbCancel});
  TDBNavPlusWidget widget;
  widget.Bind(nav);
  EXPECT_EQ(widget.objectName(), "DBNavPlus1");
  EXPECT_EQ(widget.Button(nbFirst)->text(), "首单");
  EXPECT_EQ(widget.Button(nbRefresh)->text(), "刷新");
  EXPECT_TRUE(widget.Button(nbInsert)->isHidden());
  EXPECT_FALSE(widget.Button(nbNext)->isEnabled());  // closed

  ds.Open();
  for (int i = 1; i <= 3; ++i) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(i);
    ds.Post();
  }
  ds.First();
  EXPECT_FALSE(widget.Button(nbPrior)->isEnabled());
  EXPECT_TRUE(widget.Button(nbNext)->isEnabled());
  widget.Button(nbLast)->click();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  EXPECT_FALSE(widget.Button(nbNext)->isEnabled());

  // An aborting before-action ends silently: no message box, nothing moved.
  nav.BeforeAction = [](TNavigateBtn) { Abort(); };
  widget.Button(nbFirst)->click();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);

  nav.SetShowCaption(false);
  nav.SetCaptions(nav.Captions());
  EXPECT_EQ(widget.Button(nbFirst)->text(), "");
  EXPECT_FALSE(widget.Glyph(nbFirst).isNull());
}

}  // namespace
}  // namespace quillo
