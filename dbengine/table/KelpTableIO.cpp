#include "dbengine/table/KelpTableIO.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/file/KelpTabSteps.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/format/KelpDBPlacement.h"
#include "dbengine/format/KelpDBSlots.h"
#include "dbengine/table/OptimBlobStream.h"
#include "dbengine/table/internal/KelpChainWalk.h"
#include "dbengine/table/internal/KelpTableIOShared.h"
#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"
#include "platform/data/FieldType.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

using namespace kelpdb;
using namespace kelptableio;

namespace {
// Change counters shared by the table I/O objects of this process, by file
// and table.
std::shared_ptr<std::atomic<uint64_t>> SharedGeneration(const TKelpDBFileIO& io, const std::string& table) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<std::atomic<uint64_t>>> counters;
  // An absolute name is made canonical once per process: it costs a system
  // call per folder on the path, at every first open of a table. A relative
  // one depends on the working folder, so it is made canonical every time.
  static std::map<std::string, std::string> canonicalNames;
  std::lock_guard guard(mutex);
  std::string key = io.FileName();
  if (io.MediumType() == mtDisk) {
    const bool absolute = !key.empty() && key.front() == '/';
    auto known = absolute ? canonicalNames.find(key) : canonicalNames.end();
    if (known != canonicalNames.end()) {
      key = known->second;
    } else {
      std::error_code ec;
      auto canonical = std::filesystem::weakly_canonical(key, ec);
      if (!ec) {
        if (absolute) canonicalNames.emplace(key, canonical.string());
        key = canonical.string();
      }
    }
  }
  key += '\n';
  for (char c : table) key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  std::erase_if(counters, [](const auto& entry) { return entry.second.expired(); });
  auto& slot = counters[key];
  auto counter = slot.lock();
  if (!counter) {
    counter = std::make_shared<std::atomic<uint64_t>>(0);
    slot = counter;
  }
  return counter;
}

// Fills a list in one go, handing its items over a run at a time.
class ListFiller {
 public:
  explicit ListFiller(TKelpIndexList& list) : list_(list) { list_.Clear(); }
  void Add(const TKelpListItem& item) {
    run_[size_++] = item;
    if (size_ == run_.size()) Flush();
  }
  void Flush() {
    list_.Append(run_.data(), size_);
    size_ = 0;
  }

 private:
  TKelpIndexList& list_;
  std::array<TKelpListItem, 256> run_;
  std::size_t size_ = 0;
};

}  // namespace

TKelpTableIO::TKelpTableIO(TKelpDBFileIO& database)
    : io_(database), keyScratch_(std::make_unique<PlainRecord>()) {}

// A dataset's copy of the shown list may outlive us: it gets its items now.
TKelpTableIO::~TKelpTableIO() { DropShownTail(); }

// ---- open, load, unload ----

void TKelpTableIO::Open() {
  if (openCount_ == 0) Load();
  ++openCount_;
}

void TKelpTableIO::OpenShowing(const std::string& indexName) {
  if (openCount_ > 0) {
    ++openCount_;
    return;
  }
  {
    TKelpDBFileLock lock(io_);
    // A damaged chain fails the open as its first use would have.
    ScopeFailure unload([&] { Unload(); });
    LoadLocked(&indexName);
  }
  ++openCount_;
}

int TKelpTableIO::IndexShownFirst(const std::string& indexName) const {
  if (!indexName.empty())
    for (std::size_t i = 0; i < indexDefs_.size(); ++i)
      if (SameText(indexDefs_[i].Name, indexName)) return int(i);
  return GetPrimaryIndex();
}

void TKelpTableIO::Close() {
  if (openCount_ == 0) return;
  if (--openCount_ == 0) Unload();
}

void TKelpTableIO::Load() {
  TKelpDBFileLock lock(io_);
  LoadLocked();
}

void TKelpTableIO::Reload() {
  if (!IsOpen()) return;
  Unload();
  Load();
}

void TKelpTableIO::Unload() {
  DropShownTail();
  fieldDefs_.clear();
  indexDefs_.clear();
  keys_.clear();
  keyLayouts_.clear();
  keysDistinct_.clear();
  recordTab_.clear();
  recordTabChunks_.clear();
  indexTabChunks_.clear();
  nextLinks_.clear();
  chainLoaded_.clear();
  physicalLoaded_ = false;
  readAhead_.Clear();
  passCache_.Clear();
  loaded_ = false;
  stale_ = false;
}

