/*
 * Checks the conversion between UTF-8 and GBK text, the byte-limited conversion that stops on a
 * whole character, the question mark for characters GBK cannot hold, and the "component: message"
 * form that database errors carry.
 */
#include <gtest/gtest.h>

#include "platform/files/DatabaseError.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

TEST(TextCodec, RoundTripsChineseThroughGbk) {
  const std::string utf8 = "沃岚快递单打印系统 abc";
  std::string gbk = Utf8ToGbk(utf8);
  // Nine Chinese characters at two GBK bytes each, plus the space and "abc" at one byte each: 18 +
  // 4 = 22 bytes.
  EXPECT_EQ(gbk.size(), 9u * 2 + 4);
  EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xCE);  // 沃 = CE D6
  EXPECT_EQ(static_cast<unsigned char>(gbk[1]), 0xD6);
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  // Empty text stays empty, and plain ASCII passes through both ways unchanged.
  EXPECT_EQ(Utf8ToGbk(""), "");
  EXPECT_EQ(GbkToUtf8("plain"), "plain");
}

TEST(TextCodec, LimitCutsOnCharacterBoundary) {
  const std::string utf8 = "a快递b";  // GBK: 1 + 2 + 2 + 1 bytes
  // A limit of 6 or 5 keeps every byte it can, since each cut falls between characters.
  EXPECT_EQ(Utf8ToGbkLimited(utf8, 6).size(), 6u);
  EXPECT_EQ(Utf8ToGbkLimited(utf8, 5).size(), 5u);
  EXPECT_EQ(Utf8ToGbkLimited(utf8, 4).size(), 3u);  // never half of 递
  EXPECT_EQ(GbkToUtf8(Utf8ToGbkLimited(utf8, 4)), "a快");
  EXPECT_EQ(Utf8ToGbkLimited(utf8, 0), "");
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no GBK form
}

TEST(DatabaseError, NamedComponentPrefix) {
  EXPECT_EQ(ComponentMessage("KelpDatabase", "Access denied"), "KelpDatabase: Access denied");
  EXPECT_EQ(ComponentMessage("", "Access denied"), "Access denied");
  try {
    // DatabaseError throws rather than returning, and its message takes the same prefixed form
    // ComponentMessage builds.
    DatabaseError("Table 'fhm' not found", "T1");
    // This is reached only if DatabaseError returned without throwing.
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "T1: Table 'fhm' not found");
  }
}

}  // namespace
}  // namespace quillo
