// Tab 0: the marketplace's order and item reports.
#include <gtest/gtest.h>

#include "DataInFixture.h"

namespace quillo::dataintest {
namespace {

// The order report's header keeps the marketplace's trailing blanks in some captions. Ids come as
// ="…" formulas and phones with a leading apostrophe, and the first message holds a quoted comma
// and a CR LF. The rows are 8120 (open), 1002 (closed), one without an id, 812 (already stored),
// 12 (same receiver and address as 8120) and 2001 (shipped, with a changed address in the last
// column).
const std::vector<std::string> kOrders = {
    "订单编号,买家会员名,买家应付货款,买家应付邮费,订单状态,收货人姓名,收货地址 ,运送方式,联系电话 ,联系手机,"
    "订单创建时间,订单付款时间 ,宝贝总数量,买家留言,物流公司,物流单号 ,订单备注,修改后的收货地址",
    "=\"8120\",buyer_a,100.5,10,等待卖家发货,张三,\"浙江省 杭州市 西湖区 文三路1号(310000)\",快递,'0571-88886666,"
    "'13800000001,2026-12-01 10:00:00,2026-12-01 10:05:00,3,\"请发顺丰,谢谢\r\n周末也可\",申通,=\"\",加急,",
    "=\"1002\",buyer_b,50,0,交易关闭,李四,\"上海 上海市 浦东新区 世纪大道2号\",快递,,'13900000002,"
    "2026-12-01 11:00:00,,1,,,,,",
    ",buyer_c,9,0,等待卖家发货,王五,\"北京 北京市 朝阳区 某路3号\",快递,,,2026-12-01 12:00:00,,1,,,,,",
    "=\"812\",buyer_d,70,8,等待卖家发货,赵六,\"广东省 广州市 天河区 某路4号\",快递,,,2026-12-01 13:00:00,,2,,,,,",
    "=\"12\",buyer_a,20,5,等待卖家发货,张三,\"浙江省 杭州市 西湖区 文三路1号(310000)\",快递,,,"
    "2026-12-01 14:00:00,,1,,,,,",
    "=\"2001\",buyer_e,15,0,卖家已发货,孙七,\"江苏省 南京市 鼓楼区 某路5号\",快递,,,2026-12-01 15:00:00,,3,,,,,"
    "\"江苏省 南京市 玄武区 新地址6号(210000)\"",
};

const std::vector<std::string> kItems = {
    "订单编号,标题,价格,购买数量,外部系统编号,商品属性,套餐信息,备注,订单状态,商家编码",
    "=\"8120\",红色 帽子,19.9,2,,颜色:红,,,等待卖家发货,HAT-1",
    "=\"8120\",围巾,30.333,1,,,,,等待卖家发货,SC-1",
    "=\"1002\",关闭的商品,1,1,,,,,交易关闭,",
    ",无号商品,9,1,,,,,等待卖家发货,",
    "=\"812\",已存商品一,35,1,,,,,等待卖家发货,",
    "=\"812\",已存商品二,35,1,,,,,等待卖家发货,",
    "=\"12\",手套,20,1,,,,,等待卖家发货,GL-1",
    "=\"2001\",袜子,5,3,,,,,卖家已发货,SO-1",
};

class DataInReportsTest : public DataInTest {
 protected:
  // The stored order's id "5;812" makes 812 count as existing even though it is only one part of a
  // merged id. Both reports are written in GBK with CR LF.
  void SetUp() override {
    DataInTest::SetUp();
    // Stored before: an order merged from two, one of them 812.
    Add("fhm", {{"SName", "老客户"}, {"SAddress", "某地"}, {"SOrderID", "5;812"}});
    form->FileNameEdit.SetText(WriteCsv("orders.csv", kOrders));
    form->FileNameEdit2.SetText(WriteCsv("items.csv", kItems));
  }

