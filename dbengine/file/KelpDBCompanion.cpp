#include "dbengine/file/KelpDBCompanion.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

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

// One record of a journal: where, the old bytes, and the bytes the change
// writes there (nullptr where the journal does not have them).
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
    const uint32_t length = word & ~kAfterFollows;
    const std::size_t body = std::size_t(length) * ((word & kAfterFollows) ? 2 : 1);
    if (at + kRecordHead + body > records.size()) return false;
    const uint8_t* old = records.data() + at + kRecordHead;
    visit(TJournalRecord{int64_t(GetLE64(records.data() + at)), length, old,
                         (word & kAfterFollows) ? old + length : nullptr});
    at += std::size_t(kRecordHead) + body;
  }
  return true;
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
  journalSeen_ = GetLE32(block) != 0;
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
    if (uint32_t(word(0)) != 0) return false;  // the journal word
    count = word(kCountersAt) + word(kCountersAt + slot * 8);
    return true;
  }
  uint8_t block[kCountersAt + kCounterSlots * 8] = {};
  // Read as ChangeCount reads it: counters not written yet are 0.
  ReadFileAt(fd_, block, sizeof block, 0);
  if (GetLE32(block) != 0) return false;
  count = GetLE64(block + kCountersAt) + GetLE64(block + kCountersAt + slot * 8);
  return true;
}

uint64_t TKelpDBCompanion::NoteChange(int32_t headerOffset) {
  if (fd_ < 0) return 0;
  // Called under the lock right after ChangeCount: its read still holds.
  if (!pageFresh_ || lastSlot_ != Slot(headerOffset)) ChangeCount(headerOffset);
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

void TKelpDBCompanion::BeginJournal(int dbFd, int64_t dbSize, const std::vector<TFileRegion>& regions, bool durable,
                                    const TFileRegion& table, uint32_t* identityCrc, int64_t sizeAfter) {
  if (fd_ < 0) return;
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
  for (const TFileRegion& region : regions) {
    const int64_t kept = std::min<int64_t>(region.Length, dbSize - region.Offset);
    if (kept <= 0) continue;
    const std::size_t at = records.size();
    const int64_t body = region.After ? 2 * kept : kept;
    records.resize(at + std::size_t(kRecordHead + body));
    PutLE64(records.data() + at, uint64_t(region.Offset));
    PutLE32(records.data() + at + 8, uint32_t(kept) | (region.After ? kAfterFollows : 0));
    uint8_t* old = records.data() + at + kRecordHead;
    if (region.Current)
      std::memcpy(old, region.Current, std::size_t(kept));
    else if (ReadFileAt(dbFd, old, kept, region.Offset) != kept)
      DatabaseError("Stream read error");
    if (region.After) std::memcpy(old + kept, region.After, std::size_t(kept));
  }
  if (records.size() == kIdentitySize) return;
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
    journalSeen_ = true;
    return;
  }
  WriteCounterNow();
  WriteFileAt(fd_, records.data(), int64_t(records.size()), kJournalAt, name_);
  if (durable) Sync();
  // The length goes last: until it is there, the journal does not count.
  WriteFileAt(fd_, head, 8, 0, name_);
  if (pageFresh_) std::memcpy(page_.data(), head, sizeof head);
  journalSeen_ = true;
  if (durable) Sync();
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
  return MatchesDatabase(dbFd, records) ? TJournalState::Stands : TJournalState::Foreign;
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
      if (from < to) std::memcpy(bytes.data() + (from - at), r.Old + (from - r.Offset), std::size_t(to - from));
    });
    return whole && CalcCRC32(bytes.data(), int(length)) == digest;
  };
  if (!asJournaled(kIdentityAt, kIdentityLength, GetLE32(records.data()))) return false;
  const int64_t tableAt = GetLE32(records.data() + 8), tableLength = GetLE32(records.data() + 12);
  if (tableLength != 0 && !asJournaled(tableAt, tableLength, GetLE32(records.data() + 4))) return false;
  bool oldOrNew = true;
  std::vector<uint8_t> now;
  ForEachRecord(records, [&](const TJournalRecord& r) {
    if (!oldOrNew || !r.After) return;
    now.resize(r.Length);
    if (ReadFileAt(dbFd, now.data(), r.Length, r.Offset) != int64_t(r.Length)) {
      oldOrNew = false;
      return;
    }
    for (uint32_t k = 0; k < r.Length && oldOrNew; ++k) oldOrNew = now[k] == r.Old[k] || now[k] == r.After[k];
  });
  return oldOrNew;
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
    ForEachRecord(records, [&](const TJournalRecord& r) { WriteFileAt(dbFd, r.Old, r.Length, r.Offset, databaseFile); });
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
    oldBytes.emplace_back(r.Offset, std::vector<uint8_t>(r.Old, r.Old + r.Length));
  });
  return true;
}

}  // namespace quillo