void TKelpTableIO::CheckLoaded() const {
  if (loaded_) return;
  if (openCount_ == 0) DatabaseError("Table '" + tableName_ + "' is not open");
  // A load that failed (a write it needed could not be made, the disk was
  // full) leaves an open table unloaded: it loads again now, and says why
  // when it still cannot.
  const_cast<TKelpTableIO*>(this)->Load();
}

void TKelpTableIO::MarkStale() {
  stale_ = true;
  ++*generation_;  // the others load afresh too
}

void TKelpTableIO::LoadLocked(const std::string* showing) {
  DropShownTail();
  loaded_ = false;
  stale_ = true;
  io_.ChangeCount(0);
  if (io_.JournalSeen()) io_.RecoverUnderLock();
  io_.LoadTableDirectory();
  tableNo_ = io_.GetTableIndex(tableName_);
  if (tableNo_ < 0) DatabaseError("Table '" + tableName_ + "' not found");
  if (!generation_) generation_ = SharedGeneration(io_, tableName_);
  seenGeneration_ = generation_->load();
  seenChange_ = io_.ChangeCount(HeaderOffset());
  io_.ReadTableHeader(tableNo_, header_, headerRaw_);
  dangling_.clear();

  fieldDefs_.clear();
  fieldOffsets_.clear();
  slotSizes_.clear();
  recordSize_ = 0;
  autoIncFieldNo_ = -1;
  for (std::size_t f = 0; f < header_.Fields.size(); ++f) {
    const auto& item = header_.Fields[f];
    fieldDefs_.push_back({item.Name, item.FieldType, item.Size, item.DataProcessing});
    fieldOffsets_.push_back(recordSize_);
    slotSizes_.push_back(FieldSlotSize(item));
    recordSize_ += slotSizes_.back();
    if (item.FieldType == ftAutoInc && autoIncFieldNo_ < 0) autoIncFieldNo_ = int(f);
  }
  indexDefs_.clear();
  for (const auto& x : header_.Indexes) indexDefs_.push_back({x.Name, x.Options, x.KeyFields()});

  const std::size_t indexCount = header_.Indexes.size();
  lists_.assign(indexCount + 1, TKelpIndexList());
  keys_.assign(indexCount, TKelpKeyCache());
  keyLayouts_.clear();
  for (const auto& def : indexDefs_) {
    std::vector<int> types;
    for (int32_t f : def.FieldNos) types.push_back(fieldDefs_[std::size_t(f)].FieldType);
    keyLayouts_.emplace_back(types);
  }
  keysDistinct_.clear();
  for (std::size_t i = 0; i < indexCount; ++i) keysDistinct_.push_back(KeysAlwaysDistinct(int(i)));
  indexTabChunks_.assign(indexCount, TIntegerAry());
  nextLinks_.assign(indexCount, std::vector<int32_t>());
  physicalLoaded_ = false;                 // list 0 on first use
  chainLoaded_.assign(indexCount, false);  // each on first use
  const int shown = showing ? IndexShownFirst(*showing) : -1;
  if (shown >= 0) LoadTabsShowing(shown);
  else io_.LoadRecordTab(header_, recordTab_, recordTabChunks_);
  CheckNewestBlobs();
  CheckIndexTabsInFile(shown);
  TrustStoredAutoInc();

  loaded_ = true;
  stale_ = false;
  ++loadCount_;
}

// Reads every chunk of the index's tab and follows its chain from the head
// (TKelpChainWalk).
void TKelpTableIO::LoadIndexChain(int indexNo) {
  if (!ChainStored(indexNo)) return;
  std::vector<int32_t> next;
  const auto& x = header_.Indexes[std::size_t(indexNo)];
  TKelpIndexLinkSteps links(x.TabOffset, header_.RecordCount, io_.FileSize(), indexTabChunks_[std::size_t(indexNo)],
                            next);
  ReadTab(io_, links);
  TakeChain(indexNo, std::move(next));
}

