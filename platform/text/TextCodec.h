#pragma once
// GBK (code page 936) <-> UTF-8. Text is UTF-8 inside the program; GBK only
// where bytes enter or leave it (database records, INI files, archives, ...).
#include <cstddef>
#include <string>
#include <string_view>

namespace quillo {

// Bytes that are not valid GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// The same, every text through the ICU converter (GbkToUtf8 takes most
// texts from a table made by it); for comparisons in tests.
std::string GbkToUtf8ThroughConverter(std::string_view gbk);

// Characters GBK cannot hold become "?".
std::string Utf8ToGbk(std::string_view utf8);

// Utf8ToGbk cut to at most maxBytes without splitting a double-byte character.
std::string Utf8ToGbkLimited(std::string_view utf8, std::size_t maxBytes);

// Longest prefix of GBK bytes not longer than maxBytes that ends on a character boundary.
std::size_t GbkBoundary(std::string_view gbk, std::size_t maxBytes);

}  // namespace quillo
