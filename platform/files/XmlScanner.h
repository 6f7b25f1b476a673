#pragma once
// A small pull reader of XML for parts too big to hold as a document tree
// (a workbook's sheets and shared strings): it reads its input in blocks
// through a callback and hands out one tag or text at a time, keeping only
// the block and the token at hand. Names come without their prefix;
// attribute values and texts with the five named entities and numeric
// character references decoded. Processing instructions and comments are
// passed over; a document type declaration is refused (no entity of the
// input is ever expanded). A tag or text longer than the token limit, an
// end tag that closes no open element, an element left open at the end, or
// another broken construct raises EXmlScanError.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo {

class EXmlScanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TXmlScanner {
 public:
  // Fills up to capacity bytes into buffer; 0 at the end of the input.
  using TRead = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  enum class TToken { StartTag, EndTag, Text, End };
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kDefaultTokenLimit = 4u << 20;

  explicit TXmlScanner(TRead read, std::size_t tokenLimit = kDefaultTokenLimit)
      : read_(std::move(read)), tokenLimit_(tokenLimit) {}

  TToken Next();
  // The tag's local name (StartTag, EndTag).
  std::string_view Name() const { return name_; }
  // A start tag that closes itself ("<c r="A1"/>"): no EndTag follows.
  bool SelfClosing() const { return selfClosing_; }
  // The value of the start tag's attribute of that local name; empty when absent.
  std::string_view Attribute(std::string_view localName) const;
  // The text (Text): character data or a CDATA section.
  const std::string& Text() const { return text_; }

 private:
  // Makes sure count bytes from pos_ are in the buffer; false at the end.
  bool Have(std::size_t count);
  // The offset of needle at or after pos_ + from, reading more as needed.
  std::size_t Find(std::string_view needle, std::size_t from);
  void ParseStartTag(std::string_view tag);

  TRead read_;
  std::size_t tokenLimit_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  std::string name_, text_;
  bool selfClosing_ = false;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::string> open_;  // names of the elements open, outermost first
};

// The five named entities and numeric references of text decoded; an
// unknown one is kept as written.
std::string DecodeXmlText(std::string_view text);

}  // namespace quillo
