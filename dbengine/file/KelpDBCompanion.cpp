#include "dbengine/file/KelpDBCompanion.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <set>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/file/KelpDBStream.h"
#include "dbengine/format/KelpDBFormat.h"
#include "platform/files/ByteCoding.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

namespace {
constexpr int64_t kCountersAt = 8;
constexpr int kCounterSlots = 256;
constexpr int64_t kJournalAt = 4096;
constexpr int64_t kTurnstileByte = 4095;
constexpr int64_t kRecordHead = 12;  // offset, length
// Set in a record's length word when the bytes the change writes follow the
// old ones (files stay below 2^31 bytes, so no length reaches it).
constexpr uint32_t kAfterFollows = 0x80000000u;
// Set in a record's length word of a unit's journal: n bytes follow, one
// more value the unit wrote over bytes an earlier record holds the old bytes
// of. Checked, never written back.
constexpr uint32_t kValueOnly = 0x40000000u;
// A unit's journal begins with a record at this offset (no byte of a file
// lies there), its old and new bytes the unit's nonce; the unit's later
// writes append segments after the journal the head counts, each with its
// own length, CRC and that nonce. A reader that does not know units cannot
// read the bytes at that offset and refuses the journal as foreign instead
// of playing back only its first part.
constexpr uint64_t kUnitMarker = ~uint64_t(0);
constexpr std::size_t kMarkerRecord = kRecordHead + 16;
constexpr std::size_t kSegmentHead = 16;  // body length, CRC-32 of nonce and body, nonce
constexpr uint32_t kMaxSegment = 1u << 30;
// The database as the journal found it: digests of its identity bytes and
// of the written table's header, that header's offset, the file's size
// before the change and after it (0: not recorded).
constexpr std::size_t kIdentitySize = 24;
constexpr std::size_t kSizeBeforeRel = 16, kSizeAfterRel = 20;
// The options block's random filler (drawn when the database was made, so
// it differs between two databases and travels with a copy), the password
// hash and the table directory: one run of bytes no modify changes.
constexpr int64_t kIdentityAt = kelpdb::kOptionsOffset + kelpdb::kOptFillerRel;
constexpr int64_t kIdentityLength = kelpdb::kPrologueSize - kIdentityAt;

bool SetByteLock(int fd, int64_t at, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Makes the companion file whole under a name of its own (the database's
// permission bits and group, whatever the umask) and links it into place:
// another user who opens it meanwhile never meets it with the umask's bits or
// the maker's group. -1 with errno set when it cannot (EEXIST: another
// connection's file is there now).
int MadeInPlace(const std::string& name, mode_t mode, gid_t group) {
  static std::atomic<unsigned> serial{0};
  const std::string own = name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  // Both only narrow or name what the owner already has; a failure leaves
  // the file as the umask made it.
  auto settle = [&](int fd) {
    (void)::fchmod(fd, mode);
    (void)::fchown(fd, uid_t(-1), group);
  };
  const int fd = ::open(own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  settle(fd);
  const int linked = ::link(own.c_str(), name.c_str());
  const int error = errno;
  ::unlink(own.c_str());
  ::close(fd);
  if (linked == 0) {
    // Held by its own name, as every other connection holds it (the name it
    // was made under is gone). Removed meanwhile: the caller tries again.
    const int held = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (held < 0 && errno == ENOENT) errno = EEXIST;
    return held;
  }
  if (error == EEXIST) {
    errno = error;
    return -1;
  }
  // A file system without hard links: made in place, as well as it can be.
  const int direct = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (direct >= 0) settle(direct);
  return direct;
}

// One record of a journal: where, the old bytes (nullptr: a value only),
// and the bytes the change writes there (nullptr where the journal does not
// have them).
struct TJournalRecord {
  int64_t Offset;
  uint32_t Length;
  const uint8_t* Old;
  const uint8_t* After;
};

// Calls visit for each record in order; false when one runs past the end.
template <typename Visit>
bool ForEachRecord(const std::vector<uint8_t>& records, Visit visit) {
  for (std::size_t at = kIdentitySize; at + kRecordHead <= records.size();) {
    const uint32_t word = GetLE32(records.data() + at + 8);
    const uint32_t length = word & ~(kAfterFollows | kValueOnly);
    const bool valueOnly = (word & kValueOnly) != 0;
    const std::size_t body = std::size_t(length) * ((word & kAfterFollows) && !valueOnly ? 2 : 1);
    if (at + kRecordHead + body > records.size()) return false;
    const uint8_t* bytes = records.data() + at + kRecordHead;
    const int64_t offset = int64_t(GetLE64(records.data() + at));
    if (valueOnly)
      visit(TJournalRecord{offset, length, nullptr, bytes});
    else
      visit(TJournalRecord{offset, length, bytes, (word & kAfterFollows) ? bytes + length : nullptr});
    at += std::size_t(kRecordHead) + body;
  }
  return true;
}
void PutRecordHead(std::vector<uint8_t>& records, int64_t offset, uint32_t word) {
  const std::size_t at = records.size();
  records.resize(at + kRecordHead);
  PutLE64(records.data() + at, uint64_t(offset));
  PutLE32(records.data() + at + 8, word);
}

uint64_t NewNonce() {
  static std::atomic<uint64_t> serial{[] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device() ^
           uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }()};
  // Odd steps of a 64-bit counter never come back to a value within a run.
  return serial.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
}
}  // namespace

TKelpDBCompanion::~TKelpDBCompanion() { Close(); }

bool TKelpDBCompanion::Open(const std::string& databaseFile) {
  Close();
  openError_.clear();
  const std::string name = NameFor(databaseFile);
  // Made with the database file's own permission bits and group, whatever
  // the umask: whoever may write the database may write its journal too.
  struct stat db {};
  if (::stat(databaseFile.c_str(), &db) != 0) {
    openError_ = std::strerror(errno);
    return false;
  }
  const mode_t mode = db.st_mode & 0666;
  // The last connection removes the file under an exclusive flock; one that
  // opened the removed file meanwhile sees it is gone and opens it afresh.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = MadeInPlace(name, mode, db.st_gid);
      if (fd < 0 && errno == EEXIST) continue;  // another connection made it meanwhile
    }
    if (fd < 0) {
      openError_ = std::strerror(errno);
      return false;
    }
    struct stat mine {}, named {};
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &mine) != 0) {
      openError_ = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (::stat(name.c_str(), &named) != 0 || named.st_ino != mine.st_ino || named.st_dev != mine.st_dev) {
      ::close(fd);
      continue;
    }
    if (mine.st_size < kJournalAt) {
      if (::ftruncate(fd, kJournalAt) != 0) {
        openError_ = std::strerror(errno);
        ::close(fd);
        return false;
      }
      NoteFileEvent({TFileEvent::Resize, name, kJournalAt});
    }
    fd_ = fd;
    name_ = name;
    void* page = ::mmap(nullptr, std::size_t(kJournalAt), PROT_READ, MAP_SHARED, fd, 0);
    if (page != MAP_FAILED) counters_ = static_cast<const uint8_t*>(page);
    return true;
  }
  openError_ = "it keeps being removed";
  return false;
}

