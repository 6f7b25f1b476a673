/*
 * Sets up the two memory databases a rebuild codes through. One opens a read stream on the old
 * file and checks its password. The other is created empty with the new file's options in a memory
 * stream. Each destructor closes its database object before the stream's registration ends.
 */
#include "dbengine/rebuild/KelpRebuildSource.h"

#include "platform/files/DatabaseError.h"

namespace quillo {

TRebuildSource::TRebuildSource(const std::string& fileName, int64_t size, const std::string& password)
    : stream_(fileName, size), memory_(stream_), io_(nullptr, mtMemory) {
  // Members are built in declaration order, so memory_ has already registered stream_ under this
  // name and io_ can open it.
  io_.Open(memory_.Name(), mtMemory, false);
  if (!io_.CheckPassword(password)) DatabaseError("Access denied");
}

TRebuildSource::~TRebuildSource() { io_.Close(); }

TRebuildCoder::TRebuildCoder(const TKelpDBCreateOptions& options) : memory_(stream_), io_(nullptr, mtMemory) {
  TKelpDBFileIO creator(nullptr, mtMemory);
  if (!creator.CreateDatabase(memory_.Name(), options)) DatabaseError("Cannot create the compacted database");
  io_.Open(memory_.Name(), mtMemory, false);
  if (!io_.CheckPassword(options.Password)) DatabaseError("Access denied");
}

TRebuildCoder::~TRebuildCoder() { io_.Close(); }

}  // namespace quillo
