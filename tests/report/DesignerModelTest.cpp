/*
 * Tests TDesignerModel's edits of a report template and the dictionary tree and expression check.
 * An object is addressed by a TObjectRef of band and index, where band -1 means the template's own
 * objects. Each edit is one undo step, or one step for everything between BeginEdit and EndEdit,
 * and a new edit drops the redo steps. Hit tests turn millimetre page positions into objects,
 * bands and handles whose size depends on the zoom, while objects in bands keep band-relative
 * positions. Restriction bits remove commands and block the edits behind them.
 */
#include "report/DesignerModel.h"

#include <gtest/gtest.h>

#include "dbengine/dataset/MemoryDataSet.h"
#include "report/DictionaryTree.h"
#include "report/ReportDataSet.h"
#include "report/ReportTestSupport.h"

namespace quillo {
namespace {

using reporttest::Text;

// A rectangle in millimetres, compared field by field.
struct Box {
  double x, y, w, h;
};

// Collects only the template's own objects, not those inside bands.
std::vector<Box> Boxes(const TReportTemplate& t) {
  std::vector<Box> boxes;
  for (const auto& o : t.objects) boxes.push_back({o.x, o.y, o.w, o.h});
  return boxes;
}

// Compares in order, naming the failing index through SCOPED_TRACE.
void ExpectBoxes(const TDesignerModel& model, const std::vector<Box>& expected) {
  const std::vector<Box> boxes = Boxes(model.Template());
  ASSERT_EQ(boxes.size(), expected.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(boxes[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(boxes[i].y, expected[i].y);
    EXPECT_DOUBLE_EQ(boxes[i].w, expected[i].w);
    EXPECT_DOUBLE_EQ(boxes[i].h, expected[i].h);
  }
}

TEST(DesignerModelTest, EditsStepThroughUndoAndRedo) {
  TReportTemplate t;
  t.objects = {Text("Memo1", 50, 40, 20, 5, "a"), Text("Memo2", 30, 60, 25, 5, "b")};
  TDesignerModel model(t);
  EXPECT_FALSE(model.Modified());

  // A new text object gets the default size 30 by 6 and the next free name, Memo3.
  const TObjectRef added = model.AddObject(TObjectKind::Text, 10, 20);
  EXPECT_EQ(model.Template().objects.back().name, "Memo3");
  EXPECT_TRUE(model.Modified());
  ExpectBoxes(model, {{50, 40, 20, 5}, {30, 60, 25, 5}, {10, 20, 30, 6}});

  // The added object is the one selected, so each 0.1 step moves it: 10 becomes 10.3.
  for (int i = 0; i < 3; ++i) model.MoveSelection(0.1, 0);  // three presses of the right arrow
  ExpectBoxes(model, {{50, 40, 20, 5}, {30, 60, 25, 5}, {10.3, 20, 30, 6}});

  // The bottom-right handle grows the size by the drag: 30 + 5 = 35 and 6 + 2 = 8.
  model.Resize(added, TDesignHandle::BottomRight, 5, 2);
  ExpectBoxes(model, {{50, 40, 20, 5}, {30, 60, 25, 5}, {10.3, 20, 35, 8}});

  model.Select({-1, 0});
  model.Select({-1, 1}, true);
  model.Select(added, true);
  // All three take x = 50, the left edge of the first selected object, not the leftmost one (which
  // was at 10.3).
  model.Align(TDesignAlign::Left);
  ExpectBoxes(model, {{50, 40, 20, 5}, {50, 60, 25, 5}, {50, 20, 35, 8}});

  model.Select({-1, 1});
  // Deleting index 1 moves the later object down to index 1.
  model.DeleteSelection();
  ExpectBoxes(model, {{50, 40, 20, 5}, {50, 20, 35, 8}});

  model.Undo();
  ExpectBoxes(model, {{50, 40, 20, 5}, {50, 60, 25, 5}, {50, 20, 35, 8}});
  model.Undo();  // the alignment was one step
  // A second undo returns to the state before the alignment.
  ExpectBoxes(model, {{50, 40, 20, 5}, {30, 60, 25, 5}, {10.3, 20, 35, 8}});
  model.Redo();
  ExpectBoxes(model, {{50, 40, 20, 5}, {50, 60, 25, 5}, {50, 20, 35, 8}});
  EXPECT_TRUE(model.CanRedo());
  model.MoveSelection(1, 0);  // a new edit drops what could be redone
  EXPECT_FALSE(model.CanRedo());
}

TEST(DesignerModelTest, ADragIsOneStepAndSizesStayPositive) {
  TReportTemplate t;
  t.objects = {Text("Memo1", 10, 10, 20, 5, "a")};
  TDesignerModel model(t);
  model.Select({-1, 0});
  // The ten moves between BeginEdit and EndEdit form one step: x goes from 10 to 20, and one undo
  // brings back 10.
  model.BeginEdit();
  for (int i = 0; i < 10; ++i) model.MoveSelection(1, 0);
  model.EndEdit();
  EXPECT_DOUBLE_EQ(model.Template().objects[0].x, 20);
  model.Undo();
  EXPECT_DOUBLE_EQ(model.Template().objects[0].x, 10);
  // Nothing is left to undo, so the grouped drag was the only step recorded.
  EXPECT_FALSE(model.CanUndo());

  // The right edge sits at 10 + 20 = 30. Dragging the left handle 30 mm to the right would pass
  // it, so the width stops at 0.5 and x becomes 29.5, keeping the right edge at 30.
  model.Resize({-1, 0}, TDesignHandle::Left, 30, 0);  // dragged past the right edge
  EXPECT_DOUBLE_EQ(model.Template().objects[0].w, 0.5);
  EXPECT_DOUBLE_EQ(model.Template().objects[0].x + 0.5, 30);

  // The pasted copy takes the next free name and becomes the only selected object.
  model.Copy();
  model.Paste();
  ASSERT_EQ(model.Template().objects.size(), 2u);
  EXPECT_EQ(model.Template().objects[1].name, "Memo2");
  EXPECT_EQ(model.Selection(), (std::vector<TObjectRef>{{-1, 1}}));

  model.Select({-1, 0}, true);
  // Both selected objects end with the same width.
  model.SameSize(TDesignSize::Both);
  EXPECT_EQ(model.Template().objects[0].w, model.Template().objects[1].w);
}

TEST(DesignerModelTest, HitsHandlesAtTheirScreenSizeAndBandObjectsAtTheirBand) {
  TReportTemplate t;
  t.page.marginLeft = 10;
  t.page.marginTop = 10;
  TReportBand title = reporttest::Band(btReportTitle, "Band1", 20);
  TReportBand data = reporttest::Band(btMasterData, "Band2", 8, {Text("Memo2", 5, 1, 30, 5, "[x]")});
  t.bands = {title, data};
  t.objects = {Text("Memo1", 100, 100, 40, 10, "a")};
  TDesignerModel model(t);

  // Memo2 sits at band x 5, y 1. On the page that is 10 + 5 = 15 across, and 10 margin + 20 title
  // band + 1 = 31 down.
  EXPECT_EQ(model.ObjectRect({1, 0}), (TRectMm{15, 31, 30, 5}));
  // (20, 33) lies inside 15..45 by 31..36, so it hits Memo2 in band 1.
  EXPECT_EQ(model.HitTest(20, 33, 1).object, (TObjectRef{1, 0}));
  EXPECT_EQ(model.HitTest(20, 33, 1).band, 1);
  // A point in the margin hits nothing, and the empty reference tests false.
  EXPECT_FALSE(model.HitTest(5, 5, 1).object);

  // Memo1 spans 100..140 by 100..110, so its bottom-right corner is at (140, 110).
  model.Select({-1, 0});
  // The handle is 7 px: about 0.93 mm each way at 100 %, half that at 200 %.
  struct Case {
    double x, y, zoom;
    TDesignHandle handle;
  };
  // At 100 % a point 0.8 mm from the corner is within 0.93 mm and hits the handle. At 200 % the
  // reach halves to about 0.46, so 0.8 misses and 0.4 hits. The Top and Left cases sit 0.8 and 0.4
  // outside their edges.
  const Case cases[] = {
      {140.8, 110.8, 1, TDesignHandle::BottomRight}, {140.8, 110.8, 2, TDesignHandle::None},
      {140.4, 110.4, 2, TDesignHandle::BottomRight}, {120, 99.2, 1, TDesignHandle::Top},
      {99.6, 105, 2, TDesignHandle::Left},           {120, 105, 2, TDesignHandle::Body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " at " << c.zoom);
    EXPECT_EQ(model.HitTest(c.x, c.y, c.zoom).handle, c.handle);
  }

  // A new object in a band's area belongs to the band.
  const TObjectRef added = model.AddObject(TObjectKind::Line, 50, 32);
  EXPECT_EQ(added.band, 1);
  EXPECT_DOUBLE_EQ(model.Template().bands[1].objects[1].x, 40);
  EXPECT_DOUBLE_EQ(model.Template().bands[1].objects[1].y, 2);
}

TEST(DesignerModelTest, RestrictionsTakeTheirCommandsAway) {
  struct Case {
    unsigned restrictions;
    bool create, load, variables;
  };
  const Case cases[] = {
      {0, true, true, true},
      {rmdrDontCreateReport, false, true, true},
      {rmdrDontLoadReport, true, false, true},
      {rmdrDontEditVariables, true, true, false},
      {rmdrDontCreateReport | rmdrDontLoadReport | rmdrDontEditVariables, false, false, false},
  };
  for (const Case& c : cases) {
    // Restrictions are bits that can be combined.
    TDesignerModel model({}, c.restrictions);
    EXPECT_EQ(model.CommandAvailable(TDesignCommand::NewReport), c.create);
    EXPECT_EQ(model.CommandAvailable(TDesignCommand::OpenReport), c.load);
    EXPECT_EQ(model.CommandAvailable(TDesignCommand::EditVariables), c.variables);
    // Under rmdrDontEditVariables the call changes nothing, so the variable count stays 0.
    model.SetVariables({{"", "x"}});
    EXPECT_EQ(model.Template().variables.size(), c.variables ? 1u : 0u);
  }
}

TEST(DictionaryTreeTest, ListsCategoriesVariablesLinksAndFunctionsInOrder) {
  TReportDictionary dictionary;
  dictionary.SetVariable("寄件人", "张三");
  dictionary.AddCategory("统计信息");
  dictionary.SetVariable("总数", 3);
  dictionary.SetVariable("金额", 1.5);
  TMemoryDataSet lines;
  lines.FieldDefs().Add("XH", ftInteger);
  lines.FieldDefs().Add("SPMC", ftString, 40);
  // Constructing the link is enough for it to appear as the last child under the links node, even
  // with nullptr passed below.
  TReportDataSet link("RMFHDataSet", &lines);

  const std::vector<TDictionaryNode> tree = BuildDictionaryTree(dictionary, nullptr);
  ASSERT_GE(tree.size(), 4u);
  // Variables without a category come first under one node, then each category in the order it was
  // added, then links, and functions last.
  EXPECT_EQ(tree[0].text, "变量");
  ASSERT_EQ(tree[0].children.size(), 1u);
  // A variable inserts as its name in brackets.
  EXPECT_EQ(tree[0].children[0].insert, "[寄件人]");
  EXPECT_EQ(tree[1].text, "统计信息");
  ASSERT_EQ(tree[1].children.size(), 2u);
  EXPECT_EQ(tree[1].children[0].text, "总数");
  EXPECT_EQ(tree[1].children[1].text, "金额");
  const TDictionaryNode& links = tree[tree.size() - 2];
  ASSERT_EQ(links.kind, TDictionaryNode::Links);
  ASSERT_FALSE(links.children.empty());
  const TDictionaryNode& ours = links.children.back();
  EXPECT_EQ(ours.text, "RMFHDataSet");
  ASSERT_EQ(ours.children.size(), 2u);
  // A field inserts as [data set.field]; SPMC is the second field defined.
  EXPECT_EQ(ours.children[1].insert, "[RMFHDataSet.SPMC]");
  EXPECT_EQ(tree.back().kind, TDictionaryNode::Functions);
  EXPECT_EQ(tree.back().children.front().insert, "IIF()");
}

TEST(DictionaryTreeTest, SyntaxCheckNamesThePosition) {
  EXPECT_TRUE(CheckExpression("收件人: [收件人姓名]", true).ok);
  const TExpressionCheck bad = CheckExpression("a [1 +] b", true);
  EXPECT_FALSE(bad.ok);
  EXPECT_GT(bad.position, 0);
  EXPECT_FALSE(CheckExpression("1 +", false).ok);
}

}  // namespace
}  // namespace quillo
