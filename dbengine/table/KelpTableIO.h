#pragma once
// Access to one table of an open database: loading its header and key
// orders, reading, appending, modifying and deleting records, emptying the
// table, keeping the key-order chains on disk, and key searches.
//
// Lists: list 0 holds every live record in record-number order; list i+1 the
// live records in the key order of index i. Loading reads the record tab
// only; list 0 is built from it on first use, and an index's chain and list
// load on first use (IndexList, a search, a write), under the file lock, each
// in one pass. When the file changed since
// the load, that first use loads the table afresh first (with every chain
// loaded before), so no list is ever taken from a newer file than list 0.
// Every write loads every chain first, so writes keep every chain correct. Records are written in full only
// after every value has been coded in memory, and the header's record count
// goes to the file last. Before each write, under the file lock, the table
// header and the table's change count in the companion file
// (KelpDBCompanion.h) are read again; when another writer changed either, the
// lists are loaded afresh (LoadCount then grows, telling datasets to copy
// their lists again). Every writer moves the count on before it writes, so
// relinks and deletions, which leave the header as it was, are seen too. A
// modify saves the old bytes of everything it overwrites in the companion's
// journal first; the next opener or writer writes them back when it was cut
// short. Table I/O objects of one process on the same file and table also
// share an in-memory change counter (memory databases have no companion).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/coding/EncryptBase.h"
#include "dbengine/file/KelpDBCompanion.h"
#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpIndexList.h"
#include "dbengine/table/KelpPassCache.h"
#include "dbengine/table/KelpReadAhead.h"
#include "dbengine/table/KelpTabTails.h"
#include "dbengine/table/KelpTableIOKeys.h"
#include "platform/files/Stream.h"

namespace quillo {

class TKelpDBFileIO;
namespace kelptableio {
struct TChainDangling;
class TKelpChainTail;
}  // namespace kelptableio

// What the table I/O tells the dataset that called it about the lists.
class TKelpTableEvents {
 public:
  virtual ~TKelpTableEvents() = default;
  // A new record went into list indexNo + 1 at pos (indexNo -1, pos -1: the
  // end of the physical list).
  virtual void RecordAppended(int /*indexNo*/, int32_t /*pos*/, const TKelpListItem& /*item*/) {}
  // A modified record left position fromPos of index indexNo's list and now
  // goes before the record that was at toPos (counted with it still in place).
  virtual void RecordMoved(int /*indexNo*/, int32_t /*fromPos*/, int32_t /*toPos*/) {}
};

struct TKelpFieldDef {
  std::string Name;
  int FieldType = 0;
  int32_t Size = 0;
  uint8_t DataProcessing = 0;
};

struct TKelpIndexDef {
  std::string Name;
  TKDIndexOptions Options = 0;
  TIntegerAry FieldNos;
};

class TKelpTableIO {
 public:
  explicit TKelpTableIO(TKelpDBFileIO& database);
  ~TKelpTableIO();
  TKelpTableIO(const TKelpTableIO&) = delete;
  TKelpTableIO& operator=(const TKelpTableIO&) = delete;

  void SetTableName(const std::string& name) { tableName_ = name; }
  const std::string& TableName() const { return tableName_; }
  int TableNo() const { return tableNo_; }
  TKelpDBFileIO& Database() const { return io_; }

  // Counted: the first Open loads, the Close that ends the last open unloads.
  void Open();
  // Open, where the first open also loads the chain of the index a dataset
  // shows first (by name; the primary index when none matches) under the
  // load's lock, instead of locking and checking the file again for it.
  void OpenShowing(const std::string& indexName);
  void Close();
  bool IsOpen() const { return openCount_ > 0; }
  int OpenCount() const { return openCount_; }
  void Load();
  void Unload();
  void Reload();
  // Grows with every load, including those caused by another writer.
  int LoadCount() const { return loadCount_; }
  // Tells this object from every other of the process, also one made later
  // at the same address: with LoadCount and ReadStamp, a caller keeping
  // something it derived from the table knows it still sees that table.
  uint64_t Serial() const { return serial_; }
  // What the table looked like to this object: its load, the in-process
  // change counter and the change count of every writer; while all three
  // still hold, nobody has changed the table. Unknown without a companion
  // file (or after a failed write).
  TKelpReadStamp ReadStamp(bool& known) const { return CurrentReadStamp(known); }
  // Under the file lock: when another writer (another database object or
  // process) changed the table since the load, loads it afresh, keeping the
  // chains loaded that were (LoadCount then grows). What a dataset's Refresh
  // and reopen call, so they show other writers' records.
  void CatchUp();

