// The courier-rule window over the order list: the precedence of its steps
// under both options, the tabs, the refused rules, its settings, a rule
// value with a quote, the window held still while it applies, and a
// randomized check against the step-by-step filter passes.
#include <gtest/gtest.h>

#include <random>

#include "SearFixture.h"
#include "core/orderlist/KDGSSet.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

// Adds rules to GZTable in KDDGZ.tdb and orders through AddOrder, builds the courier-rule window
// over the shown list, and reads the couriers back in BH order as one joined string.
class KDGSSet : public datamtest::SearTest {
 protected:
  void AddRule(const TCourierRule& r) {
    TKelpTable t;
    t.SetReadOnly(false);
    // An ASSERT in this void helper returns from AddRule only, so the test goes on after a failed
    // open.
    ASSERT_TRUE(dm->OpenTable(t, Path("KDDGZ.tdb"), "GZTable", "", "", false));
    t.Append();
    t.FieldByName("SHEN").SetAsString(r.SHEN);
    t.FieldByName("SHI").SetAsString(r.SHI);
    t.FieldByName("QU").SetAsString(r.QU);
    t.FieldByName("JD").SetAsString(r.JD);
    t.FieldByName("KDGS").SetAsString(r.KDGS);
    t.Post();
  }
  int32_t Order(const std::string& address, const std::string& courier = "", const std::string& sendType = "",
                bool printed = false) {
    return AddOrder({{"SName", "收件人"}, {"SAddress", address}, {"SKDD", courier}, {"SSendType", sendType},
                     {"YDY", printed}});
  }
  TKDGSSetFormState& Window() {
    // The list is opened only when none exists, so a test can first open it with its own tab or
    // filter.
    if (!sear) OpenAndShow();
    form = std::make_unique<TKDGSSetFormState>(*dm, *sear);
    form->FormShow();
    return *form;
  }
  void TearDown() override {
    form.reset();
    SearTest::TearDown();
  }
  std::string Couriers() { return Join(Rows("fhm", "", {"SKDD"}, "BH")); }
  // Empties the orders and the rules between the cases of a table.
  void Clear() {
    form.reset();
    sear.reset();
    for (auto t = Table("fhm"); !t->IsEmpty();) t->Delete();
    TKelpTable rules;
    rules.SetReadOnly(false);
    ASSERT_TRUE(dm->OpenTable(rules, Path("KDDGZ.tdb"), "GZTable", "", "", false));
    // Deleting at the current row until the table is empty removes every rule.
    for (rules.First(); !rules.IsEmpty();) rules.Delete();
  }
  std::unique_ptr<TKDGSSetFormState> form;
};

