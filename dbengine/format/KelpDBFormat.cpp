/*
 * Translates between the fixed byte blocks of a database file and their structs, and converts
 * names between UTF-8 in memory and GBK on disk. Encoders start from zeroed buffers and write each
 * field at its kelpdb offset with PutLE32 or WriteFixedText. Decoders read the same offsets back
 * without validation. The checks at the end take what the decoders produced together with the file
 * size and tell whether its offsets and counts fit the layout.
 */
#include "dbengine/format/KelpDBFormat.h"

#include <cstring>

#include "dbengine/format/KelpDBHelpers.h"
#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/TextCodec.h"

namespace quillo {

using namespace kelpdb;

std::vector<int32_t> TKelpIndexItem::KeyFields() const {
  std::vector<int32_t> result;
  // Field numbers after the first -1 are ignored: {2, 5, -1, 7, ...} gives {2, 5}.
  for (int32_t n : FieldNos) {
    if (n == -1) break;
    result.push_back(n);
  }
  return result;
}

std::string ReadFixedText(const uint8_t* field, std::size_t width) {
  // Without a NUL the whole width is taken, so a text filling its field reads back with no
  // terminator.
  auto end = static_cast<const uint8_t*>(std::memchr(field, 0, width));
  return std::string(reinterpret_cast<const char*>(field), end ? end - field : width);
}

void WriteFixedText(uint8_t* field, std::size_t width, std::string_view text) {
  // Zeroing first makes the rest of the field NUL padding, and cutting at width-1 bytes keeps the
  // last byte a NUL; the cut counts bytes, not characters.
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

std::string NameToFile(std::string_view utf8Name) { return Utf8ToGbkLimited(utf8Name, kMaxNameLength); }

std::string NameFromFile(const uint8_t* field) { return GbkToUtf8(ReadFixedText(field, kNameFieldSize)); }

// Round-trips a name through the file encoding, so a new name can be compared with stored ones as
// it will read back, cut to 32 GBK bytes.
std::string StoredName(std::string_view utf8Name) { return GbkToUtf8(NameToFile(utf8Name)); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII a-z are folded; every other byte, GBK and UTF-8 ones included, must match
    // exactly.
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::array<uint8_t, kFileHeaderSize> EncodeFileHeader() {
  std::array<uint8_t, kFileHeaderSize> h{};
  // The signature goes at offset 0 and the version at 7; "KelpDB" fills 6 of the 7 signature
  // bytes, so the zeroed seventh ends it, and the last 2 of the 5 version bytes stay NUL.
  std::memcpy(h.data(), kSignature, std::strlen(kSignature));
  std::memcpy(h.data() + kVersionRel, kVersion, std::strlen(kVersion));
  return h;
}

std::array<uint8_t, kOptionsSize> EncodeOptions(const TKelpOptions& o) {
  std::array<uint8_t, kOptionsSize> b{};
  b[kOptCompressBlobRel] = o.CompressBlob;
  b[kOptCompressLevelRel] = o.CompressLevel;
  WriteFixedText(&b[kOptCompressAlgoRel], kAlgoNameFieldSize, o.CompressAlgoName);
  b[kOptEncryptRel] = o.Encrypt;
  b[kOptEncryptModeRel] = o.EncryptMode;
  WriteFixedText(&b[kOptEncryptAlgoRel], kAlgoNameFieldSize, o.EncryptAlgoName);
  b[kOptCRC32Rel] = o.CRC32;
  std::memcpy(&b[kOptFillerRel], o.Filler.data(), kFillerSize);
  WriteFixedText(&b[kOptPasswordHashRel], kPasswordHashFieldSize, o.PasswordHash);
  return b;
}

TKelpOptions DecodeOptions(const uint8_t* b) {
  TKelpOptions o;
  o.CompressBlob = b[kOptCompressBlobRel];
  o.CompressLevel = b[kOptCompressLevelRel];
  o.CompressAlgoName = ReadFixedText(&b[kOptCompressAlgoRel], kAlgoNameFieldSize);
  o.Encrypt = b[kOptEncryptRel];
  o.EncryptMode = b[kOptEncryptModeRel];
  o.EncryptAlgoName = ReadFixedText(&b[kOptEncryptAlgoRel], kAlgoNameFieldSize);
  o.CRC32 = b[kOptCRC32Rel];
  std::memcpy(o.Filler.data(), &b[kOptFillerRel], kFillerSize);
  o.PasswordHash = ReadFixedText(&b[kOptPasswordHashRel], kPasswordHashFieldSize);
  return o;
}

std::array<uint8_t, kDirectorySize> EncodeDirectory(const TKelpDirectory& d) {
  std::array<uint8_t, kDirectorySize> b{};
  // Count takes bytes 0-3 and the offsets start at byte 8, leaving 4 zero bytes between; 8 + 256 *
  // 4 = 1032, the whole block.
  PutLE32(&b[kDirCountRel], uint32_t(d.Count));
  for (int i = 0; i < kMaxTables; ++i) PutLE32(&b[kDirOffsetsRel + 4 * i], uint32_t(d.Offsets[i]));
  return b;
}

TKelpDirectory DecodeDirectory(const uint8_t* b) {
  TKelpDirectory d;
  d.Count = int32_t(GetLE32(&b[kDirCountRel]));
  // All 256 offsets are decoded whatever Count says; ValidDirectory looks only at the first Count.
  for (int i = 0; i < kMaxTables; ++i) d.Offsets[i] = int32_t(GetLE32(&b[kDirOffsetsRel + 4 * i]));
  return d;
}

std::vector<uint8_t> EncodeTableHeader(const TKelpTableHeader& h) {
  std::vector<uint8_t> b(kTableHeaderSize, 0);
  WriteFixedText(&b[kHeaderNameRel], kNameFieldSize, NameToFile(h.Name));
  PutLE32(&b[kHeaderFirstChunkRel], uint32_t(h.FirstChunk));
  PutLE32(&b[kHeaderRecordCountRel], uint32_t(h.RecordCount));
  PutLE32(&b[kHeaderLastAutoIncRel], uint32_t(h.LastAutoInc));
  PutLE32(&b[kHeaderFieldCountRel], uint32_t(h.Fields.size()));
  // Field items sit back to back from byte 49, and 49 + 96 * 43 = 4177 is where the index count
  // begins; index items end at 4181 + 32 * 78 = 6677, leaving the last 16 of the 6693 bytes zero.
  for (std::size_t i = 0; i < h.Fields.size() && i < std::size_t(kMaxFieldItems); ++i) {
    uint8_t* f = &b[kHeaderFieldItemsRel + i * kFieldItemSize];
    const auto& field = h.Fields[i];
    WriteFixedText(f + kFieldNameRel, kNameFieldSize, NameToFile(field.Name));
    f[kFieldTypeRel] = field.FieldType;
    PutLE32(f + kFieldSizeRel, uint32_t(field.Size));
    f[kFieldDataProcessingRel] = field.DataProcessing;
  }
  PutLE32(&b[kHeaderIndexCountRel], uint32_t(h.Indexes.size()));
  for (std::size_t i = 0; i < h.Indexes.size() && i < std::size_t(kMaxIndexes); ++i) {
    uint8_t* x = &b[kHeaderIndexItemsRel + i * kIndexItemSize];
    const auto& index = h.Indexes[i];
    WriteFixedText(x + kIndexNameRel, kNameFieldSize, NameToFile(index.Name));
    x[kIndexOptionsRel] = index.Options;
    // All 8 field-number slots are written, the -1 ends included, so KeyFields finds the end on
    // read.
    for (int k = 0; k < kMaxIndexFields; ++k)
      PutLE32(x + kIndexFieldNosRel + 4 * k, uint32_t(index.FieldNos[k]));
    PutLE32(x + kIndexTabOffsetRel, uint32_t(index.TabOffset));
    PutLE32(x + kIndexHeadRel, uint32_t(index.Head));
  }
  return b;
}

bool DecodeTableHeader(const uint8_t* b, TKelpTableHeader& h) {
  int32_t fieldCount = int32_t(GetLE32(&b[kHeaderFieldCountRel]));
  int32_t indexCount = int32_t(GetLE32(&b[kHeaderIndexCountRel]));
  // The counts are checked before h is touched, so on false the caller's header is left as it was;
  // the reset afterwards drops anything a reused header held.
  if (fieldCount < 0 || fieldCount > kMaxFieldItems || indexCount < 0 || indexCount > kMaxIndexes)
    return false;
  h = TKelpTableHeader{};
  h.Name = NameFromFile(&b[kHeaderNameRel]);
  h.FirstChunk = int32_t(GetLE32(&b[kHeaderFirstChunkRel]));
  h.RecordCount = int32_t(GetLE32(&b[kHeaderRecordCountRel]));
  h.LastAutoInc = int32_t(GetLE32(&b[kHeaderLastAutoIncRel]));
  h.Fields.resize(fieldCount);
  for (int i = 0; i < fieldCount; ++i) {
    const uint8_t* f = &b[kHeaderFieldItemsRel + i * kFieldItemSize];
    auto& field = h.Fields[i];
    field.Name = NameFromFile(f + kFieldNameRel);
    field.FieldType = f[kFieldTypeRel];
    field.Size = int32_t(GetLE32(f + kFieldSizeRel));
    field.DataProcessing = f[kFieldDataProcessingRel];
  }
  h.Indexes.resize(indexCount);
  for (int i = 0; i < indexCount; ++i) {
    const uint8_t* x = &b[kHeaderIndexItemsRel + i * kIndexItemSize];
    auto& index = h.Indexes[i];
    index.Name = NameFromFile(x + kIndexNameRel);
    index.Options = x[kIndexOptionsRel];
    for (int k = 0; k < kMaxIndexFields; ++k)
      index.FieldNos[k] = int32_t(GetLE32(x + kIndexFieldNosRel + 4 * k));
    index.TabOffset = int32_t(GetLE32(x + kIndexTabOffsetRel));
    index.Head = int32_t(GetLE32(x + kIndexHeadRel));
  }
  return true;
}

void EncodeBlobDescriptor(uint8_t* slot, const TBlobDescriptor& d) {
  PutLE32(slot + kBlobOffsetRel, uint32_t(d.Offset));
  PutLE32(slot + kBlobStoredSizeRel, uint32_t(d.StoredSize));
  PutLE32(slot + kBlobAllocSizeRel, uint32_t(d.AllocSize));
  // Reserved is kept as 8 raw bytes after the three integers, making up the 20-byte descriptor.
  std::memcpy(slot + kBlobReservedRel, d.Reserved.data(), d.Reserved.size());
}

TBlobDescriptor DecodeBlobDescriptor(const uint8_t* slot) {
  TBlobDescriptor d;
  d.Offset = int32_t(GetLE32(slot + kBlobOffsetRel));
  d.StoredSize = int32_t(GetLE32(slot + kBlobStoredSizeRel));
  d.AllocSize = int32_t(GetLE32(slot + kBlobAllocSizeRel));
  std::memcpy(d.Reserved.data(), slot + kBlobReservedRel, d.Reserved.size());
  return d;
}

int32_t BlobAllocatedSize(int32_t storedSize) {
  // Rounds down to a multiple of 64 and adds one unit: 100 gives 100 - 36 + 64 = 128.
  return storedSize - storedSize % kBlobAreaUnit + kBlobAreaUnit;
}

bool IsSupportedFieldType(int t) {
  switch (t) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean:
    case ftFloat: case ftCurrency: case ftDate: case ftTime: case ftDateTime:
    case ftAutoInc: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo:
    case ftFixedChar: case ftLargeint:
      return true;
    default:
      return false;
  }
}

int32_t FieldSlotSize(const TKelpFieldItem& field) {
  // A blob field keeps only its 20-byte descriptor in the record; the data lies in a separate area
  // that the descriptor points to.
  if (IsBlobFieldType(field.FieldType)) return kBlobDescriptorSize;
  return GetFieldDataSize(field.FieldType, field.Size);
}

int32_t RecordSizeOf(const TKelpTableHeader& header) {
  int32_t size = 0;
  // Slots follow one another in field order with no padding, so a field's offset is the sum of the
  // slots before it.
  for (const auto& f : header.Fields) size += FieldSlotSize(f);
  return size;
}

bool ValidSignature(const uint8_t* header, std::size_t size) {
  return size >= std::size_t(kFileHeaderSize) && ReadFixedText(header, kSignatureSize) == kSignature;
}

TVersionCheck CheckVersion(const uint8_t* header) {
  std::string version = ReadFixedText(header + kVersionRel, kVersionSize);
  if (version == kRefusedVersion) return TVersionCheck::TooOld;
  // Versions compare as text, byte by byte: "2.1" is too high, and only exactly "1.00" is refused
  // as too old.
  if (version > std::string(kVersion)) return TVersionCheck::TooHigh;
  return TVersionCheck::Ok;
}

void InvalidDatabaseFile(const std::string& fileName) {
  DatabaseError("Database file '" + fileName + "' is a invalid KelpDB");
}

bool ValidDirectory(const TKelpDirectory& d, int64_t fileSize) {
  if (d.Count < 0 || d.Count > kMaxTables) return false;
  // Each used offset must lie past the 3821-byte prologue and leave room for a whole 6693-byte
  // table header before the end of the file; the int64 sum cannot overflow.
  for (int i = 0; i < d.Count; ++i)
    if (d.Offsets[i] < kPrologueSize || int64_t(d.Offsets[i]) + kTableHeaderSize > fileSize) return false;
  return true;
}

namespace {
bool ChunkInFile(int32_t offset, int32_t chunkSize, int64_t fileSize) {
  return offset >= kPrologueSize && int64_t(offset) + chunkSize <= fileSize;
}
}  // namespace

bool ValidTableHeader(const TKelpTableHeader& h, int64_t fileSize) {
  for (const auto& f : h.Fields) {
    if (!IsSupportedFieldType(f.FieldType)) return false;
    // String and FixedChar widths must be 1 to 8192.
    if ((f.FieldType == ftString || f.FieldType == ftFixedChar) && (f.Size < 1 || f.Size > kMaxStringSize))
      return false;
  }
  if (h.RecordCount < 0) return false;
  if (h.RecordCount > 0) {
    // Every 1024 records need one record-tab chunk inside the file.
    int64_t chunks = (int64_t(h.RecordCount) + kChunkItems - 1) / kChunkItems;
    if (chunks * kRecordTabChunkSize > fileSize) return false;
    if (!ChunkInFile(h.FirstChunk, kRecordTabChunkSize, fileSize)) return false;
  }
  const int32_t fieldCount = int32_t(h.Fields.size());
  for (const auto& x : h.Indexes) {
    // Every key field number before the first -1 must name one of the table's fields.
    for (int32_t n : x.KeyFields())
      if (n < 0 || n >= fieldCount) return false;
    // A tab offset of 0 skips the chunk and head checks, as does an empty table.
    if (h.RecordCount > 0 && x.TabOffset != 0) {
      if (!ChunkInFile(x.TabOffset, kIndexTabChunkSize, fileSize)) return false;
      // A head at or past the count names a record an append cut short
      // left uncounted (its item links on to the old head): the chain walk
      // passes over it and the next write puts the head back.
      if (x.Head < 0) return false;
    }
  }
  return true;
}

}  // namespace quillo