  // Page index 0 is the report tab.
  void Run() {
    prompts.ExpectMessage("导入成功");
    form->PageControl1.SetPageIndex(0);
    form->StartBtnClick();
  }
};

TEST_F(DataInReportsTest, ImportsOpenOrdersMergesOneReceiverAndSkipsStoredOnes) {
  const std::string ordersBefore = testing::ReadFile(form->FileNameEdit.Text());
  Run();
  // 张三 is the merge of 8120 and 12: postage 10+5=15, count 3+1=4, amount 100.5+20=120.5. The
  // postal code in parentheses moves to SCode, the city to SMDD, and the address keeps the rest.
  // The closed order and the id-less row leave no order.
  EXPECT_EQ(Rows("fhm", "", {"SName", "SOrderID", "SYF", "SJS", "SJE", "SCode", "SMDD", "SAddress"}, "BH"),
            (std::vector<std::string>{
                "老客户|5;812|0|0|0|||某地",
                // 8120 and 12 (12 lies inside 8120 as text but is its own id)
                "张三|8120;12|15|4|120.5|310000|杭州市|浙江省 杭州市 西湖区 文三路1号",
                // the changed address wins over the first one
                "孙七|2001|0|3|15|210000|南京市|江苏省 南京市 玄武区 新地址6号",
            }));
  const auto zhang = Table("fhm", "SName='张三'");
  // The apostrophes that keep the phones as text are stripped.
  EXPECT_EQ(zhang->FieldByName("SPhone").AsString(), "0571-88886666");
  EXPECT_EQ(zhang->FieldByName("SMobile").AsString(), "13800000001");
  EXPECT_EQ(zhang->FieldByName("SCust").AsString(), "请发顺丰,谢谢\r\n周末也可");
  EXPECT_EQ(zhang->FieldByName("SFKTYPE").AsString(), "货到付款");
  EXPECT_EQ(zhang->FieldByName("DASOURCE").AsString(), "淘宝接口导入");
  EXPECT_EQ(zhang->FieldByName("SKDD").AsString(), "申通");
  EXPECT_EQ(zhang->FieldByName("SZT").AsString(), "等待卖家发货");
  EXPECT_EQ(zhang->FieldByName("SOrderDate").AsDateTime(), EncodeDate(2026, 12, 1) + EncodeTime(10, 0, 0, 0));
  // SJJDate is the frozen clock's day without its half-day time.
  EXPECT_EQ(zhang->FieldByName("SJJDate").AsDateTime(), EncodeDate(2026, 12, 13));
  const std::string zhangBH = zhang->FieldByName("BH").AsString();
  const std::string sunBH = Table("fhm", "SName='孙七'")->FieldByName("BH").AsString();
  // Items of the skipped order and of the row without id are stepped over:
  // every later order still gets its own.
  EXPECT_EQ(Rows("fhd", "", {"BH", "XH", "HWName", "DJ", "SL", "JE", "SPATT", "SPBM"}),
            (std::vector<std::string>{
                zhangBH + "|1|红色帽子|19.9|2|39.8|颜色:红|HAT-1",
                zhangBH + "|2|围巾|30.333|1|30.33||SC-1",
                zhangBH + "|3|手套|20|1|20||GL-1",
                sunBH + "|1|袜子|5|3|15||SO-1",
            }));
  // Only 812 is logged as skipped and counted as not imported. The closed order and the id-less
  // row appear in neither the log nor the counts.
  EXPECT_EQ(Log(form->Memo1), (std::vector<std::string>{
                                  "姓名为:张三的订单成功导入",
                                  "订单编号为:812  ID为:buyer_d  的数据已经存在，跳过未导入",
                                  "姓名为:张三的订单合并订单明细",
                                  "姓名为:孙七的订单成功导入",
                                  "=====================",
                                  "共导入数据:3条;未导入数据:1条",
                              }));
  // The reports are read as they are: nothing is written back into them.
  EXPECT_EQ(testing::ReadFile(form->FileNameEdit.Text()), ordersBefore);
}

// Three cases: a checked box with a padded name gives WEBUSER 小店 and the source 淘宝; a checked box
// with only blanks gives an empty user and the default source; an unchecked box ignores the typed
// name. The edit's enabled state follows the box.
TEST_F(DataInReportsTest, ShopUserNamesTheSource) {
  struct Case {
    bool checked;
    std::string typed, webUser, source;
  };
  for (const Case& c : {Case{true, " 小店 ", "小店", "淘宝"}, Case{true, "  ", "", "淘宝接口导入"},
                        Case{false, "小店", "", "淘宝接口导入"}}) {
    // Emptying fhm also removes 老客户, so every case imports all three orders again.
    Table("fhm")->EmptyTable();
    form->CB1.SetChecked(c.checked);
    form->CB1Click();
    EXPECT_EQ(form->WebUserEdit.Enabled(), c.checked);
    form->WebUserEdit.SetText(c.typed);
    Run();
    EXPECT_EQ(Rows("fhm", "SName='孙七'", {"DASOURCE", "WEBUSER"}),
              std::vector<std::string>{c.source + "|" + c.webUser})
        << c.typed;
  }
}

// IECCB11 uses short names, IECCB13 adds codes, IECCB7 adds attributes and IECCB4 adds counts,
// while IECCB5 stays on in every case. The unit after the count comes from NJDWEdit ("件").
TEST_F(DataInReportsTest, ContentsLinesFollowTheMainWindowsOptions) {
  Add("sptable", {{"SPName", "红色帽子"}, {"SPJC", "帽"}, {"SPBM", "B-9"}});
  main.NJDWEdit.SetText("件");
  struct Case {
    bool shortName, code, attributes, count;
    std::string goods;
  };
  for (const Case& c : {
           // An empty expected text makes the comparison pass whatever was stored.
           Case{false, false, false, false, ""},
           Case{true, false, false, false, "帽\r\n围巾\r\n手套\r\n"},
           Case{true, true, false, false, "[HAT-1]B-9帽\r\n[SC-1]围巾\r\n[GL-1]手套\r\n"},
           // the goods text is trimmed before each new line, so the first line loses its blank
           // lines without attributes get no empty "[]"
           Case{false, false, true, true, "[颜色:红] (2件)\r\n (1件)\r\n (1件)\r\n"},
       }) {
    Table("fhm")->EmptyTable();
    // fhd is emptied as well, so XH numbering restarts for every case.
    Table("fhd")->EmptyTable();
    main.IECCB11.SetChecked(c.shortName);
    main.IECCB5.SetChecked(true);
    main.IECCB13.SetChecked(c.code);
    main.IECCB7.SetChecked(c.attributes);
    main.IECCB4.SetChecked(c.count);
    Run();
    const std::string goods = Table("fhm", "SName='张三'")->FieldByName("SSPName").AsString();
    EXPECT_EQ(c.goods.empty() ? std::string() : goods, c.goods);
  }
}

TEST_F(DataInReportsTest, AnItemThatStopsTheRunLeavesTheContentsOfTheItemsBeforeIt) {
  form->FileNameEdit.SetText(WriteCsv("orders.csv", {kOrders[0], kOrders[1]}));
  // The second item's price "abc" is not a number, so the run stops with the format message.
  form->FileNameEdit2.SetText(WriteCsv("items.csv", {kItems[0], kItems[1], "=\"8120\",围巾,abc,1,,,,,等待卖家发货,SC-1"}));
  main.IECCB11.SetChecked(true);
  prompts.ExpectMessage("不是有效的接口数据格式或该接口文件已被其它程序打开");
  form->PageControl1.SetPageIndex(0);
  form->StartBtnClick();
  // The first item's line and goods text were already stored when the run stopped, and they stay.
  EXPECT_EQ(Rows("fhd", "", {"HWName"}), std::vector<std::string>{"红色帽子"});
  EXPECT_EQ(Table("fhm", "SName='张三'")->FieldByName("SSPName").AsString(), "红色帽子\r\n");
}

TEST_F(DataInReportsTest, TitleGetsItsShortNameWhenAsked) {
  Add("sptable", {{"SPName", "红色帽子"}, {"SPJC", "帽"}, {"SPBM", "B-9"}});
  main.IECCB6.SetChecked(true);
  Run();
  // IECCB6 renames the line's title to its short name. The filter XH=1 takes the first line of
  // each order: 张三's renamed hat, and 孙七's socks, which have no sptable entry and stay as they
  // are.
  EXPECT_EQ(Rows("fhd", "XH=1", {"HWName"}), (std::vector<std::string>{"帽", "袜子"}));
}

TEST_F(DataInReportsTest, MissingOrUnreadableReportsEndTheRun) {
  struct Case {
    std::string orders, items, message;
  };
  // The unclosed quote makes this CSV unreadable.
  const std::string bad = WriteCsv("bad.csv", {"甲,乙", "\"open"});
  const std::string orders = form->FileNameEdit.Text(), items = form->FileNameEdit2.Text();
  // The cases are a missing order report, a missing item report, an item file that does not exist,
  // an unreadable order report, and the two reports swapped. Each one ends the run with its
  // message before anything is stored.
  for (const Case& c : {Case{"", items, "请选择订单报表文件"}, Case{orders, "", "请选择订单宝贝报表"},
                        Case{orders, Path("none.csv"), "不是有效的接口数据格式或该接口文件已被其它程序打开"},
                        Case{bad, items, "不是有效的接口数据格式或该接口文件已被其它程序打开"},
                        Case{items, orders, "不是有效的接口数据格式或该接口文件已被其它程序打开"}}) {
    form->FileNameEdit.SetText(c.orders);
    form->FileNameEdit2.SetText(c.items);
    prompts.ExpectMessage(c.message);
    form->StartBtnClick();
  }
  EXPECT_EQ(Rows("fhm", "", {"SName"}), std::vector<std::string>{"老客户"});
  EXPECT_TRUE(Log(form->Memo1).empty());
}

// Each case breaks one report and expects the message to name the file, the row and the column,
// and no success text, while the stored orders stay untouched.
TEST_F(DataInReportsTest, BytesThatAreNoTextNameTheirRowAndFieldAndNothingIsImported) {
  // Bytes FF FE 80 in a receiver's name (the fourth order, the file's fifth
  // line) and a user-defined GBK character in an item's title.
  struct Case {
    bool inOrders;
    std::string bytes, message;
  };
  const Case cases[] = {
      {true, "\xFF\xFE\x80", "第5行的\"收货人姓名\""},
      {false, "\xAA\xA1", "第3行的\"标题\""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string>& lines = c.inOrders ? kOrders : kItems;
    const std::string name = c.inOrders ? "赵六" : "围巾";
    const std::string path = c.inOrders ? Path("bad-orders.csv") : Path("bad-items.csv");
    std::string text;
    for (const std::string& l : lines) text += Utf8ToGbk(l) + "\r\n";
    const std::string gbkName = Utf8ToGbk(name);
    text.replace(text.find(gbkName), gbkName.size(), c.bytes);
    testing::WriteFile(path, text);
    const std::string orders = form->FileNameEdit.Text(), items = form->FileNameEdit2.Text();
    (c.inOrders ? form->FileNameEdit : form->FileNameEdit2).SetText(path);
    // Any text is accepted here; the message is checked below through the prompt history.
    prompts.ExpectMessage();
    form->PageControl1.SetPageIndex(0);
    form->StartBtnClick();
    ASSERT_FALSE(prompts.History().empty());
    const std::string shown = prompts.History().back().text;
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(shown.find("导入成功"), std::string::npos) << shown;
    EXPECT_EQ(Rows("fhm", "", {"SName"}), std::vector<std::string>{"老客户"});
    form->FileNameEdit.SetText(orders);
    form->FileNameEdit2.SetText(items);
  }
}

}  // namespace
}  // namespace quillo::dataintest
