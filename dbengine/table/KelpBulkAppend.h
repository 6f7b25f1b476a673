#pragma once
// Appends many records to an empty table, leaving the file exactly as
// AppendRecord called for each in turn would leave it (records, blob areas
// and chunks in the same places, every chain in the same key order, the same
// header; a blob copied as stored keeps the bytes another writer's
// compression gave it, a text in no key any bytes after its end), but with each index chain worked out and written
// once at the end instead of searched and relinked record by record. What a
// rebuild uses.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "dbengine/table/KelpChainOrder.h"
#include "dbengine/table/KelpIndexList.h"
#include "dbengine/table/KelpBytesMemo.h"

namespace quillo {

class TKelpDBFileIO;
class TKelpKeySpill;
class TKelpTableIO;

class TKelpBulkAppender {
 public:
  // table: open, with no record yet. Nothing else may write to it until
  // Finish. spill: where the keys of indexes that are not unique wait for
  // Finish (in memory when none); started afresh here, used until Finish.
  explicit TKelpBulkAppender(TKelpTableIO& table, TKelpKeySpill* spill = nullptr);
  TKelpBulkAppender(const TKelpBulkAppender&) = delete;
  TKelpBulkAppender& operator=(const TKelpBulkAppender&) = delete;

  // Appends a copy of the record item of source, a table of the same fields
  // in a database keyed with the same password, as AppendRecord would with
  // the record's values: the record and its blobs go to the file now, its
  // index items at Finish; a key a unique index already holds is refused
  // with the append's message. Each slot the append would code to the bytes
  // it already has (same cipher, a value the append keeps as it is) is
  // copied as stored instead of decoded and coded again, and so is each text
  // or blob coded with this table's settings that no key holds.
  void AppendCopy(TKelpTableIO& source, const TKelpListItem& item);
  // AppendCopy for the items of list, a list of sources[0], in turn,
  // calling before(k) ahead of item k. Each source is the same table of the
  // same file on a database object of its own; one thread per source reads,
  // decodes and keys the records of every sources.size()-th batch ahead and
  // codes their blobs through its coder (a database object that codes as
  // this table's; this table's own when coders is empty), while this thread
  // stores them in list order. No source or coder may be used elsewhere
  // until it returns; an error stops it at the item where it happened.
  void AppendCopies(const std::vector<TKelpTableIO*>& sources, const std::vector<TKelpDBFileIO*>& coders,
                    const TKelpIndexList& list, const std::function<void(int32_t)>& before);
  // For a source of AppendCopies beside the first, just opened: it reads
  // records where the first one's list says they lie, so the record tab its
  // open loaded goes (a later use of it loads afresh).
  static void LetRecordTabGo(TKelpTableIO& source);
  // Writes the index chunks and the header. The table I/O loads afresh
  // before its next use.
  void Finish();

 private:
  struct Record;
  void PrepareCopy(TKelpTableIO& source);
  // slotMemos: one per field, of the calling thread, or none.
  Record ReadCopy(TKelpTableIO& source, const TKelpListItem& item, std::vector<TKelpBytesMemo>* slotMemos = nullptr);
  // ReadCopy into record, a fresh one or one stored before: what it held
  // is overwritten, its buffers reused.
  void ReadCopyInto(Record& record, TKelpTableIO& source, const TKelpListItem& item,
                    std::vector<TKelpBytesMemo>* slotMemos);
  // The work on a record that needs no other record: its keys (unless its
  // AutoInc is still to be numbered) and its blobs coded. Safe beside Store.
  // memos: one per index, of the calling thread.
  void PrepareStore(Record& record, TKelpDBFileIO& coder, std::vector<TKelpBytesMemo>& memos);
  std::vector<std::string> KeysOf(const Record& record) const;
  // Into record.keys, each key's buffer reused.
  void KeysInto(Record& record, std::vector<TKelpBytesMemo>& memos) const;
  void CodeBlobs(Record& record, TKelpDBFileIO& coder);
  // Appends a record whose slots marked coded already hold their stored bytes.
  void Store(Record& record);
  // Per field of source: its stored slots are coded as this table codes them.
  std::vector<bool> SameCoding(TKelpTableIO& source) const;
  void WriteRecordChunk();
  void WriteIndexChunks(std::size_t indexNo, const std::vector<int32_t>& order);

  TKelpTableIO& table_;
  TKelpTableHeader header_;
  int32_t count_ = 0;
  std::vector<uint8_t> recordChunk_;  // the last record-tab chunk, filled as records come
  int32_t recordChunkAt_ = 0;
  std::vector<TIntegerAry> indexChunks_;  // per index: its chunks' offsets
  // How many threads order the indexes at Finish: each holds one index's
  // keys and order at a time, and one keeps a table's peak to the largest
  // index's (more cut the time by about a tenth but add their indexes).
  static constexpr std::size_t kChainThreads = 1;
  std::vector<TKelpChainOrder> chains_;
  TKelpKeySpill* spill_;
  std::vector<bool> spilled_;  // per index: its keys wait in spill_
  TKelpTableIO* copiedFrom_ = nullptr;
  std::vector<bool> sameCoding_;  // for copiedFrom_
  std::vector<bool> plainNeeded_;  // per field: its value counts in a key, or the append may change it
  std::vector<bool> memoKeys_;     // per index: keys worth remembering (a text, no blob)
};

}  // namespace quillo
