/*
 * Keeps each order's filter line as it is added and joins the lines only when Text is asked for.
 */
#include "core/orderlist/OrderNumberList.h"

namespace quillo {

void TOrderNumberList::Add(int32_t bh) {
  lines_.push_back((lines_.empty() ? "BH=" : "OR BH=") + std::to_string(bh));
}

std::string TOrderNumberList::Text() const {
  size_t size = 0;
  // Each line plus two bytes for its CR LF, so one allocation holds the whole text.
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace quillo
