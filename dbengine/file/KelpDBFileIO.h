#pragma once
// Access to one database file (or caller-owned memory stream): open with its
// checks, the options block and table directory, password check, the lock
// between processes, creation of databases, tables and indexes, deletion of
// tables, comments and extra data, chunk loading and the coding of field data.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbengine/coding/DataProcess.h"
#include "dbengine/file/KelpDBCompanion.h"
#include "dbengine/file/KelpDBLock.h"
#include "dbengine/file/KelpDBStream.h"
#include "dbengine/format/KelpDBFormat.h"

namespace quillo {

enum TKelpDBMediumType { mtDisk, mtMemory };

// What the owning database supplies: the session's lock settings and the
// progress handlers. A bare file I/O object uses the defaults.
class TKelpDBFileIOHost {
 public:
  virtual ~TKelpDBFileIOHost() = default;
  virtual int LockRetryCount() const { return kDefaultLockRetryCount; }  // 0: retry for ever
  virtual int LockWaitTime() const { return kDefaultLockWaitTime; }      // milliseconds between tries
  virtual void OperationProgress(int /*percent*/) {}
  virtual void CompressProgress(int /*percent*/) {}
  virtual void UncompressProgress(int /*percent*/) {}
  virtual void EncryptProgress(int /*percent*/) {}
  virtual void DecryptProgress(int /*percent*/) {}
};

// What a new database file is made with. Call sites name what differs from
// a plain database: CreateDatabase(file, {.Encrypt = true, .Password = pw}).
struct TKelpDBCreateOptions {
  bool CompressBlob = false;
  int CompressLevel = 0;  // kept in the file; blobs are always compressed at zlib's level 1
  std::string CompressAlgoName = "ZLIB";
  bool Encrypt = false;
  std::string EncryptAlgoName = "Blowfish";
  std::string Password;  // UTF-8, like every name and text of the engine's interface
  bool CRC32 = false;    // blob writes are read back and checked
};

// How one stored value is found and decoded:
//   io.ReadBlobData(dest, descriptorPos, {.IsBlob = true, .Encrypt = e, .Compress = c});
struct TStoredValue {
  bool IsBlob = false;  // a 20-byte blob descriptor and the area it points to
  int32_t Size = 0;     // otherwise the bytes of the slot
  bool Encrypt = false;
  bool Compress = false;
};

// One field of a table to create.
struct TKelpFieldDesc {
  std::string Name;
  int FieldType = 0;
  int32_t Size = 0;
  uint8_t DataProcessing = 0;
};

class TKelpDBFileIO : public TDataProcessOwner {
 public:
  explicit TKelpDBFileIO(TKelpDBFileIOHost* database = nullptr, TKelpDBMediumType mediumType = mtDisk,
                         bool exclusive = false);
  ~TKelpDBFileIO() override;
  TKelpDBFileIO(const TKelpDBFileIO&) = delete;
  TKelpDBFileIO& operator=(const TKelpDBFileIO&) = delete;

  // Opening and closing.
  void Open(const std::string& fileName, TKelpDBMediumType mediumType, bool exclusive);
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  bool IsFlushed() const;
  void Flush();
  void LoadOptions();
  void LoadTableDirectory();
  // LoadTableDirectory and, in the same read, the count bytes at pos when
  // they lie within a few KB behind the directory (the header of a table
  // made early does); answers whether raw holds them.
  bool LoadTableDirectoryWith(int64_t pos, std::size_t count, std::vector<uint8_t>& raw);
  bool CheckPassword(const std::string& password);

  // Fixed blocks.
  void ReadExtDataBlock(uint8_t* block);  // kExtDataBlockSize bytes
  void WriteExtDataBlock(const uint8_t* block);
  void ReadOptionsBlock(uint8_t* block);  // kOptionsSize bytes
  void ReadTableDirectory(TKelpDirectory& directory);
  void WriteTableDirectory(const TKelpDirectory& directory);
  void ReadTableHeader(int tableNo, TKelpTableHeader& header);
  // The same, handing back the header's bytes as read (one read for both).
  void ReadTableHeader(int tableNo, TKelpTableHeader& header, std::vector<uint8_t>& raw);
  void WriteTableHeader(int tableNo, const TKelpTableHeader& header);
  void ReadBuffer(void* buffer, int64_t pos, std::size_t count);
  // Writes are refused, with nothing written, when any byte would land at or
  // beyond offset 2^31.
  void WriteBuffer(const void* buffer, int64_t pos, std::size_t count);
  // Writes at the end of the file; answers where the bytes went.
  int32_t AppendBuffer(const void* buffer, std::size_t count);
  // Refuses (as WriteBuffer does) when count more bytes would not fit.
  void CheckRoomFor(int64_t count);
  int64_t FileSize() const;

