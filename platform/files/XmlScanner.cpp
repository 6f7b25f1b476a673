/*
 * Pulls XML tokens from input read in blocks. Next looks at the buffered bytes for text, CDATA, a
 * processing instruction, a comment or a tag, fills Name, SelfClosing, Attribute and Text for the
 * caller, and moves pos_ past the token. Have and Find grow the buffer through read_ after
 * dropping the bytes before pos_, so an offset or view into buffer_ holds only until the next
 * read. open_ keeps the raw names of open elements: each end tag must match the innermost one, and
 * reaching the end with any still open is an error. DecodeXmlText turns entity and character
 * references in texts and attribute values into UTF-8.
 */
#include "platform/files/XmlScanner.h"

#include <cstdint>

namespace quillo {
namespace {

// Keeps what follows the first colon, so "x:row" gives "row", and a name with no colon stays
// whole.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void AppendUtf8(std::string& out, std::uint32_t code) {
  // Code point zero, values past U+10FFFF and surrogate halves cannot be written as valid UTF-8,
  // so each becomes U+FFFD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) code = 0xFFFD;
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    // Two-byte form for U+0080 to U+07FF; e.g. U+00E9 (233) gives 0xC0|3 = 0xC3 and 0x80|0x29 =
    // 0xA9.
    out += char(0xC0 | code >> 6), out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | code >> 12), out += char(0x80 | (code >> 6 & 0x3F)), out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | code >> 18), out += char(0x80 | (code >> 12 & 0x3F)), out += char(0x80 | (code >> 6 & 0x3F)),
        out += char(0x80 | (code & 0x3F));
  }
}

// The character of "#65" or "#x41"; false when it is no number.
bool NumericReference(std::string_view body, std::uint32_t& code) {
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  std::string_view digits = body.substr(hex ? 2 : 1);
  // At most eight digits keep the value within 32 bits: "FFFFFFFF" and "99999999" both fit, and
  // AppendUtf8 replaces anything past U+10FFFF.
  if (digits.empty() || digits.size() > 8) return false;
  code = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    code = code * (hex ? 16 : 10) + std::uint32_t(d);
  }
  return true;
}

}  // namespace

std::string DecodeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    // Only a ';' within twelve bytes of the '&' ends a reference. A farther or missing one leaves
    // body empty, which matches no branch, so the '&' is copied as written. For "&amp;x" body is
    // "amp" and i jumps to the ';'.
    const std::size_t semi = text.find(';', i);
    const std::string_view body =
        semi == std::string_view::npos || semi - i > 12 ? std::string_view() : text.substr(i + 1, semi - i - 1);
    std::uint32_t code = 0;
    if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "amp") out += '&';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    else if (NumericReference(body, code)) AppendUtf8(out, code);
    else {
      // An unknown reference such as "&nbsp;" is kept as written: only the '&' is copied here, and
      // the loop then copies the rest as plain bytes.
      out += '&';
      continue;
    }
    i = semi;
  }
  return out;
}

bool TXmlScanner::Have(std::size_t count) {
  // Loops because a read may deliver fewer bytes than needed; each pass adds at most one block.
  while (buffer_.size() - pos_ < count) {
    if (ended_) return false;
    // Raised only when more input is needed while the unread bytes already exceed tokenLimit_, so
    // one token can never grow the buffer without bound.
    if (buffer_.size() - pos_ > tokenLimit_) throw EXmlScanError("an XML token is too long");
    // What was handed out is dropped before the buffer grows.
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t old = buffer_.size();
    // Grows the string by a full block, lets read_ fill it in place, then shrinks it to what was
    // delivered; a zero-byte read marks the end for good.
    buffer_.resize(old + kBlockSize);
    const std::size_t got = read_(buffer_.data() + old, kBlockSize);
    buffer_.resize(old + got);
    if (got == 0) ended_ = true;
  }
  return true;
}

std::size_t TXmlScanner::Find(std::string_view needle, std::size_t from) {
  for (;;) {
    const std::size_t at = buffer_.find(needle, pos_ + from);
    if (at != std::string::npos) return at;
    // Only the bytes after the last possible partial match need a second look.
    const std::size_t seen = buffer_.size() - pos_;
    // With needle "-->" and 10 bytes seen from pos_, from becomes 8, so a "--" split across the
    // old end is still found once more bytes arrive. from stays relative to pos_, which Have may
    // reset to 0 while compacting.
    from = seen >= needle.size() ? seen - needle.size() + 1 : 0;
    // Have(seen + 1) forces at least one new byte; at the end of the input the needle can no
    // longer appear.
    if (!Have(seen + 1)) throw EXmlScanError("the XML ends inside a tag or section");
  }
}

