// Ticking in the order list: all or none, a run of rows, dragging, and the
// orders of a print batch.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/SelOption.h"
#include "core/orderlist/SelPC.h"

namespace quillo {
namespace {

using datamtest::Row;
using SearTicking = datamtest::SearTest;

// Rows 2 and 4 are ticked before the counter is hooked, so their two posts are not counted;
// ticking all then posts only rows 1, 3 and 5, which gives the expected 3.
TEST_F(SearTicking, SetALLSelPostsOnlyTheRowsThatDiffer) {
  std::vector<int32_t> bhs;
  for (int i = 0; i < 5; ++i) bhs.push_back(AddOrder({{"SName", "n" + std::to_string(i)}}));
  TSearFormState& s = OpenAndShow();
  for (int row : {2, 4}) {
    s.FHMQ.SetRecNo(row);
    s.FHMQ.Edit();
    s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
    s.FHMQ.Post();
  }
  int posts = 0;
  s.FHMQ.AfterPost = [&posts](TDataSet&) { ++posts; };
  s.CkyBtnClick();
  EXPECT_EQ(posts, 3);
  std::vector<std::string> all;
  for (int32_t bh : bhs) all.push_back(std::to_string(bh));
  EXPECT_EQ(Ticked(), Join(all));
  // Ticking all walks the list and leaves the cursor at its end.
  EXPECT_TRUE(s.FHMQ.Eof());
  posts = 0;
  // Every row is ticked by now, so unticking all posts each of the five rows.
  s.CknBtnClick();
  EXPECT_EQ(posts, 5);
  EXPECT_EQ(Ticked(), "");
}

TEST_F(SearTicking, ARunOfAHundredFromTheThirdLastRowTicksThree) {
  std::vector<int32_t> bhs;
  for (int i = 0; i < 6; ++i) bhs.push_back(AddOrder({{"SName", "n" + std::to_string(i)}}));
  TSearFormState& s = OpenAndShow();
  // Record 4 of 6 is the third last, so a forward run longer than the rows left stops at the last
  // row and ticks only bhs[3], bhs[4] and bhs[5].
  s.FHMQ.SetRecNo(4);
  dialogs.Expect("TSelOptionForm", {ScriptedDialogs::Click("BitBtn1")});
  prompts.ExpectMessage("勾选成功");
  s.MenuItem("N37").Click();
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[3]), std::to_string(bhs[4]), std::to_string(bhs[5])}));

  // Backwards, two rows, from the second row: two ticked, the first and second.
  s.CknBtnClick();
  s.FHMQ.SetRecNo(2);
  // RB2 picks the backward direction; asking for 5 rows from record 2 stops at the first record.
  dialogs.Expect("TSelOptionForm", {ScriptedDialogs::Check("RB2"), [](TFormState& f) {
                                      f.Control<TEditState>("NumEdit").SetText("5");
                                      f.Click("BitBtn1");
                                    }});
  prompts.ExpectMessage("勾选成功");
  s.MenuItem("N37").Click();
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[0]), std::to_string(bhs[1])}));

  // Cancelled: nothing ticked, nothing said.
  dialogs.Expect("TSelOptionForm", {ScriptedDialogs::Click("CloseBtn")});
  // The expectation is queued before unticking; the dialog only appears on the N37 click, and no
  // message is expected.
  s.CknBtnClick();
  s.MenuItem("N37").Click();
  EXPECT_EQ(Ticked(), "");
  // NumEdit's key filter is checked directly: a letter is refused, a digit accepted.
  EXPECT_FALSE(TSelOptionFormState::NumEditAccepts('a'));
  EXPECT_TRUE(TSelOptionFormState::NumEditAccepts('7'));
}

