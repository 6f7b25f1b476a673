/*
 * Checks the database-format helpers: the stored byte size of each field type, checks on disk and
 * memory database names and on integer texts, random fills within a byte range, and the registry
 * that maps generated memory database names to streams. The registry test unregisters both streams
 * at the end, so no later test finds a name still pointing at these local streams.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dbengine/format/KelpDBHelpers.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/Stream.h"

namespace quillo {
namespace {

TEST(KelpDBHelpers, FieldDataSizes) {
  // Size is the declared field size and matters only for the text types, whose data takes one byte
  // more (20 gives 21); ftSmallint ignores its 9 and the blob types take no record bytes.
  struct Case { int type, size, bytes; };
  for (const Case& c : std::vector<Case>{{ftString, 20, 21}, {ftFixedChar, 1, 2}, {ftSmallint, 9, 2},
                                         {ftWord, 0, 2}, {ftBoolean, 0, 2}, {ftInteger, 10, 4},
                                         {ftDate, 0, 4}, {ftTime, 0, 4}, {ftAutoInc, 0, 4},
                                         {ftFloat, 0, 8}, {ftCurrency, 0, 8}, {ftDateTime, 0, 8},
                                         {ftLargeint, 0, 8}, {ftBlob, 0, 0}, {ftMemo, 0, 0},
                                         {ftGraphic, 0, 0}, {ftFmtMemo, 0, 0}})
    EXPECT_EQ(GetFieldDataSize(c.type, c.size), c.bytes) << "type " << c.type;
  // Each of these type codes must raise EDatabaseError; the inner catch checks its message and
  // rethrows, so EXPECT_THROW still sees the exception.
  for (int type : {0, 8, 12, 24, 30})
    EXPECT_THROW(
        {
          try {
            GetFieldDataSize(type, 0);
          } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "General error");
            throw;
          }
        },
        EDatabaseError);
}

TEST(KelpDBHelpers, NameChecks) {
  EXPECT_TRUE(IsValidDBName("a b"));
  EXPECT_TRUE(IsValidDBName("订单"));
  EXPECT_FALSE(IsValidDBName("a\tb"));
  EXPECT_FALSE(IsValidDBName(""));
  struct Case { const char* name; bool valid; };
  for (const Case& c : std::vector<Case>{{":", true}, {":0aF9", true}, {":12g", false}, {"12", false},
                                         {"", false}, {": 1", false}})
    EXPECT_EQ(IsValidMemoryDBName(c.name), c.valid) << c.name;
  EXPECT_TRUE(IsHexText(""));
  EXPECT_FALSE(IsHexChar('G'));
}

TEST(KelpDBHelpers, IntegerTexts) {
  struct Case { const char* text; bool integer; };
  // A leading space passes but a trailing one fails, the 32-bit range ends at 2147483647, and both
  // the $ and 0x hex forms count.
  for (const Case& c : std::vector<Case>{{"0", true}, {"-12", true}, {"+7", true}, {" 5", true},
                                         {"2147483647", true}, {"-2147483648", true},
                                         {"2147483648", false}, {"$FF", true}, {"0x1f", true},
                                         {"5 ", false}, {"", false}, {"-", false}, {"1.5", false},
                                         {"abc", false}})
    EXPECT_EQ(IsIntegerText(c.text), c.integer) << '"' << c.text << '"';
}

TEST(KelpDBHelpers, RandomFillStaysInRange) {
  std::vector<uint8_t> bytes(4096);
  // Both bounds are inclusive: 4096 draws over the 103 values from 20 to 122 should hit each end
  // at least once.
  RandomFill(bytes.data(), bytes.size(), 20, 122);
  bool low = false, high = false;
  for (uint8_t b : bytes) {
    ASSERT_GE(b, 20);
    ASSERT_LE(b, 122);
    low |= b == 20;
    high |= b == 122;
  }
  EXPECT_TRUE(low && high);
}

TEST(KelpDBHelpers, MemoryStreamRegistry) {
  TMemoryStream a, b;
  std::string nameA = RegisterMemoryDBStream(&a);
  std::string nameB = RegisterMemoryDBStream(&b);
  EXPECT_TRUE(IsValidMemoryDBName(nameA));
  EXPECT_NE(nameA, nameB);
  EXPECT_EQ(GetMemoryDBStream(nameA), &a);
  std::string lower = nameB;
  for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(GetMemoryDBStream(lower), &b);
  UnregisterMemoryDBStream(nameA);
  EXPECT_EQ(GetMemoryDBStream(nameA), nullptr);
  EXPECT_EQ(GetMemoryDBStream(":"), nullptr);
  EXPECT_EQ(GetMemoryDBStream("file.kdb"), nullptr);
  UnregisterMemoryDBStream(nameB);
}

}  // namespace
}  // namespace quillo