// With only-empty on, the first step to reach an order wins; with it off each step overwrites, so
// the last wins. Order 2 matches B and A and ends B or A; order 6 (苏州市 with a 广东省路 street) matches
// A and C and ends A or C; order 1 goes to EMS by send type unless a rule overwrites it; printed
// order 5 stays empty.
TEST_F(KDGSSet, StepsTakeTheirPrecedenceUnderBothOptionsAndEveryTab) {
  struct Case {
    const char* what;
    bool ems, onlyEmpty;
    const char* defaultCourier;
    int tab;
    const char* couriers;  // orders 1..8 in BH order
  };
  const Case cases[] = {
      {"defaults", true, true, " ", 0, "EMS,B,A,中通,,A,D,"},
      {"the printed tab changes the unprinted orders too", true, true, " ", 2, "EMS,B,A,中通,,A,D,"},
      {"every step overwrites", true, false, " ", 0, "A,A,A,中通,,C,D,"},
      {"no EMS step", false, true, " ", 0, "B,B,A,中通,,A,D,"},
      {"a default fills what is left", true, true, "顺丰", 0, "EMS,B,A,中通,,A,D,顺丰"},
      {"a default overwrites every unprinted order", true, false, "顺丰", 0, "顺丰,顺丰,顺丰,顺丰,,顺丰,顺丰,顺丰"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRule({"广东省", "", "", "", "A"});
    AddRule({"广东省", "深圳市", "", "", "B"});
    AddRule({"", "苏州市", "", "", "C"});
    AddRule({"北京", "", "", "O'Brien", "D"});
    Order("广东省 深圳市 南山区", "", "EMS");
    Order("广东省 深圳市 福田区");
    Order("广东省 广州市 天河区");
    Order("浙江省 杭州市 深圳路", "中通");
    Order("广东省 深圳市 宝安区", "", "", true);
    Order("江苏省 苏州市 广东省路");
    Order("北京 朝阳区 O'Brien 大厦");
    Order("上海 浦东新区");
    OpenAndShow();
    sear->ZTTab.ChooseTab(c.tab);
    TKDGSSetFormState& w = Window();
    w.CB1.SetChecked(c.ems);
    w.CB2.SetChecked(c.onlyEmpty);
    w.KDGSBox.SetText(c.defaultCourier);
    prompts.ExpectMessage("匹配成功");
    w.PPBtnClick();
    EXPECT_EQ(Couriers(), c.couriers);
    // The progress bar ends at its maximum once applying is done.
    EXPECT_EQ(w.PBAR1.Position(), w.PBAR1.Max());
  }
}

TEST_F(KDGSSet, RulesWithoutCourierOrAddressAreRefusedAndStayInEdit) {
  // A rule with no courier, or with only blank address parts, makes Post prompt and throw EAbort
  // and leaves the row in insert so it can be finished; adding a district lets it post.
  TKDGSSetFormState& w = Window();
  EXPECT_EQ(windows.KDGSSetForm, &w);
  w.GZQ.Append();
  w.GZQ.FieldByName("SHEN").SetAsString("广东省");
  prompts.ExpectMessage("快递公司不能为空");
  EXPECT_THROW(w.GZQ.Post(), EAbort);
  EXPECT_EQ(w.GZQ.State(), dsInsert);
  w.GZQ.FieldByName("SHEN").SetAsString(" ");
  w.GZQ.FieldByName("KDGS").SetAsString("顺丰");
  prompts.ExpectMessage("请填入省市区街道等规则");
  EXPECT_THROW(w.GZQ.Post(), EAbort);
  EXPECT_EQ(w.GZQ.State(), dsInsert);
  w.GZQ.FieldByName("QU").SetAsString("南山区");
  w.GZQ.Post();
  EXPECT_EQ(w.GZQ.State(), dsBrowse);
  EXPECT_EQ(w.DBGridEh2.Layout().Columns[0].PickList.size(), 36u);
  EXPECT_EQ(w.DBGridEh2.Layout().Columns[0].PickList[35], "海外");
  form.reset();
  EXPECT_EQ(windows.KDGSSetForm, nullptr);
}

// Defaults are both boxes checked and a blank default courier, which is also the first item;
// closing writes SETEMS, HaveKDDNoSET and DEFKDD and closes the rule query, and a new window reads
// them back.
TEST_F(KDGSSet, OptionsDefaultAndRoundTripThroughTheSettings) {
  {
    TKDGSSetFormState& w = Window();
    EXPECT_TRUE(w.CB1.Checked());
    EXPECT_TRUE(w.CB2.Checked());
    EXPECT_EQ(w.KDGSBox.Text(), " ");
    EXPECT_EQ(w.KDGSBox.Items().front(), " ");
    w.CB1.SetChecked(false);
    w.KDGSBox.SetItemIndex(1);
    const std::string chosen = w.KDGSBox.Text();
    w.FormClose();
    EXPECT_FALSE(w.GZQ.Active());
    const TIniFile ini(Path("QuilloSet.ini"));
    EXPECT_FALSE(ini.ReadBool("KDDGZ", "SETEMS", true));
    EXPECT_TRUE(ini.ReadBool("KDDGZ", "HaveKDDNoSET", false));
    EXPECT_EQ(ini.ReadString("KDDGZ", "DEFKDD", ""), chosen);
  }
  TKDGSSetFormState& again = Window();
  EXPECT_FALSE(again.CB1.Checked());
  EXPECT_EQ(again.KDGSBox.ItemIndex(), 1);
}

TEST_F(KDGSSet, TheWindowHoldsStillWhileItApplies) {
  Order("广东省 深圳市");
  Order("广东省 广州市");
  AddRule({"广东省", "", "", "", "A"});
  TKDGSSetFormState& w = Window();
  std::vector<bool> clicked;
  bool closable = true;
  // The ProcessMessages hook runs while the window applies; each call tries to click apply or
  // close, and each click must be refused, closing barred and the grid and navigator disabled.
  w.ProcessMessages = [&] {
    clicked.push_back(w.Click("PPBtn") || w.Click("CloseBtn"));
    closable = closable && w.CanClose();
    EXPECT_FALSE(w.DBGridEh2.Enabled());
    EXPECT_FALSE(w.DBNavPlus1.Enabled());
  };
  prompts.ExpectMessage("匹配成功");
  w.PPBtnClick();
  EXPECT_FALSE(clicked.empty());
  EXPECT_EQ(std::count(clicked.begin(), clicked.end(), true), 0);
  EXPECT_FALSE(closable);
  EXPECT_TRUE(w.CanClose());
  EXPECT_TRUE(w.PPBtn.Enabled());
  EXPECT_EQ(Couriers(), "A,A");
}

TEST_F(KDGSSet, AListFilterReadingTheCourierAppliesStepByStep) {
  Order("广东省 深圳市", "圆通");
  Order("广东省 广州市", "");
  AddRule({"广东省", "", "", "", "A"});
  AddRule({"广东省", "深圳市", "", "", "B"});
  OpenAndShow();
  // The list's own filter now excludes orders whose courier is B, and the rule steps run through
  // that filter.
  sear->FHMQ.SetFilter(sear->FHMQ.Filter() + " AND SKDD <> 'B'");
  TKDGSSetFormState& w = Window();
  w.CB2.SetChecked(false);
  prompts.ExpectMessage("匹配成功");
  w.PPBtnClick();
  // Rule B took order 1 out of the list's query: rule A no longer reaches it.
  EXPECT_EQ(Couriers(), "B,A");
}

// The window's steps as filter passes, one order at a time.
void LiteralSetKDD(datamtest::DataModuleTest& t, TDataModule1& dm, const std::string& filter,
                   const std::string& courier) {
  (void)t;
  TKelpTable q;
  q.SetReadOnly(false);
  q.SetFilterOptions(foCaseInsensitive);
  // The table is opened writable over fhm with the given filter, in BH order.
  ASSERT_TRUE(dm.OpenTable(q, dm.DatabasePath(), "fhm", filter, "BH", true));
  for (q.First(); !q.Eof();) {
    // BH is saved before the edit so the row can be found again after Post, whether it stayed in
    // the filter or left it.
    const Variant key(q.FieldByName("BH").AsInteger());
    q.Edit();
    q.FieldByName("SKDD").SetAsString(courier);
    q.Post();
    // A post may take the order out of the filter: go on after it.
    if (q.Locate("BH", key, 0)) q.Next(); else q.First();
  }
}

TEST_F(KDGSSet, RandomizedAgainstTheStepByStepFilterPasses) {
  // Forty random rules and 300 random orders from a fixed seed; each of the eight option
  // combinations is applied by the window, the couriers recorded and the orders reset, then the
  // same steps replay as filter passes: EMS, each rule, then the default.
  std::mt19937 random(50);
  const std::vector<std::string> provinces{"广东省", "浙江省", "江苏省", "北京"}, cities{"深圳市", "杭州市", "苏州市", "朝阳"},
      streets{"文三路", "O'Brien路", "广东省路", "ab街"}, couriers{"A", "B", "C", "D", "E"};
  std::vector<TCourierRule> rules;
  for (int i = 0; i < 40; ++i) {
    TCourierRule r;
    if (random() % 2) r.SHEN = provinces[random() % 4];
    if (random() % 2) r.SHI = cities[random() % 4];
    if (random() % 4 == 0) r.JD = streets[random() % 4];
    if (random() % 5 == 0) r.QU = "AB";
    // A rule with no address part would be refused, so such a rule gets a city.
    if (r.SHEN.empty() && r.SHI.empty() && r.JD.empty() && r.QU.empty()) r.SHI = cities[random() % 4];
    r.KDGS = couriers[random() % 5];
    rules.push_back(r);
    AddRule(r);
  }
  std::vector<std::string> before;
  for (int i = 0; i < 300; ++i) {
    const std::string address = provinces[random() % 4] + " " + cities[random() % 4] + " " + streets[random() % 4];
    // About a third of orders start with a courier, a fifth have send type "ems" in lower case,
    // and a sixth are printed.
    const std::string courier = random() % 3 == 0 ? couriers[random() % 5] : "";
    Order(address, courier, random() % 5 == 0 ? "ems" : "", random() % 6 == 0);
    before.push_back(courier);
  }
  const auto reset = [&] {
    // The i-th row in BH order is paired with before[i], the courier of the i-th order added.
    auto t = Table("fhm", "", "BH");
    size_t i = 0;
    for (t->First(); !t->Eof(); t->Next(), ++i) {
      t->Edit();
      t->FieldByName("SKDD").SetAsString(before[i]);
      t->Post();
    }
  };
  OpenAndShow();
  for (bool ems : {true, false})
    for (bool onlyEmpty : {true, false})
      for (bool withDefault : {false, true}) {
        SCOPED_TRACE(std::string(ems ? "EMS " : "") + (onlyEmpty ? "only empty " : "") + (withDefault ? "default" : ""));
        reset();
        TKDGSSetFormState& w = Window();
        // The default is the box's second item, since the first is the blank entry.
        const std::string defaultCourier = withDefault ? w.KDGSBox.Items().at(1) : " ";
        w.CB1.SetChecked(ems);
        w.CB2.SetChecked(onlyEmpty);
        w.KDGSBox.SetText(defaultCourier);
        prompts.ExpectMessage("匹配成功");
        w.PPBtnClick();
        const std::string ours = Couriers();
        form.reset();
        reset();
        // The rules in ALLIndex order, as the window reads them.
        std::vector<TCourierRule> sorted;
        {
          TKelpTable g;
          ASSERT_TRUE(dm->OpenTable(g, Path("KDDGZ.tdb"), "GZTable", "", "ALLIndex", false));
          for (g.First(); !g.Eof(); g.Next())
            sorted.push_back({g.FieldByName("SHEN").AsString(), g.FieldByName("SHI").AsString(),
                              g.FieldByName("QU").AsString(), g.FieldByName("JD").AsString(),
                              g.FieldByName("KDGS").AsString()});
        }
        // The base filter is built from the list's own filter and the only-empty option, and each
        // pass below starts from it.
        const std::string base = CourierRuleBaseFilter(sear->FHMQ.Filter(), onlyEmpty);
        if (ems) LiteralSetKDD(*this, *dm, CourierRuleEMSFilter(base), "EMS");
        // Rules replay from the end of ALLIndex order back to its start.
        for (auto r = sorted.rbegin(); r != sorted.rend(); ++r) {
          std::string filter = base;
          for (const std::string& part : {r->SHEN, r->SHI, r->QU, r->JD})
            if (!part.empty()) filter += " AND (" + LikeContains("SAddress", part) + ")";
          LiteralSetKDD(*this, *dm, filter, r->KDGS);
        }
        if (withDefault) LiteralSetKDD(*this, *dm, base, defaultCourier);
        EXPECT_EQ(ours, Couriers());
      }
}

}  // namespace
}  // namespace quillo
