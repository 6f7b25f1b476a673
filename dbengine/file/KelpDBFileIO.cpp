#include "dbengine/file/KelpDBFileIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "dbengine/coding/Hash_SHA.h"
#include "dbengine/file/KelpTabSteps.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextCodec.h"

namespace quillo {

using namespace kelpdb;

namespace {

// zlib cannot expand data more than about 1032 times; a size word claiming
// more is forged and is refused before anything is allocated.
constexpr int64_t kMaxInflateRatio = 1032;

}  // namespace

namespace {
std::atomic<bool>& DurableDefault() {
  static std::atomic<bool> durable{false};
  return durable;
}
}  // namespace

void TKelpDBFileIO::SetDurableWritesDefault(bool durable) { DurableDefault() = durable; }
bool TKelpDBFileIO::DurableWritesDefault() { return DurableDefault(); }

TKelpDBFileIO::TKelpDBFileIO(TKelpDBFileIOHost* database, TKelpDBMediumType mediumType, bool exclusive)
    : database_(database), mediumType_(mediumType), exclusive_(exclusive) {}

TKelpDBFileIO::~TKelpDBFileIO() { Close(); }

void TKelpDBFileIO::CompressProgress(int percent) {
  if (database_) database_->CompressProgress(percent);
}
void TKelpDBFileIO::UncompressProgress(int percent) {
  if (database_) database_->UncompressProgress(percent);
}
void TKelpDBFileIO::EncryptProgress(int percent) {
  if (database_) database_->EncryptProgress(percent);
}
void TKelpDBFileIO::DecryptProgress(int percent) {
  if (database_) database_->DecryptProgress(percent);
}

void TKelpDBFileIO::ReadAt(int64_t pos, void* buffer, std::size_t count) {
  stream_->SetPosition(pos);
  stream_->ReadBuffer(buffer, int64_t(count));
  for (const auto& [at, bytes] : journaledBytes_) {
    const int64_t from = std::max(at, pos), to = std::min(at + int64_t(bytes.size()), pos + int64_t(count));
    if (from < to)
      std::memcpy(static_cast<uint8_t*>(buffer) + (from - pos), bytes.data() + (from - at), std::size_t(to - from));
  }
}

void TKelpDBFileIO::InvalidFile() const { InvalidDatabaseFile(fileName_); }

// Without its journal a write cut short could not be undone, and other
// connections would not learn of it: the database is only read.
void TKelpDBFileIO::RefuseWrite() const {
  const std::string journal = TKelpDBCompanion::NameFor(fileName_);
  if (readOnly_) DatabaseError("Cannot write to the read-only database file \"" + fileName_ + "\"");
  DatabaseError("Cannot write to the database file \"" + fileName_ + "\": its journal \"" + journal +
                "\" cannot be created or written (" +
                (companion_.OpenError().empty() ? std::string("not open") : companion_.OpenError()) +
                "); the database can only be read. Give this user write permission on the folder and on the journal.");
}

void TKelpDBFileIO::TooBig() const {
  DatabaseError("Database file '" + fileName_ +
                "' cannot grow beyond 2 GB; compact the database to reclaim the space of deleted data");
}

void TKelpDBFileIO::Open(const std::string& fileName, TKelpDBMediumType mediumType, bool exclusive) {
  if (IsOpen()) return;
  mediumType_ = mediumType;
  exclusive_ = exclusive;
  fileName_ = fileName;
  uint8_t header[kFileHeaderSize] = {};
  std::size_t headerSize = 0;
  TStream* memory = nullptr;
  struct stat st {};
  if (mediumType == mtDisk) {
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      DatabaseError("Cannot open file " + fileName);
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) DatabaseError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    headerSize = n > 0 ? std::size_t(n) : 0;
  } else {
    if (!IsValidMemoryDBName(fileName)) DatabaseError("Invalid database name '" + fileName + "'");
    memory = GetMemoryDBStream(fileName);
    if (!memory) DatabaseError("Cannot open file " + fileName);
    memory->SetPosition(0);
    headerSize = std::size_t(std::max<int64_t>(0, memory->Read(header, kFileHeaderSize)));
  }
  if (!ValidSignature(header, headerSize)) InvalidFile();
  switch (CheckVersion(header)) {
    case TVersionCheck::TooOld: DatabaseError("Version 1.00 is not compatible");
    case TVersionCheck::TooHigh: DatabaseError("Version of database file is too High");
    case TVersionCheck::Ok: break;
  }
  if (mediumType == mtDisk) {
    // No write permission bit means read-only, whoever runs the program.
    readOnly_ = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    diskStream_ = std::make_unique<TKelpDBFileStream>(
        fileName, readOnly_ ? TFileAccess::ReadOnly : TFileAccess::ReadWrite, exclusive);
    stream_ = diskStream_.get();
  } else {
    readOnly_ = false;
    stream_ = memory;
  }
  ScopeFailure close([&] { Close(); });
  if (stream_->Size() < kPrologueSize) InvalidFile();
  if (mediumType == mtDisk && !readOnly_ && companion_.Open(fileName) && companion_.JournalPending()) {
    // A change that was cut short is undone before anything is read.
    TKelpDBFileLock lock(*this);
    RecoverUnderLock();
  }
  // A file nobody may write cannot be put right: what a change cut short
  // wrote is read as the journal has it from before the change.
  if (mediumType == mtDisk && readOnly_)
    TKelpDBCompanion::ReadStandingJournal(fileName, diskStream_->Handle(), journaledBytes_);
  // A file others may write goes on changing: old bytes kept aside would
  // soon be wrong. Whoever may write the journal has to put it right first.
  if (mediumType == mtDisk && !readOnly_ && !companion_.IsOpen() &&
      TKelpDBCompanion::ReadStandingJournal(fileName, diskStream_->Handle(), journaledBytes_))
    DatabaseError("The database file \"" + fileName + "\" holds an unfinished change that only a user who may write \"" +
                  TKelpDBCompanion::NameFor(fileName) + "\" can undo (" + companion_.OpenError() +
                  "); open it once as such a user.");
  LoadOptions();
  LoadTableDirectory();
}

