/*
 * Text helpers over the platform's blank trimming, float parsing and GBK conversion, plus
 * substring removal and a GBK byte cut that returns UTF-8.
 */
#include "core/text/TextHelpers.h"

#include "platform/text/NumberText.h"
#include "platform/text/TextBlanks.h"
#include "platform/text/TextCodec.h"

namespace quillo {

std::string Trim(std::string_view text) { return std::string(TrimBlanks(text)); }

std::string RemoveAll(std::string_view text, std::string_view what) {
  if (what.empty()) return std::string(text);
  std::string out;
  for (size_t pos = 0;;) {
    size_t hit = text.find(what, pos);
    // Once no hit remains, hit - pos is huge and substr clamps it, so the rest of the text is
    // appended before the loop ends.
    out.append(text.substr(pos, hit - pos));
    if (hit == std::string_view::npos) break;
    pos = hit + what.size();
  }
  return out;
}

double NumberOf(std::string_view text) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : 0;
}

std::string CutToGbkBytes(std::string_view text, size_t maxBytes) {
  const std::string gbk = Utf8ToGbk(text);
  // Text that already fits comes back as given, without a GBK round trip.
  if (gbk.size() <= maxBytes) return std::string(text);
  // Count the characters that fit, then take as many from the UTF-8 text
  // (each character is one GBK character, unencodable ones a "?").
  const std::string kept = GbkToUtf8(std::string_view(gbk).substr(0, GbkBoundary(gbk, maxBytes)));
  size_t chars = 0;
  for (unsigned char c : kept) chars += (c & 0xC0) != 0x80;
  size_t pos = 0;
  // Stops on the lead byte of character chars + 1: with chars 2 and "中文A", pos ends at 6 and "中文"
  // is kept.
  for (size_t seen = 0; pos < text.size(); ++pos) {
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) continue;
    if (seen++ == chars) break;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace quillo
