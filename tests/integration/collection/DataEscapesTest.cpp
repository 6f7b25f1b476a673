// Script data escapes of characters beyond ASCII, decoded before the rules run.
#include <gtest/gtest.h>

#include "integration/collection/DataEscapes.h"

namespace quillo {
namespace {

TEST(DataEscapes, CharactersBeyondAsciiAreDecodedAndAsciiEscapesStay) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  const Case cases[] = {
      {R"({"name":"\u5f20\u96e8\u6850"})", R"({"name":"张雨桐"})"},
      {R"(\u003cb\u003e \u0026 \" \/)", R"(\u003cb\u003e \u0026 \" \/)"},  // the rules turn these back
      {R"(\ud83d\ude00!)", "\xF0\x9F\x98\x80!"},                                 // a surrogate pair, one character
      {R"(\ud83d alone \ude00)", R"(\ud83d alone \ude00)"},                   // lone surrogates stay
      {R"(\u00e9\u00A0\u4E2D)", "\xC3\xA9\xC2\xA0中"},
      {R"(\u12 \uZZZZ \u)", R"(\u12 \uZZZZ \u)"},
      {"no escapes", "no escapes"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDataEscapes(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace quillo