void TKelpDBFileIO::Close() {
  journaledBytes_.clear();
  diskStream_.reset();  // closing the descriptor also drops its byte lock
  stream_ = nullptr;
  lockDepth_ = 0;
  identityHold_ = 0;
  companion_.Close();
}

bool TKelpDBFileIO::IsFlushed() const { return diskStream_ ? diskStream_->Flushed() : true; }

void TKelpDBFileIO::Flush() {
  if (diskStream_) diskStream_->Flush();
}

void TKelpDBFileIO::LoadOptions() {
  uint8_t block[kOptionsSize];
  ReadOptionsBlock(block);
  options_ = DecodeOptions(block);
  if (options_.EncryptMode > 4) InvalidFile();
  // Selecting the algorithm already selected keeps it with its key.
  if (options_.CompressBlob) compressMgr_.SetAlgoName(options_.CompressAlgoName);
  if (options_.Encrypt) {
    encryptMgr_.SetAlgoName(options_.EncryptAlgoName);
    encryptMgr_.SetMode(options_.EncryptMode);
  }
}

void TKelpDBFileIO::LoadTableDirectory() { ReadTableDirectory(directory_); }

bool TKelpDBFileIO::CheckPassword(const std::string& password) {
  if (!IsOpen()) return false;
  if (!options_.Encrypt) return true;
  if (HashPassword(password) != options_.PasswordHash) return false;
  std::lock_guard guard(lockSection_);
  encryptMgr_.InitKey(password);
  return true;
}

// ---- fixed blocks ----

void TKelpDBFileIO::ReadBuffer(void* buffer, int64_t pos, std::size_t count) {
  if (!stream_) DatabaseError("General error");
  ReadAt(pos, buffer, count);
}

void TKelpDBFileIO::CheckRoomFor(int64_t count) {
  if (FileSize() + count > kMaxFileSize) TooBig();
}

void TKelpDBFileIO::WriteBuffer(const void* buffer, int64_t pos, std::size_t count) {
  if (!stream_) DatabaseError("General error");
  if (pos < 0 || pos + int64_t(count) > kMaxFileSize) TooBig();
  if (diskStream_ && !companion_.IsOpen()) RefuseWrite();
  companion_.WriteCounterNow();  // the others learn of a write before it lands
  if (pos < kPrologueSize) identityHold_ = 0;  // the journal's identity bytes change
  stream_->SetPosition(pos);
  stream_->WriteBuffer(buffer, int64_t(count));
}

int32_t TKelpDBFileIO::AppendBuffer(const void* buffer, std::size_t count) {
  int64_t pos = FileSize();
  WriteBuffer(buffer, pos, count);
  return int32_t(pos);
}

int64_t TKelpDBFileIO::FileSize() const {
  if (!stream_) DatabaseError("General error");
  // The disk file's size is kept between calls only while the file lock is
  // held: without it another process may grow the file at any time.
  if (diskStream_ && lockDepth_ == 0) diskStream_->ForgetSize();
  return stream_->Size();
}

void TKelpDBFileIO::ReadExtDataBlock(uint8_t* block) { ReadBuffer(block, kExtDataBlockOffset, kExtDataBlockSize); }

void TKelpDBFileIO::WriteExtDataBlock(const uint8_t* block) {
  WriteBuffer(block, kExtDataBlockOffset, kExtDataBlockSize);
}

void TKelpDBFileIO::ReadOptionsBlock(uint8_t* block) { ReadBuffer(block, kOptionsOffset, kOptionsSize); }

void TKelpDBFileIO::ReadTableDirectory(TKelpDirectory& directory) {
  uint8_t block[kDirectorySize];
  ReadBuffer(block, kDirectoryOffset, kDirectorySize);
  TKelpDirectory read = DecodeDirectory(block);
  if (!ValidDirectory(read, FileSize())) InvalidFile();
  directory = read;
}

