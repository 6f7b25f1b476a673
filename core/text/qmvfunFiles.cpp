#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "core/text/qmvfun.h"
#include "platform/ports/Processes.h"

namespace quillo {
namespace {

// Code points of a UTF-8 text (a stray byte counts as one), so that "?"
// matches one character and ASCII letters compare without case.
std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : static_cast<char32_t>(c & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    out += cp;
    i += len;
  }
  return out;
}

// "*" any run, "?" one character; linear backtracking over the last "*".
bool Glob(const std::u32string& name, const std::u32string& mask) {
  std::size_t n = 0, m = 0, starM = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == U'*') {
      starM = m++;
      starN = n;
    } else if (starM != std::u32string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(name);
}

// A folder we may keep files in: a real folder (no link), ours, closed to others.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  const std::u32string n = CodePoints(name);
  if (Glob(n, CodePoints(mask))) return true;
  // "name.*" also matches a name without extension, and "name." only such a name.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
    return Glob(n, CodePoints(mask.substr(0, mask.size() - 2)));
  }
  if (!mask.empty() && mask.back() == '.' && name.find('.') == std::string_view::npos) {
    return Glob(n, CodePoints(mask.substr(0, mask.size() - 1)));
  }
  return false;
}

void DeleteFilesInDir(std::string_view dir, std::string_view mask) {
  const std::string folder(dir);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (MatchesFileMask(name, mask)) names.emplace_back(name);
  }
  ::closedir(d);
  // unlink refuses folders; those and files in use are passed over.
  for (const std::string& name : names) ::unlink(JoinPath(folder, name).c_str());
}

std::string GetSystemDir() { return "/usr/lib"; }

std::string GetTempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string base = (env && env[0] == '/') ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string uid = std::to_string(::getuid());
  const std::string preferred = JoinPath(base, "quillo-" + uid);
  if ((::mkdir(preferred.c_str(), 0700) == 0 || errno == EEXIST) && PrivateFolder(preferred)) {
    return preferred;
  }
  // Someone else holds the name: use a fresh private folder for this run.
  static std::mutex lock;
  static std::string fallback;
  std::lock_guard<std::mutex> guard(lock);
  if (fallback.empty() || !PrivateFolder(fallback)) {
    std::string tmpl = preferred + "-XXXXXX";
    fallback = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  return fallback;
}

void RunFile(std::string_view file, std::string_view parameters) {
  if (file.empty()) return;
  const bool url = file.find("://") != std::string_view::npos;
  // A bare name means the file here, never a program found in PATH or an option.
  const std::string path = (url || file.find('/') != std::string_view::npos)
                               ? std::string(file)
                               : "./" + std::string(file);
  struct stat st {};
  if (!url && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::access(path.c_str(), X_OK) == 0) {
    std::vector<std::string> argv{path};
    for (std::string& a : SplitCommandLine(parameters)) argv.push_back(std::move(a));
    StartProcess(argv);
    return;
  }
  StartProcess({"xdg-open", path});
}

int RunAndWait(std::string_view commandLine, int /*showMode*/) {
  return RunProcessAndWait(SplitCommandLine(commandLine));
}

}  // namespace quillo
