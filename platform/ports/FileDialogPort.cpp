/*
 * Wraps the installed file-dialog port, adds a default extension to a chosen name, and splits a
 * "description|masks" filter text into pairs.
 */
#include "platform/ports/FileDialogPort.h"

#include <algorithm>
#include <stdexcept>

namespace quillo {
namespace {

bool Execute(TFileDialogKind kind, TFileDialog& dialog) {
  FileDialogPort* port = InstalledPort<FileDialogPort>();
  if (!port) throw std::logic_error("no file dialog port installed");
  return port->Execute(kind, dialog);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    // Empty pieces are kept, so "a||b" gives three pieces.
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace

bool ExecuteOpenDialog(TFileDialog& dialog) { return Execute(TFileDialogKind::Open, dialog); }
bool ExecuteSaveDialog(TFileDialog& dialog) { return Execute(TFileDialogKind::Save, dialog); }

std::string AddDefaultExt(const std::string& fileName, const std::string& defaultExt) {
  // Leading dots are dropped: ".bck" gives "bck", and "..." gives nothing, which leaves fileName
  // unchanged.
  const std::string ext = defaultExt.substr(std::min(defaultExt.find_first_not_of('.'), defaultExt.size()));
  if (ext.empty() || fileName.empty()) return fileName;
  const auto slash = fileName.find_last_of('/');
  const auto dot = fileName.find_last_of('.');
  // Only a dot after the last "/" counts: "dir.v2/report" gets ".bck" appended, while "report.old"
  // is kept.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return fileName;
  return fileName + "." + ext;
}

std::vector<TFileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<TFileFilter> result;
  if (filter.empty()) return result;
  const std::vector<std::string> pieces = Split(filter, '|');
  // An odd last piece has no masks and is skipped: "A|*.a|B" yields only A. A pair whose masks are
  // all empty is dropped too.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    TFileFilter entry{pieces[i], {}};
    for (const std::string& mask : Split(pieces[i + 1], ';')) {
      if (!mask.empty()) entry.masks.push_back(mask);
    }
    if (!entry.masks.empty()) result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace quillo
