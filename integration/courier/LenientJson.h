#pragma once
// The lenient JSON reader of the courier replies: strings in single or
// double quotes, and text after the first complete value ignored. Values are
// read as text or as a flag the way the services' replies are meant:
// - AsText: a string as it stands, a number as its text, true/false as
//   "true"/"false", an object or array as its JSON text, null as empty.
// - AsFlag: true, a non-zero number, an object, an array, a non-empty string
//   are true; false, zero, null, an empty string and the strings "false"
//   (any case) and "0" are false.
// Anything else raises ELenientJsonError: a text that is no JSON, nesting
// deeper than kMaxJsonDepth, a text longer than kMaxJsonBytes, a missing key.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo {

inline constexpr std::size_t kMaxJsonBytes = 16u << 20;
inline constexpr int kMaxJsonDepth = 64;

class ELenientJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLenientJson {
 public:
  enum class TKind { Null, False, True, Number, String, Array, Object };

  static TLenientJson Parse(std::string_view text);

  TKind Kind() const { return kind_; }
  bool Has(std::string_view key) const;
  // The member of an object (the last of equal keys); raises when this is no
  // object or has no such member.
  const TLenientJson& operator[](std::string_view key) const;
  const std::vector<TLenientJson>& Items() const { return items_; }  // of an array

  std::string AsText() const;
  bool AsFlag() const;

 private:
  friend class TLenientJsonParser;
  void WriteJson(std::string& out) const;

  TKind kind_ = TKind::Null;
  std::string text_;  // a string's value or a number's text
  std::vector<TLenientJson> items_;
  std::vector<std::pair<std::string, TLenientJson>> members_;
};

}  // namespace quillo