void TXmlScanner::ParseStartTag(std::string_view tag) {
  // tag: the text between "<" and ">".
  attributes_.clear();
  // For "br/" the slash is dropped before the name and attributes are read.
  selfClosing_ = !tag.empty() && tag.back() == '/';
  if (selfClosing_) tag.remove_suffix(1);
  std::size_t i = 0;
  while (i < tag.size() && !IsBlank(tag[i])) ++i;
  name_ = LocalName(tag.substr(0, i));
  // The check runs on the local name, so "x:" with nothing after the colon also fails here.
  if (name_.empty() || name_.find_first_of("<&\"'=") != std::string::npos)
    throw EXmlScanError("a tag without a proper name");
  while (i < tag.size()) {
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size()) break;
    const std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !IsBlank(tag[i])) ++i;
    const std::string_view name = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') throw EXmlScanError("an attribute without a value");
    ++i;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) throw EXmlScanError("an attribute value without quotes");
    const char quote = tag[i++];
    // The value ends at the first matching quote, so a value in '"' may hold "'" and the other way
    // round.
    const std::size_t close = tag.find(quote, i);
    if (close == std::string_view::npos) throw EXmlScanError("an attribute value is not closed");
    // Prefixes are dropped from attribute names too, so Attribute("id") also finds "r:id".
    // Decoding copies the value out of the buffer.
    attributes_.emplace_back(std::string(LocalName(name)), DecodeXmlText(tag.substr(i, close - i)));
    i = close + 1;
  }
}

std::string_view TXmlScanner::Attribute(std::string_view localName) const {
  // A linear search: with duplicate names, the first one written wins.
  for (const auto& [name, value] : attributes_)
    if (name == localName) return value;
  return {};
}

TXmlScanner::TToken TXmlScanner::Next() {
  for (;;) {
    if (!Have(1)) {
      if (!open_.empty()) throw EXmlScanError("the element " + open_.back() + " is not closed");
      return TToken::End;
    }
    if (buffer_[pos_] != '<') {
      const std::size_t end = buffer_.find('<', pos_);
      if (end == std::string::npos) {
        // Text to the end of what is read so far: read on until its end.
        std::size_t seen = buffer_.size() - pos_;
        while (Have(seen + 1) && buffer_.find('<', pos_ + seen) == std::string::npos) seen = buffer_.size() - pos_;
        const std::size_t stop = buffer_.find('<', pos_);
        const std::size_t length = (stop == std::string::npos ? buffer_.size() : stop) - pos_;
        text_ = DecodeXmlText(std::string_view(buffer_).substr(pos_, length));
        pos_ += length;
      } else {
        text_ = DecodeXmlText(std::string_view(buffer_).substr(pos_, end - pos_));
        pos_ = end;
      }
      return TToken::Text;
    }
    // Nine bytes is the length of "<![CDATA["; near the end fewer may exist, and the substr below
    // then just gives a shorter head.
    Have(9);
    const std::string_view head = std::string_view(buffer_).substr(pos_, 9);
    if (head.starts_with("<?")) {
      pos_ = Find("?>", 2) + 2;
      continue;
    }
    if (head.starts_with("<!--")) {
      pos_ = Find("-->", 4) + 3;
      continue;
    }
    if (head.starts_with("<![CDATA[")) {
      const std::size_t end = Find("]]>", 9);
      // CDATA content is copied as is, with no entity decoding.
      text_ = buffer_.substr(pos_ + 9, end - pos_ - 9);
      pos_ = end + 3;
      return TToken::Text;
    }
    // Any other "<!" construct, such as "<!DOCTYPE", is refused.
    if (head.starts_with("<!")) throw EXmlScanError("a document type declaration is not read");
    // A ">" inside a quoted attribute value is legal: find the tag's end outside quotes.
    std::size_t end = pos_ + 1;
    char quote = 0;
    for (;; ++end) {
      if (end >= buffer_.size()) {
        // Have may compact the buffer and move pos_ to 0, so the scan position is kept as an
        // offset from pos_ and rebuilt afterwards.
        const std::size_t offset = end - pos_;
        if (!Have(offset + 1)) throw EXmlScanError("the XML ends inside a tag");
        end = pos_ + offset;
      }
      const char c = buffer_[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    const std::string_view tag = std::string_view(buffer_).substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (!tag.empty() && tag[0] == '/') {
      std::string_view name = tag.substr(1);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      // open_ holds raw names with their prefix, so "</a:row>" closes only "<a:row>", while Name()
      // then reports "row".
      if (open_.empty() || open_.back() != name) throw EXmlScanError("an end tag closes no open element");
      open_.pop_back();
      name_ = LocalName(name);
      selfClosing_ = false;
      attributes_.clear();
      return TToken::EndTag;
    }
    ParseStartTag(tag);
    if (!selfClosing_) {
      if (open_.size() >= 256) throw EXmlScanError("elements nest too deep");
      std::size_t length = 0;
      while (length < tag.size() && !IsBlank(tag[length])) ++length;
      // The raw name is pushed, not name_, so the end-tag comparison includes any prefix; a
      // self-closing tag is never pushed.
      open_.emplace_back(tag.substr(0, length));
    }
    return TToken::StartTag;
  }
}

}  // namespace quillo
