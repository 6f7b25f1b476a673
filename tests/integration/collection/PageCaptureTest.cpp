/*
 * Covers how the start of a page capture is read and written. PageClassOf picks a class from the
 * first marker pair found, W before E before D, and falls back to 'A'. ComposeCapture and
 * ComposePageDump put a URL between a start and an end marker. SwapCaptureMarkers trades W and E
 * markers only at the very start of the text. SourceNameOf maps a page name to a source name.
 */
#include "integration/collection/PageCapture.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// The checking order does not depend on where a pair stands in the text. A pair counts only with
// its start marker before its end marker and no line break between them; anything else gives 'A'.
TEST(PageCapture, ClassComesFromTheFirstPairFoundInOrderWED) {
  struct Case {
    const char* text;
    char expected;
  };
  const Case cases[] = {
      {"KVSOFTALLWEBShttp://a/KVSOFTALLWEBE<html>", 'W'},
      {"KVSOFTIE9Shttp://a/KVSOFTIE9E<html>", 'E'},
      {"DOWNALLWEBS/user/consign.htm?trade_id=1DOWNALLWEBE<html>", 'D'},
      {"张三，13800000000，上海 上海市 浦东新区 路1号，200000", 'A'},
      {"", 'A'},
      // Two pairs: W is tested first, wherever it stands.
      {"KVSOFTIE9SaKVSOFTIE9E KVSOFTALLWEBSbKVSOFTALLWEBE", 'W'},
      {"DOWNALLWEBSaDOWNALLWEBE KVSOFTIE9SbKVSOFTIE9E", 'E'},
      // Markers anywhere in the text, not only at its start.
      {"x KVSOFTIE9SaKVSOFTIE9E", 'E'},
      // An end marker before its start, a lone marker, a break between them.
      {"KVSOFTIE9E KVSOFTIE9S", 'A'},
      {"KVSOFTALLWEBS only", 'A'},
      {"KVSOFTIE9Sa\nKVSOFTIE9E", 'A'},
      // The windows' page dumps are no capture class.
      {"QMVRRALLWEBShttp://a/QMVRRALLWEBE<html>", 'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(PageClassOf(c.text), c.expected) << c.text;
}

TEST(PageCapture, ComposedCapturesCarryTheirClass) {
  EXPECT_EQ(ComposeCapture('W', "http://a/", "<b>"), "KVSOFTALLWEBShttp://a/KVSOFTALLWEBE<b>");
  EXPECT_EQ(ComposeCapture('E', "http://a/", "<b>"), "KVSOFTIE9Shttp://a/KVSOFTIE9E<b>");
  EXPECT_EQ(ComposeCapture('D', "/u?id=1", "<b>"), "DOWNALLWEBS/u?id=1DOWNALLWEBE<b>");
  EXPECT_EQ(ComposeCapture('A', "ignored", "张三"), "张三");
  // Round trip: each composed capture classifies back to its own class, even 'A', whose URL is
  // dropped.
  for (char c : {'W', 'E', 'D', 'A'}) EXPECT_EQ(PageClassOf(ComposeCapture(c, "u", "h")), c);
  EXPECT_EQ(ComposePageDump("http://a/", "<b> and <i>"), "QMVRRALLWEBShttp://a/QMVRRALLWEBE<b> and <i>");
}

TEST(PageCapture, WAndEMarkersSwapOnlyAtTheStart) {
  EXPECT_EQ(SwapCaptureMarkers("KVSOFTIE9SuKVSOFTIE9E<p>KVSOFTIE9E</p>"),
            "KVSOFTALLWEBSuKVSOFTALLWEBE<p>KVSOFTIE9E</p>");
  EXPECT_EQ(SwapCaptureMarkers("KVSOFTALLWEBSuKVSOFTALLWEBE<p>"), "KVSOFTIE9SuKVSOFTIE9E<p>");
  const std::string page = "KVSOFTIE9SuKVSOFTIE9E<p>";
  // Swapping twice restores the page. The first result is dereferenced because a text starting
  // with an E marker always yields a value.
  EXPECT_EQ(SwapCaptureMarkers(*SwapCaptureMarkers(page)), page);
  // Without its end marker only the start marker changes.
  EXPECT_EQ(SwapCaptureMarkers("KVSOFTIE9Su<p>"), "KVSOFTALLWEBSu<p>");
  // Text that does not begin exactly with a W or E start marker gives nullopt, including a leading
  // blank and an empty string.
  for (const char* other : {"DOWNALLWEBSuDOWNALLWEBE", " KVSOFTIE9SuKVSOFTIE9E", "text", ""}) {
    EXPECT_EQ(SwapCaptureMarkers(other), std::nullopt) << other;
  }
}

TEST(PageCapture, SourceNamesByTheFirstNameContained) {
  struct Case {
    const char* pageName;
    const char* source;
  };
  const Case cases[] = {
      {"taobao订单详情", "淘宝"}, {"taobao淘宝分销", "淘宝"}, {"淘宝分销采购单", "淘宝分销"},
      {"paipai", "拍拍"},         {"youa", "有啊"},           {"易趣网", "易趣"},
      {"shopex", "SHOPEX"},       {"ecshop", "ECSHOP"},       {"剪切板收货信息", "复制"},
      {"alibaba批发", "alibaba"}, {"TaoBao", ""},             {"", ""},
  };
  // Matching is case-sensitive ("TaoBao" gives ""). "taobao淘宝分销" gives 淘宝 although it also
  // contains 淘宝分销.
  for (const Case& c : cases) EXPECT_EQ(SourceNameOf(c.pageName), c.source) << c.pageName;
}

}  // namespace
}  // namespace quillo