  const std::vector<TKelpFieldDef>& FieldDefs() const { return fieldDefs_; }
  const std::vector<TKelpIndexDef>& IndexDefs() const { return indexDefs_; }
  int32_t RecordSize() const { return recordSize_; }
  const TIntegerAry& FieldOffsets() const { return fieldOffsets_; }
  int AutoIncFieldNo() const { return autoIncFieldNo_; }
  const TKelpTableHeader& Header() const { return header_; }
  bool ShouldEncrypt(int fieldNo) const;
  bool ShouldCompress(int fieldNo) const;

  int ListCount() const { return int(lists_.size()); }
  // Loads the index's list on first use (not seen from outside: the same
  // list the file holds).
  const TKelpIndexList& IndexList(int listNo) const;
  int GetPrimaryIndex() const;

  // The record at pos of the list. Read with the records the list shows
  // next under one lock (KelpTableIOBatch.cpp); while no writer of any
  // process has changed the table since, those come from memory.
  // Without readAhead only that record is read (the caller's list is about
  // to change).
  void ReadRecord(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t pos, bool readAhead = true);
  // Reads the records at positions from .. from + count - 1 of the list in
  // turn into buffers, as ReadRecord does, calling visit(pos) after each.
  // Records are fetched in chunks under one file lock, neighbours in the
  // file with one read; visit runs with the lock released (KelpTableIOBatch.cpp).
  void ReadRecords(TFieldBuffers& buffers, const TKelpIndexList& list, int32_t from, int32_t count,
                   const std::function<void(int32_t pos)>& visit);
  void AppendRecord(TFieldBuffers& buffers, bool flush, TKelpTableEvents* events = nullptr);
  void ModifyRecord(TFieldBuffers& buffers, int32_t physPos, bool flush, TKelpTableEvents* events = nullptr);
  void DeleteRecord(int32_t physPos, bool flush);
  void EmptyTable();

  // Binary searches of a list by key, mid := (low + high) div 2. SearchIndex
  // stops at the first equal key it meets; SearchIndexBound goes on to the
  // first (or last) equal key; SearchInsertPos places a new record after the
  // equal record the search stopped at (so not always after all of them).
  // Compare: -2 for an empty list, 0 when an equal key was met, else the
  // sign of the last comparison. FieldCount 0 means every key field; Partial
  // compares texts only over the key text's length.
  int32_t SearchIndex(const TFieldBuffers& buffers, const TKelpIndexList& list, bool partial, int fieldCount,
                      int& compare, int indexNo);
  int32_t SearchIndexBound(const TFieldBuffers& buffers, const TKelpIndexList& list, bool partial,
                           int fieldCount, int& compare, bool first, int indexNo);
  int32_t SearchInsertPos(const TFieldBuffers& buffers, int indexNo);
  // The positions of the first key not below low and of the last key not
  // above high (the coded keys, fieldCount key fields); an empty range gives
  // end < start. Equal low and high keys are coded once, and the last equal
  // key is looked for from the first one on.
  void SearchRangeBounds(const TFieldBuffers& low, const TFieldBuffers& high, const TKelpIndexList& list,
                         int fieldCount, int indexNo, int32_t& start, int32_t& end);

  // A field (not a blob) a read left coded in the record image it kept
  // (TFieldBuffers::DeferredImage), decoded into dest as the read would have.
  void DecodeField(int fieldNo, const uint8_t* image, uint8_t* dest, int destSize);
  // Several such fields of one image at once, each as DecodeField would:
  // the encrypted slots go through the cipher together.
  struct TFieldDest {
    int FieldNo;
    uint8_t* Dest;
    int DestSize;
  };
  void DecodeFields(const uint8_t* image, const TFieldDest* fields, int count);
  // The blob whose descriptor lies at descriptorPos, decoded into dest as
  // TKelpDBFileIO::ReadBlobData does, from the bytes the read-ahead keeps
  // while no writer has changed the table since they were read. False (dest
  // untouched) when they are not all kept: the caller reads the file.
  bool ReadKeptBlob(TStream& dest, int32_t descriptorPos, bool encrypt, bool compress);
  // One field of a stored record, decoded (a blob's data for blob fields).
  void ReadFieldData(TStream& dest, int32_t recordNo, int fieldNo);

  // Position conversions; -1 for a position outside its list or a record
  // that is not in the target list. Index -1 means list 0.
  int32_t ConvertListPos(int fromIndex, int32_t pos, int toIndex) const;
  int32_t ListPosToPhysical(const TKelpIndexList& list, int32_t pos) const;
  int32_t IndexPosToList(int indexNo, int32_t pos, const TKelpIndexList& list) const;
  int32_t IndexPosToPhysical(int indexNo, int32_t pos) const;

