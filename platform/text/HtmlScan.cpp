/*
 * Scans HTML text with string searches rather than building a tree. ScanHtmlTags walks the start
 * tags in document order and reads each lower-cased name and its attributes. For elements that are
 * neither void nor self-closed, it calls FindEnd to find the matching end tag by counting nested
 * tags of the same name. The scan resumes just after each start tag's '>', so elements nested
 * inside others are reported as well. HtmlInnerText strips tags from the slice between InnerBegin
 * and InnerEnd.
 */
#include "platform/text/HtmlScan.h"

#include <cctype>

namespace quillo {
namespace {

bool IsVoid(const std::string& name) {
  static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                      "link", "meta", "param", "source", "track", "wbr"};
  for (const char* v : kVoid)
    if (name == v) return true;
  return false;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

bool IsNameChar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == ':';
}

// The position after the end tag matching an element opened before from,
// or npos; sets innerEnd to the end tag's "<".
std::size_t FindEnd(std::string_view html, const std::string& name, std::size_t from, std::size_t& innerEnd) {
  // depth counts open elements of this name. A start tag ending in "/>" leaves depth unchanged,
  // and only an end tag that brings it to 0 returns.
  int depth = 1;
  std::size_t pos = from;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    const bool closing = pos + 1 < html.size() && html[pos + 1] == '/';
    std::size_t n = pos + (closing ? 2 : 1);
    std::size_t e = n;
    while (e < html.size() && IsNameChar(html[e])) ++e;
    // The whole tag name must match, so "<divx>" does not count for "div"; any other tag is
    // stepped over past its name.
    if (e > n && Lower(html.substr(n, e - n)) == name) {
      const std::size_t close = html.find('>', e);
      if (close == std::string_view::npos) return std::string_view::npos;
      if (closing) {
        if (--depth == 0) {
          innerEnd = pos;
          return close + 1;
        }
      } else if (html[close - 1] != '/') {
        ++depth;
      }
      pos = close + 1;
    } else {
      pos = e;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<THtmlTag> ScanHtmlTags(std::string_view html) {
  std::vector<THtmlTag> tags;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    std::size_t n = pos + 1;
    // End tags, "<!DOCTYPE" and any '<' not followed by a letter are passed one character at a
    // time. Comments are skipped whole, or to the end of the text when "-->" is missing.
    if (n >= html.size() || !std::isalpha(static_cast<unsigned char>(html[n]))) {
      if (html.substr(pos, 4) == "<!--") {
        const std::size_t end = html.find("-->", pos);
        pos = end == std::string_view::npos ? html.size() : end + 3;
      } else {
        ++pos;
      }
      continue;
    }
    THtmlTag tag;
    tag.Begin = pos;
    std::size_t e = n;
    while (e < html.size() && IsNameChar(html[e])) ++e;
    tag.Name = Lower(html.substr(n, e - n));
    // Attributes up to ">", values quoted with " or ' or bare.
    std::size_t i = e;
    bool selfClosed = false;
    while (i < html.size() && html[i] != '>') {
      if (std::isspace(static_cast<unsigned char>(html[i]))) {
        ++i;
        continue;
      }
      // A '/' marks the tag self-closing only if nothing but whitespace follows it before '>',
      // because each attribute read resets the flag.
      if (html[i] == '/') {
        selfClosed = true;
        ++i;
        continue;
      }
      std::size_t a = i;
      while (i < html.size() && html[i] != '=' && html[i] != '>' && !std::isspace(static_cast<unsigned char>(html[i])) &&
             html[i] != '/')
        ++i;
      std::string name = Lower(html.substr(a, i - a));
      std::string value;
      if (i < html.size() && html[i] == '=') {
        ++i;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
          const char quote = html[i++];
          const std::size_t close = html.find(quote, i);
          const std::size_t stop = close == std::string_view::npos ? html.size() : close;
          value = std::string(html.substr(i, stop - i));
          i = stop == html.size() ? stop : stop + 1;
        } else {
          // A bare value runs to whitespace or '>', so in <a href=x/> the slash becomes part of
          // the value.
          const std::size_t b = i;
          while (i < html.size() && html[i] != '>' && !std::isspace(static_cast<unsigned char>(html[i]))) ++i;
          value = std::string(html.substr(b, i - b));
        }
      }
      // emplace keeps the first of duplicate attribute names. An empty name, as left by a stray
      // '=', is dropped together with its value.
      if (!name.empty()) tag.Attributes.emplace(std::move(name), std::move(value));
      selfClosed = false;
    }
    // A tag with no closing '>' ends the whole scan, and that tag is not reported.
    if (i >= html.size()) break;
    tag.InnerBegin = i + 1;
    // Void, self-closed and unmatched elements keep an empty inner range at InnerBegin.
    tag.InnerEnd = tag.InnerBegin;
    if (!selfClosed && !IsVoid(tag.Name)) {
      std::size_t innerEnd = tag.InnerBegin;
      if (FindEnd(html, tag.Name, tag.InnerBegin, innerEnd) != std::string_view::npos) tag.InnerEnd = innerEnd;
    }
    tags.push_back(std::move(tag));
    pos = i + 1;
  }
  return tags;
}

std::string HtmlInnerText(std::string_view innerHtml) {
  std::string text;
  bool inTag = false;
  for (char ch : innerHtml) {
    // A '>' outside any tag is dropped as well, and entities are left as written.
    if (ch == '<') inTag = true;
    else if (ch == '>') inTag = false;
    else if (!inTag) text += ch;
  }
  return text;
}

}  // namespace quillo
