#include "dbengine/file/KelpDBCompanion.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbengine/coding/Hash_CheckSum.h"
#include "dbengine/file/KelpDBStream.h"
#include "platform/ByteCoding.h"
#include "platform/DatabaseError.h"

namespace quillo {

namespace {
constexpr int64_t kCountersAt = 8;
constexpr int kCounterSlots = 256;
constexpr int64_t kJournalAt = 4096;
constexpr int64_t kTurnstileByte = 4095;
constexpr int64_t kRecordHead = 12;  // offset, length
constexpr std::size_t kIdentitySize = 24;  // the database file's inode, device and size

bool SetByteLock(int fd, int64_t at, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}
}  // namespace

TKelpDBCompanion::~TKelpDBCompanion() { Close(); }

bool TKelpDBCompanion::Open(const std::string& databaseFile) {
  Close();
  const std::string name = NameFor(databaseFile);
  // The last connection removes the file under an exclusive flock; one that
  // opened the removed file meanwhile sees it is gone and opens it afresh.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat mine {}, named {};
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &mine) != 0) {
      ::close(fd);
      return false;
    }
    if (::stat(name.c_str(), &named) != 0 || named.st_ino != mine.st_ino || named.st_dev != mine.st_dev) {
      ::close(fd);
      continue;
    }
    if (mine.st_size < kJournalAt && ::ftruncate(fd, kJournalAt) != 0) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
    name_ = name;
    identityFd_ = -1;
    void* page = ::mmap(nullptr, std::size_t(kJournalAt), PROT_READ, MAP_SHARED, fd, 0);
    if (page != MAP_FAILED) counters_ = static_cast<const uint8_t*>(page);
    return true;
  }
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
  identityFd_ = -1;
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

void TKelpDBCompanion::BeginJournal(int dbFd, int64_t dbSize, const std::vector<TFileRegion>& regions,
                                    bool durable) {
  if (fd_ < 0) return;
  if (identityFd_ != dbFd) {
    struct stat st {};
    if (::fstat(dbFd, &st) != 0) DatabaseError("Stream read error");
    identityFd_ = dbFd;
    identityIno_ = uint64_t(st.st_ino);
    identityDev_ = uint64_t(st.st_dev);
  }
  // Which file the journal belongs to: a file put in its place since (a
  // restored copy, say) must not get these bytes.
  std::vector<uint8_t> records(kIdentitySize);
  PutLE64(records.data(), identityIno_);
  PutLE64(records.data() + 8, identityDev_);
  PutLE64(records.data() + 16, uint64_t(dbSize));
  for (const TFileRegion& region : regions) {
    const int64_t kept = std::min<int64_t>(region.Length, dbSize - region.Offset);
    if (kept <= 0) continue;
    const std::size_t at = records.size();
    records.resize(at + std::size_t(kRecordHead + kept));
    PutLE64(records.data() + at, uint64_t(region.Offset));
    PutLE32(records.data() + at + 8, uint32_t(kept));
    if (region.Current)
      std::memcpy(records.data() + at + kRecordHead, region.Current, std::size_t(kept));
    else if (ReadFileAt(dbFd, records.data() + at + kRecordHead, kept, region.Offset) != kept)
      DatabaseError("Stream read error");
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

bool TKelpDBCompanion::ReadJournal(int dbFd, std::vector<uint8_t>& records) {
  uint8_t head[8] = {};
  if (fd_ < 0 || ReadFileAt(fd_, head, 8, 0) != 8) return false;
  const uint32_t length = GetLE32(head);
  if (length < kIdentitySize) return false;
  records.resize(length);
  struct stat st {};
  return ReadFileAt(fd_, records.data(), length, kJournalAt) == int64_t(length) &&
         CalcCRC32(records.data(), int(length)) == GetLE32(head + 4) && ::fstat(dbFd, &st) == 0 &&
         GetLE64(records.data()) == uint64_t(st.st_ino) && GetLE64(records.data() + 8) == uint64_t(st.st_dev) &&
         GetLE64(records.data() + 16) <= uint64_t(st.st_size);
}

bool TKelpDBCompanion::JournalStands(int dbFd) {
  std::vector<uint8_t> records;
  return ReadJournal(dbFd, records);
}

bool TKelpDBCompanion::RollBack(int dbFd, const std::string& databaseFile) {
  WriteCounterNow();  // before the database is written back
  if (!JournalPending()) return false;
  std::vector<uint8_t> records;
  const bool complete = ReadJournal(dbFd, records);
  if (complete) {
    for (std::size_t at = kIdentitySize; at + kRecordHead <= records.size();) {
      const auto offset = int64_t(GetLE64(records.data() + at));
      const uint32_t kept = GetLE32(records.data() + at + 8);
      if (at + kRecordHead + kept > records.size()) break;
      WriteFileAt(dbFd, records.data() + at + kRecordHead, kept, offset, databaseFile);
      at += std::size_t(kRecordHead + kept);
    }
  }
  EndJournal();
  NoteFileChange();
  return complete;
}

}  // namespace quillo