 private:
  friend class TKelpBulkAppender;  // appends a whole table's records in one go
  struct PlainRecord;

  void CheckLoaded() const;
  // With showing, the index a dataset shows (by name, see IndexShownFirst)
  // comes with the load, its list walked as it is read.
  void LoadLocked(const std::string* showing = nullptr);
  // The index OpenShowing loads with the table: -1 for list 0.
  int IndexShownFirst(const std::string& indexName) const;
  void LoadIndexChain(int indexNo);
  void LoadTabsShowing(int indexNo);
  bool ChainStored(int indexNo) const;
  void TakeChain(int indexNo, std::vector<int32_t> next);
  void PromiseChain(int indexNo, std::vector<int32_t> next, int32_t live);
  void NoteDangling(int indexNo, const kelptableio::TChainDangling& d);
  void CheckHeadInTab(int indexNo, const std::vector<int32_t>& next) const;
  // The table's header as stored, with its bytes (headerRaw_).
  TFileRegion HeaderIdentity() const {
    return {int64_t(HeaderOffset()), int64_t(headerRaw_.size()), headerRaw_.data()};
  }
  // The shown list's walk, run to its end before the record tab or the links
  // change; dropped unfinished with the lists when no copy shares it.
  void FinishShownTail();
  void DropShownTail();
  // The index's chain and list, loaded on first use (takes the file lock).
  void EnsureChain(int indexNo);
  // List 0, built from the record tab on first use (no file access). Every
  // write builds it first, through SyncWithFile.
  void EnsurePhysical();
  // Under the lock, after SyncWithFile: every chain not loaded yet.
  void LoadAllChainsLocked();
  // Under the lock: another writer changed the table since our load (or a
  // journal waits to be played back, or a write of ours failed part-way).
  bool ChangedSinceLoad();
  // Under the lock: LoadLocked, then the chains that were loaded before.
  void ReloadKeepingChains();
  // Under the lock, before a write: loads afresh when another writer changed
  // the table, then every chain not loaded yet unless allChains is false (a
  // delete only flags its record: a chain loaded later skips it).
  void SyncWithFile(bool allChains = true);
  // After a failed write: this object and every other one on the table reload
  // before their next use, since the file may hold part of the write.
  void MarkStale();
  // Decodes one stored record image into the active buffers (blobs get their
  // descriptor position for lazy loading). A pass gives the active fields'
  // numbers (ActiveFields), found once for all its records.
  void DecodeRecordInto(TFieldBuffers& buffers, const uint8_t* raw, int32_t recordOffset,
                        std::vector<uint8_t>& plain, const std::vector<int>* active = nullptr);
  std::vector<int> ActiveFields(const TFieldBuffers& buffers) const;
  // One field's slot of a record image into its buffer (plain: scratch).
  void DecodeFieldInto(int fieldNo, const uint8_t* raw, uint8_t* dest, int destSize, std::vector<uint8_t>& plain);
  // String and FixedChar fields: their slots are read up to the text's end.
  bool IsTextField(int fieldNo) const;
  // SyncWithFile for a write at the caller's physical position: the record
  // there is the one the caller saw, wherever a reload puts it.
  int32_t SyncAndLocate(int32_t physPos, bool allChains = true);
  void RepairDanglingLinks();
  void TrustStoredAutoInc();
  void CheckNewestBlobs();
  void CheckIndexTabsInFile(int loadedIndex);
  void ReadRawHeader(std::vector<uint8_t>& raw);
  // Writes the header's changed words (chunk, count, AutoInc, index tab
  // offsets and heads) in one write.
  void WriteHeader(const TKelpTableHeader& h);
  // The same in two writes, the record count (with the last AutoInc beside
  // it) last, so a write cut short never counts a record whose links are not
  // there. Answers normally
  // when the count landed though the write reported a failure.
  void WriteHeaderCountLast(const TKelpTableHeader& h);
  void WriteDone();

