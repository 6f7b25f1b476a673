// Filling the order form from single labelled values: clearing the form,
// the label table, accumulating labels, range-and-label items and the two
// receiver-block forms.
#include "DataModuleFixture.h"
#include "platform/files/IniFiles.h"

namespace quillo::datamtest {
namespace {

// Each test writes into main's controls through the data module and then reads the controls back.
class FormFillTest : public DataModuleTest {
 protected:
  // Passes one label, with its ";" ending, and one value. This is the single-value path used by
  // every test in this fixture.
  void Set(std::string_view label, std::string_view value) { dm->SetValueMainForm(label, value); }
};

TEST_F(FormFillTest, InitMainFormEmptiesTheOrderAndSelectsTheDefaultPaymentKind) {
  const TDateTime now = EncodeDate(2013, 6, 7) + EncodeTime(15, 30, 0, 0);
  // The clock is fixed so that both dates can be compared exactly: JJDate takes only the date
  // part, while OrderDate takes the full time of 15:30.
  ScopedClock clock(now);
  struct Case {
    const char* stored;  // [WK2] FKBox, nullptr: no file
    int index;
  } cases[] = {{nullptr, 0}, {"2", 2}, {"9", -1}, {"-1", -1}, {"x", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    // Removing the settings file makes each case start from nothing but the value it writes
    // itself.
    std::filesystem::remove(Path(kSettingsFile));
    if (c.stored) TIniFile(Path(kSettingsFile)).WriteString("WK2", "FKBox", c.stored);
    // Every edit is first set to "old", so an empty result proves that InitMainForm cleared it.
    for (const std::string& name : main.ControlNames())
      if (auto* edit = dynamic_cast<TEditState*>(main.FindControl(name))) edit->SetText("old");
    main.SPNameMemo.SetText("old");
    main.KDDCBox.SetText("old");
    // None of the expected indexes is 1, so a leftover choice would fail the check.
    main.FKBox.SetItemIndex(1);
    dm->InitMainForm();
    EXPECT_EQ(main.FKBox.ItemIndex(), c.index);
    EXPECT_EQ(main.JJDate.DateTime(), EncodeDate(2013, 6, 7));
    EXPECT_EQ(main.OrderDate.DateTime(), now);
    EXPECT_EQ(main.NameEdit.Text() + main.ALLYHJEEdit.Text() + main.JEEdit.Text() + main.SPNameMemo.Text() +
                  main.KDDCBox.Text() + main.YFJEBEdit.Text() + main.OrderIDEdit.Text(),
              "");
    EXPECT_EQ(main.NJDWEdit.Text(), "old");  // options are not the order's
  }
}

TEST_F(FormFillTest, EachLabelFillsItsControl) {
  // The items hold two names, but the case sets "韵达", which shows the value is set as text even
  // when it is not among the items.
  main.KDDCBox.SetItems({"中通", "申通"});
  struct Case {
    const char* label;
    const char* value;
    // Held as the base state type; the loop finds the concrete kind with dynamic_cast to read its
    // text.
    TControlState& control;
    std::string expected;
  } cases[] = {
      {"姓名;", "张&#19977;", main.NameEdit, "张三"},  // entities decoded
      {"单位;", "某公司", main.DWEdit, "某公司"},
      {"目的地;", "杭州", main.MDDEdit, "杭州"},
      {"电话;", "0571-1", main.PhoneEdit, "0571-1"},
      {"手机;", "138", main.MobileEdit, "138"},
      {"邮编;", "310000", main.CodeEdit, "310000"},
      {"件数;", "2", main.JSEdit, "2"},
      {"重量;", "1.5", main.WeightEdit, "1.5"},
      {"体积;", "3", main.TJEdit, "3"},
      {"保价费;", "4", main.BJFEdit, "4"},
      {"订单编号;", "123", main.OrderIDEdit, "123"},
      {"快递单号;", "K1", main.KDDHEdit, "K1"},
      {"帐户名;", "shop", main.WEBUSEREdit, "shop"},
      {"运送方式;", "快递", main.SendTypeEdit, "快递"},
      {"付款日期;", "2013-01-02", main.FKDateEdit, "2013-01-02"},
      {"订单状态;", "买家已付款", main.ZTEdit, "买家已付款"},
      {"客服名称;", "小王", main.KFNAMEEdit, "小王"},
      {"快递公司;", "韵达", main.KDDCBox, "韵达"},
      {"客户备注;", "快点", main.CustMemo, "快点\r\n"},
      {"订单备注;", "备注", main.OrderMemoEdit, "备注\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Set(c.label, c.value);
    // shown stays empty when the control is none of the three kinds, and then the check fails.
    std::string shown;
    if (auto* e = dynamic_cast<TEditState*>(&c.control)) shown = e->Text();
    if (auto* m = dynamic_cast<TMemoState*>(&c.control)) shown = m->Text();
    if (auto* b = dynamic_cast<TComboBoxState*>(&c.control)) shown = b->Text();
    EXPECT_EQ(shown, c.expected);
  }
  Set("客户备注;", "  ");  // blank remarks add no line
  // Each remark adds one line: "快点\r\n" from the case above, then "谢谢\r\n".
  Set("客户备注;", "谢谢");
  EXPECT_EQ(main.CustMemo.Text(), "快点\r\n谢谢\r\n");
  // These three labels match nothing: a bare ";", an unknown label, and "姓名" without its ";".
  // NameEdit keeps "张三" from the cases above.
  Set(";", "x");
  Set("未知;", "x");
  Set("姓名", "x");  // labels compare exactly
  EXPECT_EQ(main.NameEdit.Text(), "张三");
}

TEST_F(FormFillTest, RepeatedLabelsAccumulate) {
  // Freight values add up: 5 then 7 gives 12.
  Set("运费;", "5");
  Set("运费;", "7");
  EXPECT_EQ(main.YFEdit.Text(), "12");
  Set("运费;", "abc");  // not a number: counts 0
  EXPECT_EQ(main.YFEdit.Text(), "12");
  // A leading "-" negates the value: 3 becomes -3, and the plain label then adds 0.5, giving -2.5.
  Set("-整单优惠;", "3");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-3");
  Set("整单优惠;", "0.5");
  EXPECT_EQ(main.ALLYHJEEdit.Text(), "-2.5");

  // Address parts are trimmed, lose their apostrophes and are joined with one space.
  Set("地址;", " 浙江省杭州市 ");
  Set("地址;", "西湖区'文三路'1号");
  EXPECT_EQ(main.AddressEdit.Text(), "浙江省杭州市 西湖区文三路1号");
  main.AddressEdit.SetText("");
  // 120 ASCII characters are cut to 100.
  Set("地址;", std::string(120, 'a'));
  EXPECT_EQ(main.AddressEdit.Text(), std::string(100, 'a'));
  main.AddressEdit.SetText("");
  std::string chinese;
  for (int i = 0; i < 60; ++i) chinese += "路";
  Set("地址;", chinese);  // 100 bytes of the field: 50 characters, never half of one
  // Each of these characters takes three bytes in this source string, so the expected 50
  // characters are 150 bytes.
  EXPECT_EQ(main.AddressEdit.Text(), chinese.substr(0, 50 * 3));
  // Apostrophes are dropped before the cut: a full-length address keeps its
  // last character.
  main.AddressEdit.SetText("");
  // 103 characters lose their two apostrophes and leave 101. The cut to 100 then drops the final
  // z.
  Set("地址;", "O'Neil" + std::string(95, 'b') + "'z");
  EXPECT_EQ(main.AddressEdit.Text(), "ONeil" + std::string(95, 'b'));
  main.AddressEdit.SetText("");
  // This input is 101 characters with one apostrophe. Once the apostrophe is dropped, exactly 100
  // remain and nothing is cut.
  Set("地址;", "a'b" + std::string(98, 'c'));
  EXPECT_EQ(main.AddressEdit.Text(), "ab" + std::string(98, 'c'));
}

TEST_F(FormFillTest, NickFillsTheUnitByTheTwoOptions) {
  // DefPostName is the default sender, and PostNameBox's text sets the current sender in each
  // case.
  program.DefPostName = "默认";
  main.PostNameBox.SetItems({"默认", "代理"});
  struct Case {
    bool asUnit, onlyDefault;
    const char* sender;
    const char* expected;
  } cases[] = {
      {false, false, "默认", ""},
      {true, false, "代理", "buyer"},
      {true, true, "默认", "buyer"},
      {true, true, "代理", ""},
      {false, true, "默认", ""},
  };
  // Traced from the cases: "buyer" reaches DWEdit only when IECCB1 is checked. When IECCB9 is also
  // checked, it does so only while the sender is the default one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + (c.asUnit ? " IECCB1" : "") + (c.onlyDefault ? " IECCB9" : ""));
    // DWEdit is cleared in each case, so an empty expectation shows that the nick was not written.
    main.DWEdit.SetText("");
    main.IECCB1.SetChecked(c.asUnit);
    main.IECCB9.SetChecked(c.onlyDefault);
    main.PostNameBox.SetText(c.sender);
    Set("昵称;", "buyer");
    EXPECT_EQ(main.DWEdit.Text(), c.expected);
  }
}

TEST_F(FormFillTest, OrderDateReadsTheProgramsFormatElseNow) {
  // now is 2014-01-01 at 06:00, since 0.25 of a day is six hours.
  const TDateTime now = EncodeDate(2014, 1, 1) + 0.25;
  ScopedClock clock(now);
  Set("订单日期;", "2013-11-12 08:09:10");
  EXPECT_EQ(main.OrderDate.DateTime(), EncodeDate(2013, 11, 12) + EncodeTime(8, 9, 10, 0));
  // A value the format cannot read sets OrderDate to the current time instead of keeping the
  // earlier date.
  Set("订单日期;", "昨天");
  EXPECT_EQ(main.OrderDate.DateTime(), now);
}

TEST_F(FormFillTest, GoodsPartsOfSingleValuesGoOnTheFirstLine) {
  // SPJCQ is opened here; the check at the end shows that SetValueMainForm needs it already open.
  ASSERT_TRUE(dm->OpenTable(dm->SPJCQ, dm->DatabasePath(), "sptable", "", "ID", false));
  Add("sptable", {{"SPName", "保温杯500ml"}, {"SPJC", " 杯 "}, {"SPBM", "B01"}});
  dm->SPJCQ.Refresh();
  main.IECCB4.SetChecked(true);
  main.IECCB11.SetChecked(true);
  main.IECCB5.SetChecked(true);
  main.IECCB13.SetChecked(true);
  // The filter text is trimmed and removed from attribute values, so "红色赠品" shows as "[红色]".
  main.XQFilteEdit.SetText(" 赠品 ");

  Set("商品属性;", "红色赠品");  // an empty goods text gets the part as its first line
  EXPECT_EQ(main.SPNameMemo.Text(), " [红色]\r\n");
  Set("件数;", "2");
  Set("商品名称;", "保温杯 500ml");
  Set("套餐;", " ");
  // After the quantity, the title and a blank set-meal value, the first line holds the code B01,
  // the trimmed short name 杯, the attribute and "(2件)". The title "保温杯 500ml" still matched the
  // table's "保温杯500ml".
  EXPECT_EQ(main.SPNameMemo.Text(), "B01杯 [红色] (2件)\r\n");
  EXPECT_EQ(main.JSEdit.Text(), "2");

  main.SPNameMemo.SetText("");
  main.IECCB5.SetChecked(false);  // the title itself, and no code for an unknown one
  Set("商品名称;", "茶 壶");
  // Without IECCB5 the title is kept with its spaces removed, and it gets no code because the
  // table has no such title.
  EXPECT_EQ(main.SPNameMemo.Text(), "茶壶\r\n");
  dm->SPJCQ.Close();
  EXPECT_THROW(Set("商品名称;", "茶 壶"), EDatabaseError);  // the caller opens SPJCQ
}

TEST_F(FormFillTest, LabelsAndRangeItemsWalkTheValuesInStep) {
  // A range item reads the whole value list; every label uses up one value.
  dm->SetValueAllMainForm("姓名;NN4:4@邮编;NN2:3@地址;LL1@手机;电话;",
                          {" 张三 ", "浙江省 ", " 杭州市", "310000", "138"});
  // Traced: 姓名 takes the first value trimmed. NN4:4 gives 邮编 the fourth value, NN2:3 joins the
  // second and third values trimmed into the address, and LL1 gives 手机 "138". 电话 is the fifth item
  // and takes the fifth value.
  EXPECT_EQ(main.NameEdit.Text(), "张三");
  EXPECT_EQ(main.CodeEdit.Text(), "310000");
  EXPECT_EQ(main.AddressEdit.Text(), "浙江省杭州市");
  EXPECT_EQ(main.MobileEdit.Text(), "138");
  EXPECT_EQ(main.PhoneEdit.Text(), "138");  // the fifth label takes the fifth value
  // With one value and two labels, 电话 takes "0571" and 手机, which has no value left, keeps "138".
  dm->SetValueAllMainForm("电话;手机;", {"0571"});  // fewer values than labels
  EXPECT_EQ(main.PhoneEdit.Text(), "0571");
  EXPECT_EQ(main.MobileEdit.Text(), "138");
  dm->SetValueAllMainForm("姓名", {"李四"});  // no label ended by ";"
  EXPECT_EQ(main.NameEdit.Text(), "张三");
}

TEST_F(FormFillTest, ReceiverBlocksInBothForms) {
  struct Case {
    const char* what;
    const char* text;
    const char *name, *mobile, *phone, *code, *address, *destination;
  } cases[] = {
      {"full-width commas", " 张三，13812345678，0571-88888888，浙江省 杭州市 西湖区 文三路1号，310012 ", "张三",
       "13812345678", "0571-88888888", "310012", "浙江省 杭州市 西湖区 文三路1号", "杭州市"},
      {"full-width, address in pieces", "李四，139，，浙江省，杭州市 ，余杭区，100000", "李四", "139", "", "100000",
       "浙江省杭州市余杭区", ""},
      {"commas, mobile and phone", "王五,13900001111,0571-1234,浙江省 宁波市 海曙区,315000", "王五",
       "13900001111", "0571-1234", "315000", "浙江省 宁波市 海曙区 ", "宁波市"},
      {"commas, phone only", "赵六, 0571-22 ,江苏省 南京市 鼓楼区,某路 ,210000", "赵六", "", "0571-22", "210000",
       "江苏省 南京市 鼓楼区 某路", "南京市"},
      {"commas, no postcode", "钱七,abc,上海市 黄浦区", "钱七", "", "", "", "上海市 黄浦区 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All six edits are cleared in each case, so an empty expectation means the receiver block
    // left that edit empty.
    for (TEditState* e : {&main.NameEdit, &main.MobileEdit, &main.PhoneEdit, &main.CodeEdit, &main.AddressEdit,
                          &main.MDDEdit})
      e->SetText("");
    // Traced from the cases: with full-width commas the address pieces are joined without spaces,
    // and the destination stays empty when the address has no spaces. With plain commas the pieces
    // are joined with spaces, a part such as "abc" fills neither number field, and the destination
    // is the city word of a spaced address.
    Set("天猫收货;", c.text);
    EXPECT_EQ(main.NameEdit.Text(), c.name);
    EXPECT_EQ(main.MobileEdit.Text(), c.mobile);
    EXPECT_EQ(main.PhoneEdit.Text(), c.phone);
    EXPECT_EQ(main.CodeEdit.Text(), c.code);
    EXPECT_EQ(main.AddressEdit.Text(), c.address);
    EXPECT_EQ(main.MDDEdit.Text(), c.destination);
  }
}

TEST_F(FormFillTest, SmallHelpers) {
  // The result is the index of the first entry that contains the value, so "a" is found in "xay"
  // at 0. An empty value gives -1 even when an entry is empty.
  EXPECT_EQ(dm->FindValueInList("a", {"xay", "a"}), 0);
  EXPECT_EQ(dm->FindValueInList("z", {"xay", "a"}), -1);
  EXPECT_EQ(dm->FindValueInList("", {"xay", ""}), -1);
  // The first two values are added as numbers: 1.5 + 2 = 3.5. With "" and "x" the result is "0".
  EXPECT_EQ(dm->YHJEZhStr("1.5", "2", ""), "3.5");
  EXPECT_EQ(dm->YHJEZhStr("", "x", "-"), "0");
  // The value is returned only when the flag is true; otherwise the result is empty.
  EXPECT_EQ(dm->GetAValue("v", true), "v");
  EXPECT_EQ(dm->GetAValue("v", false), "");
}

}  // namespace
}  // namespace quillo::datamtest