  void GetTableNames(std::vector<std::string>& list);
  bool TableExists(const std::string& name);
  int GetTableIndex(const std::string& name);
  static bool IndexExists(const TKelpTableHeader& header, const std::string& name);
  static int GetFieldNo(const TKelpTableHeader& header, const std::string& name);

  // Comments and extra data; any error makes them answer false.
  bool GetComments(std::string& text, const std::string& password);
  bool SetComments(const std::string& text, const std::string& password);
  bool GetExtData(std::string& data);
  bool SetExtData(const void* data, std::size_t size);

  // Creating and deleting.
  bool CreateDatabase(const std::string& fileName, const TKelpDBCreateOptions& options);
  bool CreateTable(const std::string& tableName, const std::vector<TKelpFieldDesc>& fields);
  bool CreateIndex(const std::string& tableName, const std::string& indexName,
                   TKDIndexOptions options, const std::vector<std::string>& fieldNames);
  bool DeleteTable(const std::string& tableName);

  // Exclusive use of a disk file while it is replaced (compaction): false,
  // with the open's own sharing kept, while any other connection, in this
  // process or another, has the file open. EndExclusiveUse goes back to the
  // sharing the file was opened with.
  bool LockExclusiveUse();
  void EndExclusiveUse();

  // Record-level readers; no lock of their own.
  void LoadRecordTab(const TKelpTableHeader& header, TRecordTabItems& items, TIntegerAry& chunkOffsets);
  void LoadIndexTab(const TKelpTableHeader& header, int indexNo, TIntegerAry& chunkOffsets,
                    TIndexTabItems& items);
  // In a batch the flag is journaled with the batch's unit (durable: as a
  // durable write's journal).
  void MarkRecordDeleted(int64_t itemPos, bool durable = false);
  // The value at pos (a blob: the descriptor there and the stored bytes it
  // points to), decoded into dest (emptied first, position 0 after).
  void ReadBlobData(TStream& dest, int64_t pos, const TStoredValue& value);
  // The same for the field at fieldOffset of the record whose record-tab
  // item is at itemPos.
  void ReadFieldData(TStream& dest, int64_t itemPos, int32_t fieldOffset, const TStoredValue& value);

  // Coding of field data, serialised by the lock section. Source is read from
  // position 0; dest is emptied first unless it is source, and is at
  // position 0 afterwards.
  void EncodeStream(TStream& source, TStream& dest, bool encrypt, bool compress);
  void DecodeStream(TStream& source, TStream& dest, bool encrypt, bool compress);
  void EncodeBuffer(const void* source, void* dest, bool encrypt, int size);
  void DecodeBuffer(const void* source, void* dest, bool encrypt, int size);
  // A slot holding a NUL-ended text (String, FixedChar): when encrypted, only
  // the cipher blocks up to the text's end are decoded, NULs follow (every
  // write fills a text's slot with NULs after its end).
  void DecodeText(const void* source, void* dest, bool encrypt, int size);
  // Encrypted values of one record (TEncrypt::TSlot), each as DecodeText or
  // DecodeBuffer would, under one entry of the lock section.
  void DecodeSlots(const TEncrypt::TSlot* values, int count);

  // The one-byte lock at offset 1 between processes (disk files only).
  // Re-entrant: a nested Lock of the same object only counts. A waiting
  // process queues at the companion file's turnstile, so one that releases
  // the lock between operations cannot keep it from a process already
  // waiting; it gives up with "Wait for unlock time out" after the session's
  // retry count times its wait time (never, with retry count 0).
  void Lock();
  void Unlock();
  bool LockHeld() const { return lockDepth_ > 0; }
  // Grows each time the lock is taken afresh (and when the table directory
  // is written): while it stays the same, no other connection has written
  // since, so what a table checked under it still holds. 0 without a disk
  // file (nothing to check then).
  uint64_t LockHold() const { return lockHold_; }
  // A batch of writes (many rows changed by one user action) holds the lock
  // from BeginBatch to EndBatch, so each write inside it skips taking the
  // lock and re-reading what it checked under it. Its writes form one unit
  // (TKelpDBCompanion::BeginUnit): each writes in place what it writes alone
  // (so reads see it at once), their journals grow one journal, ended once
  // at EndBatch, and a crash anywhere leaves the database as it was before
  // the unit or after it. A connection waiting for the lock is let in
  // between two writes once the batch has held it for a while, so a long
  // batch never makes another program time out: the unit so far is then
  // complete, and the rest of the batch is a unit of its own. EndBatch
  // throws when the unit could not be completed (and is undone).
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return batchDepth_ > 0; }