void TKelpDBCompanion::Close() {
  if (fd_ < 0) return;
  LockEnding();
  if (counters_) ::munmap(const_cast<uint8_t*>(counters_), std::size_t(kJournalAt));
  counters_ = nullptr;
  ReleaseTurnstile();
  unitOpen_ = unitJournal_ = false;
  unitRanges_.Clear();
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    uint8_t head[8] = {};
    // A journal nobody rolled back yet stays for the next opener.
    if (ReadFileAt(fd_, head, 8, 0) == 8 && GetLE32(head) == 0) ::unlink(name_.c_str());
  }
  ::close(fd_);
  fd_ = -1;
}

int32_t TKelpDBCompanion::Slot(int32_t headerOffset) const {
  // A table's header stays where it is until compaction, which no other
  // connection lives through; slot 0 is the whole file's.
  const auto h = uint32_t(headerOffset) * 2654435761u;
  return int32_t(1 + (h >> 8) % uint32_t(kCounterSlots - 1));
}

uint64_t TKelpDBCompanion::ReadCounter(int slot) {
  uint8_t word[8] = {};
  ReadFileAt(fd_, word, 8, kCountersAt + slot * 8);
  return GetLE64(word);
}

void TKelpDBCompanion::WriteCounter(int slot, uint64_t value) {
  uint8_t word[8];
  PutLE64(word, value);
  WriteFileAt(fd_, word, 8, kCountersAt + slot * 8, name_);
  if (pageFresh_) std::memcpy(page_.data() + kCountersAt + slot * 8, word, 8);
}

