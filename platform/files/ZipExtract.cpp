/*
 * Extracts a zip archive through libzip in three stages. First CheckedEntries reads every entry
 * and refuses links, unsafe names and archives over the entry or byte limits before anything
 * touches the disk. Next the entries are unpacked into a StagingFolder beside the target, and each
 * file's length is checked against its declared size. Last, folders are made in the target, every
 * file destination is checked, and the files are renamed in. A refused entry, a damaged read or a
 * false answer from the progress callback raises EZipError, and the staging folder is removed
 * whenever ExtractZip returns or throws.
 */
#include "platform/files/ZipExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

struct ZipCloser {
  // zip_discard closes the archive without writing anything back, which fits an archive opened
  // read-only.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Entry {
  zip_uint64_t index;
  std::string path;  // relative, "/"-separated, UTF-8
  // Taken from the stored name's trailing slash or backslash, before SafeRelativePath strips it.
  bool folder;
  zip_uint64_t size;
};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) if (c >= 0x80) return false;
  return true;
}

// The entry's name as UTF-8: as stored when flagged UTF-8 (libzip's strict
// reading then keeps the bytes), otherwise read as GBK.
std::string EntryName(zip_t* zip, zip_uint64_t index) {
  const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
  const char* strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
  if (!raw || !strict) throw EZipError("Cannot read the archive's entry names");
  const std::string rawName(raw);
  // Equal names mean libzip kept the raw bytes under strict reading, which happens for names
  // flagged UTF-8; pure ASCII reads the same either way.
  if (IsAscii(rawName) || rawName == strict) return rawName;
  return GbkToUtf8(rawName);
}

// The checked relative path; raises for anything that could leave the folder.
std::string SafeRelativePath(std::string name) {
  // Backslashes count as separators, so "..\x" is caught as a parent folder below.
  for (char& c : name) if (c == '\\') c = '/';
  if (name.empty() || name.front() == '/') throw EZipError("Absolute path in archive: " + name);
  if (name.size() >= 2 && name[1] == ':') throw EZipError("Drive letter in archive: " + name);
  if (name.find('\0') != std::string::npos) throw EZipError("Bad name in archive");
  std::string clean;
  std::size_t start = 0;
  // The <= visits the last part even when it is empty after a trailing slash; empty and "." parts
  // are dropped, so "./a//b/" becomes "a/b".
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") throw EZipError("Parent folder in archive: " + name);
    // A colon anywhere in a part is refused, which also covers a drive letter after the first
    // part.
    if (part.find(':') != std::string::npos) throw EZipError("Bad name in archive: " + name);
    if (!part.empty() && part != ".") clean += (clean.empty() ? "" : "/") + part;
    start = end + 1;
  }
  if (clean.empty()) throw EZipError("Empty name in archive");
  return clean;
}

bool IsLinkEntry(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX) return false;
  // For entries made on Unix, the file mode sits in the upper 16 bits of the external attributes.
  // Entries from other systems, or with unreadable attributes, are not treated as links.
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::vector<Entry> CheckedEntries(zip_t* zip, const TZipLimits& limits, zip_uint64_t& total) {
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0) throw EZipError("Cannot read archive");
  if (static_cast<zip_uint64_t>(count) > limits.MaxEntries) throw EZipError("Too many entries in archive");
  std::vector<Entry> entries;
  total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) throw EZipError("Cannot read archive");
    if (IsLinkEntry(zip, i)) throw EZipError("Link in archive");
    std::string name = EntryName(zip, i);
    const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    // The first test keeps any single size within the limit before it is summed. With 256 MiB
    // allowed, 200 MiB so far and a 60 MiB entry, the sum of 260 MiB is refused.
    if (st.size > limits.MaxBytes || total + st.size > limits.MaxBytes) throw EZipError("Archive too large");
    total += st.size;
    entries.push_back({i, SafeRelativePath(std::move(name)), folder, st.size});
  }
  return entries;
}

// Makes folder below root, refusing any part that is (or became) a link.
void MakeFolderNoLinks(const fs::path& root, const std::string& relative) {
  fs::path at = root;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    at /= relative.substr(start, end - start);
    struct stat st;
    // lstat does not follow links, so a link standing for any part, even one pointing at a folder,
    // fails the S_ISDIR test and is refused rather than walked through.
    if (lstat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) throw EZipError("Not a folder in the target: " + at.string());
    } else if (mkdir(at.c_str(), 0755) != 0) {
      throw EZipError("Cannot create folder " + at.string());
    }
    start = end + 1;
  }
}