// The record tab and the shown index's links in one pass over the file (a
// read for each pair of chunks lying close); the shown list is walked lazily.
void TKelpTableIO::LoadTabsShowing(int indexNo) {
  if (!ChainStored(indexNo)) {
    io_.LoadRecordTab(header_, recordTab_, recordTabChunks_);
  } else {
    std::vector<int32_t> next;
    const int64_t fileSize = io_.FileSize();
    TKelpRecordTabSteps records(header_, fileSize, recordTab_, recordTabChunks_);
    TKelpIndexLinkSteps links(header_.Indexes[std::size_t(indexNo)].TabOffset, header_.RecordCount, fileSize,
                              indexTabChunks_[std::size_t(indexNo)], next);
    ReadTabsSideBySide(io_, records, links);
    PromiseChain(indexNo, std::move(next), records.Live());
  }
  chainLoaded_[std::size_t(indexNo)] = true;
}

// False for an empty table; a counted table without the index's tab is
// invalid.
bool TKelpTableIO::ChainStored(int indexNo) const {
  const int32_t count = header_.RecordCount;
  if (count > 0 && header_.Indexes[std::size_t(indexNo)].TabOffset != 0) return true;
  if (count > 0) InvalidFile(io_);
  return false;
}

// The walk waits for the list's readers: the list is promised the table's
// live records, which a sound chain links each once.
void TKelpTableIO::PromiseChain(int indexNo, std::vector<int32_t> next, int32_t live) {
  FinishShownTail();  // none after a load; kept sound whatever the caller
  CheckHeadInTab(indexNo, next);
  shownTail_ = std::make_shared<TKelpChainTail>(header_.Indexes[std::size_t(indexNo)].Head, header_.RecordCount,
                                                std::move(next), recordTab_);
  shownTailIndex_ = indexNo;
  shownHandedOut_ = false;
  lists_[std::size_t(indexNo) + 1].Promise(shownTail_, live);
}

// A head past the count is one an append cut short left, at an item it
// wrote (the walk passes over it); one outside the tab's links, or at an
// item never written, leads nowhere: the file is damaged.
void TKelpTableIO::CheckHeadInTab(int indexNo, const std::vector<int32_t>& next) const {
  const int32_t head = header_.Indexes[std::size_t(indexNo)].Head;
  if (header_.RecordCount == 0) return;
  if (head < 0 || std::size_t(head) >= next.size() ||
      (head >= header_.RecordCount && next[std::size_t(head)] == TKelpIndexLinkSteps::kUnwrittenItem))
    InvalidFile(io_);
}

void TKelpTableIO::TakeChain(int indexNo, std::vector<int32_t> next) {
  CheckHeadInTab(indexNo, next);
  const auto& x = header_.Indexes[std::size_t(indexNo)];
  const int32_t count = header_.RecordCount;
  TKelpIndexList& list = lists_[std::size_t(indexNo) + 1];
  ListFiller order(list);
  auto add = [&](const TKelpListItem& item) { order.Add(item); };
  TKelpChainWalk walk(x.Head, count, next, recordTab_, false);
  if (!walk.Walk(INT64_MAX, add) && walk.Looped()) {
    order.Flush();
    ListFiller again(list);  // empties the list
    TKelpChainWalk marked(x.Head, count, next, recordTab_, true);
    marked.Walk(INT64_MAX, [&](const TKelpListItem& item) { again.Add(item); });
    again.Flush();
    NoteDangling(indexNo, marked.Dangling());
  } else {
    order.Flush();
    NoteDangling(indexNo, walk.Dangling());
  }
  // Not mapped here: a write's own lookups map the list when they need it,
  // and IndexList maps it before a dataset takes a copy (see there).
  next.resize(std::size_t(count));
  nextLinks_[std::size_t(indexNo)] = std::move(next);
}

void TKelpTableIO::NoteDangling(int indexNo, const TChainDangling& d) {
  if (d.Dangling) dangling_.push_back({indexNo, d.Pred, d.NewNext});
}

// Before anything changes the record tab or the links: the walk runs to its
// end, every copy of the list can take its items from it, and the links and
// any link to repair are the table I/O's again.
void TKelpTableIO::FinishShownTail() {
  if (!shownTail_) return;
  const std::shared_ptr<TKelpChainTail> tail = std::move(shownTail_);
  nextLinks_[std::size_t(shownTailIndex_)] = tail->FinishAndTakeLinks();
  NoteDangling(shownTailIndex_, tail->Dangling());
}

// Before the lists are dropped or loaded afresh: a walk no copy shares any
// more is dropped unfinished.
void TKelpTableIO::DropShownTail() {
  lists_.clear();
  if (shownTail_ && shownTail_.use_count() > 1) FinishShownTail();
  shownTail_.reset();
}

