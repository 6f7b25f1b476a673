#pragma once
// The database's disk file as a platform stream, with the flag that tells
// whether everything written has been flushed to disk.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/Stream.h"

namespace quillo {

// How a disk file is opened.
enum class TFileAccess { ReadOnly, ReadWrite, Create };

// Writes count bytes at pos of a file the engine owns; a failure raises a
// message naming its cause (the disk is full, an I/O error, the file is too
// large) and the file.
void WriteFileAt(int fd, const void* buffer, int64_t count, int64_t pos, const std::string& fileName);
// WriteFileAt for a scratch file of the engine's own, never part of a
// database: no fault hook or file event sees it.
void WriteScratchAt(int fd, const void* buffer, int64_t count, int64_t pos, const std::string& fileName);
// Reads up to count bytes at pos; answers how many came.
int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t pos);

// For tests that fail or stop writes on purpose: consulted before every write
// WriteFileAt makes. Answering an errno makes the write fail with it after
// `landed` of its bytes went to the file.
struct TWriteFault {
  int Errno = 0;  // 0: write as asked
  int64_t Landed = 0;
  bool Kill = false;  // the process dies (SIGKILL) right after the landed bytes
};
using TWriteFaultHook = std::function<TWriteFault(const std::string& fileName, int64_t pos, int64_t count)>;
void SetWriteFaultHook(TWriteFaultHook hook);

// For tests that rebuild what a power cut could leave on disk: told of every
// write WriteFileAt made (once its bytes landed), every flush to disk and
// every size set of the engine's files.
struct TFileEvent {
  enum TKind { Write, Flush, Resize };
  TKind Kind = Write;
  std::string FileName;
  int64_t Pos = 0;  // Resize: the new size
  const void* Bytes = nullptr;
  int64_t Count = 0;
};
using TFileEventObserver = std::function<void(const TFileEvent& event)>;
void SetFileEventObserver(TFileEventObserver observer);
void NoteFileEvent(const TFileEvent& event);

class TKelpDBFileStream : public TStream {
 public:
  // Raises the platform's file-open error ("Cannot open file ...") on failure.
  // Sharing: an exclusive open ("deny all") fails while any other open of the
  // file lasts, and a shared one ("deny none") fails while an exclusive open
  // lasts. Create makes the file or empties it.
  TKelpDBFileStream(const std::string& fileName, TFileAccess access, bool exclusive);
  ~TKelpDBFileStream() override;
  TKelpDBFileStream(const TKelpDBFileStream&) = delete;
  TKelpDBFileStream& operator=(const TKelpDBFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  // The size is asked of the system once and then kept, moved on by this
  // stream's own writes; ForgetSize drops it when another process may have
  // grown the file (the database does so each time it takes the file lock).
  int64_t Size() override;
  void ForgetSize() { size_ = -1; }

  // True after creation and after Flush, false after every write.
  bool Flushed() const { return flushed_; }
  // Makes everything written durable (fsync); raises "Cannot flush file ..."
  // when the system cannot, and the stream then stays unflushed.
  // Write raises the cause of a failure instead of answering a short count.
  void Flush();
  int Handle() const { return fd_; }

 private:
  std::string fileName_;
  int fd_ = -1;
  int64_t pos_ = 0;
  bool flushed_ = true;
  int64_t size_ = -1;  // -1: not known
};

}  // namespace quillo
