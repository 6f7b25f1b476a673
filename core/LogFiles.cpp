/*
 * Saves a text as one whole file in the log folder. The caller's name becomes a single file name,
 * every line is ended by CRLF, and the GBK text is written atomically.
 */
#include "core/LogFiles.h"

#include <cerrno>
#include <cstring>

#include "platform/AtomicFileWrite.h"
#include "platform/TextCodec.h"

namespace quillo {
namespace {

std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  // An empty name, "." or ".." would name the folder itself or its parent, so each gets a leading
  // "_": ".." becomes "_..".
  if (safe.empty() || safe == "." || safe == "..") safe.insert(0, "_");
  return safe;
}

// The lines of a text list, each ended by CRLF.
std::string WithCrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32 + 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", i);
    out.append(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    out.append("\r\n");
    if (end == std::string_view::npos) break;
    i = end + 1;
    // A CR directly followed by an LF ends one line, not two: "a\r\nb" gives "a\r\nb\r\n" with no
    // empty line between.
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

}  // namespace

void WriteLogFile(const std::string& logPath, std::string_view name, std::string_view text) {
  const std::string path = logPath + SafeFileName(name);
  if (!WriteFileAtomically(path, Utf8ToGbk(WithCrLfLines(text)))) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
}

}  // namespace quillo
