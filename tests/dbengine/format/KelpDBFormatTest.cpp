/*
 * Pins down the byte layout of the KelpDB database file. A fresh database is written into a
 * temporary folder, and its signature, version, options and table count are checked at fixed
 * offsets. Header checks show how signature and version text are judged, and a table header
 * round-trips through EncodeTableHeader and DecodeTableHeader. The remaining tests cover
 * conversions between TDateTime and the stored date, time and date-time slots, the cutting and
 * padding of fixed-width strings, and the sizing and encoding of blob areas.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dbengine/coding/Hash_SHA.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/support/KelpDBTestFiles.h"
#include "platform/files/ByteCoding.h"

namespace quillo {
namespace {

using namespace kelpdb;
using testing::TempFolder;

TEST(KelpDBFormat, NewDatabaseFileBytes) {
  TempFolder dir;
  std::string bytes = testing::ReadFile(testing::CreatePlainDatabase(dir));
  // A new file is 3821 bytes: a 7-byte signature, a 5-byte version, 2305 zero bytes from offset
  // 12, the options at 2317, 16 reserved bytes at 2773 and the table count at 2789.
  ASSERT_EQ(bytes.size(), 3821u);
  EXPECT_EQ(std::string(bytes.data(), 7), std::string("KelpDB\0", 7));
  EXPECT_EQ(std::string(bytes.data() + 7, 5), std::string("2.0\0\0", 5));
  EXPECT_EQ(bytes.substr(12, 2305), std::string(2305, '\0'));
  auto options = DecodeOptions(reinterpret_cast<const uint8_t*>(bytes.data()) + 2317);
  EXPECT_EQ(options.CompressAlgoName, "ZLIB");
  EXPECT_EQ(options.EncryptAlgoName, "Blowfish");
  EXPECT_EQ(options.CompressBlob, 0);
  EXPECT_EQ(options.Encrypt, 0);
  EXPECT_EQ(options.PasswordHash, HashPassword(""));
  for (uint8_t b : options.Filler) {
    EXPECT_GE(b, 20);
    EXPECT_LE(b, 122);
  }
  EXPECT_EQ(bytes.substr(2773, 16), std::string(16, '\0'));  // reserved
  EXPECT_EQ(GetLE32(bytes.data() + 2789), 0u);                  // no tables
}

TEST(KelpDBFormat, VersionAndSignatureChecks) {
  auto header = [](const char* signature, const char* version) {
    std::vector<uint8_t> h(12, 0);
    // At most 7 signature bytes and 5 version bytes are copied, so "KelpDBX" fills the seventh
    // byte that otherwise stays zero.
    std::memcpy(h.data(), signature, std::min<std::size_t>(std::strlen(signature), 7));
    std::memcpy(h.data() + 7, version, std::min<std::size_t>(std::strlen(version), 5));
    return h;
  };
  struct Case { const char* version; TVersionCheck result; };
  // The version is not judged as a number: "2.0" and "2" pass, but "2.00" is too high and "1.00"
  // too old.
  for (const Case& c : std::vector<Case>{{"2.0", TVersionCheck::Ok}, {"1.5", TVersionCheck::Ok},
                                         {"", TVersionCheck::Ok}, {"2", TVersionCheck::Ok},
                                         {"1.00", TVersionCheck::TooOld}, {"2.1", TVersionCheck::TooHigh},
                                         {"2.00", TVersionCheck::TooHigh}, {"3", TVersionCheck::TooHigh}})
    EXPECT_EQ(CheckVersion(header("KelpDB", c.version).data()), c.result) << c.version;
  EXPECT_TRUE(ValidSignature(header("KelpDB", "2.0").data(), 12));
  EXPECT_FALSE(ValidSignature(header("kelpDB", "2.0").data(), 12));
  EXPECT_FALSE(ValidSignature(header("KelpDBX", "2.0").data(), 12));
  EXPECT_FALSE(ValidSignature(header("KelpDB", "2.0").data(), 11));
}

TEST(KelpDBFormat, TableHeaderRoundTrip) {
  TKelpTableHeader h;
  h.Name = "订单";
  h.FirstChunk = 5000;
  h.RecordCount = 3;
  h.LastAutoInc = 7;
  h.Fields = {{"ID", ftAutoInc, 0, 0}, {"Name", ftString, 40, 1}, {"Memo", ftMemo, 0, 0}};
  TKelpIndexItem x;
  x.Name = "ByName";
  x.Options = tiUnique | tiCaseInsensitive;
  x.FieldNos = {1, 0, -1, -1, -1, -1, -1, -1};
  x.TabOffset = 9000;
  x.Head = 2;
  h.Indexes = {x};
  auto bytes = EncodeTableHeader(h);
  ASSERT_EQ(bytes.size(), 6693u);
  // The record count sits at 45. Field entries of 43 bytes start at 49, with the type at 33 and
  // the size at 34 inside each entry. The index count sits at 4177.
  EXPECT_EQ(GetLE32(&bytes[45]), 3u);
  EXPECT_EQ(bytes[49 + 43 + 33], ftString);
  EXPECT_EQ(GetLE32(&bytes[49 + 43 + 34]), 40u);
  EXPECT_EQ(GetLE32(&bytes[4177]), 1u);
  // A -1 in an unused key slot is written as all ones.
  EXPECT_EQ(GetLE32(&bytes[4181 + 34 + 8]), 0xFFFFFFFFu);  // unused key field
  TKelpTableHeader back;
  ASSERT_TRUE(DecodeTableHeader(bytes.data(), back));
  EXPECT_EQ(back.Name, "订单");
  EXPECT_EQ(back.Fields[1].Name, "Name");
  EXPECT_EQ(back.Fields[1].DataProcessing, 1);
  // KeyFields stops at the first -1, so the unused slots drop out.
  EXPECT_EQ(back.Indexes[0].KeyFields(), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(back.Indexes[0].Head, 2);
  // 4 bytes for the AutoInc, 41 for the 40-character string and its zero, and 20 for the memo.
  EXPECT_EQ(RecordSizeOf(back), 4 + 41 + 20);
  // Names are cut to 32 bytes in the file.
  h.Name = std::string(40, 'T');
  ASSERT_TRUE(DecodeTableHeader(EncodeTableHeader(h).data(), back));
  EXPECT_EQ(back.Name, std::string(32, 'T'));
}

TEST(KelpDBFormat, DateTimeSlots) {
  const TDateTime y2000 = 36526.0;  // 2000-01-01
  // Stored day = TDateTime + 693594: 36526 + 693594 = 730120, and -693593 + 693594 = 1.
  EXPECT_EQ(DateTimeToStoredDate(y2000), 730120);
  EXPECT_EQ(DateTimeToStoredDate(-693593.0), 1);  // 0001-01-01
  // The stored date-time is that day in milliseconds: 730120 × 86,400,000.
  EXPECT_DOUBLE_EQ(DateTimeToStoredDateTime(y2000), 63082368000000.0);
  // A time is the day fraction in milliseconds: 0.5 gives 43,200,000.
  EXPECT_EQ(DateTimeToStoredTime(y2000 + 0.5), 43200000);
  EXPECT_EQ(DateTimeToStoredTime(13.0 / 24 + 1.0 / 86400 / 1000 * 250), 13 * 3600000 + 250);
  for (TDateTime value : {y2000, y2000 + 0.75, 45000.123456, 0.0, -10.25})
    EXPECT_NEAR(StoredDateTimeToDateTime(DateTimeToStoredDateTime(value)), value, 1e-8) << value;
  EXPECT_DOUBLE_EQ(StoredDateToDateTime(730120), y2000);
  EXPECT_DOUBLE_EQ(StoredTimeToDateTime(43200000), 0.5);
}

TEST(KelpDBFormat, StringSlotsAreCutAndPadded) {
  uint8_t slot[11];
  std::memset(slot, 'x', sizeof slot);
  // With a capacity of 10, the 11-byte buffer takes ten characters and a zero; the 'x' fill would
  // show any byte left unwritten.
  PutStringSlot(slot, 10, "abcdefghijkl");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), 11), std::string("abcdefghij\0", 11));
  EXPECT_EQ(GetStringSlot(slot, 10), "abcdefghij");
  // A double-byte character that does not fit whole is left out.
  uint8_t small[4];
  PutStringSlot(small, 3, "ab\xB6\xA9");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 4), std::string("ab\0\0", 4));
}

TEST(KelpDBFormat, BlobAreaSizes) {
  struct Case { int32_t stored, allocated; };
  // Each size gets a strictly larger area in these cases: 63 fits in 64, but 64 needs 128.
  for (const Case& c : std::vector<Case>{{0, 64}, {1, 64}, {63, 64}, {64, 128}, {100, 128}, {200, 256}})
    EXPECT_EQ(BlobAllocatedSize(c.stored), c.allocated) << c.stored;
  uint8_t slot[20];
  TBlobDescriptor d{4000, 63, 64, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The 8 reserved bytes must come back unchanged along with the offset and the allocated size.
  EncodeBlobDescriptor(slot, d);
  auto back = DecodeBlobDescriptor(slot);
  EXPECT_EQ(back.Offset, 4000);
  EXPECT_EQ(back.AllocSize, 64);
  EXPECT_EQ(back.Reserved, d.Reserved);
}

}  // namespace
}  // namespace quillo