  // Values.
  PlainRecord PlainFromBuffers(const TFieldBuffers& buffers) const;
  void PutBufferValue(PlainRecord& rec, int fieldNo, const TFieldBufferItem& item) const;
  PlainRecord PlainFromImage(const TKelpListItem& item, const std::vector<uint8_t>& raw,
                             const std::vector<bool>& fieldsWanted);
  TKelpPlainValue PlainValue(const PlainRecord& rec, int fieldNo) const;
  std::vector<bool> KeyFieldsOf(int indexNo) const;
  std::string CodedKey(int indexNo, const PlainRecord& rec, int fieldCount) const;
  std::string CodedKeyFromBuffers(int indexNo, const TFieldBuffers& buffers, int fieldCount) const;
  std::string_view StoredKey(int indexNo, const TKelpListItem& item);
  // One key field's coded slot decoded into the scratch record's image (a
  // text only up to its end).
  void DecodeKeyField(int32_t fieldNo, const uint8_t* coded, PlainRecord& rec);
  int KeyFieldCount(int indexNo, int fieldCount) const;
  std::string UniqueText(int indexNo, const PlainRecord& rec) const;
  // Indexes marked in settled are passed over.
  void CheckUnique(const std::vector<std::string>& keys, const PlainRecord& rec, int32_t selfRecordNo,
                   const std::vector<bool>* settled = nullptr);
  // For a new record: CheckUnique, then where the record goes in each index
  // (InsertPosFor); the unique indexes' positions come from the check's own
  // searches, which are the same searches.
  std::vector<int32_t> CheckUniqueAndPlace(const std::vector<std::string>& keys, const PlainRecord& rec);
  bool KeyBetweenNeighbours(int indexNo, std::string_view key, int32_t pos);
  // Whether no two live records can have equal keys in the index: it holds
  // every field of a unique index, each compared at least as strictly.
  bool KeysAlwaysDistinct(int indexNo) const;
  // InsertPosFor(indexNo, key, skipPos) as far as the keys in memory take
  // it: -1 when a probe's key would have to be read from the file.
  int32_t InsertPosFromCache(int indexNo, std::string_view key, int32_t skipPos);

  // Searches.
  // ahead(low, high) is told the positions still searched before each
  // probe, so it can fetch what the next probes need early.
  template <typename Probe, typename Ahead>
  static int32_t BinarySearch(int32_t count, Probe probe, int& compare, int mode, Ahead ahead);
  template <typename Probe>
  static int32_t BinarySearch(int32_t count, Probe probe, int& compare, int mode) {
    return BinarySearch(count, probe, compare, mode, [](int32_t, int32_t) {});
  }
  // readWindow: a reader's search, whose last few probes' keys may come in
  // one read (ReadWindowKeys); the write path's searches leave it off.
  int32_t SearchCoded(int indexNo, const TKelpIndexList& list, std::string_view key, int& compare, int mode,
                      int32_t skipPos = -1, bool readWindow = false);
  // The keys of the list's positions low..high not cached yet, read with one
  // read when their records lie close together in the file (records stored
  // one after the other: an order's lines, orders by number) and cached;
  // otherwise nothing, and each probe reads its own key.
  void ReadWindowKeys(int indexNo, TKelpIndexList::Reader& items, int32_t low, int32_t high);
  int32_t InsertPosFor(int indexNo, std::string_view key, int32_t skipPos = -1);
  int32_t SearchPartial(const TFieldBuffers& buffers, const TKelpIndexList& list, int fieldCount, int& compare,
                        int mode, int indexNo);

  // Reading (KelpTableIOBatch.cpp). Under the lock: the images of the
  // items, neighbours in the file (at most maxGap bytes apart, in ascending
  // order) with one read; those kept holds (checked under this lock) are
  // copied from it instead. A read costs about as much as copying a few kB
  // more, so passes and the read-ahead both read across gaps (other
  // tables' records, blob areas) of up to kReadMaxGap bytes.
  static constexpr int64_t kReadMaxGap = 4 * 1024;
  void ReadImagesLocked(const std::vector<TKelpListItem>& items, TKelpImageReads& reads,
                        int64_t maxGap = kReadMaxGap,
                        const TKelpPassCache* kept = nullptr);
  // Reads the records around pos of the list into the read-ahead; answers
  // the image of the one at pos.
  const uint8_t* FillReadAhead(const TKelpIndexList& list, int32_t pos, bool ahead = true);
  // The read-ahead's image of the item while the table is as it was read.
  const uint8_t* ReadAheadImage(const TKelpListItem& item);
  int32_t KeptImageUnderLock(int32_t physPos, std::vector<uint8_t>& raw);
  TKelpReadStamp CurrentReadStamp(bool& known) const;

