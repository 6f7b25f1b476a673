#include "dbengine/table/KelpKeyCache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace quillo {
namespace {

// Random puts, forgets and lookups against a plain map: whatever the cache
// answers is the last key put for that record (never another record's or a
// forgotten one), and it holds no more than its budget however many keys
// pass through it.
TEST(KelpKeyCacheTest, AnswersOnlyTheLastKeyPutAndStaysWithinItsBudget) {
  constexpr std::size_t kBudget = 4096;
  TKelpKeyCache cache(kBudget);
  std::map<int32_t, std::string> model;
  std::mt19937 rng(7);
  int hits = 0;
  for (int step = 0; step < 200000; ++step) {
    const int32_t recordNo = int32_t(rng() % 3000);
    switch (rng() % 4) {
      case 0: {
        std::string key(std::size_t(rng() % 40), char('a' + rng() % 26));
        key += std::to_string(recordNo);
        cache.Put(recordNo, key);
        model[recordNo] = key;
        break;
      }
      case 1:
        cache.Forget(recordNo);
        model.erase(recordNo);
        break;
      default: {
        std::string_view key;
        const bool found = rng() % 2 ? cache.Take(recordNo, key) : cache.Find(recordNo, key);
        ASSERT_EQ(found, cache.Has(recordNo));
        if (!found) break;
        ++hits;
        ASSERT_TRUE(model.count(recordNo)) << "forgotten record " << recordNo << " answered";
        ASSERT_EQ(key, model[recordNo]);
        ASSERT_EQ(cache.Get(recordNo), model[recordNo]);
      }
    }
    // Keys and lengths of two generations, and their tables (at most half
    // full, 8 bytes a slot, a key of at least 5 bytes with its length).
    ASSERT_LE(cache.Footprint(), 2 * (2 * kBudget + 4 * kBudget / 5 * 8) + 4096);
  }
  EXPECT_GT(hits, 1000);
}

// The keys a search probes every time (the top of its search tree) stay
// while a stream of keys probed once passes through and ages out.
TEST(KelpKeyCacheTest, KeysInUseOutliveKeysSeenOnce) {
  TKelpKeyCache cache(1024);
  for (int32_t r = 0; r < 8; ++r) cache.Put(r, "hot" + std::to_string(r));
  for (int32_t r = 1000; r < 20000; ++r) {
    std::string_view key;
    for (int32_t hot = 0; hot < 8; ++hot) {
      ASSERT_TRUE(cache.Take(hot, key)) << "hot key " << hot << " lost at " << r;
      ASSERT_EQ(key, "hot" + std::to_string(hot));
    }
    cache.Put(r, std::string(20, 'x'));
  }
  std::string_view key;
  EXPECT_FALSE(cache.Find(1000, key));
  cache.Clear();
  EXPECT_FALSE(cache.Has(0));
}

}  // namespace
}  // namespace quillo
