#pragma once
// A fixture STO service on 127.0.0.1 (the courier fixture under "/sto/"),
// plus the service's own reader of the single-quoted order list.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CourierFixtureService.h"

namespace quillo::testing {

class STOFixtureService : public CourierFixtureService {
 public:
  STOFixtureService() : CourierFixtureService(R"(/sto/.*)") {}
  std::string BaseUrl() const { return Url("/sto/"); }
};

// Reads "[{'key':'value',...}]" as the service does: "\" escapes the next
// character. Throws std::runtime_error when the text is not of that form.
inline std::vector<std::pair<std::string, std::string>> ReadSingleQuotedOrderList(
    const std::string& text) {
  std::size_t p = 0;
  auto expect = [&](char c) {
    if (p >= text.size() || text[p] != c) {
      throw std::runtime_error("order list: '" + std::string(1, c) + "' expected at " +
                               std::to_string(p));
    }
    ++p;
  };
  auto quoted = [&] {
    expect('\'');
    std::string out;
    while (p < text.size() && text[p] != '\'') {
      if (text[p] == '\\') ++p;
      if (p < text.size()) out += text[p++];
    }
    expect('\'');
    return out;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  expect('[');
  expect('{');
  do {
    std::string key = quoted();
    expect(':');
    pairs.emplace_back(std::move(key), quoted());
  } while (p < text.size() && text[p] == ',' && ++p);
  expect('}');
  expect(']');
  if (p != text.size()) throw std::runtime_error("order list: text after the list");
  return pairs;
}

}  // namespace quillo::testing
