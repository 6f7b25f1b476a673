/*
 * Converts between GBK and UTF-8 through UTF-16, using one pair of ICU converters per thread.
 * These are opened on first use and closed when the thread ends. Pure ASCII input is copied
 * without touching ICU. GbkBoundary and Utf8ToGbkLimited cut GBK text to a byte limit without
 * splitting a two-byte character.
 */
#include "platform/TextCodec.h"

#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>

namespace quillo {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters are not thread-safe, so each thread keeps its own.
UConverter* Gbk() {
  // Opened once per thread on first call; a failure to open throws from that first call.
  thread_local ConverterPtr conv = [] {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("windows-936", &err));
    if (U_FAILURE(err)) throw std::runtime_error("GBK converter unavailable");
    // Characters GBK cannot hold are written as "?" when converting from Unicode.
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
  // No input byte of GBK or UTF-8 yields more than one UTF-16 unit, so in.size() units always
  // suffice. The extra unit leaves room for the terminator.
  std::u16string wide(in.size() + 1, u'\0');
  // Clears state a previous, possibly failed, conversion left in the reused converter.
  ucnv_resetToUnicode(from);
  int32_t wn = ucnv_toUChars(from, wide.data(), static_cast<int32_t>(wide.size()), in.data(),
                             static_cast<int32_t>(in.size()), &err);
  if (U_FAILURE(err)) throw std::runtime_error("text conversion failed");
  // Each UTF-16 unit becomes at most 3 UTF-8 bytes or 2 GBK bytes; a surrogate pair, two units,
  // becomes 4. Three bytes per unit covers every case.
  std::string out(static_cast<std::size_t>(wn) * 3 + 1, '\0');
  err = U_ZERO_ERROR;
  ucnv_resetFromUnicode(to);
  int32_t n = ucnv_fromUChars(to, out.data(), static_cast<int32_t>(out.size()), wide.data(), wn,
                              &err);
  if (U_FAILURE(err)) throw std::runtime_error("text conversion failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  // Plain ASCII needs no conversion; most keys and markers are ASCII.
  bool ascii = true;
  for (unsigned char c : gbk) {
    if (c >= 0x80) { ascii = false; break; }
  }
  if (ascii) return std::string(gbk);
  return Convert(Utf8(), Gbk(), gbk);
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
    // A byte of 0x81 or more starts a two-byte character unless it is the last byte. The loop
    // stops before a character that would cross maxBytes. Example: "A" then a two-byte character
    // with maxBytes 2: i reaches 1, 1+2 > 2, so the result is 1.
    std::size_t len = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    if (i + len > maxBytes) break;
    i += len;
  }
  return i;
}

std::string Utf8ToGbkLimited(std::string_view utf8, std::size_t maxBytes) {
  std::string gbk = Utf8ToGbk(utf8);
  // Truncates at the boundary, so the result is at most maxBytes and ends on a whole character.
  gbk.resize(GbkBoundary(gbk, maxBytes));
  return gbk;
}

}  // namespace quillo
