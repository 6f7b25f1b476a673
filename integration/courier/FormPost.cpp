/*
 * Collects the fields of a courier request and joins them into the posted body, encoding added
 * values only when the caller asks.
 */
#include "integration/courier/FormPost.h"

#include "core/text/TextHelpers.h"
#include "integration/courier/CourierEncoding.h"

namespace quillo {

void TFormPost::Add(std::string_view name, std::string_view value) {
  // An empty value leaves the field out entirely rather than sending "name=".
  if (value.empty()) return;
  lines_.push_back({std::string(name), std::string(value), false});
}

void TFormPost::SetLine(std::string line) {
  lines_.clear();
  lines_.push_back({{}, std::move(line), true});
}

std::string TFormPost::Body(bool forceEncode) const {
  std::string body;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.whole) {
      body += line.value;
    } else {
      body += line.name + "=" + (forceEncode ? FormEncodeValue(line.value) : line.value);
    }
    // The "&" follows every line once there are two or more, so a and b give "a=1&b=2&", while one
    // line gets none.
    if (lines_.size() > 1) body += '&';
  }
  return Trim(body);
}

}  // namespace quillo
