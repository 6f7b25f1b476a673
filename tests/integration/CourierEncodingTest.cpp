/*
 * Table-driven tests of the text helpers used by the courier requests. They cover form and URL
 * percent-encoding, escaping of raw form values and XML content, base64 with CR LF line breaks,
 * MD5 in hex and raw form, splitting an address into words, building form bodies, and decoding
 * replies into the program's GBK text. Each helper is tested on its own, with no shared state
 * between tests.
 */
#include "integration/courier/CourierEncoding.h"

#include <gtest/gtest.h>

#include "integration/courier/AddressWords.h"
#include "integration/courier/CourierHttpClients.h"
#include "integration/courier/FormPost.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Form encoding keeps only ASCII letters and digits and turns a space into "+". URL encoding also
// keeps "*", "'" and "@._-$!()" but still escapes "~". Both work byte by byte, so UTF-8 "中" gives
// three escapes and its GBK form gives two.
TEST(CourierEncoding, FormAndUrlEncodingsDifferOnlyInTheKeptMarks) {
  struct Case {
    std::string text, form, url;
  };
  for (const Case& c : {
           Case{"a b", "a+b", "a+b"},
           Case{"*", "%2A", "*"},
           Case{"~", "%7E", "%7E"},
           Case{"'", "%27", "'"},
           Case{"%", "%25", "%25"},
           Case{"@._-$!()", "%40%2E%5F%2D%24%21%28%29", "@._-$!()"},
           Case{"+/=&\r\n", "%2B%2F%3D%26%0D%0A", "%2B%2F%3D%26%0D%0A"},
           Case{"中", "%E4%B8%AD", "%E4%B8%AD"},
           Case{Utf8ToGbk("中"), "%D6%D0", "%D6%D0"},  // bytes, whatever their encoding
           Case{"Az09", "Az09", "Az09"},
       }) {
    EXPECT_EQ(FormEncodeValue(c.text), c.form) << c.text;
    EXPECT_EQ(UrlEncodeValue(c.text), c.url) << c.text;
  }
}

TEST(CourierEncoding, RawFormValuesAndXmlContent) {
  // Only "&", "=", "%" and "+" are escaped here; spaces, quotes, brackets and non-ASCII text pass
  // through unchanged.
  EXPECT_EQ(EscapeFormDelimiters(R"(a&b=c%d+e f"[{中}]')"), R"(a%26b%3Dc%25d%2Be f"[{中}]')");
  // Quotes and apostrophes are not escaped. Tab and LF are kept, CR becomes "&#13;", other control
  // bytes below 0x20 and NUL are dropped, and 0x7F is kept.
  EXPECT_EQ(XmlEscaped("<a&b>\"'中"), "&lt;a&amp;b&gt;\"'中");
  EXPECT_EQ(XmlEscaped(std::string("a\tb\nc\r\n\x01\x1f\x7f", 10)), "a\tb\nc&#13;\n\x7f");
  EXPECT_EQ(XmlEscaped(std::string("\0x", 2)), "x");
}

TEST(CourierEncoding, Base64BreaksAfterEvery76Characters) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64Lines76(in), out);
  }
  // 0xFB bytes encode as "+/v7" per three; one or two left over as "+w==" or "+/s=".
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> breaksAfter;  // output characters before each CR LF
  };
  // Each 3 bytes give 4 characters, so 57 bytes give exactly 76 characters and still end in CR LF.
  // By contrast, 54 bytes give 72 characters with none, and 117 bytes give 156 characters with
  // breaks after 76 and 152.
  for (const Case& c : {Case{54, {}}, Case{57, {76}}, Case{58, {76}}, Case{75, {76}},
                        Case{76, {76}}, Case{77, {76}}, Case{114, {76, 152}},
                        Case{117, {76, 152}}}) {
    std::string plain;
    for (std::size_t i = 0; i < c.bytes / 3; ++i) plain += "+/v7";
    if (c.bytes % 3 == 1) plain += "+w==";
    if (c.bytes % 3 == 2) plain += "+/s=";
    std::string expected;
    std::size_t from = 0;
    for (std::size_t at : c.breaksAfter) {
      // Inserts CR LF after each expected break offset in the unbroken text.
      expected += plain.substr(from, at - from) + "\r\n";
      from = at;
    }
    expected += plain.substr(from);
    EXPECT_EQ(Base64Lines76(std::string(c.bytes, '\xfb')), expected) << c.bytes;
  }
}

