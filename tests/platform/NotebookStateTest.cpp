// A notebook's pages: one shown at a time, chosen by index; an index outside
// the pages changes nothing.
#include <gtest/gtest.h>

#include "platform/controls/FormState.h"

namespace quillo {
namespace {

TEST(NotebookState, ShowsOnePageByIndexAndIgnoresIndexesOutsideThePages) {
  TFormState form("TPagedForm");
  TNotebookState book(&form, "Book", {"ST", "YTO", "ZTO"});
  TNotebookState empty(&form, "Empty", {});
  std::vector<int> told;
  book.Observe([&](TControlState&, TStateChange what) {
    if (what == TStateChange::Value) told.push_back(book.PageIndex());
  });

  EXPECT_EQ(&form.Control<TNotebookState>("Book"), &book);
  EXPECT_EQ(book.PageIndex(), 0);
  EXPECT_EQ(book.ActivePage(), "ST");
  book.SetPageIndex(2);
  book.SetPageIndex(2);  // unchanged: nobody told
  book.SetPageIndex(3);
  book.SetPageIndex(-1);
  EXPECT_EQ(book.ActivePage(), "ZTO");
  EXPECT_EQ(told, std::vector<int>{2});

  empty.SetPageIndex(0);
  EXPECT_EQ(empty.PageIndex(), -1);
  EXPECT_EQ(empty.ActivePage(), "");
}

}  // namespace
}  // namespace quillo