bool TKelpDBFileIO::LoadTableDirectoryWith(int64_t pos, std::size_t count, std::vector<uint8_t>& raw) {
  constexpr int64_t kNearGap = 4096;  // one more page read costs less than a call
  const int64_t end = int64_t(kDirectoryOffset) + kDirectorySize;
  if (pos < end || pos - end > kNearGap || pos + int64_t(count) > FileSize()) {
    LoadTableDirectory();
    return false;
  }
  std::vector<uint8_t> span(std::size_t(pos + int64_t(count) - kDirectoryOffset));
  ReadBuffer(span.data(), kDirectoryOffset, span.size());
  TKelpDirectory read = DecodeDirectory(span.data());
  if (!ValidDirectory(read, FileSize())) InvalidFile();
  directory_ = read;
  raw.assign(span.end() - std::ptrdiff_t(count), span.end());
  return true;
}

void TKelpDBFileIO::WriteTableDirectory(const TKelpDirectory& directory) {
  ++lockHold_;  // table headers may have moved: nothing checked before holds
  auto block = EncodeDirectory(directory);
  WriteBuffer(block.data(), kDirectoryOffset, block.size());
  directory_ = directory;
}

void TKelpDBFileIO::ReadTableHeader(int tableNo, TKelpTableHeader& header) {
  std::vector<uint8_t> block;
  ReadTableHeader(tableNo, header, block);
}

void TKelpDBFileIO::ReadTableHeader(int tableNo, TKelpTableHeader& header, std::vector<uint8_t>& raw) {
  if (tableNo < 0 || tableNo >= directory_.Count) DatabaseError("General error");
  raw.resize(kTableHeaderSize);
  ReadBuffer(raw.data(), directory_.Offsets[tableNo], raw.size());
  TKelpTableHeader read;
  if (!DecodeTableHeader(raw.data(), read) || !ValidTableHeader(read, FileSize())) InvalidFile();
  header = std::move(read);
}

void TKelpDBFileIO::WriteTableHeader(int tableNo, const TKelpTableHeader& header) {
  if (tableNo < 0 || tableNo >= directory_.Count) DatabaseError("General error");
  auto block = EncodeTableHeader(header);
  WriteBuffer(block.data(), directory_.Offsets[tableNo], block.size());
}

// ---- names ----

void TKelpDBFileIO::GetTableNames(std::vector<std::string>& list) {
  list.clear();
  for (int i = 0; i < directory_.Count; ++i) {
    uint8_t name[kNameFieldSize];
    ReadBuffer(name, directory_.Offsets[i], kNameFieldSize);
    list.push_back(NameFromFile(name));
  }
}

int TKelpDBFileIO::FindTable(const std::string& name) {
  std::string wanted = StoredName(name);
  for (int i = 0; i < directory_.Count; ++i) {
    uint8_t field[kNameFieldSize];
    ReadAt(directory_.Offsets[i], field, kNameFieldSize);
    if (SameName(NameFromFile(field), wanted)) return i;
  }
  return -1;
}

bool TKelpDBFileIO::TableExists(const std::string& name) { return GetTableIndex(name) >= 0; }

int TKelpDBFileIO::GetTableIndex(const std::string& name) {
  if (!stream_) return -1;
  return FindTable(name);
}

bool TKelpDBFileIO::IndexExists(const TKelpTableHeader& header, const std::string& name) {
  std::string wanted = StoredName(name);
  return std::any_of(header.Indexes.begin(), header.Indexes.end(),
                     [&](const TKelpIndexItem& x) { return SameName(x.Name, wanted); });
}

int TKelpDBFileIO::GetFieldNo(const TKelpTableHeader& header, const std::string& name) {
  std::string wanted = StoredName(name);
  for (std::size_t i = 0; i < header.Fields.size(); ++i)
    if (SameName(header.Fields[i].Name, wanted)) return int(i);
  return -1;
}

// ---- comments and extra data ----

void TKelpDBFileIO::ReadExtDataBlockLocked(std::vector<uint8_t>& block) {
  block.assign(kExtDataBlockSize, 0);
  ReadExtDataBlock(block.data());
}

