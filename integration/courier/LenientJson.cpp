/*
 * Parses courier replies into a TLenientJson tree with a recursive reader, then turns parsed
 * values back into text or a flag. Parse checks the size, then Value reads exactly one value,
 * recursing for members and items with the depth one higher; nothing after that value is read.
 * Every error throws ELenientJsonError carrying the offset where reading stopped. Has, operator[],
 * AsText and AsFlag work on the finished tree, and AsText writes objects and arrays back out
 * through WriteJson.
 */
#include "integration/courier/LenientJson.h"

#include "integration/courier/CourierEncoding.h"


namespace quillo {

class TLenientJsonParser {
 public:
  explicit TLenientJsonParser(std::string_view text) : text_(text) {}

  // The first non-blank character chooses the kind. depth counts the containers around this value,
  // so the top value is 0 and a value inside 64 nested containers fails.
  TLenientJson Value(int depth) {
    if (depth >= kMaxJsonDepth) Fail("nesting too deep");
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("value expected");
    const char c = text_[pos_];
    TLenientJson v;
    if (c == '{') {
      v.kind_ = TLenientJson::TKind::Object;
      ++pos_;
      // Take skips blanks itself, so "{ }" is an empty object; a comma before "}" fails, because
      // the loop then demands another member name.
      if (!Take('}')) {
        do {
          SkipBlanks();
          // Member names may use either quote, but bare names are refused.
          if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
            Fail("member name expected");
          }
          std::string key = String();
          SkipBlanks();
          if (!Take(':')) Fail("\":\" expected");
          // Duplicate keys are all kept in order; operator[] later picks the last of them.
          v.members_.emplace_back(std::move(key), Value(depth + 1));
          SkipBlanks();
        } while (Take(','));
        if (!Take('}')) Fail("\"}\" expected");
      }
    } else if (c == '[') {
      v.kind_ = TLenientJson::TKind::Array;
      ++pos_;
      SkipBlanks();
      if (!Take(']')) {
        do {
          v.items_.push_back(Value(depth + 1));
          SkipBlanks();
        } while (Take(','));
        if (!Take(']')) Fail("\"]\" expected");
      }
    } else if (c == '"' || c == '\'') {
      v.kind_ = TLenientJson::TKind::String;
      v.text_ = String();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind_ = TLenientJson::TKind::Number;
      v.text_ = Number();
    } else if (Word("true")) {
      v.kind_ = TLenientJson::TKind::True;
    } else if (Word("false")) {
      v.kind_ = TLenientJson::TKind::False;
    } else if (Word("null")) {
      v.kind_ = TLenientJson::TKind::Null;
    } else {
      Fail("value expected");
    }
    return v;
  }

 private:
  // The offset is pos_ at the moment of failure, counted in bytes from the start of the text.
  [[noreturn]] void Fail(const char* what) const {
    throw ELenientJsonError(std::string("Invalid JSON at ") + std::to_string(pos_) + ": " + what);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }

  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool Word(std::string_view word) {
    // substr clips at the end of the text, so a word cut short by the end simply does not match.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string Number() {
    const std::size_t start = pos_;
    auto digits = [this] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    // Sign, integer digits, an optional fraction and an optional exponent; each digit run needs at
    // least one digit, so "-", "1." and "1e" fail.
    if (text_[pos_] == '-') ++pos_;
    if (!digits()) Fail("digit expected");
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) Fail("digit expected");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) Fail("digit expected");
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  unsigned Hex4() {
    // Room for all four digits is checked first; e.g. "00e9" gives 0xE9.
    if (pos_ + 4 > text_.size()) Fail("four hexadecimal digits expected");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else Fail("hexadecimal digit expected");
    }
    return v;
  }

  // Writes a code point as one to four UTF-8 bytes; e.g. 0xE9 becomes C3 A9 and 0x1F600 becomes F0
  // 9F 98 80.
  static void PutUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // A string in the quote it starts with; escapes as in JSON, plus \'.
  std::string String() {
    // The opening quote decides the closing one, so the other quote may stand unescaped inside, as
    // in 'say "hi"'.
    const char quote = text_[pos_++];
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == quote) return out;
      if (c != '\\') {
        // Unescaped bytes, control characters included, are copied as they are.
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': case '\'': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const std::size_t back = pos_;
            pos_ += 2;
            const unsigned low = Hex4();
            if (low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = back;
            }
          }
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
          PutUtf8(out, cp);
          break;
        }
        default:
          Fail("unknown escape");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

TLenientJson TLenientJson::Parse(std::string_view text) {
  // The size is checked before any parsing, and only one value is read, so text after it, such as
  // a trailing "]", is ignored.
  if (text.size() > kMaxJsonBytes) throw ELenientJsonError("JSON text too long");
  return TLenientJsonParser(text).Value(0);
}

// On a non-object members_ is empty, so Has gives false where operator[] would throw.
bool TLenientJson::Has(std::string_view key) const {
  for (const auto& member : members_) {
    if (member.first == key) return true;
  }
  return false;
}

const TLenientJson& TLenientJson::operator[](std::string_view key) const {
  if (kind_ != TKind::Object) throw ELenientJsonError("Not a JSON object: no member " + std::string(key));
  // Searching from the back makes the last of duplicate keys win.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  throw ELenientJsonError("JSON member missing: " + std::string(key));
}

// Strings and member names are quoted again with JsonQuoted, so values read in single quotes come
// out in double quotes; numbers keep their original text.
void TLenientJson::WriteJson(std::string& out) const {
  switch (kind_) {
    case TKind::Null: out += "null"; break;
    case TKind::False: out += "false"; break;
    case TKind::True: out += "true"; break;
    case TKind::Number: out += text_; break;
    case TKind::String: out += JsonQuoted(text_); break;
    case TKind::Array:
      out += '[';
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ',';
        items_[i].WriteJson(out);
      }
      out += ']';
      break;
    case TKind::Object:
      out += '{';
      for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i) out += ',';
        out += JsonQuoted(members_[i].first);
        out += ':';
        members_[i].second.WriteJson(out);
      }
      out += '}';
      break;
  }
}

std::string TLenientJson::AsText() const {
  switch (kind_) {
    // Null and an empty string both give "", so a caller cannot tell them apart from the text
    // alone.
    case TKind::Null: return {};
    case TKind::False: return "false";
    case TKind::True: return "true";
    case TKind::Number:
    case TKind::String: return text_;
    default: {
      std::string out;
      WriteJson(out);
      return out;
    }
  }
}

bool TLenientJson::AsFlag() const {
  switch (kind_) {
    case TKind::Null:
    case TKind::False: return false;
    // Only the mantissa counts: "0.00" and "0e5" are false, while "0.5" and "-2" are true.
    case TKind::Number:  // non-zero when a digit of the mantissa is (no locale involved)
      for (char c : text_) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
      }
      return false;
    case TKind::String: {
      if (text_.empty() || text_ == "0") return false;
      if (text_.size() != 5) return true;
      static constexpr char kFalse[] = "false";
      for (std::size_t i = 0; i < 5; ++i) {
        // OR-ing with 0x20 lowercases ASCII letters, so "False" and "FALSE" both match "false".
        if ((text_[i] | 0x20) != kFalse[i]) return true;
      }
      return false;
    }
    // Objects and arrays are true even when they are empty.
    default: return true;
  }
}

}  // namespace quillo