  // Under the lock, for writers (see KelpDBCompanion.h). A memory database
  // has no companion file: its change count stays 0 and nothing is
  // journaled. A disk file whose companion cannot be made or written (a
  // folder the user may not write) is only read: every write is refused.
  // Writes back what a writer that stopped part-way left half done; answers
  // whether it did (every table must then be loaded afresh).
  bool RecoverUnderLock();
  // Reads the companion's counters; also learns whether a journal waits.
  uint64_t ChangeCount(int32_t headerOffset);
  // Whether the last ChangeCount saw a journal (then RecoverUnderLock).
  bool JournalSeen() const { return companion_.JournalSeen(); }
  uint64_t NoteChange(int32_t headerOffset);
  // Without the lock: the change count, to tell that a table is still as a
  // count read under the lock saw it (TKelpDBCompanion::PeekChangeCount).
  bool PeekChangeCount(int32_t headerOffset, uint64_t& count) const {
    return companion_.PeekChangeCount(headerOffset, count);
  }
  bool HasCompanion() const { return companion_.IsOpen(); }
  // The regions a modify is about to overwrite, saved first; durable makes
  // the journal reach the disk before the database is touched.
  // table: the written table's header and its bytes, part of the journal's
  // identity of the database. sizeAfter: the file's size once the change is
  // complete (0: the size it has now, for a change that appends nothing).
  void BeginJournal(const std::vector<TFileRegion>& regions, bool durable, const TFileRegion& table = {},
                    int64_t sizeAfter = 0);
  // The modify is complete. When clearing the journal fails part-way, what
  // is on disk decides: a journal that no longer stands means the modify
  // stays (no error); otherwise the error passes and the modify is undone.
  void EndJournal();
  // Before a durable write that needs no journal (a delete's one byte): the
  // journal file's last clearing reaches the disk first.
  void FlushJournalFile() { companion_.Flush(); }

  void DoOperationProgress(int64_t pos, int64_t max);

  // Durable writes: every append, modify and delete of a disk database
  // reaches the disk before it returns, its journal before the database is
  // touched, so a power cut leaves each one whole or not begun and loses
  // none that returned before the last flush. Off by default (each write
  // then costs no flush); a new connection takes the process's default.
  bool DurableWrites() const { return durable_ && mediumType_ == mtDisk; }
  void SetDurableWrites(bool durable) { durable_ = durable; }
  static void SetDurableWritesDefault(bool durable);
  static bool DurableWritesDefault();

  const std::string& FileName() const { return fileName_; }
  TKelpDBMediumType MediumType() const { return mediumType_; }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  const TKelpOptions& Options() const { return options_; }
  const TKelpDirectory& Directory() const { return directory_; }
  TKelpDBFileIOHost* Database() const { return database_; }
  TCompressMgr& CompressMgr() { return compressMgr_; }
  TEncryptMgr& EncryptMgr() { return encryptMgr_; }

  // Progress of the selected algorithms, passed on to the database.
  void CompressProgress(int percent) override;
  void UncompressProgress(int percent) override;
  void EncryptProgress(int percent) override;
  void DecryptProgress(int percent) override;

 private:
  [[noreturn]] void InvalidFile() const;
  [[noreturn]] void TooBig() const;
  [[noreturn]] void RefuseWrite() const;
  void CheckFieldItems(const std::vector<TKelpFieldDesc>& fields);
  void CheckIndexFields(const TKelpTableHeader& header, const std::vector<std::string>& fieldNames);
  int FindTable(const std::string& name);
  bool TryLockByte();
  void UnlockByte();
  void ReadExtDataBlockLocked(std::vector<uint8_t>& block);
  void ReadAt(int64_t pos, void* buffer, std::size_t count);

  TKelpDBFileIOHost* database_;
  TKelpDBMediumType mediumType_;
  bool exclusive_;
  std::string fileName_;
  TStream* stream_ = nullptr;
  std::unique_ptr<TKelpDBFileStream> diskStream_;
  bool readOnly_ = false;
  int lockDepth_ = 0;
  uint64_t lockHold_ = 0;
  int batchDepth_ = 0;
  std::chrono::steady_clock::time_point heldSince_{};
  // Between two writes of a batch: lets a waiting connection have the lock.
  void HandOverIfWaited();
  // Completes the batch's unit, or undoes it when that fails.
  void EndUnit();
  bool durable_ = DurableWritesDefault();
  TKelpDBCompanion companion_;
  // The identity bytes' digest of the last journal, good while the lock
  // taken then (lockHold_) is held and nothing was written into them.
  uint32_t identityCrc_ = 0;
  uint64_t identityHold_ = 0;
  // A read-only file's standing journal: old bytes read in place of the file's.
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> journaledBytes_;
  TKelpOptions options_;
  TKelpDirectory directory_;
  TCompressMgr compressMgr_{this};
  TEncryptMgr encryptMgr_{this};
  std::recursive_mutex lockSection_;
};

}  // namespace quillo