bool TKelpDBFileIO::GetComments(std::string& text, const std::string& password) {
  try {
    TKelpDBFileLock lock(*this);
    std::vector<uint8_t> block;
    ReadExtDataBlockLocked(block);
    if (options_.Encrypt)
      DecryptBuffer(block.data(), kCommentsSize, options_.EncryptAlgoName, 0, password);
    text = GbkToUtf8(ReadFixedText(block.data(), kCommentsSize));
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

bool TKelpDBFileIO::SetComments(const std::string& text, const std::string& password) {
  try {
    TKelpDBFileLock lock(*this);
    std::vector<uint8_t> block;
    ReadExtDataBlockLocked(block);
    if (options_.Encrypt)
      DecryptBuffer(block.data(), kCommentsSize, options_.EncryptAlgoName, 0, password);
    std::string gbk = Utf8ToGbkLimited(text, kMaxCommentsLength);
    std::memcpy(block.data(), gbk.data(), gbk.size());
    block[gbk.size()] = 0;  // the bytes after the NUL keep their old content
    if (options_.Encrypt)
      EncryptBuffer(block.data(), kCommentsSize, options_.EncryptAlgoName, 0, password);
    WriteExtDataBlock(block.data());
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

bool TKelpDBFileIO::GetExtData(std::string& data) {
  try {
    TKelpDBFileLock lock(*this);
    std::vector<uint8_t> block;
    ReadExtDataBlockLocked(block);
    data.assign(reinterpret_cast<const char*>(block.data()) + kCommentsSize, kExtDataSize);
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

bool TKelpDBFileIO::SetExtData(const void* data, std::size_t size) {
  try {
    TKelpDBFileLock lock(*this);
    std::vector<uint8_t> block;
    ReadExtDataBlockLocked(block);
    std::memset(block.data() + kCommentsSize, 0, kExtDataSize);
    if (size) std::memcpy(block.data() + kCommentsSize, data, std::min<std::size_t>(size, kExtDataSize));
    WriteExtDataBlock(block.data());
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

// ---- creating and deleting ----

bool TKelpDBFileIO::CreateDatabase(const std::string& fileName, const TKelpDBCreateOptions& create) {
  auto header = EncodeFileHeader();
  std::vector<uint8_t> extBlock(kExtDataBlockSize, 0);
  if (create.Encrypt) EncryptBuffer(extBlock.data(), kCommentsSize, create.EncryptAlgoName, 0, create.Password);
  TKelpOptions options;
  RandomFill(options.Filler.data(), options.Filler.size(), kFillerLow, kFillerHigh);
  options.CompressBlob = create.CompressBlob ? 1 : 0;
  options.CompressLevel = uint8_t(create.CompressLevel);
  options.CompressAlgoName = create.CompressAlgoName.substr(0, kAlgoNameFieldSize - 1);
  options.Encrypt = create.Encrypt ? 1 : 0;
  options.EncryptMode = 0;
  options.EncryptAlgoName = create.EncryptAlgoName.substr(0, kAlgoNameFieldSize - 1);
  options.CRC32 = create.CRC32 ? 1 : 0;
  options.PasswordHash = HashPassword(create.Password).substr(0, kPasswordHashFieldSize - 1);
  auto optionsBlock = EncodeOptions(options);
  auto directory = EncodeDirectory(TKelpDirectory{});
  try {
    std::unique_ptr<TKelpDBFileStream> disk;
    TStream* stream = nullptr;
    if (mediumType_ == mtDisk) {
      // An exclusive open: a file another open still uses is not truncated.
      disk = std::make_unique<TKelpDBFileStream>(fileName, TFileAccess::Create, true);
      stream = disk.get();
    } else {
      stream = GetMemoryDBStream(fileName);
      if (!stream || stream->Size() != 0 || stream->Position() != 0) return false;
    }
    stream->WriteBuffer(header.data(), int64_t(header.size()));
    stream->WriteBuffer(extBlock.data(), int64_t(extBlock.size()));
    stream->WriteBuffer(optionsBlock.data(), int64_t(optionsBlock.size()));
    stream->WriteBuffer(directory.data(), int64_t(directory.size()));
    return true;
  } catch (const EDatabaseError&) {
    return false;
  }
}

void TKelpDBFileIO::CheckFieldItems(const std::vector<TKelpFieldDesc>& fields) {
  if (fields.size() > std::size_t(kMaxCreateFields)) DatabaseError("Too many fields");
  if (fields.empty()) DatabaseError("Field name expected");
  for (const auto& f : fields) {
    if (!IsSupportedFieldType(f.FieldType)) DatabaseError("Field '" + f.Name + "' is of an unsupported type");
    if (!IsValidDBName(f.Name)) DatabaseError("Invalid field name '" + f.Name + "'");
    bool text = f.FieldType == ftString || f.FieldType == ftFixedChar;
    if ((IsBlobFieldType(f.FieldType) && f.Size != 0) || (text && (f.Size < 1 || f.Size > kMaxStringSize)))
      DatabaseError("Invalid field size");
  }
  // Names compare as stored: two names that differ only past the cut collide.
  for (std::size_t i = 0; i < fields.size(); ++i)
    for (std::size_t j = i + 1; j < fields.size(); ++j)
      if (SameName(StoredName(fields[i].Name), StoredName(fields[j].Name)))
        DatabaseError("Duplicate field name '" + fields[i].Name + "'");
  if (std::count_if(fields.begin(), fields.end(), [](const TKelpFieldDesc& f) { return f.FieldType == ftAutoInc; }) > 1)
    DatabaseError("Duplicate AutoInc field");
}

bool TKelpDBFileIO::CreateTable(const std::string& tableName, const std::vector<TKelpFieldDesc>& fields) {
  if (!IsValidDBName(tableName)) DatabaseError("Invalid table name '" + tableName + "'");
  {
    TKelpDBFileLock lock(*this);
    CheckFieldItems(fields);
    LoadTableDirectory();
    if (directory_.Count >= kMaxTables) DatabaseError("Too many tables");
    if (FindTable(tableName) >= 0) DatabaseError("Duplicate table name '" + tableName + "'");
    TKelpTableHeader header;
    header.Name = tableName;
    for (const auto& f : fields) {
      bool text = f.FieldType == ftString || f.FieldType == ftFixedChar;
      header.Fields.push_back({f.Name, uint8_t(f.FieldType), text ? f.Size : 0, f.DataProcessing});
    }
    CheckRoomFor(kTableHeaderSize);
    // The header goes in before the directory points at it.
    auto block = EncodeTableHeader(header);
    int32_t offset = AppendBuffer(block.data(), block.size());
    TKelpDirectory directory = directory_;
    directory.Offsets[directory.Count++] = offset;
    WriteTableDirectory(directory);
  }
  auto autoInc = std::find_if(fields.begin(), fields.end(),
                              [](const TKelpFieldDesc& f) { return f.FieldType == ftAutoInc; });
  if (autoInc == fields.end()) return true;
  // The index names the field as stored, so a long name still matches it.
  std::string fieldName = StoredName(autoInc->Name);
  bool created = false;
  {
    ScopeFailure drop([&] { DeleteTable(tableName); });
    created = CreateIndex(tableName, fieldName, tiPrimary, {fieldName});
  }
  if (!created) DeleteTable(tableName);
  return created;
}

void TKelpDBFileIO::CheckIndexFields(const TKelpTableHeader& header, const std::vector<std::string>& names) {
  if (names.empty()) DatabaseError("Field name expected");
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (SameName(StoredName(names[i]), StoredName(names[j])))
        DatabaseError("Duplicate field name '" + names[i] + "'");
  for (const auto& name : names)
    if (GetFieldNo(header, name) < 0) DatabaseError("Field '" + name + "' not found");
}

bool TKelpDBFileIO::CreateIndex(const std::string& tableName, const std::string& indexName,
                                TKDIndexOptions options, const std::vector<std::string>& fieldNames) {
  if (!IsValidDBName(tableName)) DatabaseError("Invalid table name '" + tableName + "'");
  if (!IsValidDBName(indexName)) DatabaseError("Invalid index name '" + indexName + "'");
  TKelpDBFileLock lock(*this);
  LoadTableDirectory();
  int tableNo = FindTable(tableName);
  if (tableNo < 0) DatabaseError("Table '" + tableName + "' not found");
  TKelpTableHeader header;
  ReadTableHeader(tableNo, header);
  if (header.Indexes.size() >= std::size_t(kMaxIndexes)) DatabaseError("Too many indexes");
  if (IndexExists(header, indexName)) DatabaseError("Duplicate index name '" + indexName + "'");
  if ((options & tiPrimary) &&
      std::any_of(header.Indexes.begin(), header.Indexes.end(),
                  [](const TKelpIndexItem& x) { return (x.Options & tiPrimary) != 0; }))
    DatabaseError("Duplicate primary index");
  if (header.RecordCount > 0) DatabaseError("Fail to create index");
  CheckIndexFields(header, fieldNames);
  TKelpIndexItem item;
  item.Name = indexName;
  item.Options = options;
  for (std::size_t k = 0; k < fieldNames.size() && k < std::size_t(kMaxIndexFields); ++k)
    item.FieldNos[k] = GetFieldNo(header, fieldNames[k]);
  item.TabOffset = int32_t(FileSize());
  item.Head = 0;
  header.Indexes.push_back(item);
  WriteTableHeader(tableNo, header);
  return true;
}

bool TKelpDBFileIO::DeleteTable(const std::string& tableName) {
  if (!IsValidDBName(tableName)) DatabaseError("Invalid table name '" + tableName + "'");
  TKelpDBFileLock lock(*this);
  LoadTableDirectory();
  int tableNo = FindTable(tableName);
  if (tableNo < 0) DatabaseError("Table '" + tableName + "' not found");
  TKelpDirectory directory = directory_;
  for (int i = tableNo; i + 1 < directory.Count; ++i) directory.Offsets[i] = directory.Offsets[i + 1];
  --directory.Count;
  WriteTableDirectory(directory);
  return true;
}

// ---- record-level readers ----

namespace {
// Reads a chain of chunks holding `wanted` items of itemSize bytes each; the
// chain must stay inside the file and never revisit a chunk.
template <typename OnItem>
bool ReadChunkChain(TKelpDBFileIO& io, int32_t first, int32_t wanted, int32_t chunkSize, int32_t itemSize,
                    TIntegerAry& chunkOffsets, OnItem onItem) {
  chunkOffsets.clear();
  if (wanted <= 0) return wanted == 0;
  const int64_t fileSize = io.FileSize();
  if ((int64_t(wanted) + kChunkItems - 1) / kChunkItems * chunkSize > fileSize) return false;
  std::unordered_set<int32_t> seen;
  std::vector<uint8_t> chunk(chunkSize);
  int32_t offset = first;
  int32_t done = 0;
  while (done < wanted) {
    if (offset < kPrologueSize || int64_t(offset) + chunkSize > fileSize || !seen.insert(offset).second)
      return false;
    chunkOffsets.push_back(offset);
    int32_t count = std::min(kChunkItems, wanted - done);
    io.ReadBuffer(chunk.data(), offset, kChunkItemsRel + std::size_t(count) * itemSize);
    for (int32_t k = 0; k < count; ++k)
      if (!onItem(done + k, chunk.data() + kChunkItemsRel + k * itemSize)) return false;
    done += count;
    offset = int32_t(GetLE32(chunk.data()));
  }
  return true;
}
}  // namespace

void TKelpDBFileIO::LoadRecordTab(const TKelpTableHeader& header, TRecordTabItems& items,
                                  TIntegerAry& chunkOffsets) {
  TKelpRecordTabSteps steps(header, FileSize(), items, chunkOffsets);
  ScopeFailure forget([&] {
    items.clear();
    chunkOffsets.clear();
  });
  ReadTab(*this, steps);
}

void TKelpDBFileIO::LoadIndexTab(const TKelpTableHeader& header, int indexNo, TIntegerAry& chunkOffsets,
                                 TIndexTabItems& items) {
  items.clear();
  if (indexNo < 0 || std::size_t(indexNo) >= header.Indexes.size()) DatabaseError("General error");
  const int32_t count = header.RecordCount;
  bool ok = ReadChunkChain(*this, header.Indexes[indexNo].TabOffset, count, kIndexTabChunkSize,
                           kIndexTabItemSize, chunkOffsets, [&](int32_t n, const uint8_t* p) {
                             TIndexTabItem item{int32_t(GetLE32(p)), int32_t(GetLE32(p + kIndexTabNextRel))};
                             if (item.Next < -1 || item.Next >= count) return false;
                             if (n == 0) items.reserve(std::size_t(count));
                             items.push_back(item);
                             return true;
                           });
  if (!ok) {
    items.clear();
    chunkOffsets.clear();
    InvalidFile();
  }
}

void TKelpDBFileIO::MarkRecordDeleted(int64_t itemPos, bool durable) {
  uint8_t item[kRecordTabItemSize], marked[kRecordTabItemSize];
  ReadBuffer(item, itemPos, sizeof item);
  std::memcpy(marked, item, sizeof item);
  marked[kRecordTabDeletedRel] = 1;
  // Alone, one byte needs no journal; in a unit it is undone with the rest.
  if (companion_.InUnit()) BeginJournal({{itemPos, kRecordTabItemSize, item, marked}}, durable);
  WriteBuffer(marked, itemPos, sizeof marked);
}

void TKelpDBFileIO::ReadBlobData(TStream& dest, int64_t pos, const TStoredValue& value) {
  const int64_t fileSize = FileSize();
  TMemoryStream raw;
  int64_t dataPos = pos;
  int64_t dataSize = value.Size;
  if (value.IsBlob) {
    uint8_t slot[kBlobDescriptorSize];
    if (pos < kPrologueSize || pos + kBlobDescriptorSize > fileSize) InvalidFile();
    ReadBuffer(slot, pos, sizeof slot);
    TBlobDescriptor d = DecodeBlobDescriptor(slot);
    if (d.StoredSize < 0 || d.StoredSize > d.AllocSize) InvalidFile();
    if (d.StoredSize > 0 && (d.Offset < kPrologueSize || int64_t(d.Offset) + d.StoredSize > fileSize))
      InvalidFile();
    dataPos = d.Offset;
    dataSize = d.StoredSize;
  } else if (value.Size < 0 || pos < kPrologueSize || pos + value.Size > fileSize) {
    InvalidFile();
  }
  raw.SetSize(dataSize);
  if (dataSize > 0) ReadBuffer(raw.Memory(), dataPos, std::size_t(dataSize));
  DecodeStream(raw, dest, value.Encrypt, value.Compress);
}

void TKelpDBFileIO::ReadFieldData(TStream& dest, int64_t itemPos, int32_t fieldOffset, const TStoredValue& value) {
  uint8_t item[kRecordTabItemSize];
  ReadBuffer(item, itemPos, sizeof item);
  int32_t recordOffset = int32_t(GetLE32(item));
  if (recordOffset < kPrologueSize) InvalidFile();
  ReadBlobData(dest, int64_t(recordOffset) + fieldOffset, value);
}

// ---- coding ----

namespace {
void CopyAll(TStream& source, TStream& dest) {
  dest.SetSize(0);
  dest.SetPosition(0);
  if (source.Size() > 0) dest.CopyFrom(source, 0);
  dest.SetPosition(0);
}
}  // namespace

void TKelpDBFileIO::EncodeStream(TStream& source, TStream& dest, bool encrypt, bool compress) {
  std::lock_guard guard(lockSection_);
  source.SetPosition(0);
  TMemoryStream work;
  if (compress)
    compressMgr_.EncodeStream(&source, &work, -1);
  else if (source.Size() > 0)
    work.CopyFrom(source, 0);
  if (encrypt) {
    work.SetPosition(0);
    encryptMgr_.EncodeStream(&work, &work, -1);
  }
  work.SetPosition(0);
  CopyAll(work, dest);
}

void TKelpDBFileIO::DecodeStream(TStream& source, TStream& dest, bool encrypt, bool compress) {
  std::lock_guard guard(lockSection_);
  source.SetPosition(0);
  TMemoryStream work;
  if (source.Size() > 0) work.CopyFrom(source, 0);
  if (encrypt) {
    work.SetPosition(0);
    encryptMgr_.DecodeStream(&work, &work, -1);
  }
  if (compress && work.Size() >= 4) {
    // A size word beyond what zlib can expand to is forged: refuse it
    // before anything is allocated for it.
    int32_t claimed = int32_t(GetLE32(work.Memory()));
    if (claimed > 0 && int64_t(claimed) > (work.Size() - 4) * kMaxInflateRatio + 1024) InvalidFile();
  }
  if (compress) {
    work.SetPosition(0);
    TMemoryStream plain;
    compressMgr_.DecodeStream(&work, &plain, -1);
    plain.SetPosition(0);
    CopyAll(plain, dest);
  } else {
    work.SetPosition(0);
    CopyAll(work, dest);
  }
}

void TKelpDBFileIO::EncodeBuffer(const void* source, void* dest, bool encrypt, int size) {
  std::lock_guard guard(lockSection_);
  if (encrypt)
    encryptMgr_.EncodeBuffer(source, dest, size);
  else if (size > 0 && source != dest)
    std::memmove(dest, source, std::size_t(size));
}

void TKelpDBFileIO::DecodeBuffer(const void* source, void* dest, bool encrypt, int size) {
  std::lock_guard guard(lockSection_);
  if (encrypt)
    encryptMgr_.DecodeBuffer(source, dest, size);
  else if (size > 0 && source != dest)
    std::memmove(dest, source, std::size_t(size));
}

void TKelpDBFileIO::DecodeText(const void* source, void* dest, bool encrypt, int size) {
  std::lock_guard guard(lockSection_);
  if (encrypt)
    encryptMgr_.DecodeText(source, dest, size);
  else if (size > 0 && source != dest)
    std::memmove(dest, source, std::size_t(size));
}

void TKelpDBFileIO::DecodeSlots(const TEncrypt::TSlot* values, int count) {
  std::lock_guard guard(lockSection_);
  encryptMgr_.DecodeSlots(values, count);
}

// ---- locking and progress ----

bool TKelpDBFileIO::TryLockByte() {
  // Open-file-description locks stay with this descriptor: closing the other
  // descriptor Open used for its checks does not drop them.
  struct flock fl {};
  fl.l_type = readOnly_ ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1;
  fl.l_len = 1;
  return ::fcntl(diskStream_->Handle(), F_OFD_SETLK, &fl) == 0;
}

void TKelpDBFileIO::Lock() {
  if (!diskStream_) return;
  // Inside a batch, before its next operation.
  if (lockDepth_ == 1 && batchDepth_ > 0) HandOverIfWaited();
  if (lockDepth_ > 0) {
    ++lockDepth_;
    return;
  }
  // Other processes write only under this lock: the size kept since our last
  // lock may be behind.
  diskStream_->ForgetSize();
  const int retries = database_ ? std::max(0, database_->LockRetryCount()) : kDefaultLockRetryCount;
  const int wait = database_ ? std::max(0, database_->LockWaitTime()) : kDefaultLockWaitTime;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(retries) * wait);
  // Short polls: a lock released between two operations of its holder is
  // seen in time; the turnstile keeps the holder from taking it straight back.
  const auto poll = std::chrono::milliseconds(std::clamp(wait, 1, 2));
  auto waitFor = [&](auto tryOnce) {
    while (!tryOnce()) {
      if (retries != 0 && Clock::now() >= deadline) {
        companion_.ReleaseTurnstile();
        DatabaseError("Wait for unlock time out");
      }
      std::this_thread::sleep_for(poll);
    }
  };
  // Nobody queued at the turnstile: the lock is ours at once. Someone
  // queued: give way and queue behind.
  auto taken = [this] {
    lockDepth_ = 1;
    ++lockHold_;
    heldSince_ = std::chrono::steady_clock::now();
  };
  if (TryLockByte()) {
    if (!companion_.TurnstileTaken()) {
      taken();
      return;
    }
    UnlockByte();
  }
  waitFor([&] { return companion_.TryTurnstile(); });
  waitFor([&] { return TryLockByte(); });
  companion_.ReleaseTurnstile();
  taken();
}

void TKelpDBFileIO::Unlock() {
  if (!diskStream_ || lockDepth_ == 0) return;
  if (--lockDepth_ > 0) return;
  companion_.LockEnding();
  UnlockByte();
}

void TKelpDBFileIO::BeginBatch() {
  Lock();
  if (diskStream_ && ++batchDepth_ == 1) companion_.BeginUnit();
}

void TKelpDBFileIO::EndBatch() {
  if (!diskStream_) return;
  ScopeExit unlock([this] { Unlock(); });
  if (batchDepth_ > 0 && --batchDepth_ == 0) EndUnit();
}

void TKelpDBFileIO::EndUnit() {
  if (!companion_.UnitJournaled()) {
    companion_.EndUnit();
    return;
  }
  try {
    // On disk before the journal goes, when a write of the unit wants it.
    if (companion_.UnitDurable()) Flush();
    companion_.EndUnit();
  } catch (const EDatabaseError&) {
    // As for one write: a journal that no longer stands means the unit
    // stays; otherwise it is undone now when it can be (else by the next
    // writer or opener), and none of it stays.
    bool stands = true;
    try {
      stands = companion_.JournalStands(diskStream_->Handle());
      if (stands) RecoverUnderLock();
    } catch (const EDatabaseError&) {
    }
    companion_.EndUnit();
    if (stands) throw;
  }
}

namespace {
// How long a batch keeps the lock before it lets a waiting connection in:
// well under a waiting connection's first give-up time.
constexpr auto kBatchHoldSlice = std::chrono::milliseconds(50);
}  // namespace

void TKelpDBFileIO::HandOverIfWaited() {
  if (std::chrono::steady_clock::now() - heldSince_ < kBatchHoldSlice) return;
  if (!companion_.TurnstileTaken()) {
    heldSince_ = std::chrono::steady_clock::now();
    return;
  }
  // The unit so far is complete: let go as a single write would, then
  // queue again behind the waiter for the batch's own hold (everything is
  // checked again under the new one) and a unit of its own.
  EndUnit();
  lockDepth_ = 0;
  companion_.LockEnding();
  UnlockByte();
  Lock();
  companion_.BeginUnit();
}

void TKelpDBFileIO::UnlockByte() {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1;
  fl.l_len = 1;
  ::fcntl(diskStream_->Handle(), F_OFD_SETLK, &fl);
}

bool TKelpDBFileIO::RecoverUnderLock() {
  if (!diskStream_ || !companion_.IsOpen()) return false;
  ++lockHold_;  // what the play-back writes back was not checked by anyone
  diskStream_->ForgetSize();  // the play-back writes past the stream
  return companion_.RollBack(diskStream_->Handle(), fileName_);
}

uint64_t TKelpDBFileIO::ChangeCount(int32_t headerOffset) { return companion_.ChangeCount(headerOffset); }

uint64_t TKelpDBFileIO::NoteChange(int32_t headerOffset) { return companion_.NoteChange(headerOffset); }

void TKelpDBFileIO::BeginJournal(const std::vector<TFileRegion>& regions, bool durable, const TFileRegion& table,
                                 int64_t sizeAfter) {
  if (!diskStream_) return;
  if (!companion_.IsOpen()) RefuseWrite();
  // Under the lock the kept size is the file's: it was asked of the system
  // when the lock was taken and moved on by our own writes since.
  // Under one hold of the lock nobody else writes: the identity bytes read
  // for the last journal are still the file's unless this connection wrote
  // them (a batch of writes reads them once).
  if (identityHold_ != lockHold_ || lockDepth_ == 0) identityCrc_ = 0;
  const int64_t size = FileSize();
  companion_.BeginJournal(diskStream_->Handle(), size, regions, durable, table, &identityCrc_,
                          std::max(size, sizeAfter));
  identityHold_ = lockDepth_ > 0 ? lockHold_ : 0;
}

void TKelpDBFileIO::EndJournal() {
  if (!diskStream_ || companion_.InUnit()) return;  // a unit's journal ends with it
  try {
    companion_.EndJournal();
  } catch (const EDatabaseError&) {
    bool stands = true;
    try {
      stands = companion_.JournalStands(diskStream_->Handle());
    } catch (const EDatabaseError&) {
    }
    if (stands) throw;
  }
}

bool TKelpDBFileIO::LockExclusiveUse() {
  if (!diskStream_) return true;
  // Other connections hold their own shared (or exclusive) open of the file.
  if (::flock(diskStream_->Handle(), LOCK_EX | LOCK_NB) == 0) return true;
  // A failed conversion may have dropped the lock held so far: take it again.
  ::flock(diskStream_->Handle(), (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB);
  return false;
}

void TKelpDBFileIO::EndExclusiveUse() {
  if (!exclusive_ && diskStream_) ::flock(diskStream_->Handle(), LOCK_SH | LOCK_NB);
}

TKelpDBFileLock::TKelpDBFileLock(TKelpDBFileIO& io) : io_(io) { io_.Lock(); }
TKelpDBFileLock::~TKelpDBFileLock() { io_.Unlock(); }

void TKelpDBFileIO::DoOperationProgress(int64_t pos, int64_t max) {
  if (!database_) return;
  int percent = max == 0 ? 0 : int(std::nearbyint(double(pos) / double(max) * 100.0));
  database_->OperationProgress(percent);
}

}  // namespace quillo