// List 0 comes from the record tab as loaded (and kept by every write since),
// so building it later gives what building it at the load would have.
void TKelpTableIO::EnsurePhysical() {
  if (physicalLoaded_) return;
  ListFiller physical(lists_[0]);
  for (std::size_t n = 0; n < recordTab_.size(); ++n)
    if (recordTab_[n].Deleted == 0) physical.Add({recordTab_[n].Offset, int32_t(n)});
  physical.Flush();
  lists_[0].MapRecords();  // as for index lists: dataset copies share the map
  physicalLoaded_ = true;
}

void TKelpTableIO::EnsureChain(int indexNo) {
  if (chainLoaded_[std::size_t(indexNo)]) return;
  TKelpDBFileLock lock(io_);
  if (ChangedSinceLoad()) ReloadKeepingChains();
  if (chainLoaded_[std::size_t(indexNo)]) return;
  LoadIndexChain(indexNo);
  chainLoaded_[std::size_t(indexNo)] = true;
}

void TKelpTableIO::LoadAllChainsLocked() {
  for (std::size_t i = 0; i < chainLoaded_.size(); ++i) {
    if (chainLoaded_[i]) continue;
    LoadIndexChain(int(i));
    chainLoaded_[i] = true;
  }
}

bool TKelpTableIO::ChangedSinceLoad() {
  checkedInHold_ = false;
  if (stale_ || generation_->load() != seenGeneration_) return true;
  if (checkedHold_ != 0 && checkedHold_ == io_.LockHold()) {
    checkedInHold_ = true;
    return false;
  }
  const uint64_t changes = io_.ChangeCount(HeaderOffset());
  if (io_.JournalSeen()) return true;
  if (io_.HasCompanion() && changes != seenChange_) return true;
  // The header where it was comes with the directory when it lies close.
  const int64_t at = HeaderOffset();
  std::vector<uint8_t> raw;
  const bool withDirectory = io_.LoadTableDirectoryWith(at, kTableHeaderSize, raw);
  // The header at our place in the directory begins with the table's name:
  // read as loaded, it is still our table there (no two tables share a
  // name), so the names of the tables before it need no reads.
  if (tableNo_ >= io_.Directory().Count) return true;
  if (!withDirectory || HeaderOffset() != at) ReadRawHeader(raw);
  if (raw != headerRaw_) return true;
  checkedHold_ = io_.LockHold();
  return false;
}

void TKelpTableIO::ReloadKeepingChains() {
  const std::vector<bool> had = chainLoaded_;
  LoadLocked();
  for (std::size_t i = 0; i < had.size() && i < chainLoaded_.size(); ++i) {
    if (!had[i]) continue;
    LoadIndexChain(int(i));
    chainLoaded_[i] = true;
  }
}

void TKelpTableIO::CatchUp() {
  CheckLoaded();
  TKelpDBFileLock lock(io_);
  if (ChangedSinceLoad()) ReloadKeepingChains();
}

// Appends end the file with the newest record's blob areas, so a file cut
// short loses them first: their bytes must all be there. (Records and chunks
// are checked as the tabs are read.)
void TKelpTableIO::CheckNewestBlobs() {
  const TRecordTabItem* newest = nullptr;
  for (const TRecordTabItem& item : recordTab_)
    if (!newest || item.Offset > newest->Offset) newest = &item;
  if (!newest) return;
  std::vector<uint8_t> raw;
  bool read = false;
  for (std::size_t f = 0; f < fieldDefs_.size(); ++f) {
    if (!IsBlobFieldType(fieldDefs_[f].FieldType)) continue;
    if (!read) ReadImage(newest->Offset, raw);
    read = true;
    const TBlobDescriptor d = DecodeBlobDescriptor(raw.data() + fieldOffsets_[f]);
    if (d.Offset == 0 && d.StoredSize == 0 && d.AllocSize == 0) continue;  // no area
    if (int64_t(d.Offset) + std::max(d.StoredSize, d.AllocSize) > io_.FileSize()) InvalidFile(io_);
  }
}

