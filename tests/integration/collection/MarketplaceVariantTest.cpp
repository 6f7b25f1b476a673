// The delivered marketplace rules over generated variants of every page of
// fixtures/marketplace: other element kinds for the label and value pairs,
// extra and reordered attributes, other class names, wrappers, line breaks,
// entity forms and upper-case tags; and the kinds pages written elsewhere
// showed: values split over several text nodes, goods lines in two rows or
// as divisions, the same labels on buttons, in table headers and beside
// struck prices, and script data escaped as JSON writers escape it. Every variant must store what the page
// itself stores (the negatives nothing), through GetHtml and the real order
// save. The table of variants each rule set survives is printed.
#include <iomanip>
#include <iostream>
#include <map>

#include "MarketplaceFixture.h"
#include "MarkupVariator.h"

namespace quillo::collecttest {
namespace {

const std::vector<MarkupVariant>& Variants() {
  static const std::vector<MarkupVariant> variants = {
      {"definition lists", AsDefinitionLists},
      {"spans", AsSpans},
      {"divisions", AsDivisions},
      {"extra attributes", WithExtraAttributes},
      {"reordered attributes", WithReorderedAttributes},
      {"class names", WithOtherClassNames},
      {"wrappers", WithWrappers},
      {"line breaks", WithLineBreaks},
      {"entities", WithEntities},
      {"upper-case tags", UpperCaseTwin},
      {"all at once", WithAllChanges},
      {"split values", WithSplitValues},
      {"rows in two", WithRowsInTwo},
      {"goods as divisions", WithGoodsAsDivisions},
      {"decoy labels", WithDecoyLabels},
      {"escaped data", WithEscapedData},
      {"written elsewhere", [](const std::string& c) {
         return WithEscapedData(WithDecoyLabels(WithSplitValues(WithRowsInTwo(c))));
       }},
  };
  return variants;
}

TEST(MarkupVariatorTest, KeepsTheTextAndChangesTheMarkup) {
  const std::string page = "HEAD\n<table><tr><th class=\"k bd\">收货人：</th><td>张三&amp;李四</td></tr></table>"
                           "<script>var a = \"x：y\";</script>";
  EXPECT_EQ(AsDefinitionLists(page),
            "HEAD\n<table><tr><dt class=\"k bd\">收货人：</dt><dd>张三&amp;李四</dd></tr></table>"
            "<script>var a = \"x：y\";</script>");
  EXPECT_EQ(WithOtherClassNames(page).find("class=\"k "), std::string::npos);
  EXPECT_NE(WithOtherClassNames(page).find(" bd\""), std::string::npos);
  EXPECT_EQ(WithEntities(page),
            "HEAD\n<table><tr><th class=\"k bd\">&nbsp;收货人&#65306;&#160;</th><td>&nbsp;张三&#38;李四&#160;</td></tr>"
            "</table><script>var a = \"x：y\";</script>");
  EXPECT_EQ(WithReorderedAttributes("H\n<a href=\"u\" class=\"c\">t</a>"),
            "H\n<a class=\"c\" href=\"u\" title=\"a &gt; b\">t</a>");
}

TEST(MarkupVariatorTest, TheKindsOfPagesWrittenElsewhere) {
  EXPECT_EQ(WithSplitValues("H\n<p>收货人：</p><p>张三，李四</p><h2>订单信息</h2><script>var a = \"x：y\";</script>"),
            "H\n<p>收货人：<i class=\"ico\"></i></p><p><em class=\"hl\">张</em>三，<BR>李四</p><h2>订单信息</h2>"
            "<script>var a = \"x：y\";</script>");
  EXPECT_EQ(WithRowsInTwo("H\n<tr><td>a</td><td>b</td><td>1</td><td>2.00</td></tr><tr><td>x</td></tr>"),
            "H\n<tr><td>a</td><td>b</td></tr><tr class=\"line-2\"><td>1</td><td>2.00</td></tr><tr><td>x</td></tr>");
  EXPECT_EQ(WithDecoyLabels("H\n<td>￥59.00</td>").find("<td><del>￥999.00</del>￥59.00</td>") != std::string::npos, true);
  EXPECT_EQ(WithEscapedData("H\n<script>var d = {\"n\":\"张>&/\\\"x\"};</script><p>张</p>"),
            "H\n<script>var d = {\"n\":\"\\u5f20\\u003e\\u0026\\/\\\"x\"};</script><p>张</p>");
}

TEST_F(MarketplaceTest, EveryVariantOfEveryPageStoresWhatThePageStores) {
  // rule set (or "none" for the negatives) -> variant kind -> {survived, tried}
  std::map<std::string, std::map<std::string, std::pair<int, int>>> table;
  for (const std::string& name : MarketplacePageNames()) {
    const MarketplacePage page = ReadMarketplacePage(name);
    std::string set = Choice(page.capture);
    set = set.empty() ? "none" : set.substr(0, set.find('#'));
    for (const MarkupVariant& v : Variants()) {
      const std::string capture = v.make(page.capture);
      if (capture == page.capture) continue;  // nothing of this kind on the page
      EmptyOrders();
      if (!page.message.empty()) prompts.ExpectMessage(page.message);
      Collect(capture, page.extras);
      const std::string stored = StoredOrders(page.fields);
      EXPECT_EQ(stored, page.expected) << name << " as " << v.name << "\nrule trace:\n" << trace;
      auto& cell = table[set][v.name];
      cell.first += stored == page.expected ? 1 : 0;
      cell.second += 1;
    }
  }
  std::cout << std::left << std::setw(22) << "variant \\ rule set";
  for (const auto& [set, row] : table) std::cout << std::setw(8) << set;
  std::cout << "\n";
  for (const MarkupVariant& v : Variants()) {
    std::cout << std::setw(22) << v.name;
    for (const auto& [set, row] : table) {
      const auto cell = row.find(v.name);  // absent: no page of the set has anything to change
      std::cout << std::setw(8)
                << (cell == row.end() ? std::string("-")
                                      : std::to_string(cell->second.first) + "/" + std::to_string(cell->second.second));
    }
    std::cout << "\n";
  }
}

}  // namespace
}  // namespace quillo::collecttest
