#pragma once
// Byte layout of a database file (FORMAT.md): a fixed prologue (file header,
// comments and extra data, options block, table directory) followed by table
// headers, record-tab and index-tab chunks, stored records and blob areas, all
// appended in the order they were created. Integers are little-endian int32;
// texts are GBK bytes, NUL-terminated inside fixed-width fields.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/FieldType.h"

namespace quillo {

namespace kelpdb {
// The byte map of a database file is FORMAT.md, beside this header; every
// offset and size the code uses is one of these names. "Rel" offsets count
// from the start of their block or item.

// File header.
constexpr int32_t kFileHeaderSize = 12;
constexpr int32_t kSignatureSize = 7;
constexpr int32_t kVersionRel = 7;
constexpr int32_t kVersionSize = 5;
constexpr const char* kSignature = "KelpDB";
constexpr const char* kVersion = "2.0";
constexpr const char* kRefusedVersion = "1.00";

// Comments and extra data.
constexpr int32_t kExtDataBlockOffset = 12;
constexpr int32_t kExtDataBlockSize = 2305;
constexpr int32_t kCommentsSize = 257;  // 256 text bytes and a NUL
constexpr int32_t kMaxCommentsLength = 256;
constexpr int32_t kExtDataRel = kCommentsSize;  // file offset 269
constexpr int32_t kExtDataSize = 2048;

// Options block.
constexpr int32_t kOptionsOffset = 2317;
constexpr int32_t kOptionsSize = 472;
constexpr int32_t kOptCompressBlobRel = 0;
constexpr int32_t kOptCompressLevelRel = 1;
constexpr int32_t kOptCompressAlgoRel = 2;
constexpr int32_t kOptEncryptRel = 35;
constexpr int32_t kOptEncryptModeRel = 36;
constexpr int32_t kOptEncryptAlgoRel = 37;
constexpr int32_t kOptCRC32Rel = 70;
constexpr int32_t kOptFillerRel = 71;
constexpr int32_t kFillerSize = 256;
constexpr uint8_t kFillerLow = 20, kFillerHigh = 122;
constexpr int32_t kOptPasswordHashRel = 327;

// Table directory.
constexpr int32_t kDirectoryOffset = 2789;
constexpr int32_t kDirectorySize = 1032;
constexpr int32_t kDirCountRel = 0;
constexpr int32_t kDirOffsetsRel = 8;
constexpr int32_t kPrologueSize = 3821;  // a new, empty database file

// Names and texts of fixed width.
constexpr int32_t kNameFieldSize = 33;  // names: at most 32 bytes and a NUL
constexpr int32_t kMaxNameLength = 32;
constexpr int32_t kAlgoNameFieldSize = 33;
constexpr int32_t kPasswordHashFieldSize = 129;

// Table header, its field items and its index items.
constexpr int32_t kTableHeaderSize = 6693;
constexpr int32_t kHeaderNameRel = 0;
constexpr int32_t kHeaderFirstChunkRel = 33;
constexpr int32_t kHeaderRecordCountRel = 37;
constexpr int32_t kHeaderLastAutoIncRel = 41;
constexpr int32_t kHeaderFieldCountRel = 45;
constexpr int32_t kHeaderFieldItemsRel = 49;
constexpr int32_t kHeaderIndexCountRel = 4177;
constexpr int32_t kHeaderIndexItemsRel = 4181;

constexpr int32_t kFieldItemSize = 43;
constexpr int32_t kFieldNameRel = 0;
constexpr int32_t kFieldTypeRel = 33;
constexpr int32_t kFieldSizeRel = 34;
constexpr int32_t kFieldDataProcessingRel = 38;

constexpr int32_t kIndexItemSize = 78;
constexpr int32_t kIndexNameRel = 0;
constexpr int32_t kIndexOptionsRel = 33;
constexpr int32_t kIndexFieldNosRel = 34;
constexpr int32_t kIndexTabOffsetRel = 66;
constexpr int32_t kIndexHeadRel = 70;

constexpr int32_t kMaxTables = 256;
constexpr int32_t kMaxFieldItems = 96;   // readers take up to 96
constexpr int32_t kMaxCreateFields = 95;  // a 96th field is refused at creation
constexpr int32_t kMaxIndexes = 32;
constexpr int32_t kMaxIndexFields = 8;
constexpr int32_t kMaxStringSize = 8192;

// Chunks: a 4-byte link to the next chunk (0: the last), then 1024 items.
constexpr int32_t kChunkItems = 1024;
constexpr int32_t kChunkItemsRel = 4;
constexpr int32_t kRecordTabItemSize = 5;  // record offset, deleted flag
constexpr int32_t kRecordTabDeletedRel = 4;
constexpr int32_t kRecordTabChunkSize = kChunkItemsRel + kChunkItems * kRecordTabItemSize;  // 5124
constexpr int32_t kIndexTabItemSize = 8;  // record number, next record number
constexpr int32_t kIndexTabNextRel = 4;
constexpr int32_t kIndexTabChunkSize = kChunkItemsRel + kChunkItems * kIndexTabItemSize;  // 8196

// Blob descriptors and their data areas.
constexpr int32_t kBlobDescriptorSize = 20;
constexpr int32_t kBlobOffsetRel = 0;
constexpr int32_t kBlobStoredSizeRel = 4;
constexpr int32_t kBlobAllocSizeRel = 8;
constexpr int32_t kBlobReservedRel = 12;
constexpr int32_t kBlobAreaUnit = 64;

// Every offset is an int32: no byte may be written at or beyond 2^31.
constexpr int64_t kMaxFileSize = int64_t(1) << 31;
}  // namespace kelpdb

// Index options bits (TKDIndexOption).
enum TKDIndexOption : uint8_t {
  tiPrimary = 1,
  tiUnique = 2,
  tiDescending = 4,
  tiCaseInsensitive = 8,
};
using TKDIndexOptions = uint8_t;

using TIntegerAry = std::vector<int32_t>;

// Decoded options block. Flags hold the stored byte (non-zero means set).
struct TKelpOptions {
  uint8_t CompressBlob = 0;
  uint8_t CompressLevel = 0;
  std::string CompressAlgoName;
  uint8_t Encrypt = 0;
  uint8_t EncryptMode = 0;
  std::string EncryptAlgoName;
  uint8_t CRC32 = 0;
  std::array<uint8_t, kelpdb::kFillerSize> Filler{};
  std::string PasswordHash;
};

struct TKelpDirectory {
  int32_t Count = 0;
  std::array<int32_t, kelpdb::kMaxTables> Offsets{};
};

struct TKelpFieldItem {
  std::string Name;  // UTF-8 in memory, GBK cut to 32 bytes in the file
  uint8_t FieldType = 0;
  int32_t Size = 0;
  uint8_t DataProcessing = 0;  // 0: coded as the options say; else stored as is
};

struct TKelpIndexItem {
  std::string Name;
  TKDIndexOptions Options = 0;
  std::array<int32_t, kelpdb::kMaxIndexFields> FieldNos{-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t TabOffset = 0;  // first index-tab chunk
  int32_t Head = 0;       // first record number in key order

  // The stored field numbers up to the first -1.
  std::vector<int32_t> KeyFields() const;
};

struct TKelpTableHeader {
  std::string Name;
  int32_t FirstChunk = 0;
  int32_t RecordCount = 0;
  int32_t LastAutoInc = 0;
  std::vector<TKelpFieldItem> Fields;
  std::vector<TKelpIndexItem> Indexes;
};

struct TRecordTabItem {
  int32_t Offset = 0;
  uint8_t Deleted = 0;
};
using TRecordTabItems = std::vector<TRecordTabItem>;

struct TIndexTabItem {
  int32_t RecordNo = 0;
  int32_t Next = -1;
};
using TIndexTabItems = std::vector<TIndexTabItem>;

struct TBlobDescriptor {
  int32_t Offset = 0;
  int32_t StoredSize = 0;
  int32_t AllocSize = 0;
  std::array<uint8_t, 8> Reserved{};
};

// A fixed-width text field: the bytes up to the first NUL.
std::string ReadFixedText(const uint8_t* field, std::size_t width);
// Writes text cut to width-1 bytes, NUL-padded to width.
void WriteFixedText(uint8_t* field, std::size_t width, std::string_view text);

// Names: UTF-8 in memory, GBK cut at a character boundary to 32 bytes on disk.
std::string NameToFile(std::string_view utf8Name);
std::string NameFromFile(const uint8_t* field);
// The name as it reads back after being stored (cut to 32 GBK bytes).
std::string StoredName(std::string_view utf8Name);
// Names compare with ASCII letters taken without case.
bool SameName(std::string_view a, std::string_view b);

// Fixed blocks. Decoders do not validate; see the checks below.
std::array<uint8_t, kelpdb::kFileHeaderSize> EncodeFileHeader();
std::array<uint8_t, kelpdb::kOptionsSize> EncodeOptions(const TKelpOptions& options);
TKelpOptions DecodeOptions(const uint8_t* block);
std::array<uint8_t, kelpdb::kDirectorySize> EncodeDirectory(const TKelpDirectory& directory);
TKelpDirectory DecodeDirectory(const uint8_t* block);
std::vector<uint8_t> EncodeTableHeader(const TKelpTableHeader& header);
// False when the stored field count is outside 0..96 or the index count
// outside 0..32 (nothing is decoded then).
bool DecodeTableHeader(const uint8_t* block, TKelpTableHeader& header);

void EncodeBlobDescriptor(uint8_t* slot, const TBlobDescriptor& d);
TBlobDescriptor DecodeBlobDescriptor(const uint8_t* slot);
// Area size for a blob of the given stored size: the next multiple of 64
// strictly above it (63 -> 64, 64 -> 128, 0 -> 64).
int32_t BlobAllocatedSize(int32_t storedSize);

// Field types that can be created and stored.
bool IsSupportedFieldType(int fieldType);
// Bytes of a field's slot in a stored record (20 for blob descriptors).
int32_t FieldSlotSize(const TKelpFieldItem& field);
int32_t RecordSizeOf(const TKelpTableHeader& header);

// Signature and version checks of the 12-byte file header.
bool ValidSignature(const uint8_t* header, std::size_t size);
enum class TVersionCheck { Ok, TooOld, TooHigh };
TVersionCheck CheckVersion(const uint8_t* header);

// The error every reader raises for a file that breaks this layout.
[[noreturn]] void InvalidDatabaseFile(const std::string& fileName);

// Structural checks of what was read from a file of the given size.
bool ValidDirectory(const TKelpDirectory& directory, int64_t fileSize);
bool ValidTableHeader(const TKelpTableHeader& header, int64_t fileSize);

}  // namespace quillo