uint64_t TKelpDBCompanion::ChangeCount(int32_t headerOffset) {
  if (fd_ < 0) return 0;
  WriteCounterNow();  // what the read below must see
  // The journal word, every counter and the rest of the first page in one
  // read: the page a journal is written with.
  page_.assign(std::size_t(kJournalAt), 0);
  ReadFileAt(fd_, page_.data(), kJournalAt, 0);
  pageFresh_ = true;
  const uint8_t* block = page_.data();
  // The journal of our own open unit is no writer's left-over.
  journalSeen_ = GetLE32(block) != 0 && !unitJournal_;
  const int slot = Slot(headerOffset);
  lastSlot_ = slot;
  lastTable_ = GetLE64(block + kCountersAt + slot * 8);
  lastFile_ = GetLE64(block + kCountersAt);
  return lastFile_ + lastTable_;
}

bool TKelpDBCompanion::PeekChangeCount(int32_t headerOffset, uint64_t& count) const {
  if (fd_ < 0) return false;
  const int slot = Slot(headerOffset);
  if (counters_) {
    // A word another process is writing reads as its old value (the write
    // the count announces has not begun) or as one that differs from the
    // count read under the lock: either way nothing stale is trusted.
    auto word = [&](int64_t at) {
      const uint64_t raw = __atomic_load_n(reinterpret_cast<const uint64_t*>(counters_ + at), __ATOMIC_ACQUIRE);
      uint8_t bytes[8];
      std::memcpy(bytes, &raw, sizeof bytes);
      return GetLE64(bytes);
    };
    if (uint32_t(word(0)) != 0 && !unitJournal_) return false;  // the journal word, not our unit's
    count = word(kCountersAt) + word(kCountersAt + slot * 8);
    return true;
  }
  uint8_t block[kCountersAt + kCounterSlots * 8] = {};
  // Read as ChangeCount reads it: counters not written yet are 0.
  ReadFileAt(fd_, block, sizeof block, 0);
  if (GetLE32(block) != 0 && !unitJournal_) return false;
  count = GetLE64(block + kCountersAt) + GetLE64(block + kCountersAt + slot * 8);
  return true;
}

uint64_t TKelpDBCompanion::NoteChange(int32_t headerOffset) {
  if (fd_ < 0) return 0;
  // Called under the lock right after ChangeCount: its read still holds.
  if (!pageFresh_ || lastSlot_ != Slot(headerOffset)) ChangeCount(headerOffset);
  // Within a unit nobody else looks before it ends (the lock is ours, and a
  // look without it sees the journal word): once on is enough.
  if (unitOpen_ && unitMoved_[std::size_t(lastSlot_)]) return lastFile_ + lastTable_;
  if (unitOpen_) unitMoved_[std::size_t(lastSlot_)] = true;
  // Written later, but before anything else is: with the journal of a
  // modify it costs no write of its own.
  ++lastTable_;
  PutLE64(page_.data() + kCountersAt + lastSlot_ * 8, lastTable_);
  counterPending_ = true;
  return lastFile_ + lastTable_;
}

void TKelpDBCompanion::WriteCounterNow() {
  if (!counterPending_) return;
  WriteCounter(lastSlot_, lastTable_);
  counterPending_ = false;
}

void TKelpDBCompanion::LockEnding() {
  try {
    WriteCounterNow();
  } catch (const EDatabaseError&) {
    // Nothing was written under this lock (every write writes the counter
    // first); this connection's own count is ahead and makes it reload.
  }
  counterPending_ = false;
  pageFresh_ = false;
}

void TKelpDBCompanion::NoteFileChange() {
  if (fd_ < 0) return;
  WriteCounterNow();
  WriteCounter(0, ReadCounter(0) + 1);
  lastSlot_ = -1;
  pageFresh_ = false;
}