// Every chunk an index's records need must lie inside the file: the chunks
// of a new block of records end the file, so a file cut short loses them
// first. The chains not read now are only followed (one word per chunk).
// A chain leaving the file means the file lost its end.
void TKelpTableIO::CheckIndexTabsInFile(int loadedIndex) {
  const int32_t count = header_.RecordCount;
  if (count <= 0) return;
  const int64_t fileSize = io_.FileSize();
  const int32_t chunks = (count + kChunkItems - 1) / kChunkItems;
  for (std::size_t i = 0; i < header_.Indexes.size(); ++i) {
    if (int(i) == loadedIndex) continue;  // its chunks were read whole
    int32_t offset = header_.Indexes[i].TabOffset;
    for (int32_t c = 0; c < chunks; ++c) {
      // A link into the prologue is damage of another kind, refused when
      // that chain is read (the records stay readable in record order).
      if (offset < kPrologueSize) break;
      if (int64_t(offset) + kIndexTabChunkSize > fileSize) InvalidFile(io_);
      if (c + 1 == chunks) break;
      uint8_t next[4];
      io_.ReadBuffer(next, offset, sizeof next);
      offset = int32_t(GetLE32(next));
    }
  }
}

// A header write cut short can leave the record count of an append without
// its last AutoInc. The last record's value then counts, so no stored value
// is handed out again; the next write puts the word right.
void TKelpTableIO::TrustStoredAutoInc() {
  const int32_t last = header_.RecordCount - 1;
  if (autoIncFieldNo_ < 0 || last < 0 || std::size_t(last) >= recordTab_.size()) return;
  const int64_t at = int64_t(recordTab_[std::size_t(last)].Offset) + fieldOffsets_[std::size_t(autoIncFieldNo_)];
  const int32_t size = slotSizes_[std::size_t(autoIncFieldNo_)];
  if (at < kPrologueSize || at + size > io_.FileSize()) return;
  std::vector<uint8_t> coded(static_cast<std::size_t>(size)), plain(static_cast<std::size_t>(size));
  io_.ReadBuffer(coded.data(), at, coded.size());
  DecodeSlot(autoIncFieldNo_, coded.data(), plain.data());
  header_.LastAutoInc = std::max(header_.LastAutoInc, int32_t(GetLE32(plain.data())));
}

void TKelpTableIO::ReadRawHeader(std::vector<uint8_t>& raw) {
  raw.resize(kTableHeaderSize);
  io_.ReadBuffer(raw.data(), HeaderOffset(), raw.size());
}

// Under the lock, before a write: another writer (a second database object or
// another process) may have appended, emptied or relinked since our load.
void TKelpTableIO::SyncWithFile(bool allChains) {
  FinishShownTail();
  // The load plays back a modify another writer left half done.
  if (ChangedSinceLoad()) LoadLocked();
  EnsurePhysical();  // writes keep list 0 beside the record tab
  // A write that links keeps every chain: each is loaded now (and its links
  // repaired).
  if (allChains) LoadAllChainsLocked();
  // The others reload before their next write, whether or not ours lands.
  seenChange_ = io_.NoteChange(HeaderOffset());
  if (!dangling_.empty()) RepairDanglingLinks();
}

int32_t TKelpTableIO::SyncAndLocate(int32_t physPos, bool allChains) {
  EnsurePhysical();
  if (physPos < 0 || physPos >= lists_[0].Count()) DatabaseError("List index out of bounds");
  const int32_t recordNo = lists_[0][physPos].RecordNo;
  SyncWithFile(allChains);
  // Positions shift when another writer's delete made us reload; the record
  // number does not.
  const int32_t pos = lists_[0].PosOfRecord(recordNo);
  if (pos < 0) DatabaseError("Record not found or changed by another user");
  // Another process's delete leaves the header as it was, so only the
  // record's own deleted flag tells (none can have come within one hold).
  if (checkedInHold_) return pos;
  uint8_t item[kRecordTabItemSize];
  io_.ReadBuffer(item, RecordTabItemPos(recordTabChunks_, recordNo), sizeof item);
  if (item[kRecordTabDeletedRel] != 0) {
    stale_ = true;
    DatabaseError("Record not found or changed by another user");
  }
  return pos;
}

