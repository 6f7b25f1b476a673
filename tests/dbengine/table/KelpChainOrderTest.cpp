// The chain order worked out at once is the order appending the records one
// by one gives: checked against the append's binary search replayed on a
// plain vector, for byte-compared keys and for DateTime keys (equal within a
// second, so not transitive), ascending and descending, with large groups of
// equal keys.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "dbengine/table/KelpChainOrder.h"
#include "platform/data/FieldType.h"

namespace quillo::testing {
namespace {

std::vector<int32_t> AppendedOneByOne(const std::vector<std::string>& keys, const TKelpKeyLayout& layout,
                                      bool descending) {
  std::vector<int32_t> list;
  for (int32_t r = 0; r < int32_t(keys.size()); ++r) {
    int32_t low = 0, high = int32_t(list.size()) - 1, pos = -1;
    while (low <= high) {
      const int32_t mid = (low + high) / 2;
      int c = layout.Compare(keys[std::size_t(r)], keys[std::size_t(list[std::size_t(mid)])]);
      if (descending) c = -c;
      if (c == 0) {
        pos = mid + 1;
        break;
      }
      if (c < 0) high = mid - 1;
      else low = mid + 1;
    }
    list.insert(list.begin() + (pos < 0 ? low : pos), r);
  }
  return list;
}

std::string Key(const std::vector<int>& types, int32_t text, double when, int32_t number) {
  std::string key;
  const std::string word = std::string(1, char('a' + text % 3)) + (text % 2 ? "B" : "b");
  for (int type : types) {
    if (type == ftString) AppendKeyPart(key, type, {reinterpret_cast<const uint8_t*>(word.c_str()), word.size() + 1}, true);
    if (type == ftDateTime) AppendKeyPart(key, type, {reinterpret_cast<const uint8_t*>(&when), sizeof when}, false);
    if (type == ftInteger) AppendKeyPart(key, type, {reinterpret_cast<const uint8_t*>(&number), sizeof number}, false);
  }
  return key;
}

TEST(KelpChainOrder, OrderIsTheOneAppendingEachRecordGives) {
  const std::vector<std::vector<int>> layouts = {
      {ftInteger}, {ftString, ftInteger}, {ftDateTime}, {ftString, ftDateTime}};
  for (const auto& types : layouts) {
    for (bool descending : {false, true}) {
      for (int spread : {1, 7, 5000}) {
        std::mt19937 rng(uint32_t(spread * 31 + int(descending)));
        std::vector<std::string> keys;
        for (int r = 0; r < 3000; ++r)
          keys.push_back(Key(types, int32_t(rng() % 6), 739000.0 * 86400000 + double(rng() % 4) * 600,
                             int32_t(rng() % uint32_t(spread))));
        const TKelpKeyLayout layout(types);
        TKelpChainOrder order(layout, descending, false);
        for (const auto& key : keys) order.Add(key);
        EXPECT_EQ(order.Finish(), AppendedOneByOne(keys, layout, descending))
            << "types " << types.size() << " descending " << descending << " spread " << spread;
      }
    }
  }
}

// Times in bunches less than a second wide, the bunches further apart (and
// nulls, exact repeats, a time that is not a number): each bunch is one
// group of equal keys, so the order is counted as for byte keys where the
// time is the last part; the same order as appending one by one either way.
TEST(KelpChainOrder, TimesBunchedWithinASecondKeepTheAppendOrder) {
  const std::vector<std::vector<int>> layouts = {
      {ftDateTime}, {ftString, ftDateTime}, {ftInteger, ftDateTime}, {ftDateTime, ftInteger}};
  for (const auto& types : layouts) {
    for (bool descending : {false, true}) {
      for (int bunches : {1, 40, 2000}) {
        for (bool notANumber : {false, true}) {
          std::mt19937 rng(uint32_t(bunches * 7 + int(descending) + int(types.size()) * 3));
          std::vector<std::string> keys;
          for (int r = 0; r < 3000; ++r) {
            double when = 739000.0 * 86400000 + double(rng() % uint32_t(bunches)) * 2000 + double(rng() % 10) * 99.5;
            if (rng() % 10 == 0) when = 0;
            if (notANumber && r == 1500) when = std::nan("");
            keys.push_back(Key(types, int32_t(rng() % 3), when, int32_t(rng() % 4)));
          }
          const TKelpKeyLayout layout(types);
          TKelpChainOrder order(layout, descending, false);
          for (const auto& key : keys) order.Add(key);
          EXPECT_EQ(order.Finish(), AppendedOneByOne(keys, layout, descending))
              << "types " << types.size() << " descending " << descending << " bunches " << bunches
              << " NaN " << notANumber;
        }
      }
    }
  }
}

// Byte-compared keys that tie on many bytes (a long shared start, then
// texts that differ late or end early), all distinct or with repeats, and
// raw keys one of which starts another (which the order then replays).
TEST(KelpChainOrder, LongKeysThatTieOnManyBytesKeepTheAppendOrder) {
  const std::vector<int> types{ftString};
  const TKelpKeyLayout layout(types);
  for (bool descending : {false, true}) {
    for (int variety : {40, 100000}) {
      std::mt19937 rng(uint32_t(variety + int(descending)));
      std::vector<std::string> keys;
      std::set<std::string> seen;
      while (keys.size() < 3000) {
        std::string text = "province city district road " + std::string(rng() % 3, 'x');
        text += std::to_string(rng() % uint32_t(variety));
        if (rng() % 4 == 0) text += " building " + std::to_string(rng() % 7);
        std::string key;
        AppendKeyPart(key, ftString, {reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1}, false);
        if (variety > 1000 && !seen.insert(key).second) continue;  // all distinct
        keys.push_back(key);
      }
      TKelpChainOrder order(layout, descending, false);
      for (const auto& key : keys) order.Add(key);
      EXPECT_EQ(order.Finish(), AppendedOneByOne(keys, layout, descending))
          << "descending " << descending << " variety " << variety;
    }
    const std::vector<std::string> raw = {"abcdefghij", "abc", std::string("abc\0", 4), "abcdefghijk", "abc",
                                          "abcdefgh",   "abcdefghij", "b", std::string("abcdefgh\0\0", 10)};
    TKelpChainOrder order(layout, descending, false);
    for (const auto& key : raw) order.Add(key);
    EXPECT_EQ(order.Finish(), AppendedOneByOne(raw, layout, descending)) << "descending " << descending;
  }
}

TEST(KelpChainOrder, AUniqueIndexMeetsOnlyKeysItHolds) {
  for (const std::vector<int>& types : {std::vector<int>{ftInteger}, std::vector<int>{ftDateTime}}) {
    TKelpChainOrder order(TKelpKeyLayout(types), false, true);
    for (int32_t n : {5, 1, 9}) order.Add(Key(types, 0, n * 2000.0, n));
    EXPECT_TRUE(order.MeetsEqual(Key(types, 0, 1 * 2000.0, 1)));
    EXPECT_FALSE(order.MeetsEqual(Key(types, 0, 3 * 2000.0, 3)));
    EXPECT_EQ(order.Finish(), (std::vector<int32_t>{1, 0, 2}));
  }
}

// Keys that rise for a while (as a table copied in its primary order gives
// them), then fall back onto keys held and keys not held, enough of them to
// grow the table of held keys several times.
TEST(KelpChainOrder, AUniqueByteIndexMeetsExactlyTheKeysItHolds) {
  const std::vector<int> types{ftInteger};
  for (int32_t risingFor : {0, 1, 700, 5000}) {
    std::mt19937 rng(uint32_t(risingFor + 3));
    TKelpChainOrder order(TKelpKeyLayout(types), false, true);
    std::set<std::string> held;
    for (int32_t r = 0; r < 5000; ++r) {
      // The first key after the rise is the greatest again.
      const int32_t n = r < risingFor ? r * 2 : r == risingFor && r > 0 ? (r - 1) * 2 : int32_t(rng() % 12000);
      const std::string key = Key(types, 0, 0, n);
      ASSERT_EQ(order.MeetsEqual(key), held.count(key) == 1) << "rising for " << risingFor << " at " << r;
      if (held.insert(key).second) order.Add(key);
    }
    EXPECT_EQ(order.Finish().size(), held.size());
  }
}

}  // namespace
}  // namespace quillo::testing
