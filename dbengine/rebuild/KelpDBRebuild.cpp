// Compaction: the database is written afresh, table by table, into a new
// file in the same folder, which is flushed and renamed over the old one.
// The old file is never written to, so a failure at any step leaves it as it
// was. Neither file is held in memory: the old one is read where its records
// lie, the new one written through a buffer, and each table's index chains
// are worked out once its records are in, one index at a time, from keys
// that waited in a temporary file beside the new one.
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <unistd.h>

#include "dbengine/rebuild/KelpDBRebuild.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/rebuild/KelpRebuildSource.h"
#include "dbengine/rebuild/KelpRebuildStreams.h"
#include "dbengine/table/KelpBulkAppend.h"
#include "dbengine/table/KelpKeySpill.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIO.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

namespace {

// A temporary file of our own, named TDB... in a folder. Its descriptor
// holds an exclusive flock for as long as it is being written, which tells a
// later compaction that it is not stale.
class TTempFile {
 public:
  explicit TTempFile(const std::filesystem::path& folder) {
    std::string pattern = (folder / "TDBXXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
      DatabaseError("Cannot create a temporary file in \"" + folder.string() + "\". " + std::strerror(errno));
    ::flock(fd_, LOCK_EX);
    path_ = pattern;
  }
  ~TTempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    ::close(fd_);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  void Kept() { path_.clear(); }  // renamed into place

 private:
  int fd_ = -1;
  std::string path_;
};

// Removes the temporary files a compaction that was stopped (killed, or the
// machine went down) left in folder. One in use is locked; an empty one may
// be about to be locked, so only an old one goes.
void RemoveStaleTempFiles(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 9 || name.rfind("TDB", 0) != 0 || !entry.is_regular_file(ec)) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char head[kelpdb::kFileHeaderSize] = {};
    const bool ours = ::read(fd, head, sizeof head) == 0
                          ? fs::file_time_type::clock::now() - fs::last_write_time(entry.path(), ec) > std::chrono::minutes(1)
                          : std::memcmp(head, kelpdb::kSignature, kelpdb::kSignatureSize) == 0;
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove(entry.path(), ec);
    ::close(fd);
  }
}

