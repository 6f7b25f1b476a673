/*
 * Restores files from a backup pack and reads its title and file list. RestoreArchive reads the
 * header, then entries: a name length, the name, and for file entries a packed date-time followed
 * by a data block. A name length of 0 ends the pack. A marker name switches to the next part file,
 * where the entry that was cut off goes on. For each file entry, ShouldRestore and the
 * OnRestoreFile hook decide whether RestoreEntry writes the block or ReadBlock skips it. Failures
 * set errorCode_ and clear continue_, and the error is reported once at the end.
 */
#include "core/pack/backup.h"

#include <filesystem>
#include <string_view>

#include "core/pack/backupDosTime.h"
#include "core/pack/backupNames.h"
#include "core/pack/backupRead.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextCodec.h"
#include "platform/text/TextLines.h"

namespace quillo {

using namespace backup_detail;
namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Creates the destination's folder with its parents; true when it exists then.
bool EnsureFolderOf(const std::string& destination) {
  fs::path folder = fs::path(destination).parent_path();
  // A bare file name has no parent folder, and that counts as existing.
  if (folder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Errors from create_directories are ignored. The result is whether the folder exists
  // afterwards, so a folder that was already there also gives true.
  return fs::is_directory(folder, ec);
}

// The pack goes on in a file beside the first one (a ".002" after ".bck").
std::string InsertDiskText(const std::string& disk, const std::string& nextFile) {
  return "模板包还有第" + disk + "部分：请把文件“" + fs::path(nextFile).filename().string() +
         "”放到模板包所在的文件夹，然后按“确定”继续；按“取消”停止导入。";
}

}  // namespace

std::string BackupErrorText(int code) {
  switch (code) {
    case beCannotReadFile: return "Cannot read file";
    case beOverwriteFailed: return "Overwriting file failed";
    case beCannotReadArchive: return "Cannot read archive";
    case beCannotWriteArchive: return "Cannot write to archive";
    case beInvalidArchiveType: return "Invalid archive type";
    case beCompressionError: return "Compression error";
    case beCannotCreateFileIdTemp: return "Cannot create temporary file to save the file IDs";
    // Unknown codes give an empty text.
    default: return "";
  }
}

void TBackupFile::SetBackupMode(TBackupMode mode) {
  backupMode_ = mode;
  // Incremental mode also sets SetArchiveFlag; the other modes leave it as it was.
  if (mode == bmIncremental) SetArchiveFlag = true;
}

void TBackupFile::ReportError(int Code) {
  std::string text = BackupErrorText(Code);
  if (OnError) {
    // When the OnError hook is set, it replaces the UI message.
    OnError(*this, Code, text);
  } else if (Ui.ShowError) {
    Ui.ShowError(text);
  }
}

void TBackupFile::ReadHeader(std::istream& source, std::string& title) {
  // The title's byte length comes first, and kMaxTitleLength is passed to ReadBytes as its limit.
  // The title bytes are GBK and are turned into UTF-8.
  title = GbkToUtf8(ReadBytes(source, ReadInt32(source), kMaxTitleLength));
  totalSize_ = ReadInt32(source);
  secondValue_ = ReadInt32(source);
}

bool TBackupFile::ShouldRestore(const std::string& destination, int32_t dateTime) const {
  bool exists = IsFile(destination);
  // Date-times compare as the packed integers, as stored.
  auto older = [&] { return FileAgeDos(destination) < dateTime; };
  // Example: under rmNewer, a missing file is restored, and so is an existing one whose packed
  // date is less than the entry's.
  switch (RestoreMode) {
    case rmAll: return true;
    case rmNoOverwrite: return !exists;
    case rmNewer: return !exists || older();
    case rmExisting: return exists;
    case rmExistingNewer: return exists && older();
  }
  return false;
}

void TBackupFile::RestoreEntry(std::istream& source, const std::string& destination,
                               int32_t dateTime, bool append) {
  auto fail = [this] {
    errorCode_ = beCannotReadFile;
    continue_ = false;
  };
  std::ofstream out;
  if (append) {
    // The continuation goes to the end of the file restored so far, which must still be there.
    out.open(destination, std::ios::binary | std::ios::in | std::ios::out);
    // If the partial file is gone, the open fails and the entry fails with beCannotReadFile.
    if (out) out.seekp(0, std::ios::end);
  } else {
    out.open(destination, std::ios::binary | std::ios::out | std::ios::trunc);
  }
  if (!out) {
    fail();
    return;
  }

  bool complete = false;
  try {
    BlockSink sink = [this, &out](const char* data, std::size_t size) {
      // writtenBytes_ counts bytes across every entry of this restore. Past MaxRestoredBytes the
      // sink returns false without writing.
      writtenBytes_ += static_cast<int64_t>(size);
      if (writtenBytes_ > MaxRestoredBytes) return false;
      out.write(data, static_cast<std::streamsize>(size));
      return static_cast<bool>(out);
    };
    complete = ReadBlock(source, &sink, true, true);
    // Only an entry that completes in its first part is counted; continuations add nothing.
    if (complete && !append) ++filesRestored_;
  } catch (const std::exception&) {
    fail();
  }

  std::string name = destination;
  // OnFileRestored sees the stream before it is closed, and it runs for failed entries too.
  if (OnFileRestored) OnFileRestored(*this, name, out);
  out.close();
  // A failed close counts as a read failure only when no error was set before it.
  if (out.fail() && errorCode_ == 0) fail();
  // A file that did not get all its bytes is removed, so that nobody takes
  // a truncated template for a good one.
  if (!complete || errorCode_ != 0) {
    RemoveQuietly(destination);
    return;
  }
  SetFileDateDos(destination, dateTime);
}

bool TBackupFile::AskForNextPart(std::string& archiveName, const std::string& digits) {
  // digits gives both the part number shown in the prompt ("002" shows as 2) and the extension of
  // the next file.
  std::string disk = std::to_string(std::stoi(digits));
  std::string next = ChangeFileExt(archiveName, "." + digits);
  do {
    if (OnNeedDisk) {
      OnNeedDisk(*this, static_cast<uint16_t>(std::stoi(digits)), continue_);
    } else if (Ui.ConfirmOkCancel) {
      continue_ = Ui.ConfirmOkCancel(InsertDiskText(disk, next));
    } else {
      continue_ = IsFile(next);
    }
    archiveName = next;
  } while (!IsFile(archiveName) && continue_);
  return continue_;
}

bool TBackupFile::RestoreArchive(const std::string& ArchiveName, std::string TargetFolder) {
  // A trailing "/" is added so that entry names can be appended to the folder.
  if (!TargetFolder.empty() && TargetFolder.back() != '/') TargetFolder += '/';
  errorCode_ = 0;
  filesRestored_ = 0;
  writtenBytes_ = 0;
  // The per-restore state starts afresh, so one object can restore several packs in turn.
  continue_ = true;

  std::string archiveName = ArchiveName;
  std::ifstream file;
  std::istream* source = Stream;
  // kOwnStreamName means the pack is read from Stream rather than from a file; ArchiveUnreadable
  // is called when Stream is null.
  if (archiveName == kOwnStreamName) {
    if (!Stream) ArchiveUnreadable();
  } else {
    // A missing pack file returns false and reports nothing.
    if (!IsFile(archiveName)) return false;
    file.open(archiveName, std::ios::binary);
    if (!file) ArchiveUnreadable();
    source = &file;
  }

  busy_ = true;
  // busy_ is cleared even if reading throws.
  ScopeExit idle([this] { busy_ = false; });
  std::string title;
  ReadHeader(*source, title);
  restoredSize_ = 0;
  bool lastDecision = true;
  int32_t lastDateTime = 0;
  std::string lastDestination;
  int entries = 0;

  while (true) {
    int32_t nameLength = ReadInt32(*source);
    // Names of negative length are outside the format; nothing sensible follows them.
    if (nameLength == 0) break;
    std::string rawName = ReadBytes(*source, nameLength, kMaxNameLength);

    if (IsNextDiskMarker(rawName)) {
      // When the cut-off entry was being restored, its partial file is removed if the pack cannot
      // go on.
      auto dropPartial = [&] {
        if (lastDecision) RemoveQuietly(lastDestination);
      };
      std::optional<std::string> digits = NextDiskDigits(rawName);
      if (!digits) {
        dropPartial();
        ArchiveUnreadable();
      }
      // The old part is closed before the prompt. clear resets the stream's state so that it can
      // be reopened.
      file.close();
      if (!AskForNextPart(archiveName, *digits)) {
        dropPartial();
        break;
      }
      file.clear();
      file.open(archiveName, std::ios::binary);
      if (!file) {
        dropPartial();
        ArchiveUnreadable();
      }
      source = &file;
      // The cut-off entry's data goes on in the new part. It is appended to the same file if that
      // entry was being restored, and skipped otherwise.
      if (lastDecision) {
        RestoreEntry(*source, lastDestination, lastDateTime, true);
      } else {
        ReadBlock(*source, nullptr, false, false);
      }
    } else {
      // MaxEntries caps the file entries; part markers do not count. Going past the cap stops the
      // restore as a read failure.
      if (++entries > MaxEntries) {
        errorCode_ = beCannotReadFile;
        continue_ = false;
        break;
      }
      int32_t dateTime = ReadInt32(*source);
      std::optional<std::string> destination =
          EntryDestination(rawName, TargetFolder, RestoreFullPath);
      bool decision = false;
      if (destination) {
        currentFile_ = *destination;
        decision = ShouldRestore(currentFile_, dateTime);
        // The file-list entry is never written out, and OnRestoreFile is not asked about it.
        if (rawName == kFileListEntry) {
          decision = false;
        } else if (OnRestoreFile) {
          OnRestoreFile(*this, currentFile_, dateTime, decision);
        }
        // A folder that cannot be created turns the decision into a skip.
        if (decision) decision = EnsureFolderOf(currentFile_);
      }
      lastDecision = decision;
      lastDateTime = dateTime;
      // These are kept for a following part marker. When the name yields no destination,
      // currentFile_ still holds the previous path, but lastDecision is false, so that path is not
      // used.
      lastDestination = currentFile_;
      if (decision) {
        RestoreEntry(*source, currentFile_, dateTime, false);
      } else {
        ReadBlock(*source, nullptr, false, false);
      }
    }
    if (!continue_) break;
  }

  file.close();
  // The result is taken before OnProgress runs.
  bool result = errorCode_ == 0 && continue_;
  if (OnProgress) OnProgress(*this, "", 100, continue_);
  busy_ = false;
  if (errorCode_ != 0) ReportError(errorCode_);
  return result;
}

void TBackupFile::ReadArchiveInfo(const std::string& ArchiveName, std::vector<std::string>* List,
                                  std::string& Title) {
  Title.clear();
  totalSize_ = 0;
  secondValue_ = 0;
  filesRestored_ = 0;

  std::ifstream file;
  std::istream* source = Stream;
  if (ArchiveName != kOwnStreamName) {
    if (!IsFile(ArchiveName)) return;
    file.open(ArchiveName, std::ios::binary);
    source = &file;
  }
  if (!source || !*source) {
    errorCode_ = beCannotReadArchive;
    ReportError(errorCode_);
    Abort();
  }

  try {
    ReadHeader(*source, Title);
    int32_t nameLength = ReadInt32(*source);
    // Only the first entry is examined; the list is read only when that entry is the file list and
    // List is given.
    if (nameLength > 0 && List) {
      std::string rawName = ReadBytes(*source, nameLength, kMaxNameLength);
      if (rawName == kFileListEntry) {
        // The file-list entry's date-time is read and ignored.
        ReadInt32(*source);
        continue_ = true;
        std::string text;
        BlockSink sink = [&text](const char* data, std::size_t size) {
          // The sink refuses data that would take the list text past kMaxFileListBytes.
          if (text.size() + size > kMaxFileListBytes) return false;
          text.append(data, size);
          return true;
        };
        if (!ReadBlock(*source, &sink, true, false)) ArchiveUnreadable();
        List->clear();
        // The list holds one name per line, each turned from GBK into UTF-8.
        for (const std::string& line : SplitLines(text)) List->push_back(GbkToUtf8(line));
      }
    }
  } catch (const std::exception&) {
    // Any exception while reading the header or the list is reported as beInvalidArchiveType.
    errorCode_ = beInvalidArchiveType;
    ReportError(errorCode_);
  }
}

}  // namespace quillo
