#pragma once
// The report engine's one error type. Errors about a template or a prepared
// report name the object (or page and item) and the key at fault.
#include <stdexcept>
#include <string>

namespace quillo {

// The message for bytes that are not a template of this program (an old
// template stream, a binary file, an empty blob).
inline constexpr const char* kNotAReportTemplate = "Not a report template of this program";

class EReportError : public std::runtime_error {
 public:
  explicit EReportError(const std::string& message) : std::runtime_error(message) {}
  // "<where>, <key>: <problem>", e.g. "Memo3, x: number out of range".
  EReportError(std::string where, std::string key, const std::string& problem)
      : std::runtime_error(Compose(where, key, problem)), where_(std::move(where)), key_(std::move(key)) {}

  const std::string& Where() const { return where_; }
  const std::string& Key() const { return key_; }

 private:
  static std::string Compose(const std::string& where, const std::string& key, const std::string& problem) {
    std::string text = where;
    if (!key.empty()) text += (text.empty() ? "" : ", ") + key;
    return text.empty() ? problem : text + ": " + problem;
  }
  std::string where_;
  std::string key_;
};

}  // namespace quillo
