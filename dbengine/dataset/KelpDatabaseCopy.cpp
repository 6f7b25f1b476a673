/*
 * Copies a database file byte for byte under the engine lock, after any leftover journal has been
 * replayed. Verifies a file by opening it through the engine and reading every table. VerifyTable
 * builds field buffers (one blob stream per blob field) and walks every index list. Each list must
 * hold as many records as list 0 and must reach each physical record exactly once.
 */
#include "dbengine/dataset/KelpDatabaseCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/InOutError.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// Handles partial writes by advancing and looping, retries on EINTR, and throws with errno on any
// other failure.
void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw EInOutError(std::string("Cannot write the copy. ") + std::strerror(errno), errno);
    data += put;
    size -= std::size_t(put);
  }
}

// Reads every record of the table through every one of its lists.
void VerifyTable(TKelpDBFileIO& io, const std::string& name) {
  TKelpTableIO table(io);
  table.SetTableName(name);
  table.Open();
  ScopeExit close([&table] { table.Close(); });
  TFieldBuffers buffers;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs;
  for (const TKelpFieldDef& def : table.FieldDefs()) {
    if (IsBlobFieldType(def.FieldType)) {
      blobs.push_back(std::make_unique<TOptimBlobStream>());
      buffers.AddBlob(blobs.back().get(), def.FieldType);
    } else {
      // Non-blob buffers are sized from the field type and its declared size.
      buffers.Add(nullptr, def.FieldType, 0).AllocBuffer(GetFieldDataSize(def.FieldType, def.Size));
    }
  }
  // The count of list 0 is the reference for every list, list 0 included.
  const int32_t live = table.IndexList(0).Count();
  for (int l = 0; l < table.ListCount(); ++l) {
    const TKelpIndexList& list = table.IndexList(l);
    if (list.Count() != live)
      DatabaseError("Table " + name + ": index " + std::to_string(l) + " holds " + std::to_string(list.Count()) +
                    " records, the table " + std::to_string(live));
    std::vector<int32_t> seen;
    seen.reserve(std::size_t(live));
    for (int32_t p = 0; p < list.Count(); ++p) {
      table.ReadRecord(buffers, list, p, true);
      for (auto& blob : blobs) blob->Size();  // reads and decodes it
      // The list position is mapped to a physical record number, so lists in different orders can
      // be compared.
      seen.push_back(table.ListPosToPhysical(list, p));
    }
    // Each list holds each live record once.
    std::sort(seen.begin(), seen.end());
    // After sorting, a negative number or a value equal to its neighbour means a record is missing
    // or repeated. Because the counts are equal, any repeat also means some record is missing.
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (seen[i] < 0 || (i > 0 && seen[i] == seen[i - 1]))
        DatabaseError("Table " + name + ": index " + std::to_string(l) + " does not hold every record once");
  }
}

}  // namespace

void CopyDatabaseFileLocked(const std::string& source, int destFd) {
  // The engine open supplies the lock and the journal recovery, while a separate raw descriptor
  // reads the bytes.
  TKelpDBFileIO io;
  io.Open(source, mtDisk, false);
  ScopeExit closeIo([&io] { io.Close(); });
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) DatabaseError("Cannot open file \"" + source + "\". " + std::strerror(errno));
  ScopeExit closeIn([in] { ::close(in); });

  io.Lock();
  ScopeExit unlock([&io] { io.Unlock(); });
  // A writer that stopped part-way left its journal: the file is made whole
  // before a byte is copied.
  io.ChangeCount(0);
  // Recovery happens under the lock already taken, so no writer can start between recovery and the
  // copy.
  if (io.JournalSeen()) io.RecoverUnderLock();
  std::vector<char> buffer(1 << 20);
  for (off_t at = 0;;) {
    // pread at an explicit offset does not depend on the descriptor's own position. EINTR retries
    // the same offset, and a zero read marks the end of the file.
    const ssize_t got = ::pread(in, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) DatabaseError("Cannot read file \"" + source + "\". " + std::strerror(errno));
    if (got == 0) break;
    WriteAll(destFd, buffer.data(), std::size_t(got));
    at += got;
  }
}

void VerifyDatabaseFile(const std::string& fileName, const std::string& password) {
  TKelpDBFileIO io;
  io.Open(fileName, mtDisk, false);
  ScopeExit close([&io] { io.Close(); });
  // The password is checked before any table is read.
  if (!io.CheckPassword(password)) DatabaseError("Invalid password for " + fileName);
  std::vector<std::string> names;
  io.GetTableNames(names);
  for (const std::string& name : names) VerifyTable(io, name);
}

}  // namespace quillo
