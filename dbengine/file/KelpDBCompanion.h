#pragma once
// The small file "<database>-journal" the program keeps beside a database
// file it writes, so the database's own bytes stay exactly as the format has
// them. It holds:
//   - change counters: every writer moves its table's counter on before it
//     writes, so another connection (in any process) knows under the lock
//     that what it holds in memory is stale, even when the table header did
//     not change (relinked chains, deleted records);
//   - a turnstile byte lock taken before the database's own lock byte, so a
//     process that releases the lock and asks again at once queues behind one
//     that was already waiting;
//   - the rollback journal of an unfinished modify: the old bytes of every
//     region it overwrites, written whole before the first of them. Whoever
//     takes the lock next finds a complete journal and writes the old bytes
//     back; a journal that is not complete means the database was not touched.
// Every connection holds a shared flock on it; the last to close removes it.
//
// Layout: 0..7 journal length and CRC-32 (0: none), 8.. 256 counters of 8
// bytes, 4096.. the journal: the database's identity (digests of bytes a copy
// of both files keeps and another database does not share, the written
// table's header among them, as they were before the change; the file's size
// before and after the change; see dbengine/format/FORMAT.md), then records
// (8-byte offset, 4-byte length, old bytes, and the bytes the change writes
// there where it said them). A journal whose database does not match, or
// whose file holds anything but the old or the new bytes where the change
// writes (a copy of another state of the database put in its place), is not
// played back: the connection says so.
#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbengine/file/KelpJournalRanges.h"

namespace quillo {

// A region of the database file: offset, length, and its current bytes when
// the caller holds them already (read or written by it under the same lock);
// without them the journal reads the region from the file.
// After: the bytes the change is going to write there, when the caller
// knows them; the journal keeps them so that a play-back can tell the file it
// was written against (each byte old or new, however far the change got)
// from another state of the same database copied over it.
struct TFileRegion {
  int64_t Offset = 0;
  int64_t Length = 0;
  const uint8_t* Current = nullptr;
  const uint8_t* After = nullptr;
};

class TKelpDBCompanion {
 public:
  TKelpDBCompanion() = default;
  ~TKelpDBCompanion();
  TKelpDBCompanion(const TKelpDBCompanion&) = delete;
  TKelpDBCompanion& operator=(const TKelpDBCompanion&) = delete;

  static std::string NameFor(const std::string& databaseFile) { return databaseFile + "-journal"; }

  // False (and nothing held) when the file cannot be made or opened for
  // writing, e.g. in a folder the user may not write: OpenError says why,
  // and the database is then only read.
  bool Open(const std::string& databaseFile);
  const std::string& OpenError() const { return openError_; }
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The sum of the whole-file counter and the counter of the table whose
  // header is at headerOffset. The same read tells whether a journal is
  // there (JournalSeen).
  uint64_t ChangeCount(int32_t headerOffset);
  bool JournalSeen() const { return journalSeen_; }
  // Moves that table's counter on; answers the new ChangeCount. Under the
  // same lock as the ChangeCount before it. The counter reaches the file
  // before the database is first written under this lock: with the journal
  // (one write for both), or by WriteCounterNow before any other write, or
  // when the lock is let go.
  uint64_t NoteChange(int32_t headerOffset);
  // Writes a counter NoteChange moved on and did not write yet.
  void WriteCounterNow();
  // The database lock is about to be let go: a counter not written yet is
  // written (a failure there only makes this connection reload), and the
  // counters read under it no longer hold.
  void LockEnding();
  // The same sum, read without the lock and without changing what
  // NoteChange relies on: only good for telling that nothing changed since
  // a count read under the lock (every writer moves the count before its
  // first write). False when there is no companion or a journal is there.
  bool PeekChangeCount(int32_t headerOffset, uint64_t& count) const;
  // Moves the whole-file counter on (every table is stale for the others).
  void NoteFileChange();

  // Another connection waits at the turnstile.
  bool TurnstileTaken();
  bool TryTurnstile();
  void ReleaseTurnstile();