TEST_F(SearTicking, ADragTicksTheRowsPassedAndInvertsEachOncePerEntry) {
  std::vector<int32_t> bhs;
  for (int i = 0; i < 4; ++i) bhs.push_back(AddOrder({{"SName", "n" + std::to_string(i)}}));
  TSearFormState& s = OpenAndShow();
  // Several moves inside one row count as a single entry, so records 1 to 3 are each ticked once.
  for (int row : {1, 1, 2, 2, 2, 3}) s.DragOverRow(row);
  s.DragEnd();
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[0]), std::to_string(bhs[1]), std::to_string(bhs[2])}));

  // After the RN3 click a drag inverts each row it enters: record 2 goes from ticked to unticked
  // and record 4 from unticked to ticked, each once.
  s.MenuItem("RN3").Click();
  for (int row : {2, 2, 2, 2, 4, 4, 4}) s.DragOverRow(row);  // many moves inside a row
  s.DragEnd();
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[0]), std::to_string(bhs[2]), std::to_string(bhs[3])}));
  // The first DragEnd finished the earlier drag, so entering record 4 again inverts it back.
  s.DragOverRow(4);  // a new drag enters it again
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[0]), std::to_string(bhs[2])}));
  s.DragEnd();

  s.MenuItem("RN2").Click();
  // After RN2, entering record 1 clears its tick, which leaves only bhs[2].
  s.DragOverRow(1);
  EXPECT_EQ(Ticked(), std::to_string(bhs[2]));
}

TEST_F(SearTicking, ThePrintBatchesOfADayAndTheListOfOneBatch) {
  // The ini file holds a batch count of 3 under one day key; picking that day lists that many
  // numbers, the day followed by a four-digit serial.
  testing::WriteFile(Path("PrintPC.ini"), "[PC]\r\n20261211=3\r\n");
  {
    TSelPCFormState pc(program.ExePath);
    pc.PCHEdit.SetText("typed");
    pc.FormShow();  // today: no batches
    EXPECT_TRUE(pc.ListBox1.Items().empty());
    // With no batches on the shown day, the typed text is kept.
    EXPECT_EQ(pc.PCHEdit.Text(), "typed");
    pc.MonthCalendar1.SetDateTime(EncodeDate(2026, 12, 11));
    pc.MonthCalendar1Click();
    EXPECT_EQ(pc.ListBox1.Items(),
              (std::vector<std::string>{"202612110001", "202612110002", "202612110003"}));
    // Picking a day fills the list and clears the edit.
    EXPECT_EQ(pc.PCHEdit.Text(), "");
    // Index 2 is the third entry; a double click copies it into the edit and closes the window
    // with mrOk.
    pc.ListBox1.SetItemIndex(2);
    pc.ListBox1DblClick();
    EXPECT_EQ(pc.PCHEdit.Text(), "202612110003");
    EXPECT_EQ(pc.ModalResult(), mrOk);
  }
  const int32_t a = AddOrder({{"SName", "a"}, {"SPLBH", "202612110003"}, {"SKDDH", "9"}});
  AddOrder({{"SName", "b"}, {"SPLBH", "202612110002"}});
  const int32_t c = AddOrder({{"SName", "c"}, {"SPLBH", "202612110003"}, {"SKDDH", "1"}});
  AddOrder({{"SName", "q"}, {"SPLBH", "2026'"}});
  TSearFormState& s = OpenAndShow();
  dialogs.Expect("TSelPCForm", {[](TFormState& f) {
                   // The spaces around the number are trimmed, as the message shows it without
                   // them.
                   f.Control<TEditState>("PCHEdit").SetText(" 202612110003 ");
                   f.Click("OKBtn");
                 }});
  prompts.ExpectMessage("当前仅显示打印批次号为：202612110003的订单");
  s.MenuItem("N19").Click();
  // Only a and c carry batch ...0003; the expected order puts c (SKDDH "1") ahead of a (SKDDH
  // "9").
  EXPECT_EQ(Listed(), std::to_string(c) + "," + std::to_string(a));
  // A typed quote stays part of the batch number.
  dialogs.Expect("TSelPCForm", {[](TFormState& f) {
                   f.Control<TEditState>("PCHEdit").SetText("2026'");
                   f.Click("OKBtn");
                 }});
  prompts.ExpectMessage("当前仅显示打印批次号为：2026'的订单");
  s.MenuItem("N19").Click();
  // Only q's batch text holds the quote, so q alone is listed.
  EXPECT_EQ(Listed("SName"), "q");
  // An empty batch number changes nothing.
  dialogs.Expect("TSelPCForm", {ScriptedDialogs::Click("OKBtn")});
  // No message is queued: an empty batch number shows nothing and keeps the quote filter.
  s.MenuItem("N19").Click();
  EXPECT_EQ(Listed("SName"), "q");
}

}  // namespace
}  // namespace quillo
