#include <gtest/gtest.h>

#include <string>

#include "platform/files/DatabaseError.h"
#include "platform/files/Stream.h"

namespace quillo {
namespace {

std::string Text(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

TEST(MemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream s;
  s.WriteBuffer("hello world", 11);
  EXPECT_EQ(s.Position(), 11);
  s.SetPosition(6);
  s.WriteBuffer("WORLD!", 6);  // overwrites, then grows
  EXPECT_EQ(Text(s), "hello WORLD!");
  char buf[8] = {};
  s.Seek(-6, TSeekOrigin::soEnd);
  EXPECT_EQ(s.Read(buf, 8), 6);  // a read may come up short
  EXPECT_EQ(std::string(buf, 6), "WORLD!");
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(20);  // past the end: a write fills the gap with zeros
  s.WriteBuffer("x", 1);
  EXPECT_EQ(s.Size(), 21);
  EXPECT_EQ(s.Memory()[15], 0);
  s.SetSize(5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(Text(s), "hello");
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, CheckedReadsAndCopies) {
  TMemoryStream a, b;
  a.WriteBuffer("abcdef", 6);
  a.SetPosition(4);
  char buf[4];
  try {
    a.ReadBuffer(buf, 4);
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  a.SetPosition(3);
  EXPECT_EQ(b.CopyFrom(a, 0), 6);  // 0: all of the source from its start
  a.SetPosition(1);
  EXPECT_EQ(b.CopyFrom(a, 2), 2);
  EXPECT_EQ(Text(b), "abcdefbc");
}

}  // namespace
}  // namespace quillo
