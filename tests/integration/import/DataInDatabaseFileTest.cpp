// Tab 2: orders of another order-database file, and the common end.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataInFixture.h"
#include "dbengine/dataset/KelpDatabase.h"

namespace quillo::dataintest {
namespace {

// Orders on tab 2 (page index 2) come from another order-database file: the tests write that file
// through TKelpTable, run the import, then read the program's own fhm and fhd tables and the log
// in Memo3.
class DataInDatabaseFileTest : public DataInTest {
 protected:
  // A table of another database file under the program's password.
  static std::unique_ptr<TKelpTable> FileTable(const std::string& file, const std::string& name) {
    // Opens any table of any file under FixedDatabasePassword. The caller owns the opened table,
    // which goes away with the unique_ptr.
    auto t = std::make_unique<TKelpTable>();
    t->SetDatabaseName(file);
    t->SetPassword(FixedDatabasePassword());
    t->SetTableName(name);
    t->Open();
    return t;
  }

  // Appends one head row to fhm and reads BH back after Post, so the file's own numbering decides
  // it. Then it adds one fhd line per text, with XH counting from 1 and SL equal to XH:
  // {"帽子","围巾"} gives XH 1 SL 1 and XH 2 SL 2.
  static int32_t AddOrder(const std::string& file, const datamtest::Row& head, const std::vector<std::string>& lines) {
    int32_t bh = 0;
    {
      // The head table lives in its own block, so it is released before the lines table opens the
      // same file.
      auto m = FileTable(file, "fhm");
      m->Append();
      for (const auto& [name, value] : head) m->FieldByName(name).SetValue(value);
      m->Post();
      bh = m->FieldByName("BH").AsInteger();
    }
    auto d = FileTable(file, "fhd");
    int xh = 0;
    for (const std::string& line : lines) {
      d->Append();
      d->FieldByName("BH").SetAsInteger(bh);
      d->FieldByName("XH").SetAsInteger(++xh);
      d->FieldByName("HWName").SetAsString(line);
      d->FieldByName("SL").SetAsFloat(xh);
      d->Post();
    }
    return bh;
  }

  // An order file as the order list's export writes it: from "empty.tdb".
  std::string ExportFile() {
    const std::string file = Path("export.tdb");
    // copy_file with default options throws if export.tdb already exists, so ExportFile can run
    // only once per test folder.
    std::filesystem::copy_file(*Delivered() / "empty.tdb", file);
    // Numbers in the export start where they like; make them differ from ours.
    AddOrder(file, {{"SName", "占位"}}, {});
    FileTable(file, "fhm")->EmptyTable();
    // 周一 carries an amount and a goods text ending in CR LF. 吴二 reuses X-1, which the first test
    // already stores. 郑三 has no order id.
    AddOrder(file, {{"SName", "周一"}, {"SOrderID", "A-1"}, {"SJE", 10.5}, {"SSPName", "帽子\r\n"}}, {"帽子", "围巾"});
    AddOrder(file, {{"SName", "吴二"}, {"SOrderID", "X-1"}}, {"已有"});
    AddOrder(file, {{"SName", "郑三"}, {"SAddress", "某路"}}, {"手套"});
    return file;
  }

