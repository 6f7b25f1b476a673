/*
 * Exercises TLenientJson, a parser that accepts single-quoted strings and ignores any text after
 * the first complete value. It turns each value into text with AsText or into a truth flag with
 * AsFlag. Bad input, nesting deeper than kMaxJsonDepth, and indexing a missing member all raise
 * ELenientJsonError. Each test parses literal text and checks the outcome.
 */
#include "integration/courier/LenientJson.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(LenientJson, SingleQuotesAndTextAfterTheFirstValue) {
  const TLenientJson v = TLenientJson::Parse(
      "{'expno':'268012345678','orderno':\"T1\",'bigchar':'上海 \\'浦东\\' \\\\ \\u4E2D'}]");
  EXPECT_EQ(v["expno"].AsText(), "268012345678");
  EXPECT_EQ(v["orderno"].AsText(), "T1");
  EXPECT_EQ(v["bigchar"].AsText(), "上海 '浦东' \\ 中");
  EXPECT_EQ(TLenientJson::Parse("  7 trailing {").AsText(), "7");
  // A valid surrogate pair becomes one four-byte UTF-8 character. The lone high surrogate becomes
  // the replacement character EF BF BD, and the "x" after it is kept.
  EXPECT_EQ(TLenientJson::Parse("\"\\ud83d\\ude00\\ud800x\"").AsText(), "\xF0\x9F\x98\x80\xEF\xBF\xBDx");
}

TEST(LenientJson, TextOfEveryKindAndNestedJsonTexts) {
  const TLenientJson v = TLenientJson::Parse(
      R"({"n":-12.50e+1,"t":true,"f":false,"z":null,"s":"a\"b\n",
          "o":{'k':[1,'x',{}],"q":"\\"},"a":[],"d":"[{'expno':'1'}]"})");
  // Numbers keep their source spelling rather than being normalised, and null reads as empty text.
  // Objects are written back compactly with double quotes, as the "o" member shows.
  EXPECT_EQ(v["n"].AsText(), "-12.50e+1");
  EXPECT_EQ(v["t"].AsText(), "true");
  EXPECT_EQ(v["f"].AsText(), "false");
  EXPECT_EQ(v["z"].AsText(), "");
  EXPECT_EQ(v["s"].AsText(), "a\"b\n");
  EXPECT_EQ(v["o"].AsText(), R"({"k":[1,"x",{}],"q":"\\"})");
  EXPECT_EQ(v["a"].AsText(), "[]");
  // A JSON text inside a string, or an object given in its place, read again.
  EXPECT_EQ(TLenientJson::Parse(v["d"].AsText().substr(1))["expno"].AsText(), "1");
  EXPECT_EQ(TLenientJson::Parse(v["o"].AsText())["k"].Items().size(), 3u);
  // When a key appears twice, the later value wins.
  EXPECT_EQ(TLenientJson::Parse(R"({"a":1,"a":2})")["a"].AsText(), "2");
}

TEST(LenientJson, FlagsOfEveryKind) {
  struct Case {
    const char* json;
    bool flag;
  };
  // The flag rule these cases trace: a number is true unless it is zero in any spelling. A string
  // is false only when it is empty, "0", or "false" in any case, so "00" and " " are true. Objects
  // and arrays are true even when empty.
  for (const Case& c : {Case{"true", true}, Case{"false", false}, Case{"null", false},
                        Case{"1", true}, Case{"-0.5", true}, Case{"0", false},
                        Case{"0.000", false}, Case{"-0e7", false}, Case{"\"yes\"", true},
                        Case{"\"true\"", true}, Case{"\"\"", false}, Case{"\"false\"", false},
                        Case{"'FALSE'", false}, Case{"\"0\"", false}, Case{"\" \"", true},
                        Case{"\"00\"", true}, Case{"{}", true}, Case{"[]", true}}) {
    EXPECT_EQ(TLenientJson::Parse(c.json).AsFlag(), c.flag) << c.json;
  }
}

TEST(LenientJson, WhatIsNoJsonRaises) {
  for (const char* text : {"", "   ", "<html>", "{'a' 1}", "{'a':}", "[1,", "'open", "tru",
                           "{a:1}", "\"\\x\"", "\"\\u12\"", "-", "1.", "{'a':1,}"}) {
    EXPECT_THROW(TLenientJson::Parse(text), ELenientJsonError) << text;
  }
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // Exactly kMaxJsonDepth nested arrays parse. One level more raises, and so do 100000 unclosed
  // brackets.
  EXPECT_NO_THROW(TLenientJson::Parse(nested(kMaxJsonDepth)));
  EXPECT_THROW(TLenientJson::Parse(nested(kMaxJsonDepth + 1)), ELenientJsonError);
  EXPECT_THROW(TLenientJson::Parse(std::string(100000, '[')), ELenientJsonError);

  const TLenientJson v = TLenientJson::Parse("{'success':true}");
  // Indexing a missing key raises, and so does indexing into a value that is not an object. Has
  // tests for a key without raising.
  EXPECT_THROW(v["data"], ELenientJsonError);
  EXPECT_THROW(v["success"]["x"], ELenientJsonError);
  EXPECT_TRUE(v.Has("success"));
  EXPECT_FALSE(v.Has("data"));
}

}  // namespace
}  // namespace quillo