void TKelpTableIO::RepairDanglingLinks() {
  TKelpTableHeader h = header_;
  {
    ScopeFailure stale([&] {
      MarkStale();
      try {
        io_.RecoverUnderLock();
      } catch (const EDatabaseError&) {
      }
    });
    // Journaled like any write: a repair cut short inside a link word must
    // not leave a worse link than the one it mends.
    std::vector<TFileRegion> regions;
    std::vector<std::array<uint8_t, 4>> stored(dangling_.size());
    for (std::size_t k = 0; k < dangling_.size(); ++k) {
      const auto& d = dangling_[k];
      if (d.Pred < 0) {
        h.Indexes[std::size_t(d.IndexNo)].Head = d.NewNext < 0 ? 0 : d.NewNext;
        continue;
      }
      const TIntegerAry& chunks = indexTabChunks_[std::size_t(d.IndexNo)];
      PutLE32(stored[k].data(), uint32_t(ReadNext(d.IndexNo, chunks, d.Pred)));
      regions.push_back({IndexTabItemPos(chunks, d.Pred) + kIndexTabNextRel, 4, stored[k].data()});
    }
    regions.push_back({int64_t(HeaderOffset()), kTableHeaderSize, headerRaw_.data()});
    const bool durable = io_.DurableWrites();
    io_.BeginJournal(regions, durable, HeaderIdentity());
    for (const auto& d : dangling_)
      if (d.Pred >= 0) WriteNext(d.IndexNo, indexTabChunks_[std::size_t(d.IndexNo)], d.Pred, d.NewNext);
    WriteHeader(h);
    if (durable) io_.Flush();
    io_.EndJournal();
  }
  header_ = std::move(h);
  dangling_.clear();
}

// Every successful write moves the shared change counter on.
void TKelpTableIO::WriteDone() {
  seenGeneration_ = ++*generation_;
  // Memory and the file agree after our own write, under this hold.
  if (!stale_ && io_.LockHeld()) checkedHold_ = io_.LockHold();
}

// ---- definitions ----

bool TKelpTableIO::ShouldEncrypt(int fieldNo) const {
  return io_.Options().Encrypt != 0 && fieldDefs_.at(std::size_t(fieldNo)).DataProcessing == 0;
}

bool TKelpTableIO::ShouldCompress(int fieldNo) const {
  return io_.Options().CompressBlob != 0 && fieldDefs_.at(std::size_t(fieldNo)).DataProcessing == 0;
}

const TKelpIndexList& TKelpTableIO::IndexList(int listNo) const {
  CheckLoaded();
  if (listNo < 0 || std::size_t(listNo) >= lists_.size()) DatabaseError("List index out of bounds");
  // Loading on first use changes nothing a caller can see.
  auto* self = const_cast<TKelpTableIO*>(this);
  if (listNo == 0) self->EnsurePhysical();
  else if (!chainLoaded_[std::size_t(listNo) - 1]) self->EnsureChain(listNo - 1);
  const TKelpIndexList& list = lists_[std::size_t(listNo)];
  // The shown list is walked lazily for the dataset that opened the table.
  // Asked for again (another dataset, a filter, a search), it is walked whole
  // and mapped once here, so every later copy shares its blocks and map
  // instead of filling its own.
  if (list.Promised()) {
    if (self->shownHandedOut_) list.MapRecords();
    self->shownHandedOut_ = true;
  } else {
    // Datasets copy index lists and look records up in their copies
    // (filters, bookmarks): mapped before the first copy, every copy shares
    // the map. Lists only writes use are not mapped (5 bytes a record each).
    list.MapRecords();
  }
  return list;
}

int TKelpTableIO::GetPrimaryIndex() const {
  for (std::size_t i = 0; i < indexDefs_.size(); ++i)
    if (indexDefs_[i].Options & tiPrimary) return int(i);
  return -1;
}

int32_t TKelpTableIO::HeaderOffset() const { return io_.Directory().Offsets.at(std::size_t(tableNo_)); }

// ---- reading ----

void TKelpTableIO::ReadImage(int32_t recordOffset, std::vector<uint8_t>& raw) {
  raw.resize(std::size_t(recordSize_));
  if (recordOffset < kPrologueSize || int64_t(recordOffset) + recordSize_ > io_.FileSize())
    InvalidFile(io_);
  io_.ReadBuffer(raw.data(), recordOffset, raw.size());
}

void TKelpTableIO::EncodeSlot(int fieldNo, const uint8_t* plain, uint8_t* coded) {
  io_.EncodeBuffer(plain, coded, ShouldEncrypt(fieldNo), slotSizes_[std::size_t(fieldNo)]);
}