bool TKelpDBCompanion::TurnstileTaken() {
  if (fd_ < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kTurnstileByte;
  fl.l_len = 1;
  return ::fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool TKelpDBCompanion::TryTurnstile() {
  if (fd_ < 0 || turnstileHeld_) return true;
  turnstileHeld_ = SetByteLock(fd_, kTurnstileByte, F_WRLCK);
  return turnstileHeld_;
}

void TKelpDBCompanion::ReleaseTurnstile() {
  if (fd_ < 0 || !turnstileHeld_) return;
  SetByteLock(fd_, kTurnstileByte, F_UNLCK);
  turnstileHeld_ = false;
}

void TKelpDBCompanion::AddRecord(std::vector<uint8_t>& records, int dbFd, int64_t offset, int64_t length,
                                 const uint8_t* current, const uint8_t* after) {
  PutRecordHead(records, offset, uint32_t(length) | (after ? kAfterFollows : 0));
  const std::size_t at = records.size();
  records.resize(at + std::size_t(after ? 2 * length : length));
  uint8_t* old = records.data() + at;
  if (current)
    std::memcpy(old, current, std::size_t(length));
  else if (ReadFileAt(dbFd, old, length, offset) != length)
    DatabaseError("Stream read error");
  if (after) std::memcpy(old + length, after, std::size_t(length));
}

void TKelpDBCompanion::AddRecords(std::vector<uint8_t>& records, int dbFd, int64_t dbSize,
                                  const std::vector<TFileRegion>& regions) {
  for (const TFileRegion& region : regions) {
    int64_t from = region.Offset, to = region.Offset + std::min<int64_t>(region.Length, dbSize - region.Offset);
    if (to <= from) continue;
    if (!unitOpen_) {
      AddRecord(records, dbFd, from, to - from, region.Current, region.After);
      continue;
    }
    // In a unit, only the bytes the write changes: a record rewritten with
    // one field changed keeps a few bytes instead of the whole image twice.
    if (region.Current && region.After) {
      while (from < to && region.Current[from - region.Offset] == region.After[from - region.Offset]) ++from;
      while (to > from && region.Current[to - 1 - region.Offset] == region.After[to - 1 - region.Offset]) --to;
    }
    std::vector<std::pair<int64_t, int64_t>> fresh;
    unitRanges_.Split(from, to, [&](int64_t a, int64_t b, bool saved, bool checked) {
      const int64_t rel = a - region.Offset;
      if (!saved) {
        AddRecord(records, dbFd, a, b - a, region.Current ? region.Current + rel : nullptr,
                  region.After ? region.After + rel : nullptr);
        fresh.emplace_back(a, b);
      } else if (checked && region.After) {
        // Saved already with the unit's first bytes: this write's bytes are
        // one more state a unit cut short may leave there.
        PutRecordHead(records, a, uint32_t(b - a) | kValueOnly);
        records.insert(records.end(), region.After + rel, region.After + rel + (b - a));
      }
    });
    for (const auto& [a, b] : fresh) unitRanges_.Add(a, b, region.After != nullptr);
  }
}

void TKelpDBCompanion::BeginJournal(int dbFd, int64_t dbSize, const std::vector<TFileRegion>& regions, bool durable,
                                    const TFileRegion& table, uint32_t* identityCrc, int64_t sizeAfter) {
  if (fd_ < 0) return;
  if (unitJournal_) {
    GrowUnit(dbFd, regions, durable, sizeAfter);
    return;
  }
  // Which database the journal belongs to, told by what a copy of both
  // files keeps: a database put in this one's place since (another one, or
  // another state of this one) must not get these bytes.
  std::vector<uint8_t> records(kIdentitySize);
  if (identityCrc && *identityCrc != 0) {
    PutLE32(records.data(), *identityCrc);
  } else {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(kIdentityLength));
    if (ReadFileAt(dbFd, bytes.data(), kIdentityLength, kIdentityAt) != kIdentityLength)
      DatabaseError("Stream read error");
    const uint32_t crc = CalcCRC32(bytes.data(), int(bytes.size()));
    PutLE32(records.data(), crc);
    if (identityCrc) *identityCrc = crc;
  }
  if (table.Current && table.Length > 0) {
    const auto length = std::size_t(table.Length);
    if (headerDigested_.size() != length || std::memcmp(headerDigested_.data(), table.Current, length) != 0) {
      headerDigested_.assign(table.Current, table.Current + length);
      headerCrc_ = CalcCRC32(table.Current, int(table.Length));
    }
    PutLE32(records.data() + 4, headerCrc_);
    PutLE32(records.data() + 8, uint32_t(table.Offset));
    PutLE32(records.data() + 12, uint32_t(table.Length));
  }
  PutLE32(records.data() + kSizeBeforeRel, uint32_t(dbSize));
  PutLE32(records.data() + kSizeAfterRel, uint32_t(std::max<int64_t>(sizeAfter, 0)));
  if (unitOpen_) {
    unitNonce_ = NewNonce();
    PutRecordHead(records, int64_t(kUnitMarker), 8 | kAfterFollows);
    records.resize(records.size() + 16);
    PutLE64(records.data() + records.size() - 16, unitNonce_);
    PutLE64(records.data() + records.size() - 8, unitNonce_);
  }
  const std::size_t bare = records.size();
  AddRecords(records, dbFd, dbSize, regions);
  if (records.size() == bare) return;
  if (unitOpen_) {
    unitJournal_ = true;
    unitDurable_ = durable;
    unitSizeBefore_ = dbSize;
    unitSizeAfter_ = std::max(dbSize, sizeAfter);
    unitEnd_ = int64_t(records.size());
  }
  uint8_t head[8];
  PutLE32(head, uint32_t(records.size()));
  PutLE32(head + 4, CalcCRC32(records.data(), int(records.size())));
  if (!durable && pageFresh_) {
    // The first page as it stands, with the counter moved on and the head,
    // then the records: one write. Cut short, its head does not match the
    // records it names (CRC), so the journal does not count, as before its
    // length was written; and the database is written only after it.
    records.insert(records.begin(), page_.begin(), page_.end());
    std::memcpy(records.data(), head, sizeof head);
    WriteFileAt(fd_, records.data(), int64_t(records.size()), 0, name_);
    counterPending_ = false;
    std::memcpy(page_.data(), head, sizeof head);
    journalSeen_ = !unitJournal_;
    return;
  }
  WriteCounterNow();
  WriteFileAt(fd_, records.data(), int64_t(records.size()), kJournalAt, name_);
  if (durable) Sync();
  // The length goes last: until it is there, the journal does not count.
  WriteFileAt(fd_, head, 8, 0, name_);
  if (pageFresh_) std::memcpy(page_.data(), head, sizeof head);
  journalSeen_ = !unitJournal_;
  if (durable) Sync();
}

// One more write of the unit: the old bytes it needs saved (and the values
// it writes over bytes saved already) go into a segment after the last one.
// Cut short, the segment's CRC fails and the play-back stops before it, as
// the write's own bytes had not begun.
void TKelpDBCompanion::GrowUnit(int dbFd, const std::vector<TFileRegion>& regions, bool durable, int64_t sizeAfter) {
  std::vector<uint8_t> segment(kSegmentHead + 4);
  AddRecords(segment, dbFd, unitSizeBefore_, regions);
  if (segment.size() == kSegmentHead + 4 && sizeAfter <= unitSizeAfter_) return;
  if (kJournalAt + unitEnd_ + int64_t(segment.size()) >= (int64_t(1) << 31) || segment.size() > kMaxSegment)
    DatabaseError("The journal \"" + name_ + "\" cannot hold more of this change");
  unitSizeAfter_ = std::max(unitSizeAfter_, sizeAfter);
  unitDurable_ = unitDurable_ || durable;
  PutLE32(segment.data(), uint32_t(segment.size() - kSegmentHead));
  PutLE64(segment.data() + 8, unitNonce_);
  PutLE32(segment.data() + kSegmentHead, uint32_t(unitSizeAfter_));
  PutLE32(segment.data() + 4, CalcCRC32(segment.data() + 8, int(segment.size() - 8)));
  WriteCounterNow();
  WriteFileAt(fd_, segment.data(), int64_t(segment.size()), kJournalAt + unitEnd_, name_);
  if (durable) Sync();
  unitEnd_ += int64_t(segment.size());
}

void TKelpDBCompanion::BeginUnit() {
  if (fd_ < 0) return;
  unitOpen_ = true;
  unitMoved_.reset();
}

void TKelpDBCompanion::EndUnit() {
  if (unitJournal_) EndJournal();
  unitOpen_ = false;
  unitMoved_.reset();
}

void TKelpDBCompanion::Sync() {
  if (::fdatasync(fd_) != 0) DatabaseError("Cannot flush file \"" + name_ + "\". " + std::strerror(errno));
  NoteFileEvent({TFileEvent::Flush, name_});
}

void TKelpDBCompanion::Flush() {
  if (fd_ >= 0) Sync();
}

void TKelpDBCompanion::EndJournal() {
  if (fd_ < 0) return;
  journalSeen_ = false;
  const uint8_t none[8] = {};
  WriteFileAt(fd_, none, 8, 0, name_);
  if (pageFresh_) std::memcpy(page_.data(), none, sizeof none);
  // A unit goes on, if at all, with a journal of its own.
  unitJournal_ = false;
  unitDurable_ = false;
  unitEnd_ = 0;
  unitRanges_.Clear();
}

bool TKelpDBCompanion::JournalPending() {
  uint8_t head[4] = {};
  return fd_ >= 0 && ReadFileAt(fd_, head, 4, 0) == 4 && GetLE32(head) != 0;
}

TKelpDBCompanion::TJournalState TKelpDBCompanion::ReadJournal(int dbFd, std::vector<uint8_t>& records) {
  uint8_t head[8] = {};
  if (fd_ < 0 || ReadFileAt(fd_, head, 8, 0) != 8) return TJournalState::None;
  const uint32_t length = GetLE32(head);
  if (length == 0) return TJournalState::None;
  if (length < kIdentitySize) return TJournalState::Incomplete;
  records.resize(length);
  if (ReadFileAt(fd_, records.data(), length, kJournalAt) != int64_t(length) ||
      CalcCRC32(records.data(), int(length)) != GetLE32(head + 4))
    return TJournalState::Incomplete;
  ReadUnitSegments(records);
  return MatchesDatabase(dbFd, records) ? TJournalState::Stands : TJournalState::Foreign;
}

// A unit's journal: the segments after the one the head counts, as far as
// they are whole and carry the unit's nonce, joined to it (without the
// marker) with the largest size after the change any of them names.
void TKelpDBCompanion::ReadUnitSegments(std::vector<uint8_t>& records) const {
  if (records.size() < kIdentitySize + kMarkerRecord || GetLE64(records.data() + kIdentitySize) != kUnitMarker ||
      GetLE32(records.data() + kIdentitySize + 8) != (8 | kAfterFollows))
    return;
  const uint64_t nonce = GetLE64(records.data() + kIdentitySize + kRecordHead);
  std::vector<uint8_t> joined(records.begin(), records.begin() + kIdentitySize);
  joined.insert(joined.end(), records.begin() + std::ptrdiff_t(kIdentitySize + kMarkerRecord), records.end());
  uint32_t sizeAfter = GetLE32(joined.data() + kSizeAfterRel);
  std::vector<uint8_t> segment;
  for (int64_t at = kJournalAt + int64_t(records.size());;) {
    uint8_t head[kSegmentHead];
    if (ReadFileAt(fd_, head, kSegmentHead, at) != int64_t(kSegmentHead)) break;
    const uint32_t length = GetLE32(head);
    if (GetLE64(head + 8) != nonce || length < 4 || length > kMaxSegment) break;
    segment.resize(8 + std::size_t(length));
    std::memcpy(segment.data(), head + 8, 8);
    if (ReadFileAt(fd_, segment.data() + 8, length, at + int64_t(kSegmentHead)) != int64_t(length) ||
        CalcCRC32(segment.data(), int(segment.size())) != GetLE32(head + 4))
      break;
    sizeAfter = std::max(sizeAfter, GetLE32(segment.data() + 8));
    joined.insert(joined.end(), segment.begin() + 12, segment.end());
    at += int64_t(kSegmentHead) + length;
  }
  PutLE32(joined.data() + kSizeAfterRel, sizeAfter);
  records = std::move(joined);
}

// The journal belongs to this very file: its identity bytes as they were
// when the journal was written (read from the database now, with the
// journal's old bytes laid over them: a change cut short may have changed
// the table's header), a size between the sizes before and after the change,
// and, where the change writes, every byte still the old one or already the
// new one. A copy of another state of the same database put in the file's
// place (older, or newer with more changes made) fails one of these, and
// playing the journal into it would mix two states.
bool TKelpDBCompanion::MatchesDatabase(int dbFd, const std::vector<uint8_t>& records) {
  struct stat st {};
  if (::fstat(dbFd, &st) != 0) return false;
  const uint32_t sizeBefore = GetLE32(records.data() + kSizeBeforeRel);
  const uint32_t sizeAfter = GetLE32(records.data() + kSizeAfterRel);
  if (sizeBefore > uint64_t(st.st_size) || (sizeAfter != 0 && uint64_t(st.st_size) > sizeAfter)) return false;
  auto asJournaled = [&](int64_t at, int64_t length, uint32_t digest) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    if (ReadFileAt(dbFd, bytes.data(), length, at) != length) return false;
    const bool whole = ForEachRecord(records, [&](const TJournalRecord& r) {
      const int64_t from = std::max(r.Offset, at), to = std::min(r.Offset + int64_t(r.Length), at + length);
      if (from < to && r.Old)
        std::memcpy(bytes.data() + (from - at), r.Old + (from - r.Offset), std::size_t(to - from));
    });
    return whole && CalcCRC32(bytes.data(), int(length)) == digest;
  };
  if (!asJournaled(kIdentityAt, kIdentityLength, GetLE32(records.data()))) return false;
  const int64_t tableAt = GetLE32(records.data() + 8), tableLength = GetLE32(records.data() + 12);
  if (tableLength != 0 && !asJournaled(tableAt, tableLength, GetLE32(records.data() + 4))) return false;
  bool readable = true;
  std::vector<uint8_t> now;
  // Bytes neither old nor new for the record that saved them; a unit's
  // later writes over them left further values, which may account for them.
  std::set<int64_t> odd;
  auto readNow = [&](const TJournalRecord& r) {
    now.resize(r.Length);
    readable = readable && ReadFileAt(dbFd, now.data(), r.Length, r.Offset) == int64_t(r.Length);
    return readable;
  };
  ForEachRecord(records, [&](const TJournalRecord& r) {
    if (!r.Old || !r.After || !readNow(r)) return;
    for (uint32_t k = 0; k < r.Length; ++k)
      if (now[k] != r.Old[k] && now[k] != r.After[k]) odd.insert(r.Offset + k);
  });
  ForEachRecord(records, [&](const TJournalRecord& r) {
    if (r.Old || odd.empty()) return;
    auto it = odd.lower_bound(r.Offset);
    if (it == odd.end() || *it >= r.Offset + int64_t(r.Length) || !readNow(r)) return;
    while (it != odd.end() && *it < r.Offset + int64_t(r.Length)) {
      const auto k = std::size_t(*it - r.Offset);
      it = now[k] == r.After[k] ? odd.erase(it) : std::next(it);
    }
  });
  return readable && odd.empty();
}

