/*
 * Checks the JSON template format end to end. Everything builds one template holding every band
 * kind and every object kind, with many fields set off their defaults. The tests write it with
 * WriteTemplate, read it back with ReadTemplate, and compare both the structures and the bytes.
 * Edited makes damaged variants by replacing one exact piece of the written text, so each such
 * case depends on the writer's spacing, as in "\"x\": 10.0". Other tests check which optional keys
 * are left out at their defaults and the limits on pictures and object counts. They also check
 * that the failures listed surface as EReportError, naming object and key, or, through
 * TReport::LoadFromBlob, as a whole Chinese sentence.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "platform/ports/Registry.h"
#include "report/FormatNames.h"
#include "report/ReportError.h"
#include "report/Report.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

using namespace reporttest;

// Every band kind and every object kind, with values off their defaults.
TReportTemplate Everything() {
  TReportTemplate t;
  t.page = {230, 127, true, 1.5, 2, 3, 4.25, 0};
  t.overlayPrint = true;
  t.variables = {{"", "收件人姓名"}, {"统计信息", "统计起始日期"}};
  // Index 0 of the pictures. The page background, written as "\"background\": 0", and the Logo
  // object below both refer to it, yet the bytes must hold its Base64 only once.
  t.pictures.push_back(MakePicture(TinyPng(), "t", "p"));
  const TBandKind kinds[] = {btReportTitle,   btPageHeader, btColumnHeader, btMasterData,
                             btMasterFooter, btPageFooter, btReportSummary};
  for (TBandKind kind : kinds) {
    TReportBand band = Band(kind, std::string("Band") + BandKindName(kind), 7.5);
    // Only the master data band stretches and binds RMFHDataSet, only the summary starts a new
    // page, and only the title has a visibility condition, so each flag appears both set and
    // unset.
    band.stretch = kind == btMasterData;
    band.newPageBefore = kind == btReportSummary;
    band.visible = kind == btReportTitle ? "[显示标题]='Y'" : "";
    band.dataSet = kind == btMasterData ? "RMFHDataSet" : "";
    band.objects.push_back(Text("T" + std::to_string(int(kind)), 1, 2, 30, 5, "[RMFHDataSet.HWName]"));
    t.bands.push_back(band);
  }
  // The round-trip test searches the written bytes for this literal text, so it must be stored as
  // raw UTF-8, with its brackets and doubled brackets unchanged.
  TReportObject text = Text("收件人", 10, 20, 60, 8, "收件人: [收件人姓名] [[备注]]");
  text.font = {"黑体", 14.5, true, true, true, 0x123456};
  text.hasFill = true;
  text.fill = 0xFFEEDD;
  text.align = THAlign::Right;
  text.valign = TVAlign::Bottom;
  text.wrap = false;
  text.stretch = true;
  text.shrinkToFit = true;
  text.rotation = 90;
  text.frame = {true, false, true, false, 0.5, 0xFF0000};
  text.visible = "[显示寄件日期]='Y'";
  TReportObject line;
  line.kind = TObjectKind::Line;
  line.name = "Line1";
  line.x = 5;
  line.y = 50;
  line.w = 100;
  // A negative height must survive the round trip as it is, so neither writer nor reader may
  // normalise a line's direction.
  line.h = -3;
  line.lineWidth = 0.3;
  line.lineColor = 0x00FF00;
  // The copy keeps the line's lineWidth and lineColor, so the rectangle carries them next to its
  // own fill.
  TReportObject rect = line;
  rect.kind = TObjectKind::Rectangle;
  rect.name = "Box";
  rect.h = 20;
  rect.hasFill = true;
  rect.fill = 0xEEEEEE;
  TReportObject picture;
  picture.kind = TObjectKind::Picture;
  picture.name = "Logo";
  picture.w = picture.h = 10;
  // An index into t.pictures. The reader refuses an index with no picture, as the case editing it
  // to 3 shows.
  picture.picture = 0;
  picture.stretch = true;
  picture.keepAspect = false;
  picture.center = false;
  TReportObject barcode;
  barcode.kind = TObjectKind::Barcode;
  barcode.name = "Bar";
  barcode.w = 60;
  barcode.h = 15;
  barcode.symbology = TBarcodeKind::QrCode;
  barcode.text = "[快递单号]";
  barcode.showText = false;
  barcode.moduleWidth = 0.33;
  // 270 here and 90 on the text are rotations the reader accepts; the error test turns 90 into 45
  // and expects a refusal.
  barcode.rotation = 270;
  TReportObject check;
  check.kind = TObjectKind::CheckBox;
  check.name = "保价";
  check.w = check.h = 4;
  // The unknown-kind error case edits the only "\"kind\": \"checkBox\"" in the bytes, and its
  // message names this object by its name.
  check.text = "[保价费]<>''";
  check.frame.left = true;
  t.objects = {text, line, rect, picture, barcode, check};
  return t;
}

TEST(TemplateFormat, EveryBandAndObjectKindRoundTripsToIdenticalBytes) {
  const TReportTemplate original = Everything();
  const std::string bytes = WriteTemplate(original);
  const TReportTemplate read = ReadTemplate(bytes);
  EXPECT_TRUE(read == original);
  // A second write after reading must give the same bytes, so a field the writer drops and the
  // reader defaults, or a number re-formatted on the way, breaks the test even when the structures
  // compare equal.
  EXPECT_EQ(WriteTemplate(read), bytes);
  EXPECT_NE(bytes.find("\"format\": \"quillo-report\""), std::string::npos);
  EXPECT_NE(bytes.find("收件人: [收件人姓名] [[备注]]"), std::string::npos);  // UTF-8 as it is
  // The picture is stored once, as Base64.
  const std::string b64 = Base64Encode(TinyPng());
  // find and rfind agree only when the encoded picture occurs exactly once, even though two places
  // refer to it.
  EXPECT_EQ(bytes.find(b64), bytes.rfind(b64));
}

// The template's bytes with one piece of text replaced.
std::string Edited(const std::string& from, const std::string& to) {
  std::string bytes = WriteTemplate(Everything());
  // Only the first occurrence of from is replaced, so each piece must be unique enough to hit the
  // intended object or key.
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return bytes.replace(at, from.size(), to);
}

TEST(TemplateFormat, BadBlobsRaiseTheirErrorNamingObjectAndKey) {
  const std::string good = WriteTemplate(Everything());
  // Cutting the bytes in half ends the JSON mid-document, which the reader reports as damage
  // rather than as a foreign document.
  std::string truncated = good.substr(0, good.size() / 2);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // a part of the message
  };
  // The message parts show the reader's path format: the object's name, or a section such as page
  // or pictures[0], then a comma and the key.
  const Case cases[] = {
      {"empty", "", kNotAReportTemplate},
      {"binary (an old template stream)", std::string("\x01\x02TRMReport\x00\xff", 13), kNotAReportTemplate},
      {"another JSON document", "{\"format\":\"other\"}", kNotAReportTemplate},
      {"truncated", truncated, "Damaged report template"},
      {"version 99", Edited("\"version\": 1", "\"version\": 99"), "template, version: unsupported version 99"},
      {"unknown band kind", Edited("\"kind\": \"masterFooter\"", "\"kind\": \"groupHeader\""), "unknown band kind 'groupHeader'"},
      {"unknown object kind", Edited("\"kind\": \"checkBox\"", "\"kind\": \"chart\""), "保价, kind: unknown object kind 'chart'"},
      {"1e300 mm", Edited("\"x\": 10.0", "\"x\": 1e300"), "收件人, x: number out of range"},
      {"missing key", Edited("\"wrap\": false,", ""), "收件人, wrap: missing"},
      {"unknown key", Edited("\"wrap\": false,", "\"wrap\": false, \"blink\": true,"), "收件人, blink: unknown key"},
      {"bad colour", Edited("\"#ffeedd\"", "\"red\""), "收件人, fill: a colour"},
      {"bad rotation", Edited("\"rotation\": 90", "\"rotation\": 45"), "收件人, rotation"},
      {"picture out of range", Edited("\"picture\": 0", "\"picture\": 3"), "Logo, picture: no picture 3"},
      {"bad base64", Edited(Base64Encode(TinyPng()), "iVBORw0KGgo*"), "pictures[0]: bad Base64"},
      {"not a picture", Edited(Base64Encode(TinyPng()), Base64Encode("GIF89a......")), "pictures[0]: picture is not PNG, JPEG or BMP"},
      {"65 MiB", std::string(65u << 20, ' '), "at most 64 MiB"},
  };
  // A case passes only when ReadTemplate throws EReportError containing its part; any other
  // exception escapes the catch and fails the test.
  for (const Case& c : cases) {
    try {
      ReadTemplate(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(TemplateFormat, TheBackgroundsPlaceIsWrittenOnlyOffItsDefaults) {
  // Not moved nor scaled: no key, so such templates keep their bytes.
  const std::string plain = WriteTemplate(Everything());
  EXPECT_EQ(plain.find("backgroundLeft"), std::string::npos);
  EXPECT_EQ(plain.find("backgroundTop"), std::string::npos);
  EXPECT_EQ(plain.find("backgroundScale"), std::string::npos);
  // With left 0, top 0 and scale 100, none of the three keys is written, and the reader restores
  // exactly these values.
  const TReportTemplate readPlain = ReadTemplate(plain);
  EXPECT_EQ(readPlain.page.backgroundLeft, 0);
  EXPECT_EQ(readPlain.page.backgroundTop, 0);
  EXPECT_EQ(readPlain.page.backgroundScale, 100);

  struct Case {
    double left, top, scale;
    std::vector<std::string> keys;  // the keys written
  };
  // Each case lists only the keys off their defaults: {0, 0, 80} writes just backgroundScale.
  // Whole numbers carry one decimal, so top 30 is written as 30.0.
  const Case cases[] = {
      {-12.5, 30, 150, {"\"backgroundLeft\": -12.5", "\"backgroundTop\": 30.0", "\"backgroundScale\": 150.0"}},
      {0, 0, 80, {"\"backgroundScale\": 80.0"}},
      {0, 4.2, 100, {"\"backgroundTop\": 4.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    TReportTemplate t = Everything();
    t.page.backgroundLeft = c.left, t.page.backgroundTop = c.top, t.page.backgroundScale = c.scale;
    const std::string bytes = WriteTemplate(t);
    for (const std::string& key : c.keys) EXPECT_NE(bytes.find(key), std::string::npos) << key;
    size_t backgroundKeys = 0;
    // Every "\"background" is counted, including the page's own background key, hence one more
    // than the listed keys; for {0, 4.2, 100} that is 1 + 1 = 2.
    for (size_t at = bytes.find("\"background"); at != std::string::npos; at = bytes.find("\"background", at + 1))
      ++backgroundKeys;
    EXPECT_EQ(backgroundKeys, 1 + c.keys.size());  // "background" and only the keys off their defaults
    const TReportTemplate read = ReadTemplate(bytes);
    EXPECT_TRUE(read == t);
    EXPECT_EQ(WriteTemplate(read), bytes);
  }

  const std::pair<std::string, std::string> bad[] = {
      {"\"backgroundLeft\": 10000.5", "page, backgroundLeft: number out of range"},
      {"\"backgroundTop\": -10001", "page, backgroundTop: number out of range"},
      {"\"backgroundScale\": 0.5", "page, backgroundScale: number out of range"},
      {"\"backgroundScale\": 10001", "page, backgroundScale: number out of range"},
      {"\"backgroundScale\": \"150\"", "page, backgroundScale: a number is expected"},
  };
  for (const auto& [key, message] : bad) {
    try {
      // Each bad key is spliced right after the page's background key so that it lands inside the
      // page object, and the message then names page.
      ReadTemplate(Edited("\"background\": 0", "\"background\": 0, " + key));
      ADD_FAILURE() << key << ": no error";
    } catch (const EReportError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << key << ": " << e.what();
    }
  }
}

TEST(TemplateFormat, PicturesAreCheckedBySizeAndObjectsByCount) {
  // A PNG header claiming 20 000 pixels a side.
  std::string big = TinyPng();
  // Bytes 16 to 19 hold the width, most significant first, just as PngClaiming writes them; the
  // height stays that of the tiny picture.
  big[16] = 0;
  big[17] = 0;
  big[18] = 0x4E;
  big[19] = 0x20;
  EXPECT_THROW(MakePicture(big, "t", "p"), EReportError);
  EXPECT_THROW(MakePicture("\xFF\xD8\xFF\xD9", "t", "p"), EReportError);  // JPEG without a frame
  std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0\x20\0\0\0\xF0\xFF\xFF\xFF", 12);
  // The BMP is a bare header with no pixel data, and MakePicture still reports its size, reading
  // the stored negative height as 16.
  auto picture = MakePicture(bmp, "t", "p");  // a top-down BMP: negative height
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->height, 16);

  // Objects count over the bands and the page together.
  TReportTemplate many;
  TReportObject line;
  line.kind = TObjectKind::Line;
  many.bands.push_back(Band(btMasterData, "Data", 5));
  // Neither list alone passes the limit. With kMaxTemplateObjects at 20000, as the message says,
  // 10000 + 10001 = 20001, so the reader must count both lists together.
  many.bands[0].objects.assign(kMaxTemplateObjects / 2, line);
  many.objects.assign(kMaxTemplateObjects / 2 + 1, line);
  try {
    ReadTemplate(WriteTemplate(many));
    ADD_FAILURE() << "no error";
  } catch (const EReportError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 20000 objects"), std::string::npos) << e.what();
  }
}

// A PNG header claiming width x height pixels (the reader goes by the header).
std::string PngClaiming(uint32_t width, uint32_t height) {
  std::string png = TinyPng();
  for (int i = 0; i < 4; ++i) {
    // Each value is written most significant byte first: for i = 0 the shift is 24, which takes
    // the top byte, and for i = 3 it is 0.
    png[size_t(16 + i)] = char((width >> (24 - 8 * i)) & 0xFF);
    png[size_t(20 + i)] = char((height >> (24 - 8 * i)) & 0xFF);
  }
  return png;
}

TEST(TemplateFormat, DamagedAndHostileTemplatesAreRefusedInOurOwnWords) {
  const std::string tiny64 = Base64Encode(TinyPng());
  const std::string huge64 = Base64Encode(PngClaiming(11999, 11999));
  // With the background set to -1, only the Logo object refers to the enlarged picture, so the
  // error names Logo rather than page, background.
  std::string hugeLogo = Edited("\"background\": 0", "\"background\": -1");
  hugeLogo.replace(hugeLogo.find(tiny64), tiny64.size(), huge64);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // a part of the message
  };
  // 11999 x 11999 is 143 976 001 pixels, over the 40000000 limit, while the 8000 x 5000 picture at
  // the end is exactly 40000000 and still loads.
  const Case cases[] = {
      {"a key twice at the top", Edited("\"overlayPrint\": ", "\"overlayPrint\": true, \"overlayPrint\": "),
       "Damaged report template: the key \"overlayPrint\" is given twice in one object (in template)"},
      {"a key twice in an object", Edited("\"wrap\": false,", "\"wrap\": false, \"wrap\": true,"),
       "the key \"wrap\" is given twice in one object (in objects)"},
      {"a key twice in the page", Edited("\"marginLeft\": ", "\"marginLeft\": 1, \"marginLeft\": "),
       "the key \"marginLeft\" is given twice in one object (in page)"},
      {"a stray comma", Edited("\"version\": 1", "\"version\": 1,,"),
       "Damaged report template: not valid JSON at line 3, column 15"},
      {"cut short", WriteTemplate(Everything()).substr(0, 200), "Damaged report template: the text ends too early"},
      {"a number beyond any double", Edited("\"x\": 10.0", "\"x\": 1e999"), "Damaged report template: a number too large"},
      {"a background too large to draw", Edited(tiny64, huge64),
       "page, background: picture of 11999 x 11999 pixels is too large to print (at most 40000000 pixels)"},
      {"a picture object too large to draw", hugeLogo, "Logo, picture: picture of 11999 x 11999 pixels"},
      {"a width as text", Edited("\"x\": 10.0", "\"x\": \"10\""), "收件人, x: a number is expected"},
      {"a font as a list", Edited("\"font\": {", "\"font\": [1], \"old\": {"), "a"},
      {"a shrink size below half a point", Edited("\"shrinkToFit\": true", "\"shrinkToFit\": true, \"shrinkMinSize\": 0.1"),
       "shrinkMinSize: number out of range"},
  };
  for (const Case& c : cases) {
    try {
      ReadTemplate(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReportError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
      // Whatever went wrong, no message may carry the JSON library's exception text, so parser
      // failures must be reworded before they reach the caller.
      EXPECT_EQ(message.find("json.exception"), std::string::npos) << c.what << ": " << message;
    }
  }
  // The largest picture that may be drawn is still read.
  EXPECT_NO_THROW(ReadTemplate(Edited(tiny64, Base64Encode(PngClaiming(8000, 5000)))));
}

TEST(TemplateFormat, ASellerReadsTheLoadErrorInChineseWithTheTemplateAndWhatToDo) {
  const std::string tiny64 = Base64Encode(TinyPng());
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // the whole message the seller reads
  };
  const Case cases[] = {
      {"a picture too large to print", Edited(tiny64, Base64Encode(PngClaiming(8000, 8000))),
       "模板“EMS快递单”无法使用：图片有 8000 × 8000 像素，太大，无法打印（最多 4000 万像素）。"
       "请在报表设计器中换用较小的图片后保存。"},
      {"a key twice", Edited("\"version\": 1", "\"version\": 1, \"version\": 1"),
       "模板“EMS快递单”无法使用：模板已损坏，“template”中的“version”出现了两次。"
       "请重新导入该模板，或在“快递配置”中点“获取模板”重新下载。"},
      {"no template at all", "PK\x03\x04",
       "模板“EMS快递单”无法使用：它不是本程序的模板（可能是旧版软件的模板或别的文件）。"
       "请重新导入该模板，或在“快递配置”中点“获取模板”重新下载。"},
  };
  TMemoryRegistryStore registry;  // the report's print settings live there
  ScopedRegistryStore scopedRegistry(registry);
  for (const Case& c : cases) {
    TReport report;
    // The name is set before loading because each expected sentence quotes it. A fresh TReport per
    // case keeps one failed load from affecting the next.
    report.SetReportName("EMS快递单");
    try {
      report.LoadFromBlob(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReportError& e) {
      // The whole text is compared. 8000 x 8000 is 64 million pixels, above the 40 million that
      // the sentence states as the limit.
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(TemplateFormat, TheSmallestShrinkSizeIsWrittenOnlyWhenSet) {
  TReportTemplate t = Everything();
  const std::string plain = WriteTemplate(t);
  // Left unset, shrinkMinSize is not written at all, so templates that never set it keep their
  // bytes.
  EXPECT_EQ(plain.find("shrinkMinSize"), std::string::npos);
  for (auto& o : t.objects)
    if (o.kind == TObjectKind::Text) o.shrinkMinSize = 6.5;
  const std::string set = WriteTemplate(t);
  EXPECT_NE(set.find("\"shrinkMinSize\": 6.5"), std::string::npos);
  EXPECT_TRUE(ReadTemplate(set) == t);
  // Reading the plain bytes gives objects equal to Everything's, so the reader fills in the same
  // unset shrink size that the builder starts with.
  EXPECT_EQ(ReadTemplate(plain).objects, Everything().objects);
}

}  // namespace
}  // namespace quillo
