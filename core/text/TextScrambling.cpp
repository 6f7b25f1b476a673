#include "core/text/TextScrambling.h"

#include <exception>
#include <random>

#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// An empty key stands for the built-in key, but only its first character is
// ever used: the key length is taken before the substitution, so the key
// index never moves past 1. Stored values depend on this.
constexpr std::string_view kDefaultKey = "Vudod Izude";

struct KeyWalk {
  explicit KeyWalk(std::string_view key)
      : key_(key.empty() ? kDefaultKey : key), length_(key.size()) {}
  std::uint8_t Next() {
    index_ = index_ < length_ ? index_ + 1 : 1;
    return static_cast<std::uint8_t>(key_[index_ - 1]);
  }
  std::string_view key_;
  std::size_t length_;
  std::size_t index_ = 0;
};

std::uint8_t SystemRandomByte() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return static_cast<std::uint8_t>(rng() & 0xFF);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

}  // namespace

std::string ScrambleBytes(std::string_view plain, std::string_view key,
                          const ScrambleRandom& random) {
  if (plain.empty()) return {};
  KeyWalk walk(key);
  unsigned a = random ? random() : SystemRandomByte();
  std::string out;
  out.reserve(2 + 2 * plain.size());
  AppendHex(out, a);
  for (unsigned char b : plain) {
    a = (a + b) % 255;
    a ^= walk.Next();
    AppendHex(out, a);
  }
  return out;
}

std::string UnscrambleBytes(std::string_view scrambled, std::string_view key) {
  // Only 2 + 2n digits with n >= 1 is a scrambled text.
  if (scrambled.size() < 4 || scrambled.size() % 2 != 0) return {};
  auto pair = [&](std::size_t at) {
    int hi = HexDigit(scrambled[at]), lo = HexDigit(scrambled[at + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
  };
  int a = pair(0);
  if (a < 0) return {};
  KeyWalk walk(key);
  std::string plain;
  plain.reserve(scrambled.size() / 2 - 1);
  for (std::size_t p = 2; p < scrambled.size(); p += 2) {
    int v = pair(p);
    if (v < 0) return {};
    int c = v ^ walk.Next();
    plain += static_cast<char>(a < c ? c - a : c - a + 255);
    a = v;
  }
  return plain;
}

// Callers store whatever comes back, so any failure is an empty result.
std::string EncryptText(std::string_view text, std::string_view key, const ScrambleRandom& random) {
  try {
    return ScrambleBytes(Utf8ToGbk(text), Utf8ToGbk(key), random);
  } catch (const std::exception&) {
    return {};
  }
}

std::string DecryptText(std::string_view text, std::string_view key) {
  try {
    return GbkToUtf8(UnscrambleBytes(text, Utf8ToGbk(key)));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace quillo
