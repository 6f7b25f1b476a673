#pragma once
// Reader of template-pack archives ("EC2" data blocks of zlib or stored
// chunks). It restores the packed files into a folder; writing packs is not
// part of the program.
#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillo {

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

// Error codes of a run (0 = none) and their texts, see BackupErrorText.
enum : int {
  beCannotReadFile = 1,
  beOverwriteFailed = 2,
  beCannotReadArchive = 3,
  beCannotWriteArchive = 4,
  beInvalidArchiveType = 5,
  beCompressionError = 6,
  beCannotCreateFileIdTemp = 7,
};

// The English text of an error code; empty for an unknown code.
std::string BackupErrorText(int code);

// Raised for archives that cannot be read at all ("Cannot read archive") and
// for data blocks without the "EC2" magic ("Invalid archive type").
class EBackupError : public std::runtime_error {
 public:
  explicit EBackupError(const std::string& message) : std::runtime_error(message) {}
};

class TBackupFile;

using TProgressEvent =
    std::function<void(TBackupFile& Sender, const std::string& Filename, int Percent, bool& Continue)>;
using TNeedDiskEvent = std::function<void(TBackupFile& Sender, uint16_t DiskID, bool& Continue)>;
using TRestoreFileEvent =
    std::function<void(TBackupFile& Sender, std::string& Filename, int32_t FA, bool& DoRestore)>;
using TFileRestoredEvent =
    std::function<void(TBackupFile& Sender, std::string& Filename, std::ofstream& Stream)>;
using TBackupErrorEvent =
    std::function<void(TBackupFile& Sender, int Error, const std::string& ErrString)>;

// What the reader needs from the user interface. The window layer wires
// these to its message loop and message boxes; left empty, nothing is
// pumped, errors are not shown, and the "insert disk" question is answered
// OK exactly when the next part is already there.
struct TBackupUi {
  std::function<void()> ProcessMessages;
  // OK/Cancel question with an information icon; true means OK.
  std::function<bool(const std::string& text)> ConfirmOkCancel;
  std::function<void(const std::string& text)> ShowError;
};

class TBackupFile {
 public:
  // What one restore may write: a pack of templates holds a few files of
  // some kilobytes each, and a few hundred kilobytes of compressed zeros
  // must not fill the disk. Past either limit the restore stops with
  // "Cannot read file" and the entry being written is removed.
  static constexpr int kMaxEntries = 4096;
  static constexpr int64_t kMaxRestoredBytes = int64_t{64} << 20;
  int MaxEntries = kMaxEntries;
  int64_t MaxRestoredBytes = kMaxRestoredBytes;

  // Archive name that reads from `Stream` instead of a file.
  static constexpr const char* kOwnStreamName = ":STREAM";
  // Largest chunk, stored or inflated; also the size of the reader's buffers.
  static constexpr int kChunkSize = 16384;

  // Restores the entries of the archive (and of its continuation files)
  // into TargetFolder. True when no error code was set and nothing stopped
  // the work. A missing archive gives false without any message.
  bool RestoreArchive(const std::string& ArchiveName, std::string TargetFolder);

  // Reads the title and sizes and, when the first entry is "FILE:LIST" and
  // List is given, the archive's list of file names.
  void ReadArchiveInfo(const std::string& ArchiveName, std::vector<std::string>* List,
                       std::string& Title);

  // Reads one data block from Source; writes its bytes to Destination when
  // Write is set, otherwise skips them.
  void ReadEntryData(std::istream& Source, std::ostream* Destination, bool Write);

  // Sets nothing; shows the code's text through OnError or the error box.
  void ReportError(int Code);

  // Published properties. Only RestoreMode and RestoreFullPath change reading.
  std::string Version() const { return "5.10"; }
  void SetVersion(const std::string&) {}
  TBackupMode BackupMode() const { return backupMode_; }
  void SetBackupMode(TBackupMode mode);
  std::string BackupTitle;
  TCompressionLevel CompressionLevel = clDefault;
  TRestoreMode RestoreMode = rmAll;
  int32_t MaxSize = 0;
  bool SetArchiveFlag = false;
  bool RestoreFullPath = false;
  bool SaveFileID = false;

  TProgressEvent OnProgress;
  TNeedDiskEvent OnNeedDisk;
  TRestoreFileEvent OnRestoreFile;
  TFileRestoredEvent OnFileRestored;
  TBackupErrorEvent OnError;

  // Source of the archive named ":STREAM"; not owned.
  std::istream* Stream = nullptr;
  TBackupUi Ui;

  // Run state.
  int FilesRestored() const { return filesRestored_; }
  int32_t TotalSize() const { return totalSize_; }
  int32_t SecondValue() const { return secondValue_; }
  int64_t RestoredSize() const { return restoredSize_; }
  const std::string& CurrentFile() const { return currentFile_; }
  bool Busy() const { return busy_; }
  bool Continue() const { return continue_; }
  int ErrorCode() const { return errorCode_; }

 private:
  // Receives the bytes of a data block; false when they cannot be kept.
  using BlockSink = std::function<bool(const char* data, std::size_t size)>;

  // Reads one block; true when its end chunk was reached, false when a
  // chunk failed to inflate or Continue stopped it.
  bool ReadBlock(std::istream& source, const BlockSink* sink, bool write, bool toFile);
  void ReadHeader(std::istream& source, std::string& title);
  bool ShouldRestore(const std::string& destination, int32_t dateTime) const;
  void RestoreEntry(std::istream& source, const std::string& destination, int32_t dateTime,
                    bool append);
  bool AskForNextPart(std::string& archiveName, const std::string& digits);
  int ProgressPercent() const;

  TBackupMode backupMode_ = bmAll;
  int filesRestored_ = 0;
  int32_t totalSize_ = 0;
  int32_t secondValue_ = 0;
  int64_t restoredSize_ = 0;
  int64_t writtenBytes_ = 0;  // every byte written to a file in this run
  std::string currentFile_;
  bool busy_ = false;
  bool continue_ = true;
  int errorCode_ = 0;
};

}  // namespace quillo
