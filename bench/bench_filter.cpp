// A typical order-list filter (a date range, LIKE over two name fields, two
// Boolean flags, clause lines joined by CR LF) over 100 000 in-memory order
// rows, through the filter parser and evaluator; beside it the same test as a
// hand-written C++ predicate on the same rows with the same text primitives,
// as the floor. Also an order-number list (an OR chain of 2 000 "BH=n") over
// 300 000 detail lines beside a hand-written sorted lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbengine/filter/FilterDateTime.h"
#include "dbengine/filter/FilterParser.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/LikeMatch.h"

namespace {

using namespace quillo;

// One order row. The resolver hands the filter each field's bytes straight from these members, so
// each member's C++ type must match the field type declared for it: the integer, the strings, the
// day-number date, a double for the date-time and int16_t for the two Booleans.
struct TOrderRow {
  int32_t BH;
  std::string SName;
  std::string SDW;
  std::string SKDD;
  int32_t SJJDate;
  double SOrderDate;
  int16_t YFH;
  int16_t STOPFH;
};

const char* const Surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
const char* const Given[] = {"三", "小明", "伟", "芳", "娜", "强", "磊", "静"};
const char* const Couriers[] = {"顺丰速运", "中通快递", "圆通速递", "申通快递"};

// Built once, on first call, from the fixed seed 7, so every benchmark and every run sees the same
// 100 000 rows and the same kept count.
const std::vector<TOrderRow>& Orders() {
  static const std::vector<TOrderRow> Rows = [] {
    std::mt19937 Random(7);
    auto Pick = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(Random); };
    const int FirstDay = filterdates::EncodeDayNumber(2012, 1, 1);
    std::vector<TOrderRow> Result;
    Result.reserve(100000);
    for (int32_t I = 0; I < 100000; ++I) {
      TOrderRow Row;
      Row.BH = I + 1;
      Row.SName = std::string(Surnames[Pick(8)]) + Given[Pick(8)];
      Row.SDW = "tb_" + std::string(Surnames[Pick(8)]) + std::to_string(Pick(10000));
      Row.SKDD = Couriers[Pick(4)];
      // Days spread evenly over the 365 days from 2012-01-01, so the filter's May 1 to June 30
      // range keeps about one row in six.
      Row.SJJDate = FirstDay + Pick(365);
      // The day number times MSecsPerDay, plus a random second of that day in milliseconds. For
      // example, second 3600 adds 3 600 000.
      Row.SOrderDate = static_cast<double>(Row.SJJDate) * MSecsPerDay + Pick(86400) * 1000.0;
      Row.YFH = static_cast<int16_t>(Pick(2));
      // True for about one row in ten, where Pick(10) returns 0. YFH above is 0 or 1 evenly.
      Row.STOPFH = static_cast<int16_t>(Pick(10) == 0);
      Result.push_back(std::move(Row));
    }
    return Result;
  }();
  return Rows;
}

// The rows as the filter reads them: straight from the row, nothing copied.
class TOrderResolver : public TFilterFieldResolver {
 public:
  const TOrderRow* Row = nullptr;

  // Linear search over the eight fields. FieldNo is the case that FilterFieldData switches on. An
  // unknown name goes to DatabaseError.
  TFilterField FilterFieldByName(std::string_view Name) override {
    static const TFilterField Fields[] = {{"BH", ftInteger, 0, false},     {"SName", ftString, 1, false},
                                          {"SDW", ftString, 2, false},     {"SKDD", ftString, 3, false},
                                          {"SJJDate", ftDate, 4, false},   {"SOrderDate", ftDateTime, 5, false},
                                          {"YFH", ftBoolean, 6, false},    {"STOPFH", ftBoolean, 7, false}};
    for (const TFilterField& Field : Fields)
      if (Field.Name == Name) return Field;
    DatabaseError("Field '" + std::string(Name) + "' not found");
  }

  // Returns a view into the current row, so Row must be set before each Evaluate. Numeric fields
  // come as the raw native bytes of their member.
  std::string_view FilterFieldData(const TFilterField& Field) override {
    switch (Field.FieldNo) {
      case 0: return Bytes(Row->BH);
      case 1: return Row->SName;
      case 2: return Row->SDW;
      case 3: return Row->SKDD;
      case 4: return Bytes(Row->SJJDate);
      case 5: return Bytes(Row->SOrderDate);
      case 6: return Bytes(Row->YFH);
      default: return Bytes(Row->STOPFH);
    }
  }

 private:
  // Views the object's own bytes, sizeof(T) long. The view is only valid while Value lives, which
  // here means while *Row does.
  template <class T>
  static std::string_view Bytes(const T& Value) {
    return {reinterpret_cast<const char*>(&Value), sizeof(T)};
  }
};

// The CR LF breaks sit between clauses, so the parser has to accept them as separators.
const char* const OrderListFilter =
    "(SJJDate>='2012-05-01' AND SJJDate<='2012-06-30')\r\n"
    "AND (SName LIKE '%张%' OR SDW LIKE '%张%')\r\n"
    "AND NOT YFH AND NOT STOPFH";