  // Coding and writing.
  void ReadImage(int32_t recordOffset, std::vector<uint8_t>& raw);
  void EncodeSlot(int fieldNo, const uint8_t* plain, uint8_t* coded);
  void DecodeSlot(int fieldNo, const uint8_t* coded, uint8_t* plain);
  void WriteBlobVerified(int fieldNo, int32_t offset, const std::string& coded, const std::string& plain);
  int32_t ReadNext(int indexNo, const TIntegerAry& chunks, int32_t recordNo);
  void WriteNext(int indexNo, const TIntegerAry& chunks, int32_t recordNo, int32_t next);
  void RememberNext(int indexNo, int32_t recordNo, int32_t next);
  // A chain word a modify sets, with its bytes before the modify.
  struct TLinkWrite {
    int IndexNo;
    int32_t RecordNo, Next;
    uint8_t Stored[4];
  };
  // Writes the words (their values as now in memory), several lying close
  // in one tab chunk in one write (KelpTableIOLinks.cpp).
  void WriteLinkWords(const std::vector<TLinkWrite>& links);
  bool LinkChunkKnown(int indexNo, int32_t chunkNo, const std::vector<TLinkWrite>& links);
  // The stored bytes of item n of a tab (tab 0 the record tab, i + 1 index
  // i's) lying past the record count, for an append's journal: kept in
  // tabTails_, else read with the rest of its chunk and kept; null when the
  // chunk does not lie whole in the file (the journal reads the item).
  const uint8_t* TabTailItem(std::size_t tab, const TIntegerAry& chunks, int32_t n, int32_t itemSize);
  int32_t HeaderOffset() const;

  TKelpDBFileIO& io_;
  int openCount_ = 0;
  std::string tableName_;
  int tableNo_ = -1;
  bool loaded_ = false;
  bool stale_ = false;  // a write failed part-way: load afresh before the next one
  int loadCount_ = 0;
  const uint64_t serial_ = NextSerial();
  static uint64_t NextSerial();

  std::vector<TKelpFieldDef> fieldDefs_;
  std::vector<TKelpIndexDef> indexDefs_;
  int32_t recordSize_ = 0;
  TIntegerAry fieldOffsets_;
  TIntegerAry slotSizes_;
  int autoIncFieldNo_ = -1;
  TKelpTableHeader header_;
  TRecordTabItems recordTab_;
  TIntegerAry recordTabChunks_;
  std::vector<TIntegerAry> indexTabChunks_;
  std::vector<std::vector<int32_t>> nextLinks_;  // per index: next record by record number
  // Per index and tab chunk, since the load linkChunksLoad_: 1 when its items
  // were read and found to be what memory holds, 2 when not, 0 not read.
  std::vector<std::vector<uint8_t>> linkChunks_;
  int linkChunksLoad_ = -1;
  TKelpTabTails tabTails_;  // tab items past the count, for appends' journals
  std::vector<bool> chainLoaded_;                // per index: chain, links and list loaded
  bool physicalLoaded_ = false;                  // list 0 built from recordTab_
  std::vector<TKelpIndexList> lists_;
  std::vector<TKelpKeyCache> keys_;
  std::vector<TKelpKeyLayout> keyLayouts_;  // per index: how its keys compare
  std::vector<bool> keysDistinct_;          // per index: KeysAlwaysDistinct
  std::unique_ptr<PlainRecord> keyScratch_;  // StoredKey's decoded slots
  std::vector<uint8_t> keyScratchRaw_;       // StoredKey's coded slot

  std::vector<uint8_t> headerRaw_;  // the header's bytes as last read or written
  // A link into a record that an interrupted append left uncounted: Pred's
  // next (or the head, Pred -1) is set to NewNext before the next write.
  struct DanglingLink {
    int IndexNo;
    int32_t Pred;
    int32_t NewNext;
  };
  std::vector<DanglingLink> dangling_;
  // The walk of the list OpenShowing loaded, while it waits for readers.
  std::shared_ptr<kelptableio::TKelpChainTail> shownTail_;
  int shownTailIndex_ = -1;
  bool shownHandedOut_ = false;  // IndexList gave the promised list out once
  std::shared_ptr<std::atomic<uint64_t>> generation_;
  uint64_t seenGeneration_ = 0;
  uint64_t seenChange_ = 0;  // the file's change count for this table (companion file)
  // The lock hold (TKelpDBFileIO::LockHold) under which the table was last
  // found or left as in memory: under the same hold (a batch) nobody else
  // can have written, so the next write checks nothing again.
  uint64_t checkedHold_ = 0;
  bool checkedInHold_ = false;  // the last SyncWithFile relied on checkedHold_
  TKelpReadAhead readAhead_;
  TKelpPassCache passCache_;  // the images of short passes (ReadRecords)
  // DecodeFields' work space, kept from call to call (the plain bytes are
  // wiped after each).
  std::vector<uint8_t> decodePlain_;
  std::vector<TEncrypt::TSlot> decodeSlots_;
  std::vector<const TFieldDest*> decodeFields_;
};

}  // namespace quillo