void TKelpTableIO::DecodeSlot(int fieldNo, const uint8_t* coded, uint8_t* plain) {
  io_.DecodeBuffer(coded, plain, ShouldEncrypt(fieldNo), slotSizes_[std::size_t(fieldNo)]);
}

bool TKelpTableIO::IsTextField(int fieldNo) const {
  const int type = fieldDefs_[std::size_t(fieldNo)].FieldType;
  return type == ftString || type == ftFixedChar;
}

std::vector<int> TKelpTableIO::ActiveFields(const TFieldBuffers& buffers) const {
  std::vector<int> active;
  const int n = std::min(buffers.Count(), int(fieldDefs_.size()));
  for (int f = 0; f < n; ++f)
    if (buffers.Items(f).Active) active.push_back(f);
  return active;
}

void TKelpTableIO::DecodeRecordInto(TFieldBuffers& buffers, const uint8_t* raw, int32_t recordOffset,
                                    std::vector<uint8_t>& plain, const std::vector<int>* active) {
  const int n = active ? int(active->size()) : std::min(buffers.Count(), int(fieldDefs_.size()));
  uint8_t* flags = buffers.DeferredFlags;
  uint8_t* image = buffers.DeferredImage;
  // The numbers, dates and flags decoded now go through the cipher together
  // (DecodeFields): a record's one-block slots side by side, not one by one.
  thread_local std::vector<TFieldDest> now;
  now.clear();
  for (int k = 0; k < n; ++k) {
    const int f = active ? (*active)[std::size_t(k)] : k;
    auto& b = buffers.Items(f);
    if (!b.Active) continue;
    const int32_t off = fieldOffsets_[std::size_t(f)];
    if (IsBlobFieldType(fieldDefs_[std::size_t(f)].FieldType)) {
      if (flags) flags[f] = 0;
      if (TOptimBlobStream* s = b.BlobStream()) {
        s->SetBlobInfo(&io_, recordOffset + off, ShouldEncrypt(f), ShouldCompress(f));
        s->SetKeptBytesFrom(this);
        // An empty blob (most memos) needs no second visit to the file.
        const TBlobDescriptor d = DecodeBlobDescriptor(raw + off);
        if (d.StoredSize == 0 && d.AllocSize >= 0) s->SetEmptyBlob();
      }
      continue;
    }
    if (flags) flags[f] = 0;
    if (!b.Buffer || b.FieldSize <= 0) continue;
    if (image && (!buffers.DeferTextsOnly || IsTextField(f))) {
      // Left coded: the first read of the field decodes it (DecodeField)
      // from its slot in the image, which only flagged fields read.
      flags[f] = 1;
      std::memcpy(image + off, raw + off, std::size_t(slotSizes_[std::size_t(f)]));
      continue;
    }
    // A text stops at the piece holding its end: decoded on its own, as a long
    // slot mostly empty costs one piece.
    if (IsTextField(f)) DecodeFieldInto(f, raw, static_cast<uint8_t*>(b.Buffer), b.FieldSize, plain);
    else now.push_back({f, static_cast<uint8_t*>(b.Buffer), b.FieldSize});
  }
  if (now.size() == 1) DecodeFieldInto(now[0].FieldNo, raw, now[0].Dest, now[0].DestSize, plain);
  else if (!now.empty()) DecodeFields(raw, now.data(), int(now.size()));
}

// The slot is coded as a whole: it is decoded (a text up to its end), then
// what fits is handed over; straight into the buffer when the slot fits.
void TKelpTableIO::DecodeFieldInto(int fieldNo, const uint8_t* raw, uint8_t* dest, int destSize,
                                   std::vector<uint8_t>& plain) {
  const auto f = std::size_t(fieldNo);
  const auto slot = std::size_t(slotSizes_[f]);
  const auto size = std::size_t(destSize);
  uint8_t* out = dest;
  if (size < slot) {
    plain.resize(slot);
    out = plain.data();
  }
  const uint8_t* coded = raw + fieldOffsets_[f];
  if (IsTextField(fieldNo))
    io_.DecodeText(coded, out, ShouldEncrypt(fieldNo), int32_t(slot));
  else
    DecodeSlot(fieldNo, coded, out);
  if (out != dest) std::memcpy(dest, out, size);
  else if (slot < size) std::memset(dest + slot, 0, size - slot);
}