// Parse sits inside the timed loop, so each pass pays for it once. Each Evaluate result adds 0 or
// 1 to Kept.
void BM_OrderListFilter(benchmark::State& State) {
  const auto& Rows = Orders();
  TOrderResolver Resolver;
  TFilterParser Parser(Resolver);
  int64_t Kept = 0;
  for (auto _ : State) {
    Parser.Parse(OrderListFilter);  // once per filter pass, as a table applies it
    Kept = 0;
    for (const TOrderRow& Row : Rows) {
      Resolver.Row = &Row;
      Kept += Parser.Evaluate({foCaseInsensitive});
    }
    benchmark::DoNotOptimize(Kept);
  }
  // Reporting kept lets this count be checked against the hand-written predicate's count on the
  // same rows.
  State.counters["kept"] = static_cast<double>(Kept);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Rows.size()));
}
BENCHMARK(BM_OrderListFilter)->Unit(benchmark::kMillisecond);

// The same test as plain C++. The two bounds are day numbers, computed once outside the timed
// loop.
void BM_HandWrittenPredicate(benchmark::State& State) {
  const auto& Rows = Orders();
  const int32_t From = filterdates::EncodeDayNumber(2012, 5, 1);
  const int32_t To = filterdates::EncodeDayNumber(2012, 6, 30);
  int64_t Kept = 0;
  for (auto _ : State) {
    Kept = 0;
    for (const TOrderRow& Row : Rows) {
      // && short-circuits, so the LIKE calls run only on rows in the date range.
      Kept += Row.SJJDate >= From && Row.SJJDate <= To &&
              (LikeMatch(Row.SName, "%张%", false) || LikeMatch(Row.SDW, "%张%", false)) && !Row.YFH &&
              !Row.STOPFH;
    }
    benchmark::DoNotOptimize(Kept);
  }
  State.counters["kept"] = static_cast<double>(Kept);
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Rows.size()));
}
BENCHMARK(BM_HandWrittenPredicate)->Unit(benchmark::kMillisecond);

// Detail lines of the orders picked by a detail search: a 2 000-term order
// number list "BH=n OR BH=n ..." over 300 000 lines.
struct TDetailResolver : TFilterFieldResolver {
  // Points into DetailOrderNumbers and is repointed before each Evaluate.
  const int32_t* BH = nullptr;
  // Every name resolves to BH as field 0, since the filter names no other field.
  TFilterField FilterFieldByName(std::string_view) override { return {"BH", ftInteger, 0, false}; }
  std::string_view FilterFieldData(const TFilterField&) override {
    return {reinterpret_cast<const char*>(BH), sizeof(int32_t)};
  }
};

// 300 000 order numbers drawn evenly from 1..100000 with the fixed seed 11.
const std::vector<int32_t>& DetailOrderNumbers() {
  static const std::vector<int32_t> Lines = [] {
    std::mt19937 Random(11);
    std::vector<int32_t> Result(300000);
    for (int32_t& BH : Result) BH = std::uniform_int_distribution<int32_t>(1, 100000)(Random);
    return Result;
  }();
  return Lines;
}

std::vector<int32_t> PickedOrders() {
  std::vector<int32_t> Picked;
  // 7, 57, 107 and so on up to 99 957: 2 000 numbers, all in range. Each detail line matches with
  // chance 2000/100000, so about 6 000 lines are kept.
  for (int32_t I = 0; I < 2000; ++I) Picked.push_back(I * 50 + 7);
  return Picked;
}

void BM_OrderNumberList(benchmark::State& State) {
  std::string Filter;
  // Builds "BH=7 OR BH=57 OR …". Only the first term goes without " OR ".
  for (int32_t BH : PickedOrders()) Filter += (Filter.empty() ? "BH=" : " OR BH=") + std::to_string(BH);
  TDetailResolver Resolver;
  TFilterParser Parser(Resolver);
  int64_t Kept = 0;
  for (auto _ : State) {
    Parser.Parse(Filter);
    Kept = 0;
    for (const int32_t& BH : DetailOrderNumbers()) {
      Resolver.BH = &BH;
      Kept += Parser.Evaluate({});
    }
    benchmark::DoNotOptimize(Kept);
  }
  State.counters["kept"] = static_cast<double>(Kept);
}
BENCHMARK(BM_OrderNumberList)->Unit(benchmark::kMillisecond);

// The copy and sort run inside the timed loop, so the lookup's setup is timed as the parse is.
// PickedOrders is already ascending.
void BM_OrderNumberListHandWritten(benchmark::State& State) {
  const std::vector<int32_t> Picked = PickedOrders();
  int64_t Kept = 0;
  for (auto _ : State) {
    std::vector<int32_t> Sorted = Picked;
    std::sort(Sorted.begin(), Sorted.end());
    Kept = 0;
    // binary_search returns a bool, which adds 0 or 1 to Kept.
    for (int32_t BH : DetailOrderNumbers()) Kept += std::binary_search(Sorted.begin(), Sorted.end(), BH);
    benchmark::DoNotOptimize(Kept);
  }
  State.counters["kept"] = static_cast<double>(Kept);
}
BENCHMARK(BM_OrderNumberListHandWritten)->Unit(benchmark::kMillisecond);

}  // namespace
