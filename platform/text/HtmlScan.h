#pragma once
// A small scanner over HTML text for the fake browser: the elements in
// document order with their attributes, and the inner HTML of one element.
// It reads well-formed fixture markup; it is no parser for pages at large.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct THtmlTag {
  std::string Name;  // lower case
  std::map<std::string, std::string> Attributes;  // names lower case
  std::size_t Begin = 0;       // at "<"
  std::size_t InnerBegin = 0;  // after ">"
  std::size_t InnerEnd = 0;    // at the matching end tag ("" for void elements)
};

std::vector<THtmlTag> ScanHtmlTags(std::string_view html);
// Text of the inner HTML with the tags removed.
std::string HtmlInnerText(std::string_view innerHtml);

}  // namespace quillo
