// Text services on the hot paths: CompareDBStrings as index keys compare short
// Chinese texts, and LikeMatch as a filter tests a long text. Beside each, a
// plain byte comparison / substring search on the same data as the floor.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/LikeMatch.h"

namespace {

// Pairs as neighbouring keys of an order table meet them: names, places,
// couriers, shop nicknames, order numbers.
const std::vector<std::pair<std::string, std::string>>& KeyPairs() {
  static const std::vector<std::pair<std::string, std::string>> pairs = {
      {"张三", "张三丰"},
      {"李娜", "王芳"},
      {"浙江省杭州市西湖区", "浙江省杭州市滨江区"},
      {"广东省深圳市南山区", "广东省广州市天河区"},
      {"顺丰速运", "中通快递"},
      {"圆通速递", "申通快递"},
      {"小米旗舰店", "小米官方旗舰店"},
      {"TB20261212001", "TB20261212002"},
      {"北京市朝阳区", "北京市海淀区"},
      {"陈晓明", "陈小明"},
  };
  return pairs;
}

// 200 characters: an address and a buyer's remark, the courier name near the end.
std::string LongText() {
  std::string text =
      "浙江省杭州市西湖区文三路一百二十八号华星科技大厦十二楼一二零三室收件人王小明电话一三八"
      "零零一三八零零零买家留言请尽快发货谢谢不要放快递柜如果不在家请放门卫处或者打电话联系"
      "本人周末也可以送货上门发票抬头写公司名称税号另行提供赠品请一起寄出包装要结实一点谢谢"
      "老板祝生意兴隆好评返现请联系客服备注订单编号二零二六一二一二零零一颜色红色尺码加大号"
      "数量两件";
  const std::string courier = "指定顺丰速运";
  while (quillo::Utf8CharCount(text) + quillo::Utf8CharCount(courier) < 200) text += "好";
  return text + courier;
}

void BM_CompareDBStrings(benchmark::State& state) {
  const bool caseInsensitive = state.range(0) != 0;
  const auto& pairs = KeyPairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(quillo::CompareDBStrings(p.first, p.second, false, 0, caseInsensitive));
  }
}
BENCHMARK(BM_CompareDBStrings)->Arg(0)->Arg(1)->ArgName("caseInsensitive");

void BM_CompareDBStringsPartial(benchmark::State& state) {
  const auto& pairs = KeyPairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(quillo::CompareDBStrings(p.first, p.second, true, 4, true));
  }
}
BENCHMARK(BM_CompareDBStringsPartial);

// For callers that cache keys: making a sort key, and comparing two made ones.
void BM_CollationSortKey(benchmark::State& state) {
  const auto& pairs = KeyPairs();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::CollationSortKey(pairs[i++ % pairs.size()].first, true));
  }
}
BENCHMARK(BM_CollationSortKey);

void BM_SortKeyCompare(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& p : KeyPairs()) {
    keys.emplace_back(quillo::CollationSortKey(p.first, true),
                      quillo::CollationSortKey(p.second, true));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& k = keys[i++ % keys.size()];
    benchmark::DoNotOptimize(k.first.compare(k.second));
  }
}
BENCHMARK(BM_SortKeyCompare);

void BM_StdStringCompareFloor(benchmark::State& state) {
  const auto& pairs = KeyPairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(p.first.compare(p.second));
  }
}
BENCHMARK(BM_StdStringCompareFloor);

void BM_LikeMatch(benchmark::State& state) {
  const std::string text = LongText();
  const bool caseSensitive = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::LikeMatch(text, "%顺丰速运%", caseSensitive));
  }
  state.counters["chars"] = quillo::Utf8CharCount(text);
}
BENCHMARK(BM_LikeMatch)->Arg(0)->Arg(1)->ArgName("caseSensitive");

void BM_LikeMatchNoHit(benchmark::State& state) {
  const std::string text = LongText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillo::LikeMatch(text, "%中通%快递%", false));
  }
}
BENCHMARK(BM_LikeMatchNoHit);

void BM_StdStringFindFloor(benchmark::State& state) {
  const std::string text = LongText();
  const std::string needle = "顺丰速运";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.find(needle));
  }
}
BENCHMARK(BM_StdStringFindFloor);

}  // namespace