  // The expected message is registered before the press, since StartBtnClick shows it during the
  // run.
  void Run(const std::string& file, const std::string& message = "导入成功") {
    form->DBEdit.SetText(file);
    form->PageControl1.SetPageIndex(2);
    prompts.ExpectMessage(message);
    form->StartBtnClick();
  }
};

TEST_F(DataInDatabaseFileTest, ImportsTheNewOrdersWithTheirLines) {
  Add("fhm", {{"SName", "老客户"}, {"SOrderID", "X-1"}});
  Run(ExportFile());
  // 老客户 stays first and 吴二 is skipped for its existing X-1. Missing amounts read as 0, and the
  // goods text keeps its CR LF.
  EXPECT_EQ(Rows("fhm", "", {"SName", "SOrderID", "SJE", "SSPName"}, "BH"),
            (std::vector<std::string>{"老客户|X-1|0|", "周一|A-1|10.5|帽子\r\n", "郑三||0|"}));
  // Imported orders get the program's own BH, not the file's, so they are found again by name.
  const std::string zhou = Table("fhm", "SName='周一'")->FieldByName("BH").AsString();
  const std::string zheng = Table("fhm", "SName='郑三'")->FieldByName("BH").AsString();
  EXPECT_EQ(Rows("fhd", "", {"BH", "XH", "HWName", "SL"}),
            (std::vector<std::string>{zhou + "|1|帽子|1", zhou + "|2|围巾|2", zheng + "|1|手套|1"}));
  EXPECT_EQ(Log(form->Memo3), (std::vector<std::string>{"姓名为:周一的订单成功导入", "订单号为:X-1已经存在,导入取消",
                                                        "姓名为:郑三的订单成功导入", "=====================",
                                                        "共导入数据:2条;未导入数据:1条"}));
}

TEST_F(DataInDatabaseFileTest, TheProgramsOwnDatabaseIsCopiedOnce) {
  Add("fhm", {{"SName", "老客户"}, {"SOrderID", "X-1"}});
  const int32_t bh = Add("fhm", {{"SName", "无号"}});
  Add("fhd", {{"BH", bh}, {"XH", 1}, {"HWName", "帽子"}});
  // The program's own database is the source here. 老客户 is refused because its X-1 is already
  // stored, while 无号 has no id and is copied once together with its line. The copies made during
  // the run are not copied again.
  Run(dm->DatabasePath());
  EXPECT_EQ(Rows("fhm", "", {"SName"}, "BH"), (std::vector<std::string>{"老客户", "无号", "无号"}));
  EXPECT_EQ(Rows("fhd", "", {"HWName"}), (std::vector<std::string>{"帽子", "帽子"}));
}

TEST_F(DataInDatabaseFileTest, AFileThatCannotBeOpenedImportsNothing) {
  const std::string locked = Path("locked.tdb");
  {
    TKelpDatabase db;
    TKelpDBCreateOptions options;
    options.Encrypt = true;
    options.Password = "another";
    // An encrypted database under a different password cannot be opened with the program's
    // password.
    ASSERT_TRUE(db.CreateDatabase(locked, options));
  }
  const std::string junk = Path("junk.tdb");
  testing::WriteFile(junk, std::string(4096, 'x'));
  for (const std::string& file : {locked, junk}) {
    form->DBEdit.SetText(file);
    form->PageControl1.SetPageIndex(2);
    // Any text is accepted, because the message comes from the database engine for both the locked
    // and the junk file.
    prompts.ExpectMessage();  // the engine's own message
    form->StartBtnClick();
  }
  // With an empty file name the run stops before opening anything.
  form->DBEdit.SetText("");
  prompts.ExpectMessage("请选择需要导入的TDB订单文件");
  form->StartBtnClick();
  EXPECT_TRUE(Rows("fhm", "", {"SName"}).empty());
  EXPECT_TRUE(Log(form->Memo3).empty());
}

TEST_F(DataInDatabaseFileTest, PackBoxCompactsTheDatabaseAfterwards) {
  {
    // Dead space: many orders written and deleted.
    auto m = Table("fhm");
    // 300 orders, each with a 2000-character goods text, are written and then emptied. This leaves
    // dead space that only compacting gives back.
    for (int i = 0; i < 300; ++i) {
      m->Append();
      m->FieldByName("SName").SetAsString("旧单" + std::to_string(i));
      m->FieldByName("SSPName").SetAsString(std::string(2000, 'a' + i % 26));
      m->Post();
    }
    m->EmptyTable();
  }
  const auto before = std::filesystem::file_size(dm->DatabasePath());
  form->PackBox.SetChecked(true);
  Run(ExportFile());
  EXPECT_LT(std::filesystem::file_size(dm->DatabasePath()), before);
  // No 老客户 is stored in this test, so all three exported orders come in, with 2 + 1 + 1 = 4 lines.
  EXPECT_EQ(Rows("fhm", "", {"SName"}, "BH"), (std::vector<std::string>{"周一", "吴二", "郑三"}));
  EXPECT_EQ(Rows("fhd", "", {"HWName"}).size(), 4u);
  // Entries 0 to 2 are the three per-order lines, so the compacting notice is the fourth.
  EXPECT_EQ(Log(form->Memo3)[3], "请稍等，正在整理数据...");
}

}  // namespace
}  // namespace quillo::dataintest
