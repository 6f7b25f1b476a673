// Field objects over the test array dataset: every stored type, conversions,
// their errors, the native forms of dates and times, and blob streams.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ArrayDataSet.h"
#include "platform/text/ConvertError.h"
#include "platform/files/Stream.h"
#include "platform/text/TextCodec.h"

namespace quillo::testing {
namespace {

// Seventeen columns, one per stored field type. Only the string and fixed-char columns give a
// size, 10 and 5, and the column order fixes each field's FieldNo.
std::vector<ArrayColumn> AllStoredTypes() {
  return {{"S", ftString, 10}, {"SI", ftSmallint},  {"I", ftInteger},    {"W", ftWord},   {"B", ftBoolean},
          {"F", ftFloat},      {"C", ftCurrency},   {"D", ftDate},       {"T", ftTime},   {"DT", ftDateTime},
          {"AI", ftAutoInc},   {"BL", ftBlob},      {"M", ftMemo},       {"G", ftGraphic}, {"FM", ftFmtMemo},
          {"FC", ftFixedChar, 5}, {"L", ftLargeint}};
}

// Each test gets a fresh dataset named Rows, already open, so its default fields exist and its
// error messages carry the Rows prefix.
class FieldsTest : public ::testing::Test {
 protected:
  FieldsTest() : ds(AllStoredTypes()) {
    ds.SetName("Rows");
    ds.Open();
  }
  // Looks fields up by name without case. An unknown name throws, which is why a test that expects
  // no field uses FindField.
  TField& F(const char* name) { return ds.FieldByName(name); }
  TArrayDataSet ds;
};

TEST_F(FieldsTest, DefaultFieldsFollowTheDefinitions) {
  ASSERT_EQ(ds.FieldCount(), 17);
  int no = 1;
  // Field numbers follow the definition order from 1, and sizes come from FieldDataSize for each
  // type and declared size. Exactly the Blob, Memo, Graphic and FmtMemo fields report IsBlob.
  for (const auto& col : AllStoredTypes()) {
    TField& f = F(col.name.c_str());
    SCOPED_TRACE(col.name);
    EXPECT_EQ(f.DataType(), col.type);
    EXPECT_EQ(f.FieldNo(), no++);
    EXPECT_EQ(f.DataSize(), FieldDataSize(col.type, col.size));
    EXPECT_EQ(f.DisplayLabel(), col.name);
    EXPECT_TRUE(f.Visible);
    EXPECT_EQ(f.IsBlob(), col.type == ftBlob || col.type == ftMemo || col.type == ftGraphic || col.type == ftFmtMemo);
  }
  // A string of 10 characters takes 11 bytes of data, while its default display width stays 10.
  EXPECT_EQ(F("S").DataSize(), 11);
  EXPECT_EQ(F("S").DisplayWidth(), 10);
  // FmtMemo columns get memo fields and Graphic columns get plain blob fields.
  EXPECT_NE(dynamic_cast<TMemoField*>(&F("FM")), nullptr);
  EXPECT_NE(dynamic_cast<TBlobField*>(&F("G")), nullptr);
  F("S").SetDisplayLabel("名称");
  F("S").SetDisplayWidth(30);
  EXPECT_EQ(F("S").DisplayLabel(), "名称");
  EXPECT_EQ(F("S").DisplayWidth(), 30);
  EXPECT_EQ(&F("s"), &F("S"));  // names compare without case
  EXPECT_EQ(ds.FindField("nope"), nullptr);
  try {
    F("nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Rows: Field 'nope' not found");
  }
  std::vector<TField*> list;
  ds.GetFieldList(list, " I ;S;");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], &F("S"));
}

