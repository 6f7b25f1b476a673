// Tab 2: the orders of another order-database file (as the order list's
// export writes it) with their lines.
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/import/DataInForm.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {

// Head columns are copied from source to target by name, separated by ';' with a trailing one. BH
// is not among them; the line copy below reads the head's BH after Post.
constexpr const char* kHeadFields =
    "SName;SDW;SMDD;SAddress;SPhone;SMobile;SCode;SJS;SWeight;STJ;SBJF;SYF;SJJDate;SSPName;SCust;SOrderID;SKDD;"
    "SKDDH;SFKTYPE;SYFJEA;SYFJEB;SEL;YDY;SJE;SOrderMemo;DASOURCE;YFH;WEBUSER;BZCOLOR;KFNAME;SOrderDate;STOPFH;"
    "SSendType;SALLYHJE;SFKDate;SZT;YSMS;";
// Line columns; BH is left out and set by hand to the new head's number.
constexpr const char* kLineFields = "XH;HWName;SL;DJ;YHJE;JE;SPATT;SPACKAGE;SPBM;SPMemo;";

// Closes first so that a table still open on another file is repointed. The filter is switched off
// so every row is read, and an empty index name opens the line table with no named index.
void OpenSource(TKelpTable& table, const std::string& file, const std::string& name, const std::string& index) {
  table.Close();
  table.SetDatabaseName(file);
  table.SetPassword(FixedDatabasePassword());
  table.SetTableName(name);
  table.SetIndexName(index);
  table.SetFiltered(false);
  table.Open();
}

}  // namespace

// Returns true only when the whole copy ran. imported_ and skipped_ count orders and are reset by
// StartBtnClick.
bool TDataInFormState::ImportDatabaseFile() {
  const std::string file = DBEdit.Text();
  if (file.empty()) {
    ShowMsg("请选择需要导入的TDB订单文件");
    return false;
  }
  try {
    OpenSource(EmptyMQ, file, "fhm", "BH");
    // An EDatabaseError from either open closes both tables and shows its text; other exception
    // types pass through.
    OpenSource(EmptyDQ, file, "fhd", "");
  } catch (const EDatabaseError& e) {
    CloseTables();
    ShowMsg(e.what());
    return false;
  }
  if (!OpenOrderTables()) {
    CloseTables();
    ShowMsg("无法打开订单数据库");
    return false;
  }
  TKelpTable& M = MTempQ;
  TKelpTable& D = DTempQ;
  try {
    // The source's orders are listed before the first append: when the file
    // is the program's own database the rows appended here are not read again.
    std::vector<int32_t> sourceOrders;
    for (EmptyMQ.First(); !EmptyMQ.Eof(); EmptyMQ.Next()) sourceOrders.push_back(EmptyMQ.FieldByName("BH").AsInteger());
    // The source's lines by order, read the same way.
    std::unordered_map<int32_t, std::vector<TBookmark>> sourceLines;
    for (EmptyDQ.First(); !EmptyDQ.Eof(); EmptyDQ.Next())
      sourceLines[EmptyDQ.FieldByName("BH").AsInteger()].push_back(EmptyDQ.GetBookmark());
    for (const int32_t sourceBH : sourceOrders) {
      // The head is found again by BH because the loop above left the cursor at the end; a BH that
      // is no longer found is skipped.
      if (!EmptyMQ.Locate("BH", Variant(sourceBH), 0)) continue;
      M.Append();
      // The head is posted before the duplicate check, so SOrderID is read as stored. A duplicate
      // is then deleted and counted as skipped, and its lines are never copied.
      dm_.GetOtherValue1(EmptyMQ, M, kHeadFields, kHeadFields);
      M.Post();
      const std::string id = Trim(M.FieldByName("SOrderID").AsString());
      // An empty order ID is never treated as a duplicate.
      if (!id.empty() && known_.Contains(id)) {
        Memo3.Lines().Add("订单号为:" + id + "已经存在,导入取消");
        M.Delete();
        ++skipped_;
        continue;
      }
      const int32_t bh = M.FieldByName("BH").AsInteger();
      // Each bookmark repositions the source line table, and the lines are copied in the order
      // they were read. An order without lines gets an empty list from operator[] and copies none.
      for (const TBookmark& line : sourceLines[sourceBH]) {
        EmptyDQ.GotoBookmark(line);
        D.Append();
        D.FieldByName("BH").SetAsInteger(bh);
        dm_.GetOtherValue1(EmptyDQ, D, kLineFields, kLineFields);
        D.Post();
      }
      Memo3.Lines().Add("姓名为:" + M.FieldByName("SName").AsString() + "的订单成功导入");
      ++imported_;
    }
  } catch (const EDatabaseError& e) {
    // Rows posted before the error are not undone here; the tables are closed and the message is
    // shown.
    CloseTables();
    ShowMsg(e.what());
    return false;
  }
  CloseTables();
  return true;
}

}  // namespace quillo
