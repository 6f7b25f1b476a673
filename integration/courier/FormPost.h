#pragma once
// The form of a courier request, as lines "name=value", and the body posted
// from it. Either named values are added one after the other (an empty value
// adds nothing, so that field is absent from the post), or one complete,
// already encoded body is set as the only line.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TFormPost {
 public:
  // Adds "name=value" unless the value is empty. Values are the program's
  // UTF-8 text, which is what the services receive.
  void Add(std::string_view name, std::string_view value);
  // The whole body as the only line, sent as it stands.
  void SetLine(std::string line);

  // The body: one line is that line; two or more are joined by "&" with one
  // more "&" after the last. forceEncode percent-encodes every added value
  // byte by byte (FormEncodeValue); names and a set line are not encoded.
  // Characters below code 33 at both ends are removed.
  std::string Body(bool forceEncode) const;

  bool Empty() const { return lines_.empty(); }

 private:
  struct Line {
    std::string name;
    std::string value;
    bool whole = false;  // a line set by SetLine
  };
  std::vector<Line> lines_;
};

}  // namespace quillo