void RefuseLinkedRoot(const fs::path& root) {
  struct stat st;
  // A link at the root is refused too, since lstat reports the link itself; a root that does not
  // exist yet passes.
  if (lstat(root.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) throw EZipError("Target is not a folder");
}

class StagingFolder {
 public:
  explicit StagingFolder(const fs::path& beside) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      // Staging sits in root's parent, so the final renames stay within one file system. mkdir
      // fails on an existing name, so a clash just tries another random suffix, up to 16 times.
      path_ = beside.parent_path() / (beside.filename().string() + ".part" + std::to_string(random() % 1000000));
      if (mkdir(path_.c_str(), 0700) == 0) return;
    }
    throw EZipError("Cannot create a staging folder beside " + beside.string());
  }
  ~StagingFolder() {
    std::error_code ignored;
    // Runs on success as well: by then the files have been renamed out, leaving only the staged
    // folders to remove.
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void Unpack(zip_t* zip, const Entry& e, const fs::path& file, std::uint64_t& done, std::uint64_t total,
            const TZipProgress& progress) {
  std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(zip, e.index, 0));
  if (!in) throw EZipError(std::string("Cannot read entry: ") + zip_strerror(zip));
  // O_EXCL and O_NOFOLLOW make open fail rather than write through anything already at the path,
  // so a second entry with the same path fails here.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw EZipError("Cannot create " + file.string());
  std::unique_ptr<int, void (*)(int*)> closeFd(new int(fd), [](int* f) {
    close(*f);
    delete f;
  });
  std::vector<char> block(64 * 1024);
  std::uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(in.get(), block.data(), block.size());
    if (n < 0) throw EZipError(std::string("Damaged entry (") + zip_file_strerror(in.get()) + "): " + e.path);
    if (n == 0) break;
    written += static_cast<std::uint64_t>(n);
    // Checked before writing, so an entry that inflates past its declared size is stopped within
    // one block.
    if (written > e.size) throw EZipError("Entry larger than declared: " + e.path);
    for (zip_int64_t off = 0; off < n;) {
      const ssize_t w = write(fd, block.data() + off, static_cast<size_t>(n - off));
      if (w < 0) throw EZipError("Cannot write " + file.string());
      off += w;
    }
    done += static_cast<std::uint64_t>(n);
    // done accumulates over all entries, so the callback sees overall progress against the archive
    // total.
    if (progress && !progress(done, total)) throw EZipError("Stopped");
  }
  // Together with the check in the loop, the bytes written must equal the declared size exactly.
  if (written != e.size) throw EZipError("Entry shorter than declared: " + e.path);
}

}  // namespace

void ExtractZip(const std::string& archive, const std::string& targetFolder, const TZipProgress& progress,
                const TZipLimits& limits) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) throw EZipError("Cannot read archive " + archive);
  zip_uint64_t total = 0;
  const std::vector<Entry> entries = CheckedEntries(zip.get(), limits, total);

  const fs::path target = fs::path(targetFolder).lexically_normal();
  // A path ending in a separator, such as "out/", normalises to one with no filename, so its
  // parent "out" is used.
  const fs::path root = target.has_filename() ? target : target.parent_path();
  RefuseLinkedRoot(root);
  StagingFolder staging(root);
  std::uint64_t done = 0;
  std::vector<const Entry*> files;
  for (const Entry& e : entries) {
    if (e.folder) {
      MakeFolderNoLinks(staging.path(), e.path);
      continue;
    }
    const std::size_t slash = e.path.rfind('/');
    if (slash != std::string::npos) MakeFolderNoLinks(staging.path(), e.path.substr(0, slash));
    Unpack(zip.get(), e, staging.path() / e.path, done, total, progress);
    // These pointers stay valid because entries is never changed after CheckedEntries.
    files.push_back(&e);
  }

  // Everything is good: move it in. A rename replaces a file (or a link in
  // its place) without following it.
  if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) throw EZipError("Cannot create " + root.string());
  // Checked again after root is made or found, since a link now standing there would redirect
  // every rename.
  RefuseLinkedRoot(root);
  // Folders first and every destination checked, then the renames.
  for (const Entry& e : entries) {
    if (e.folder) MakeFolderNoLinks(root, e.path);
  }
  // Every destination is checked before the first rename, so a folder standing where a file
  // belongs raises before any file moves.
  for (const Entry* e : files) {
    const std::size_t slash = e->path.rfind('/');
    if (slash != std::string::npos) MakeFolderNoLinks(root, e->path.substr(0, slash));
    struct stat st;
    const fs::path to = root / e->path;
    if (lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw EZipError("A folder stands at " + to.string());
  }
  for (const Entry* e : files) {
    const fs::path to = root / e->path;
    // rename replaces a file at the destination, and a link standing there is itself replaced
    // rather than followed.
    if (rename((staging.path() / e->path).c_str(), to.c_str()) != 0) throw EZipError("Cannot replace " + to.string());
  }
}

}  // namespace quillo
