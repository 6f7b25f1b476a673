#pragma once
// The lock between processes that every read and write of records holds: a
// one-byte lock at offset 1 of the database file, taken with retries.
namespace quillo {

class TKelpDBFileIO;

// Lock settings where no session gives any: 20 tries, 100 ms apart.
constexpr int kDefaultLockRetryCount = 20;  // 0: retry for ever
constexpr int kDefaultLockWaitTime = 100;   // milliseconds between tries

// Holds the file's lock for a scope; released also when an error passes.
class TKelpDBFileLock {
 public:
  explicit TKelpDBFileLock(TKelpDBFileIO& io);
  ~TKelpDBFileLock();
  TKelpDBFileLock(const TKelpDBFileLock&) = delete;
  TKelpDBFileLock& operator=(const TKelpDBFileLock&) = delete;

 private:
  TKelpDBFileIO& io_;
};

}  // namespace quillo
