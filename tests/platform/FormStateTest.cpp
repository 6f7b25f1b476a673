// Window control states: memo lines as the platform memo counts them, the two
// combo-box styles, radio groups, pickers, the form's registry and clicks,
// observers, and grid footers over a dataset.
#include <gtest/gtest.h>

#include "platform/ArrayDataSet.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo::testing {
namespace {

class SampleForm : public TFormState {
 public:
  SampleForm() : TFormState("TSampleForm") {}
  TEditState NameEdit{this, "NameEdit"};
  TMemoState Memo{this, "Memo"};
  TComboBoxState List{this, "List", TComboBoxStyle::DropDownList};
  TComboBoxState Editable{this, "Editable", TComboBoxStyle::DropDown};
  // RB1 and RB2 share group "g", so checking one unchecks the other; Other is alone in group "h".
  TRadioButtonState RB1{this, "RB1", "g"};
  TRadioButtonState RB2{this, "RB2", "g"};
  TRadioButtonState Other{this, "Other", "h"};
  TDateTimePickerState Day{this, "Day", TDateTimeKind::Date};
  TDateTimePickerState Moment{this, "Moment", TDateTimeKind::DateTime};
  TButtonState OKBtn{this, "OKBtn"};
};

TEST(MemoLines, CountReadAddAndPutAsThePlatformMemo) {
  // A break that ends the text closes its last line without opening a new one, so "a\r\n" counts
  // one line. Add joins the new line with CRLF, and it puts CRLF after "x" only when the text was
  // empty or already ended with a break.
  struct Case {
    std::string text;
    int count;
    std::string added;  // text after Lines.Add("x")
  } cases[] = {
      {"", 0, "x\r\n"},
      {"a", 1, "a\r\nx"},
      {"a\r\n", 1, "a\r\nx\r\n"},
      {"a\r\nb", 2, "a\r\nb\r\nx"},
      {"a\r\n\r\n", 2, "a\r\n\r\nx\r\n"},
      {"\r\n", 1, "\r\nx\r\n"},
      {"a\nb\n", 2, "a\nb\nx\r\n"},  // lone LF breaks too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SampleForm form;
    form.Memo.SetText(c.text);
    EXPECT_EQ(form.Memo.Lines().Count(), c.count);
    form.Memo.Lines().Add("x");
    EXPECT_EQ(form.Memo.Text(), c.added);
  }

  SampleForm form;
  form.Memo.SetText("a\r\nbb\r\nc");
  EXPECT_EQ(form.Memo.Lines()[1], "bb");
  // Reading past the last line gives an empty string, not an error.
  EXPECT_EQ(form.Memo.Lines()[3], "");
  form.Memo.Lines().Put(1, "B");
  form.Memo.Lines().Put(2, "C");
  EXPECT_EQ(form.Memo.Text(), "a\r\nB\r\nC");  // breaks kept, none added after the last line
  form.Memo.Lines().Put(3, "past");
  form.Memo.Lines().Put(-1, "before");
  EXPECT_EQ(form.Memo.Text(), "a\r\nB\r\nC");
  EXPECT_EQ(form.Memo.Lines().ToVector(), (std::vector<std::string>{"a", "B", "C"}));
}

TEST(ComboBox, ListStyleSelectsItemsOnlyAndEditableKeepsFreeText) {
  SampleForm form;
  form.List.SetItems({"现付", "Monthly", "到付"});
  EXPECT_EQ(form.List.IndexOf("MONTHLY"), 1);  // Latin letters without case
  form.List.SetItemIndex(2);
  EXPECT_EQ(form.List.Text(), "到付");
  // In list style an index with no item clears both the selection and the text.
  form.List.SetItemIndex(7);
  EXPECT_EQ(form.List.ItemIndex(), -1);
  EXPECT_EQ(form.List.Text(), "");
  // Matching ignores Latin case and takes the item's own spelling, so "monthly" selects index 1
  // and shows "Monthly".
  form.List.SetText("monthly");
  EXPECT_EQ(form.List.ItemIndex(), 1);
  EXPECT_EQ(form.List.Text(), "Monthly");
  form.List.SetText("月结");  // not an item: nothing selected
  EXPECT_EQ(form.List.ItemIndex(), -1);

  form.Editable.SetItems({"中通", "申通"});
  // The editable style keeps text that is no item, and nothing is selected.
  form.Editable.SetText("韵达");
  EXPECT_EQ(form.Editable.Text(), "韵达");
  EXPECT_EQ(form.Editable.ItemIndex(), -1);
  form.Editable.SetItemIndex(1);
  EXPECT_EQ(form.Editable.Text(), "申通");
  form.Editable.SetText("中通");
  EXPECT_EQ(form.Editable.ItemIndex(), 0);
  // A negative index clears the text in the editable style too.
  form.Editable.SetItemIndex(-5);
  EXPECT_EQ(form.Editable.Text(), "");

  form.Editable.SetText("x");
  form.Editable.ClearItems();  // clearing the list empties the text too
  EXPECT_EQ(form.Editable.Text(), "");

  form.List.SetItemIndex(2);
  form.List.DeleteItem(0);
  EXPECT_EQ(form.List.ItemIndex(), 1);
  EXPECT_EQ(form.List.Text(), "到付");
  form.List.DeleteItem(1);
  EXPECT_EQ(form.List.ItemIndex(), -1);
}

TEST(RadioButtonsAndPickers, GroupsExcludeEachOtherAndDatePickersKeepTheDay) {
  SampleForm form;
  form.RB1.SetChecked(true);
  form.Other.SetChecked(true);
  form.RB2.SetChecked(true);
  EXPECT_FALSE(form.RB1.Checked());
  EXPECT_TRUE(form.RB2.Checked());
  EXPECT_TRUE(form.Other.Checked());  // another group

  // 0.5 is half a day, so this is noon on the day.
  const TDateTime noonOfDay = EncodeDate(2013, 5, 6) + 0.5;
  form.Day.SetDateTime(noonOfDay);
  form.Moment.SetDateTime(noonOfDay);
  EXPECT_EQ(form.Day.DateTime(), EncodeDate(2013, 5, 6));
  EXPECT_EQ(form.Moment.DateTime(), noonOfDay);
  EXPECT_EQ(form.Moment.Date(), EncodeDate(2013, 5, 6));
}

TEST(FormState, RegistryTypedLookupClicksAndModalResult) {
  SampleForm form;
  EXPECT_EQ(form.ClassName(), "TSampleForm");
  const auto names = form.ControlNames();
  EXPECT_EQ(names.front(), "NameEdit");
  EXPECT_EQ(names.back(), "OKBtn");
  EXPECT_EQ(&form.Control<TEditState>("NameEdit"), &form.NameEdit);
  EXPECT_EQ(form.FindControl("Missing"), nullptr);
  // Control<T> throws out_of_range for an unknown name and logic_error for a control of another
  // type, while FindControl just returns nullptr.
  EXPECT_THROW(form.Control<TEditState>("Missing"), std::out_of_range);
  EXPECT_THROW(form.Control<TMemoState>("NameEdit"), std::logic_error);
  EXPECT_EQ(form.Control<TControlState>("Memo").Kind(), TControlKind::Memo);

  {
    // A state made later also registers. A second state under the same name throws, and the first
    // one unregisters when it leaves scope.
    TEditState late{&form, "Late"};
    EXPECT_NE(form.FindControl("Late"), nullptr);
    EXPECT_THROW((TEditState{&form, "Late"}), std::logic_error);
  }
  EXPECT_EQ(form.FindControl("Late"), nullptr);  // gone with its state

  std::vector<int> results;
  form.Observe([&](TFormState& f, TFormChange what) {
    // The form observer records only ModalResult changes, so the vector holds just the one result
    // from the first click.
    if (what == TFormChange::ModalResult) results.push_back(f.ModalResult());
  });
  form.SetOnClick("OKBtn", [&] { form.SetModalResult(mrOk); });
  EXPECT_TRUE(form.Click("OKBtn"));
  form.OKBtn.SetEnabled(false);
  EXPECT_FALSE(form.Click("OKBtn"));  // a disabled button cannot be clicked
  EXPECT_EQ(results, std::vector<int>{mrOk});
  EXPECT_THROW(form.Click("NameEdit"), std::logic_error);
}

TEST(FormState, ObserversHearRealChangesUntilRemoved) {
  SampleForm form;
  std::vector<TStateChange> heard;
  // Observe returns an id, and Unobserve takes that id to stop the calls.
  const int id = form.NameEdit.Observe([&](TControlState&, TStateChange what) { heard.push_back(what); });
  form.NameEdit.SetText("a");
  form.NameEdit.SetText("a");  // no change, nothing told
  form.NameEdit.SetEnabled(false);
  form.NameEdit.SetVisible(false);
  form.NameEdit.SetCaption("c");
  form.NameEdit.Unobserve(id);
  form.NameEdit.SetText("b");
  // Each real change is told once, and nothing is told after Unobserve.
  EXPECT_EQ(heard, (std::vector<TStateChange>{TStateChange::Value, TStateChange::Enabled, TStateChange::Visible,
                                              TStateChange::Caption}));

  // An observer that removes itself while being told is safe.
  int calls = 0;
  // The lambda captures self by reference, so it reads the id that Observe returns after the
  // observer is registered.
  int self = 0;
  self = form.Memo.Observe([&](TControlState& c, TStateChange) {
    ++calls;
    c.Unobserve(self);
  });
  form.Memo.Lines().Add("x");
  form.Memo.Lines().Add("y");
  // The first Add tells the observer, which removes itself, so the second Add is not heard.
  EXPECT_EQ(calls, 1);
}

TEST(DBGridState, FootersSumShownRecordsKeepTheCursorAndFollowLiveChanges) {
  TArrayDataSet lines({{"XH", ftInteger}, {"JE", ftFloat}, {"SL", ftFloat}});
  TDataSource source;
  source.SetDataSet(&lines);
  lines.Open();
  auto add = [&](int xh, double je, bool withSl) {
    lines.Append();
    lines.FieldByName("XH").SetAsInteger(xh);
    lines.FieldByName("JE").SetAsFloat(je);
    // With withSl false SL stays unset, and the Sum footer counts it as 0.
    if (withSl) lines.FieldByName("SL").SetAsFloat(2);
    lines.Post();
  };
  add(1, 10, true);
  add(2, 2.5, false);  // no quantity: counts 0

  SampleForm form;
  TDBGridState grid{&form, "DBGridEh1"};
  grid.AddFooter("XH", TFooterValueType::Count);
  grid.AddFooter("SL", TFooterValueType::Sum);
  grid.AddFooter("JE", TFooterValueType::Sum);
  grid.SetDataSource(&source);
  // Footer names are matched without case. JE sums to 10 + 2.5 = 12.5.
  EXPECT_EQ(grid.FooterSum("je"), 12.5);
  EXPECT_EQ(grid.FooterSum("SL"), 2);
  // The Count footer on XH holds the number of records, 2.
  EXPECT_EQ(grid.Layout().Columns[0].Footer.Value, 2);
  EXPECT_EQ(grid.FooterSum("XH"), 0);  // no sum footer

  lines.First();
  int scrolls = 0;
  // The scroll counter shows that RecalcFooters walks the records without firing AfterScroll.
  lines.AfterScroll = [&](TDataSet&) { ++scrolls; };
  add(3, 7.5, false);
  EXPECT_EQ(grid.FooterSum("JE"), 12.5);  // not live: the caller recalculates
  lines.First();
  grid.RecalcFooters();
  EXPECT_EQ(grid.FooterSum("JE"), 20);
  EXPECT_EQ(lines.FieldByName("XH").AsInteger(), 1);  // the cursor stayed
  scrolls = 0;
  grid.RecalcFooters();
  EXPECT_EQ(scrolls, 0);

  grid.SetLiveFooters(true);
  int told = 0;
  grid.Observe([&](TControlState&, TStateChange) { ++told; });
  lines.Edit();
  lines.FieldByName("JE").SetAsFloat(20);  // typing alone changes no footer
  EXPECT_EQ(grid.FooterSum("JE"), 20);
  lines.Post();
  EXPECT_EQ(grid.FooterSum("JE"), 30);
  lines.Delete();
  EXPECT_EQ(grid.FooterSum("JE"), 10);
  // The post and the delete each notify the grid's observers.
  EXPECT_GE(told, 2);
  // Closing the dataset brings the sums to 0.
  lines.Close();
  EXPECT_EQ(grid.FooterSum("JE"), 0);
}

}  // namespace
}  // namespace quillo::testing