bool TKelpDBCompanion::JournalStands(int dbFd) {
  std::vector<uint8_t> records;
  return ReadJournal(dbFd, records) == TJournalState::Stands;
}

bool TKelpDBCompanion::RollBack(int dbFd, const std::string& databaseFile) {
  WriteCounterNow();  // before the database is written back
  if (!JournalPending()) return false;
  std::vector<uint8_t> records;
  const TJournalState state = ReadJournal(dbFd, records);
  if (state == TJournalState::Foreign)
    DatabaseError("The journal \"" + name_ + "\" holds an unfinished change of another database (or of another copy "
                  "of this one) and was not played back into \"" + databaseFile +
                  "\". Move the journal away to use the database as it is.");
  const bool complete = state == TJournalState::Stands;
  if (complete)
    ForEachRecord(records, [&](const TJournalRecord& r) {
      if (r.Old) WriteFileAt(dbFd, r.Old, r.Length, r.Offset, databaseFile);
    });
  EndJournal();
  NoteFileChange();
  return complete;
}

bool TKelpDBCompanion::ReadStandingJournal(const std::string& databaseFile, int dbFd,
                                           std::vector<std::pair<int64_t, std::vector<uint8_t>>>& oldBytes) {
  oldBytes.clear();
  const int fd = ::open(NameFor(databaseFile).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  TKelpDBCompanion reader;
  reader.fd_ = fd;  // closed by its Close, which removes nothing it may not
  reader.name_ = NameFor(databaseFile);
  std::vector<uint8_t> records;
  const TJournalState state = reader.ReadJournal(dbFd, records);
  ::close(fd);
  reader.fd_ = -1;
  if (state == TJournalState::Foreign)
    DatabaseError("The journal \"" + NameFor(databaseFile) + "\" holds an unfinished change of another database (or "
                  "of another copy of this one); \"" + databaseFile + "\" cannot be read safely beside it.");
  if (state != TJournalState::Stands) return false;
  ForEachRecord(records, [&](const TJournalRecord& r) {
    if (r.Old) oldBytes.emplace_back(r.Offset, std::vector<uint8_t>(r.Old, r.Old + r.Length));
  });
  return true;
}

}  // namespace quillo