// The replaced file, held open past the database's own close of it and then
// let go on a thread of its own: the last close of a large file that is no
// longer linked frees (and on some disks discards) all its blocks, which
// takes a while and needs nobody to wait.
class TReplacedFile {
 public:
  TReplacedFile() = default;
  ~TReplacedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TReplacedFile(const TReplacedFile&) = delete;
  TReplacedFile& operator=(const TReplacedFile&) = delete;
  // Before the new file is renamed over path.
  void Hold(const std::filesystem::path& path) { fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
  void LetGoInBackground() {
    if (fd_ >= 0) std::thread([fd = fd_] { ::close(fd); }).detach();
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// How many threads read the old file during a disk compaction, one database
// object each: the reading and coding of a record is about three times the
// writing of it.
std::size_t ReaderCount() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 3, 5) - 1;
}

// Writes the database of source rebuilt into target, an open, empty file I/O
// object; progress is reported through progress. replicas: more database
// objects on the same file as source, for more threads to read it; coders:
// one database object coded like target for each reading thread; spill:
// where index keys wait until a table's records are in (memory when none).
void RebuildInto(TKelpDBFileIO& source, const std::vector<TKelpDBFileIO*>& replicas,
                 const std::vector<TKelpDBFileIO*>& coders, TKelpDBFileIO& target, const std::string& password,
                 TKelpDBFileIO& progress, TKelpKeySpill* spill) {
  std::string text;
  if (!source.GetComments(text, password) || !target.SetComments(text, password))
    DatabaseError("Cannot copy the database comments");
  std::string extra;
  if (!source.GetExtData(extra) || !target.SetExtData(extra.data(), extra.size()))
    DatabaseError("Cannot copy the database extra data");

  source.LoadTableDirectory();
  std::vector<std::string> names;
  source.GetTableNames(names);

  // Every table and index first, as a new file lays them out.
  for (const std::string& name : names) {
    TKelpTableIO table(source);
    table.SetTableName(name);
    table.Open();
    std::vector<TKelpFieldDesc> fields;
    for (const TKelpFieldDef& def : table.FieldDefs()) fields.push_back({def.Name, def.FieldType, def.Size, 0});
    if (!target.CreateTable(name, fields)) DatabaseError("Cannot create table '" + name + "'");
    TKelpTableHeader header;
    target.ReadTableHeader(target.GetTableIndex(name), header);
    for (const TKelpIndexDef& index : table.IndexDefs()) {
      // The AutoInc field's own index came with the table; every other index
      // is carried over, one that starts with the AutoInc field included.
      if (TKelpDBFileIO::IndexExists(header, index.Name)) continue;
      std::vector<std::string> fieldNames;
      for (int32_t no : index.FieldNos)
        if (no >= 0 && std::size_t(no) < table.FieldDefs().size())
          fieldNames.push_back(table.FieldDefs()[std::size_t(no)].Name);
      if (!target.CreateIndex(name, index.Name, index.Options, fieldNames))
        DatabaseError("Cannot create index '" + index.Name + "'");
    }
    table.Close();
  }

  // Then the live records of each table, in the order the table shows them
  // without an index name: by the primary index, else physically.
  for (const std::string& name : names) {
    // Held only while its records are copied: its lists are gone by the
    // time the chains are worked out.
    auto held = std::make_unique<TKelpTableIO>(source);
    TKelpTableIO& table = *held;
    table.SetTableName(name);
    table.Open();
    TKelpTableIO copy(target);
    copy.SetTableName(name);
    copy.Open();
    const TKelpIndexList& order = table.IndexList(table.GetPrimaryIndex() + 1);
    const int32_t count = order.Count();
    TKelpBulkAppender bulk(copy, spill);
    auto report = [&](int32_t k) { progress.DoOperationProgress(k + 1, count); };
    if (&source == &progress) {
      // The progress handler may use the database being read: one thread.
      for (int32_t k = 0; k < count; ++k) {
        report(k);
        bulk.AppendCopy(table, order[k]);
      }
    } else {
      std::vector<std::unique_ptr<TKelpTableIO>> copies;
      std::vector<TKelpTableIO*> readers{&table};
      for (TKelpDBFileIO* replica : replicas) {
        copies.push_back(std::make_unique<TKelpTableIO>(*replica));
        copies.back()->SetTableName(name);
        copies.back()->Open();
        TKelpBulkAppender::LetRecordTabGo(*copies.back());
        readers.push_back(copies.back().get());
      }
      bulk.AppendCopies(readers, coders, order, report);
      copies.clear();
    }
    const int32_t lastAutoInc = table.Header().LastAutoInc;
    table.Close();
    held.reset();
    // The readers' heaps stay mapped after they end; the chains worked out
    // next are the peak of the compaction, so what they freed goes back,
    // beside the chains' start.
    std::thread trim;
    if (&source != &progress) trim = std::thread([] { ::malloc_trim(0); });
    ScopeExit joinTrim([&] {
      if (trim.joinable()) trim.join();
    });
    bulk.Finish();
    copy.Close();
    // Numbers of deleted records are not handed out again.
    const int tableNo = target.GetTableIndex(name);
    TKelpTableHeader header;
    target.ReadTableHeader(tableNo, header);
    if (lastAutoInc > header.LastAutoInc) {
      header.LastAutoInc = lastAutoInc;
      target.WriteTableHeader(tableNo, header);
    }
  }
}

// The database of source rebuilt with the options of io, written into built
// (empty).
void BuildCompacted(TKelpDBFileIO& io, TKelpDBFileIO& source, const std::vector<TKelpDBFileIO*>& replicas,
                    const std::string& password, TStream& built, TKelpKeySpill* spill) {
  TScopedMemoryDB memory(built);
  const TKelpOptions& o = io.Options();
  std::string cipher = o.EncryptAlgoName;
  if (o.Encrypt && FindEncryptClass(cipher) < 0) cipher = "Blowfish";
  const TKelpDBCreateOptions options{.CompressBlob = o.CompressBlob != 0,
                                     .CompressLevel = o.CompressLevel,
                                     .CompressAlgoName = o.CompressAlgoName,
                                     .Encrypt = o.Encrypt != 0,
                                     .EncryptAlgoName = cipher,
                                     .Password = password,
                                     .CRC32 = o.CRC32 != 0};
  TKelpDBFileIO creator(nullptr, mtMemory);
  if (!creator.CreateDatabase(memory.Name(), options)) DatabaseError("Cannot create the compacted database");
  TKelpDBFileIO target(nullptr, mtMemory, true);
  target.Open(memory.Name(), mtMemory, true);
  if (!target.CheckPassword(password)) DatabaseError("Access denied");
  // One coder per reading thread, so that their blobs are coded side by side.
  std::vector<std::unique_ptr<TRebuildCoder>> coders;
  std::vector<TKelpDBFileIO*> coderIOs;
  if (!replicas.empty())
    for (std::size_t k = 0; k <= replicas.size(); ++k) {
      coders.push_back(std::make_unique<TRebuildCoder>(options));
      coderIOs.push_back(&coders.back()->IO());
    }
  RebuildInto(source, replicas, coderIOs, target, password, io, spill);
  target.Close();
}

void CompactDisk(TKelpDBFileIO& io, const std::string& password, TReplacedFile& replaced) {
  // Other connections, in this process or another, hold their own shared
  // open of the file: with any of them the exclusive one cannot be had.
  if (!io.LockExclusiveUse())
    DatabaseError("Cannot compact the database \"" + io.FileName() +
                  "\" while another connection has it open; close the other connections first");
  const std::filesystem::path path = std::filesystem::absolute(io.FileName());
  try {
    // Nobody else has the file: it is read as it lies, without the lock.
    auto source = std::make_unique<TRebuildSource>(io.FileName(), io.FileSize(), password);
    std::vector<std::unique_ptr<TRebuildSource>> replicas;
    std::vector<TKelpDBFileIO*> replicaIOs;
    for (std::size_t k = 1; k < ReaderCount(); ++k) {
      replicas.push_back(std::make_unique<TRebuildSource>(io.FileName(), io.FileSize(), password));
      replicaIOs.push_back(&replicas.back()->IO());
    }

    RemoveStaleTempFiles(path.parent_path());
    TTempFile temp(path.parent_path());
    TFileWriteStream built(temp.Fd(), temp.Path());
    // The keys wait on the disk the new file goes to, not in memory.
    TKelpKeySpill spill(path.parent_path().string());
    BuildCompacted(io, source->IO(), replicaIOs, password, built, &spill);
    built.Flush();
    replicaIOs.clear();
    replicas.clear();
    source.reset();
    if (::fsync(temp.Fd()) != 0)
      DatabaseError("Cannot flush file \"" + temp.Path() + "\". " + std::strerror(errno));
    std::error_code ec;
    std::filesystem::permissions(temp.Path(), std::filesystem::status(path).permissions(), ec);
    replaced.Hold(path);
    // One step: readers see the old file or the complete new one.
    if (::rename(temp.Path().c_str(), path.c_str()) != 0)
      DatabaseError("Cannot replace \"" + io.FileName() + "\". " + std::strerror(errno));
    temp.Kept();
    SyncFolder(path.parent_path());
  } catch (const std::exception& e) {
    io.EndExclusiveUse();
    DatabaseError(std::string("Compaction failed, the database is unchanged: ") + e.what());
  }
}

// A memory database is rebuilt inside its own stream.
void CompactMemory(TKelpDBFileIO& io, const std::string& password) {
  TMemoryStream built;
  BuildCompacted(io, io, {}, password, built, nullptr);
  TStream* stream = GetMemoryDBStream(io.FileName());
  if (!stream) DatabaseError("Cannot open file " + io.FileName());
  stream->SetSize(0);
  stream->SetPosition(0);
  built.SetPosition(0);
  stream->CopyFrom(built, built.Size());
}

}  // namespace

void CompactDatabase(TKelpDBFileIO& io, const std::string& password) {
  if (!io.IsOpen()) DatabaseError("Cannot perform this operation on a closed database");
  if (io.ReadOnly()) DatabaseError("Cannot compact the read-only database \"" + io.FileName() + "\"");
  TReplacedFile replaced;
  if (io.MediumType() == mtDisk) CompactDisk(io, password, replaced);
  else CompactMemory(io, password);
  // Open again on the new content, with the cipher keyed as before.
  const std::string name = io.FileName();
  const TKelpDBMediumType medium = io.MediumType();
  const bool exclusive = io.Exclusive();
  io.Close();
  io.Open(name, medium, exclusive);
  io.CheckPassword(password);
  replaced.LetGoInBackground();
}

}  // namespace quillo