  // Saves the current bytes of the regions (those not given are read through
  // dbFd; parts beyond dbSize, the file's size under the lock, need none) as
  // the journal; durable syncs it to disk. table: the header of the table
  // written, with its current bytes, which the journal's identity includes.
  // identityCrc: the digest of the database's identity bytes when the
  // caller knows them to be unchanged since the last journal (nullptr or 0:
  // read them); set to the digest used. sizeAfter: the file's size once the
  // change is complete (0: not known, the size is not checked).
  void BeginJournal(int dbFd, int64_t dbSize, const std::vector<TFileRegion>& regions, bool durable,
                    const TFileRegion& table = {}, uint32_t* identityCrc = nullptr, int64_t sizeAfter = 0);
  // The modify is complete: the journal no longer counts.
  void EndJournal();
  // A unit: the writes from here to EndUnit form one change. Their journals
  // grow one journal (the old bytes each write needs saved that no earlier
  // write of the unit saved, in a segment of their own), EndJournal is left
  // to EndUnit, and a play-back takes the database back to where it was
  // when the unit began, however far the unit got. Under one hold of the
  // database lock.
  void BeginUnit();
  void EndUnit();
  bool InUnit() const { return unitOpen_; }
  // The unit's journal stands (it wrote or is writing the database); durable:
  // one of its writes asked for durability.
  bool UnitJournaled() const { return unitJournal_; }
  bool UnitDurable() const { return unitDurable_; }
  // Flushes the companion file: a durable write that needs no journal of its
  // own first makes sure the last one's clearing is on disk, so a power cut
  // cannot undo that change once this one stands.
  void Flush();
  // A journal is there (read without the lock: only a hint).
  bool JournalPending();
  // A complete journal of this very database file is there.
  bool JournalStands(int dbFd);
  // Writes back a complete journal left by a writer that stopped part-way and
  // clears it; answers whether there was one. A journal of another database
  // is kept and refused with an error naming both files.
  bool RollBack(int dbFd, const std::string& databaseFile);
  // For a reader that may not write the database: the old bytes of a
  // complete journal of this database beside it (none: false), to be read in
  // place of what the unfinished change wrote. Refuses a foreign one.
  static bool ReadStandingJournal(const std::string& databaseFile, int dbFd,
                                  std::vector<std::pair<int64_t, std::vector<uint8_t>>>& oldBytes);

 private:
  enum class TJournalState { None, Incomplete, Stands, Foreign };
  int32_t Slot(int32_t headerOffset) const;
  void Sync();
  TJournalState ReadJournal(int dbFd, std::vector<uint8_t>& records);
  void ReadUnitSegments(std::vector<uint8_t>& records) const;
  static void AddRecord(std::vector<uint8_t>& records, int dbFd, int64_t offset, int64_t length,
                        const uint8_t* current, const uint8_t* after);
  void AddRecords(std::vector<uint8_t>& records, int dbFd, int64_t dbSize, const std::vector<TFileRegion>& regions);
  void GrowUnit(int dbFd, const std::vector<TFileRegion>& regions, bool durable, int64_t sizeAfter);
  static bool MatchesDatabase(int dbFd, const std::vector<uint8_t>& records);
  uint64_t ReadCounter(int slot);
  void WriteCounter(int slot, uint64_t value);

  int fd_ = -1;
  // The table header digested for the last journal and its CRC: one table's
  // writes in a row digest the same header bytes again and again.
  std::vector<uint8_t> headerDigested_;
  uint32_t headerCrc_ = 0;
  // The counters' page mapped read-only, so PeekChangeCount needs no system
  // call (nullptr: read with pread). The file never shrinks below that page.
  const uint8_t* counters_ = nullptr;
  std::string name_;
  bool turnstileHeld_ = false;
  bool journalSeen_ = false;
  std::string openError_;
  int lastSlot_ = -1;
  uint64_t lastFile_ = 0, lastTable_ = 0;  // as last read
  // The first page (journal word, counters, the rest of the page) as read by
  // ChangeCount and written by us since, while the database lock is held
  // (pageFresh_): a journal goes out with it in one write.
  std::vector<uint8_t> page_;
  bool pageFresh_ = false;
  bool counterPending_ = false;  // lastTable_ not written yet
  // The open unit: its journal, its nonce, the journal's bytes so far (all
  // segments), the database's size when it began and the largest size its
  // writes make, the ranges whose old bytes it holds, and the counters it
  // moved on already.
  bool unitOpen_ = false;
  bool unitJournal_ = false;
  bool unitDurable_ = false;
  uint64_t unitNonce_ = 0;
  int64_t unitEnd_ = 0;
  int64_t unitSizeBefore_ = 0, unitSizeAfter_ = 0;
  TKelpJournalRanges unitRanges_;
  std::bitset<256> unitMoved_;
};

}  // namespace quillo
