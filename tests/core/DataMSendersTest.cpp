// The sender page and its mastpost row: showing, writing back and deleting
// by label (quotes and "*" in a label taken literally), a label with no row,
// and emptying the page.
#include "DataModuleFixture.h"

namespace quillo::datamtest {
namespace {

// Two sender rows: "家里", marked default with bz Y and every field filled, and a label containing
// apostrophes with mostly empty fields, to check that quotes in a label are taken literally.
class SendersTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Add("mastpost", {{"postname", "家里"}, {"bz", "Y"}, {"postcode", "K1"}, {"cname", "王"}, {"cdw", "王记"},
                     {"csfd", "杭州"}, {"caddress", "文一路"}, {"cphone", "0571"}, {"cmobile", "139"},
                     {"ccode", "310012"}, {"cmark", "王签"}, {"cgg", "好货"}});
    Add("mastpost", {{"postname", "O'Neil's 仓库"}, {"bz", "N"}, {"cname", "欧"}});
  }
  std::vector<TEditState*> Edits() {
    return {&main.PostCodeEdit, &main.CNameEdit, &main.CDWEdit,   &main.CSFDEdit, &main.CAddressEdit,
            &main.CPhoneEdit,   &main.CMobileEdit, &main.CCodeEdit, &main.CMarkEdit};
  }
  // Caption, nine edits and the memo joined by "|". A blank page is ten bars.
  std::string Page() {
    std::string page = main.DefPostLab.Caption();
    for (TEditState* e : Edits()) page += "|" + e->Text();
    return page + "|" + main.CGGMemo.Text();
  }
  const std::vector<std::string> fields{"postname", "bz",     "postcode", "cname", "cdw", "csfd", "caddress",
                                        "cphone",   "cmobile", "ccode",   "cmark", "cgg"};
  // Every stored field of every sender, in table order, to show that a call changed nothing or
  // exactly one row.
  std::vector<std::string> Senders() { return Rows("mastpost", {}, fields); }
};

TEST_F(SendersTest, ShowFillsThePageAndMarksTheDefaultSender) {
  EXPECT_TRUE(dm->CZPostInfo("家里", "SHOW"));
  // Showing the Y-marked sender sets the caption; the other sender leaves it empty.
  EXPECT_EQ(Page(), "默认寄件人地址|K1|王|王记|杭州|文一路|0571|139|310012|王签|好货");
  EXPECT_TRUE(dm->CZPostInfo("O'Neil's 仓库", "SHOW"));
  EXPECT_EQ(Page(), "||欧||||||||");
  dm->CZPostInfo("家里", "SHOW");
  dm->ClearPostInfo();
  EXPECT_EQ(Page(), "||||||||||");
}

TEST_F(SendersTest, PostWritesThePageToTheLabelsRowOnly) {
  const std::vector<std::string> before = Senders();
  dm->CZPostInfo("家里", "SHOW");
  main.CNameEdit.SetText("新王");
  main.CGGMemo.SetText("新广告");
  // POST writes the page last shown from "家里" into the other label's row, keeping that row's own
  // postname and bz.
  EXPECT_TRUE(dm->CZPostInfo("O'Neil's 仓库", "POST"));
  const std::vector<std::string> after = Senders();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], "O'Neil's 仓库|N|K1|新王|王记|杭州|文一路|0571|139|310012|王签|新广告");
}

TEST_F(SendersTest, DelRemovesTheLabelsRowOnly) {
  EXPECT_TRUE(dm->CZPostInfo("O'Neil's 仓库", "DEL"));
  EXPECT_EQ(Rows("mastpost", {}, {"postname"}), std::vector<std::string>{"家里"});
}

TEST_F(SendersTest, ALabelWithoutARowWritesAndDeletesNothing) {
  // Before, POST on a missing label appended a sender without a label.
  const std::vector<std::string> before = Senders();
  dm->CZPostInfo("家里", "SHOW");
  // "家*" and "家" would match "家里" under wildcard or prefix matching; both must match nothing.
  for (const char* label : {"无此标识", "家*", "家"}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(dm->CZPostInfo(label, "POST"));
    EXPECT_FALSE(dm->CZPostInfo(label, "DEL"));
    EXPECT_EQ(Senders(), before);
  }
  EXPECT_FALSE(dm->CZPostInfo("无此标识", "SHOW"));
  // SHOW with a missing label returns false and blanks the page left by "家里".
  EXPECT_EQ(Page(), "||||||||||");
  // Sender modes are case-sensitive, but a wrong one returns false instead of throwing as CZFHInfo
  // does.
  EXPECT_FALSE(dm->CZPostInfo("家里", "show"));
}

}  // namespace
}  // namespace quillo::datamtest