TEST(CourierEncoding, Md5OnTheRfc1321Vectors) {
  for (const auto& [in, hex] : std::vector<std::pair<std::string, std::string>>{
           {"", "D41D8CD98F00B204E9800998ECF8427E"},
           {"a", "0CC175B9C0F1B6A831C399E269772661"},
           {"abc", "900150983CD24FB0D6963F7D28E17F72"},
           {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
           {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
           {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "D174AB98D277D9F5A5611C2C9F419D9F"},
           {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57EDF4A22BE3C955AC49DA2E2107B67A"}}) {
    // Md5Hex is checked in uppercase hex, and Md5Raw always returns the 16 raw digest bytes.
    EXPECT_EQ(Md5Hex(in), hex) << in;
    EXPECT_EQ(Md5Raw(in).size(), 16u);
  }
  EXPECT_EQ(Md5Raw("abc"), std::string("\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1\x7f\x72", 16));
}

// Splitting is on ASCII spaces only: the last piece always goes to Rest, and earlier pieces fill
// Word1 to Word3 in order. Two pieces therefore leave Word2 and Word3 empty, a double space yields
// an empty piece, U+3000 does not split, and from the fourth piece on everything stays together in
// Rest.
TEST(CourierEncoding, AddressWordsCutAtAsciiBlanksOnly) {
  struct Case {
    std::string address;
    TAddressWords words;
  };
  for (const Case& c : {
           Case{"浙江省 杭州市 西湖区 文三路 90号", {"浙江省", "杭州市", "西湖区", "文三路 90号"}},
           Case{"上海 浦东新区", {"上海", "", "", "浦东新区"}},
           Case{"上海市浦东新区张江路1号", {"", "", "", "上海市浦东新区张江路1号"}},
           Case{"江苏  南京 鼓楼", {"江苏", "", "南京", "鼓楼"}},
           Case{"江苏\u3000南京 鼓楼 中山路", {"江苏\u3000南京", "鼓楼", "", "中山路"}},
           Case{"", {"", "", "", ""}},
       }) {
    const TAddressWords w = AddressWords(c.address);
    EXPECT_EQ(w.Word1, c.words.Word1) << c.address;
    EXPECT_EQ(w.Word2, c.words.Word2) << c.address;
    EXPECT_EQ(w.Word3, c.words.Word3) << c.address;
    EXPECT_EQ(w.Rest, c.words.Rest) << c.address;
  }
}

TEST(CourierEncoding, FormBodiesOfBothKinds) {
  TFormPost two;
  two.Add("code", "vip0009");
  two.Add("cuspwd", "");  // absent, name and all
  two.Add("cusname", "张 三");
  // Body(true) percent-encodes values and Body(false) leaves them raw; with two or more pairs each
  // one is followed by "&".
  EXPECT_EQ(two.Body(true), "code=vip0009&cusname=%E5%BC%A0+%E4%B8%89&");
  EXPECT_EQ(two.Body(false), "code=vip0009&cusname=张 三&");

  TFormPost one;
  // A preset line is trimmed of surrounding blanks, CR and LF and used as the whole body.
  one.SetLine(" \r\nstyle=json&func=mail.counter\r\n\t");
  EXPECT_EQ(one.Body(false), "style=json&func=mail.counter");  // no "&" after a single line
  TFormPost single;
  single.Add("data", "x");
  EXPECT_EQ(single.Body(true), "data=x");
  // A single pair has no trailing "&", and an empty post gives an empty body.
  EXPECT_EQ(TFormPost().Body(true), "");
}

TEST(CourierEncoding, RepliesAreReadAsUtf8ThroughTheProgramsGbkText) {
  // Valid UTF-8 passes through, a leading BOM is stripped, and an invalid byte becomes "?".
  EXPECT_EQ(DecodeCourierReply("{\"m\":\"成功\"}"), "{\"m\":\"成功\"}");
  EXPECT_EQ(DecodeCourierReply("\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(DecodeCourierReply("a\xff" "b"), "a?b");
  EXPECT_EQ(DecodeCourierReply("x\xF0\x9F\x98\x80y"), "x?y");  // no such character in GBK
}

}  // namespace
}  // namespace quillo
