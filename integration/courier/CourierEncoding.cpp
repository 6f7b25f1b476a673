/*
 * Byte-wise escapers for the courier request formats, each one pass building a new string.
 * PercentEncode is the shared core of the two form encodings, which differ only in the extra
 * characters they leave unescaped.
 */
#include "integration/courier/CourierEncoding.h"

#include <algorithm>
#include <stdexcept>

namespace quillo {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Example: with kept empty, "a b/é" in UTF-8 gives "a+b%2F%C3%A9"; the blank test comes first, so
// a blank becomes "+" even if kept lists it.
std::string PercentEncode(std::string_view bytes, std::string_view kept) {
  std::string out;
  // At most three output bytes per input byte.
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if (c == ' ') {
      out += '+';
    } else if (IsAsciiAlnum(c) || kept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble first, as uppercase hex.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string FormEncodeValue(std::string_view bytes) { return PercentEncode(bytes, {}); }

std::string UrlEncodeValue(std::string_view bytes) { return PercentEncode(bytes, "*@._-$!'()"); }

std::string EscapeFormDelimiters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "%26"; break;
      case '=': out += "%3D"; break;
      // Escaping "%" keeps an existing "%XX" in the text from being read as an escape by the
      // receiver.
      case '%': out += "%25"; break;
      case '+': out += "%2B"; break;
      default: out += c;
    }
  }
  return out;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      case '\t':
      case '\n': out += c; break;
      default:
        // Other bytes below 32 are dropped; bytes 128 and up pass, so multibyte text is untouched.
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
  }
  return out;
}

std::string EscapeSingleQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 32) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + '"';
}

std::string Base64Lines76(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t lineLength = 0;
  auto put = [&](char c) {
    out += c;
    // The count runs over output characters, "=" fill included, and carries across groups.
    if (++lineLength == 76) {
      out += "\r\n";
      lineLength = 0;
    }
  };
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // n is below 3 only in the last group; the missing bytes stay zero in v and their places
    // become "=". Example: "M" (0x4D) gives v = 0x4D0000 and the output "TQ==".
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    put(n > 2 ? kAlphabet[v & 63] : '=');
  }
  return out;
}

}  // namespace quillo
