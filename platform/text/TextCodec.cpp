#include "platform/text/TextCodec.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillo {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters are not thread-safe, so each thread keeps its own.
UConverter* Gbk() {
  thread_local ConverterPtr conv = [] {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("windows-936", &err));
    if (U_FAILURE(err)) throw std::runtime_error("GBK converter unavailable");
    ucnv_setSubstChars(c.get(), "?", 1, &err);
    return c;
  }();
  return conv.get();
}

UConverter* Utf8() {
  thread_local ConverterPtr conv = [] {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("UTF-8", &err));
    if (U_FAILURE(err)) throw std::runtime_error("UTF-8 converter unavailable");
    return c;
  }();
  return conv.get();
}

// Two steps through UTF-16 with the thread's own converters (cheap to reuse).
std::string Convert(UConverter* to, UConverter* from, std::string_view in) {
  if (in.empty()) return {};
  UErrorCode err = U_ZERO_ERROR;
  std::u16string wide(in.size() + 1, u'\0');
  ucnv_resetToUnicode(from);
  int32_t wn = ucnv_toUChars(from, wide.data(), static_cast<int32_t>(wide.size()), in.data(),
                             static_cast<int32_t>(in.size()), &err);
  if (U_FAILURE(err)) throw std::runtime_error("text conversion failed");
  std::string out(static_cast<std::size_t>(wn) * 3 + 1, '\0');
  err = U_ZERO_ERROR;
  ucnv_resetFromUnicode(to);
  int32_t n = ucnv_fromUChars(to, out.data(), static_cast<int32_t>(out.size()), wide.data(), wn,
                              &err);
  if (U_FAILURE(err)) throw std::runtime_error("text conversion failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// GBK's double-byte characters (lead 0x81..0xFE, trail 0x40..0xFE) in
// UTF-8, each pair converted alone by the converter once, at first use.
// The converter is stateless, so a pair it maps to one character on its own
// maps to it anywhere; a pair it does not (no character, a substitution)
// has length 0 and sends the whole text through the converter.
struct GbkPair {
  char Bytes[3];
  uint8_t Length;
};
constexpr int kTrails = 0xFE - 0x40 + 1;

const std::vector<GbkPair>& GbkPairs() {
  static const std::vector<GbkPair> pairs = [] {
    std::vector<GbkPair> table(std::size_t(0xFE - 0x81 + 1) * kTrails, GbkPair{{0, 0, 0}, 0});
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const char pair[2] = {char(lead), char(trail)};
        std::string utf8;
        try {
          utf8 = Convert(Utf8(), Gbk(), std::string_view(pair, 2));
        } catch (const std::exception&) {
          continue;
        }
        // One character of two or three bytes, not the substitute.
        if (utf8.size() < 2 || utf8.size() > 3 || utf8 == "\xEF\xBF\xBD") continue;
        const auto first = static_cast<unsigned char>(utf8[0]);
        if (utf8.size() != ((first & 0xE0) == 0xC0 ? 2u : (first & 0xF0) == 0xE0 ? 3u : 0u)) continue;
        GbkPair& entry = table[std::size_t(lead - 0x81) * kTrails + std::size_t(trail - 0x40)];
        std::memcpy(entry.Bytes, utf8.data(), utf8.size());
        entry.Length = uint8_t(utf8.size());
      }
    return table;
  }();
  return pairs;
}

}  // namespace

std::string GbkToUtf8ThroughConverter(std::string_view gbk) { return Convert(Utf8(), Gbk(), gbk); }

std::string GbkToUtf8(std::string_view gbk) {
  // Plain ASCII needs no conversion; most keys and markers are ASCII.
  bool ascii = true;
  for (unsigned char c : gbk) {
    if (c >= 0x80) { ascii = false; break; }
  }
  if (ascii) return std::string(gbk);
  // Texts of ASCII and mapped pairs (names, addresses) from the table.
  const std::vector<GbkPair>& pairs = GbkPairs();
  // A byte gives one byte, a pair at most three: the text is written in
  // place and cut to its length once.
  std::string out(gbk.size() * 3 / 2 + 1, '\0');
  char* at = out.data();
  for (std::size_t i = 0; i < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) {
      *at++ = char(lead);
      ++i;
      continue;
    }
    const auto trail = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0;
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return GbkToUtf8ThroughConverter(gbk);
    const GbkPair& entry = pairs[std::size_t(lead - 0x81) * kTrails + std::size_t(trail - 0x40)];
    if (entry.Length == 0) return GbkToUtf8ThroughConverter(gbk);
    std::memcpy(at, entry.Bytes, sizeof entry.Bytes);  // room for three is there
    at += entry.Length;
    i += 2;
  }
  out.resize(std::size_t(at - out.data()));
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) {
    if (c >= 0x80) { ascii = false; break; }
  }
  if (ascii) return std::string(utf8);
  return Convert(Gbk(), Utf8(), utf8);
}

std::size_t GbkBoundary(std::string_view gbk, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    std::size_t len = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    if (i + len > maxBytes) break;
    i += len;
  }
  return i;
}

std::string Utf8ToGbkLimited(std::string_view utf8, std::size_t maxBytes) {
  std::string gbk = Utf8ToGbk(utf8);
  gbk.resize(GbkBoundary(gbk, maxBytes));
  return gbk;
}

}  // namespace quillo