TEST_F(FieldsTest, EveryStoredTypeRoundTripsThroughItsText) {
  struct Case {
    const char* field;
    std::string text;
    std::string expected;
  };
  // String sizes count GBK bytes, two per Chinese character here. Six characters need 12 bytes and
  // are cut to five. In 'abc' plus five characters, a fourth character would need 11 bytes, so the
  // cut stops at 9 bytes. Booleans print as True or False whatever case was read.
  const std::vector<Case> cases = {
      {"S", "快递单abc", "快递单abc"},
      {"S", "一二三四五六", "一二三四五"},  // cut to 10 GBK bytes
      {"S", "abc一二三四五", "abc一二三"},  // never half a character
      {"FC", "abcdefg", "abcde"},
      {"SI", "-32768", "-32768"},
      {"I", "2147483647", "2147483647"},
      {"W", "65535", "65535"},
      {"AI", "7", "7"},
      {"L", "9000000000", "9000000000"},
      {"B", "t", "True"},
      {"B", "FALSE", "False"},
      {"F", "2.5", "2.5"},
      {"C", "19.99", "19.99"},
      {"D", "2012-05-01", "2012-05-01"},
      {"T", "08:04:09", "08:04:09"},
      {"DT", "2012-05-01 08:04:09", "2012-05-01 08:04:09"},
      {"DT", "2012-05-01", "2012-05-01"},
      {"BL", std::string("\0\x01" "ab", 4), std::string("\0\x01" "ab", 4)},
      {"G", "\x89PNG", "\x89PNG"},
      {"M", "备注\r\n第二行", "备注\r\n第二行"},
      {"FM", "{\\rtf1}", "{\\rtf1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    // Each case appends its own row, posts it, and then moves to the last row to read the value
    // back.
    ds.Append();
    F(c.field).SetAsString(c.text);
    ds.Post();
    ds.Last();
    EXPECT_EQ(F(c.field).AsString(), c.expected);
  }
  // Memo text is held as GBK.
  ds.Last();
  // Only the memo case set M, so the loop stops on that row. AsString returns UTF-8, while AsBytes
  // shows the stored GBK bytes.
  ds.First();
  while (!ds.Eof() && F("M").AsString().empty()) ds.Next();
  EXPECT_EQ(dynamic_cast<TBlobField&>(F("M")).AsBytes(), Utf8ToGbk("备注\r\n第二行"));
}

TEST_F(FieldsTest, TypedAccessorsAndValues) {
  ds.Append();
  F("I").SetAsInteger(12);
  F("L").SetAsLargeInt(-9000000000LL);
  F("F").SetAsFloat(2.5);
  F("B").SetAsBoolean(true);
  F("DT").SetAsDateTime(EncodeDate(2013, 5, 6) + EncodeTime(8, 4, 9, 0));
  // Setting a string field from an integer stores its text, and a string Variant is converted for
  // the smallint field.
  F("S").SetAsInteger(42);
  F("SI").SetValue(Variant("-3"));
  ds.Post();
  EXPECT_EQ(F("I").AsString(), "12");
  EXPECT_EQ(F("I").AsFloat(), 12.0);
  EXPECT_EQ(F("I").Value(), Variant(12));
  EXPECT_EQ(F("L").AsLargeInt(), -9000000000LL);
  EXPECT_THROW(F("L").AsInteger(), EDatabaseError);  // does not fit 32 bits
  EXPECT_EQ(F("F").AsInteger(), 2);  // half to even
  EXPECT_EQ(F("F").Value(), Variant(2.5));
  EXPECT_TRUE(F("B").AsBoolean());
  EXPECT_EQ(F("B").Value(), Variant(true));
  EXPECT_EQ(F("DT").Value().VarType(), TVarType::varDate);
  EXPECT_EQ(F("DT").Value().ToString(), "2013-05-06 08:04:09");
  EXPECT_EQ(F("S").AsInteger(), 42);
  EXPECT_EQ(F("SI").AsInteger(), -3);
  EXPECT_FALSE(F("I").IsNull());  // stored fields always hold a value
  ds.Edit();
  F("S").SetAsString("abc");
  // A non-numeric string fails float conversion with EConvertError, but reading it as a boolean
  // yields false instead of throwing.
  EXPECT_THROW(F("S").AsFloat(), EConvertError);
  EXPECT_FALSE(F("S").AsBoolean());
  ds.Cancel();
}

TEST_F(FieldsTest, BadValuesAreRefusedWithTheirMessages) {
  ds.Append();
  struct Case {
    const char* field;
    const char* text;
    const char* message;  // nullptr: a conversion error
  };
  // Range errors name the field and its allowed bounds, and unparseable text raises EConvertError.
  // A comma is not accepted as the decimal separator, and month 13 and hour 25 fail date and time
  // parsing.
  for (Case c : {Case{"SI", "40000", "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
                 Case{"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
                 Case{"I", "3000000000",
                      "3000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
                 Case{"B", "maybe", "'maybe' is not a valid boolean value for field 'B'"},
                 Case{"I", "x", nullptr}, Case{"F", "1,5", nullptr}, Case{"D", "2012-13-01", nullptr},
                 Case{"T", "25:00", nullptr}}) {
    SCOPED_TRACE(c.text);
    if (c.message) {
      try {
        F(c.field).SetAsString(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    } else {
      EXPECT_THROW(F(c.field).SetAsString(c.text), EConvertError);
    }
  }
  try {
    // An integer field cannot be read as a boolean, and a date field cannot be read as an integer;
    // both raise EDatabaseError.
    F("I").AsBoolean();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot access field 'I' as type Boolean");
  }
  EXPECT_THROW(F("D").AsInteger(), EDatabaseError);
  // Cancel drops the appended row even after the failed assignments, leaving no records.
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(FieldsTest, DatesAndTimesUseTheStoredForms) {
  ds.Append();
  F("D").SetAsDateTime(EncodeDate(2000, 1, 1) + EncodeTime(13, 0, 0, 0));  // the time is dropped
  F("T").SetAsDateTime(EncodeDate(2012, 5, 1) + EncodeTime(8, 0, 0, 0));   // the date is dropped
  F("DT").SetAsDateTime(EncodeDate(2000, 1, 1));
  int32_t day = 0, ms = 0;
  double stamp = 0;
  // GetData copies the native slot: a 32-bit day number for dates, a 32-bit millisecond count for
  // times, and a double millisecond stamp for date-times.
  ASSERT_TRUE(F("D").GetData(&day));
  ASSERT_TRUE(F("T").GetData(&ms));
  ASSERT_TRUE(F("DT").GetData(&stamp));
  // 730120 is the time-stamp day of EncodeDate(2000, 1, 1), the stamp is 730120 * 86400000 ms, and
  // 8 hours is 28800000 ms.
  EXPECT_EQ(day, 730120);
  EXPECT_EQ(ms, 8 * 3600 * 1000);
  EXPECT_EQ(stamp, 63082368000000.0);
  EXPECT_EQ(F("D").AsDateTime(), EncodeDate(2000, 1, 1));
  EXPECT_NEAR(F("T").AsDateTime(), EncodeTime(8, 0, 0, 0), 1e-12);  // on the zero date
  EXPECT_EQ(F("T").AsString(), "08:00:00");

  // A slot that holds no valid date (all zero, as in a fresh record) reads as
  // the zero date-time.
  F("D").SetData(std::vector<uint8_t>(4, 0).data());
  EXPECT_EQ(F("D").AsDateTime(), 0);
  EXPECT_EQ(F("D").AsString(), "1899-12-30");
  // 1e300 days cannot become a millisecond stamp, so the assignment throws instead of storing.
  EXPECT_THROW(F("DT").SetAsFloat(1e300), EConvertError);
  ds.Cancel();
}

TEST_F(FieldsTest, BlobFieldsGoThroughStreams) {
  auto& blob = dynamic_cast<TBlobField&>(F("BL"));
  EXPECT_THROW(blob.SetAsBytes("x"), EDatabaseError);  // not editing
  ds.Append();
  TMemoryStream in;
  in.WriteString(std::string("\x01\x02\x00\x03", 4));
  // Loading from a stream counts as a change, so the record is modified. The size of 4 includes
  // the embedded zero byte.
  blob.LoadFromStream(in);
  EXPECT_TRUE(ds.Modified());
  EXPECT_EQ(blob.BlobSize(), 4);
  uint8_t raw[8];
  EXPECT_THROW(blob.GetData(raw), EDatabaseError);  // blobs have no slot to copy
  ds.Post();

  TMemoryStream out;
  // Saving writes the posted bytes, the same four that a read-mode blob stream returns.
  blob.SaveToStream(out);
  EXPECT_EQ(out.Size(), 4);
  auto stream = ds.CreateBlobStream(&blob, TBlobStreamMode::bmRead);
  EXPECT_EQ(stream->ReadAll(), std::string("\x01\x02\x00\x03", 4));

  ds.Edit();
  blob.SetAsBytes("changed");
  ds.Cancel();  // a cancelled blob change is gone
  EXPECT_EQ(blob.AsBytes(), std::string("\x01\x02\x00\x03", 4));
  ds.Edit();
  // Clear empties the blob, which reads as size 0 once posted.
  blob.Clear();
  ds.Post();
  EXPECT_EQ(blob.BlobSize(), 0);
}

}  // namespace
}  // namespace quillo::testing