void TKelpTableIO::DecodeField(int fieldNo, const uint8_t* image, uint8_t* dest, int destSize) {
  CheckLoaded();
  if (fieldNo < 0 || std::size_t(fieldNo) >= fieldDefs_.size() || destSize <= 0) return;
  std::vector<uint8_t> plain;  // only for a buffer smaller than the slot
  DecodeFieldInto(fieldNo, image, dest, destSize, plain);
}

void TKelpTableIO::DecodeFields(const uint8_t* image, const TFieldDest* fields, int count) {
  CheckLoaded();
  std::vector<uint8_t>& plain = decodePlain_;
  std::vector<TEncrypt::TSlot>& values = decodeSlots_;
  std::vector<const TFieldDest*>& coded = decodeFields_;  // the fields of values, in order
  values.clear();
  coded.clear();
  for (int i = 0; i < count; ++i) {
    const TFieldDest& field = fields[i];
    const auto f = std::size_t(field.FieldNo);
    if (field.FieldNo < 0 || f >= fieldDefs_.size() || field.DestSize <= 0) continue;
    if (!ShouldEncrypt(field.FieldNo)) {
      std::vector<uint8_t> scratch;  // only for a buffer smaller than the slot
      DecodeFieldInto(field.FieldNo, image, field.Dest, field.DestSize, scratch);
      continue;
    }
    const int32_t off = fieldOffsets_[f];
    // A buffer that holds the whole slot takes it straight; a smaller one
    // gets what fits from a staged copy.
    uint8_t* dest = field.Dest;
    if (field.DestSize < slotSizes_[f]) {
      if (plain.size() < std::size_t(recordSize_)) plain.resize(std::size_t(recordSize_));
      dest = plain.data() + off;
    }
    values.push_back({image + off, dest, slotSizes_[f], IsTextField(field.FieldNo)});
    coded.push_back(&field);
  }
  if (values.empty()) return;
  io_.DecodeSlots(values.data(), int(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto slot = std::size_t(values[i].Size);
    const auto size = std::size_t(coded[i]->DestSize);
    if (values[i].Dest != coded[i]->Dest) {
      std::memcpy(coded[i]->Dest, values[i].Dest, size);
      explicit_bzero(values[i].Dest, slot);
    } else if (slot < size) {
      std::memset(coded[i]->Dest + slot, 0, size - slot);
    }
  }
  values.clear();
}

void TKelpTableIO::ReadFieldData(TStream& dest, int32_t recordNo, int fieldNo) {
  CheckLoaded();
  if (recordNo < 0 || recordNo >= header_.RecordCount || fieldNo < 0 || std::size_t(fieldNo) >= fieldDefs_.size())
    DatabaseError("List index out of bounds");
  const bool blob = IsBlobFieldType(fieldDefs_[std::size_t(fieldNo)].FieldType);
  io_.ReadFieldData(dest, RecordTabItemPos(recordTabChunks_, recordNo), fieldOffsets_[std::size_t(fieldNo)],
                    {.IsBlob = blob,
                     .Size = slotSizes_[std::size_t(fieldNo)],
                     .Encrypt = ShouldEncrypt(fieldNo),
                     .Compress = ShouldCompress(fieldNo) && blob});
}

// ---- positions ----

int32_t TKelpTableIO::ConvertListPos(int fromIndex, int32_t pos, int toIndex) const {
  const auto& dest = IndexList(toIndex + 1);  // loaded first: loading keeps src loaded
  const auto& src = IndexList(fromIndex + 1);
  if (pos < 0 || pos >= src.Count()) return -1;
  if (fromIndex == toIndex) return pos;
  return dest.PosOfRecord(src[pos].RecordNo);
}

int32_t TKelpTableIO::ListPosToPhysical(const TKelpIndexList& list, int32_t pos) const {
  if (pos < 0 || pos >= list.Count()) return -1;
  return IndexList(0).PosOfRecord(list[pos].RecordNo);
}

int32_t TKelpTableIO::IndexPosToList(int indexNo, int32_t pos, const TKelpIndexList& list) const {
  const auto& src = IndexList(indexNo + 1);
  if (pos < 0 || pos >= src.Count()) return -1;
  return list.PosOfRecord(src[pos].RecordNo);
}

int32_t TKelpTableIO::IndexPosToPhysical(int indexNo, int32_t pos) const { return ConvertListPos(indexNo, pos, -1); }

}  // namespace quillo
