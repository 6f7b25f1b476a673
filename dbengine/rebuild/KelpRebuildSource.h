#pragma once
// The old database as a rebuild reads it: a read-only database object of its
// own on the file, read where its pieces lie. A database object codes under
// one lock, so each thread that decodes the old file has an object of its
// own on it.
#include <cstdint>
#include <string>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/rebuild/KelpRebuildStreams.h"

namespace quillo {

// A memory database on a stream of this process, registered while it lives.
class TScopedMemoryDB {
 public:
  explicit TScopedMemoryDB(TStream& stream) : name_(RegisterMemoryDBStream(&stream)) {}
  ~TScopedMemoryDB() { UnregisterMemoryDBStream(name_); }
  TScopedMemoryDB(const TScopedMemoryDB&) = delete;
  TScopedMemoryDB& operator=(const TScopedMemoryDB&) = delete;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// fileName: a file of size bytes that nobody writes while this lives. Opened
// with no lock and no host; password is checked ("Access denied").
class TRebuildSource {
 public:
  TRebuildSource(const std::string& fileName, int64_t size, const std::string& password);
  ~TRebuildSource();
  TRebuildSource(const TRebuildSource&) = delete;
  TRebuildSource& operator=(const TRebuildSource&) = delete;
  TKelpDBFileIO& IO() { return io_; }

 private:
  TFileReadStream stream_;
  TScopedMemoryDB memory_;
  TKelpDBFileIO io_;
};

// An empty memory database made with the options of the new file: a
// database object that codes blobs exactly as the new file's does, for a
// thread of its own.
class TRebuildCoder {
 public:
  TRebuildCoder(const TKelpDBCreateOptions& options);
  ~TRebuildCoder();
  TRebuildCoder(const TRebuildCoder&) = delete;
  TRebuildCoder& operator=(const TRebuildCoder&) = delete;
  TKelpDBFileIO& IO() { return io_; }

 private:
  TMemoryStream stream_;
  TScopedMemoryDB memory_;
  TKelpDBFileIO io_;
};

}  // namespace quillo
