#pragma once
// Rewrites a page capture's markup the way other pages of the same kind
// differ from it, keeping what a person reads: the labels and values stay,
// the elements, attributes, classes, wrappers, blanks and entity forms that
// carry them change. The first line (markers and address) is kept. Text
// inside scripts and styles is left alone.
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillo::collecttest {

// One piece of a page body: a tag (with its angle brackets) or the text
// between two tags.
struct MarkupPiece {
  bool tag = false;
  std::string text;
};

inline std::vector<MarkupPiece> SplitMarkup(const std::string& body) {
  std::vector<MarkupPiece> pieces;
  std::size_t i = 0;
  while (i < body.size()) {
    const bool tag = body[i] == '<' && i + 1 < body.size() &&
                     (std::isalpha(static_cast<unsigned char>(body[i + 1])) != 0 || body[i + 1] == '/' ||
                      body[i + 1] == '!');
    const std::size_t end = tag ? body.find('>', i) : body.find('<', i + 1);
    const std::size_t stop = end == std::string::npos ? body.size() : (tag ? end + 1 : end);
    pieces.push_back({tag, body.substr(i, stop - i)});
    i = stop;
  }
  return pieces;
}

// The tag's name in lower case ("td" for "<td class=x>" and "</TD>").
inline std::string TagName(const std::string& tag) {
  std::size_t i = tag[1] == '/' ? 2 : 1;
  std::string name;
  for (; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])) != 0; ++i)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i])));
  return name;
}

inline bool IsClosing(const std::string& tag) { return tag.size() > 1 && tag[1] == '/'; }

// An attribute of a start tag, as written.
struct MarkupAttribute {
  std::string name;
  std::string value;
  bool hasValue = false;
};

struct StartTag {
  std::string name;  // as written
  std::vector<MarkupAttribute> attributes;
  bool selfClosing = false;
};

inline StartTag ParseStartTag(const std::string& tag) {
  StartTag t;
  std::size_t i = 1;
  while (i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])) != 0) t.name += tag[i++];
  const std::size_t end = tag.size() - 1;  // the '>'
  while (i < end) {
    while (i < end && (std::isspace(static_cast<unsigned char>(tag[i])) != 0)) ++i;
    if (i >= end) break;
    if (tag[i] == '/') {
      t.selfClosing = true;
      ++i;
      continue;
    }
    MarkupAttribute a;
    while (i < end && tag[i] != '=' && tag[i] != '/' && std::isspace(static_cast<unsigned char>(tag[i])) == 0)
      a.name += tag[i++];
    if (i < end && tag[i] == '=') {
      a.hasValue = true;
      ++i;
      if (tag[i] == '"' || tag[i] == '\'') {
        const char quote = tag[i];
        const std::size_t close = tag.find(quote, i + 1);
        a.value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        while (i < end && std::isspace(static_cast<unsigned char>(tag[i])) == 0) a.value += tag[i++];
      }
    }
    t.attributes.push_back(a);
  }
  return t;
}

inline std::string WriteStartTag(const StartTag& t) {
  std::string out = "<" + t.name;
  for (const MarkupAttribute& a : t.attributes) {
    out += " " + a.name;
    if (a.hasValue) out += "=\"" + a.value + "\"";
  }
  return out + (t.selfClosing ? " />" : ">");
}

// Rewrites the body of a capture piece by piece; `inCode` tells the rewrite
// whether a text piece lies inside a script or style element.
using PieceRewrite = std::function<std::string(const MarkupPiece&, bool inCode)>;

inline std::string RewriteBody(const std::string& capture, const PieceRewrite& rewrite) {
  const std::size_t bodyAt = capture.find('\n');
  if (bodyAt == std::string::npos) return capture;
  std::string out = capture.substr(0, bodyAt);
  bool inCode = false;
  for (const MarkupPiece& p : SplitMarkup(capture.substr(bodyAt))) {
    if (p.tag) {
      const std::string name = TagName(p.text);
      if (name == "script" || name == "style") inCode = !IsClosing(p.text);
    }
    out += rewrite(p, inCode);
  }
  return out;
}

// Renames elements: every tag whose lower-case name is a key of `names`.
inline std::string RenameElements(const std::string& capture,
                                  const std::vector<std::pair<std::string, std::string>>& names) {
  return RewriteBody(capture, [&](const MarkupPiece& p, bool) {
    if (!p.tag) return p.text;
    const std::string name = TagName(p.text);
    for (const auto& [from, to] : names) {
      if (name != from) continue;
      const std::size_t at = IsClosing(p.text) ? 2 : 1;
      return p.text.substr(0, at) + to + p.text.substr(at + from.size());
    }
    return p.text;
  });
}

// Rewrites the attributes of every start tag.
inline std::string RewriteStartTags(const std::string& capture, const std::function<void(StartTag&)>& change) {
  return RewriteBody(capture, [&](const MarkupPiece& p, bool) {
    if (!p.tag || IsClosing(p.text) || p.text[1] == '!') return p.text;
    StartTag t = ParseStartTag(p.text);
    change(t);
    return WriteStartTag(t);
  });
}

// Rewrites every text piece outside scripts and styles that holds more than
// blanks.
inline std::string RewriteTexts(const std::string& capture, const std::function<std::string(const std::string&)>& change) {
  return RewriteBody(capture, [&](const MarkupPiece& p, bool inCode) {
    if (p.tag || inCode) return p.text;
    bool blank = true;
    for (char c : p.text) blank = blank && std::isspace(static_cast<unsigned char>(c)) != 0;
    return blank ? p.text : change(p.text);
  });
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// ---- the variant kinds ----

// The class names the program's page tests and block cuts rely on stay.
inline const std::set<std::string>& MarkerClasses() {
  static const std::set<std::string> classes = {"bd", "print-order"};
  return classes;
}

inline std::string AsDefinitionLists(const std::string& c) {
  return RenameElements(c, {{"th", "dt"}, {"td", "dd"}});
}

inline std::string AsSpans(const std::string& c) { return RenameElements(c, {{"th", "span"}, {"td", "span"}}); }

inline std::string AsDivisions(const std::string& c) {
  return RenameElements(c, {{"th", "div"}, {"td", "div"}, {"dt", "div"}, {"dd", "div"}, {"p", "div"}, {"span", "div"}});
}

inline std::string WithExtraAttributes(const std::string& c) {
  return RewriteStartTags(c, [](StartTag& t) {
    t.attributes.insert(t.attributes.begin(), {"data-spm-anchor-id", "a1z09.2.0.0.i3", true});
    t.attributes.push_back({"style", "color: #333; width: 100px", true});
    t.attributes.push_back({"hidefocus", "", false});
  });
}

inline std::string WithReorderedAttributes(const std::string& c) {
  return RewriteStartTags(c, [](StartTag& t) {
    std::vector<MarkupAttribute> reversed(t.attributes.rbegin(), t.attributes.rend());
    t.attributes = reversed;
    t.attributes.push_back({"title", "a &gt; b", true});
  });
}

inline std::string WithOtherClassNames(const std::string& c) {
  return RewriteStartTags(c, [](StartTag& t) {
    for (MarkupAttribute& a : t.attributes) {
      if (a.name != "class") continue;
      std::string renamed;
      std::size_t i = 0;
      while (i < a.value.size()) {
        const std::size_t end = std::min(a.value.find(' ', i), a.value.size());
        const std::string token = a.value.substr(i, end - i);
        if (!token.empty()) {
          renamed += (renamed.empty() ? "" : " ") +
                     (MarkerClasses().count(token) != 0 ? token : "x" + std::to_string(std::hash<std::string>{}(token) % 9973));
        }
        i = end + 1;
      }
      a.value = renamed;
    }
  });
}

inline std::string WithWrappers(const std::string& c) {
  return RewriteTexts(c, [](const std::string& text) { return "<span class=\"w\"><font color=\"#000\">" + text + "</font></span>"; });
}

inline std::string WithLineBreaks(const std::string& c) {
  const std::string broken = RewriteBody(c, [](const MarkupPiece& p, bool inCode) {
    if (p.tag) return "\r\n      " + p.text + "\r\n\t";
    return inCode ? p.text : ReplaceAll(p.text, "：", "：\r\n        ");
  });
  return broken;
}

inline std::string WithEntities(const std::string& c) {
  return RewriteTexts(c, [](const std::string& text) {
    std::string t = ReplaceAll(text, "&amp;", "&#38;");
    t = ReplaceAll(t, "：", "&#65306;");
    return "&nbsp;" + t + "&#160;";
  });
}

// Every kind above applied one after the other.
inline std::string WithAllChanges(const std::string& c) {
  return WithEntities(WithLineBreaks(WithWrappers(WithOtherClassNames(WithReorderedAttributes(WithExtraAttributes(AsDefinitionLists(c)))))));
}

// ---- the kinds pages written elsewhere showed ----

// The first character of a text (outside scripts), or empty for an entity.
inline std::size_t FirstCharacterLength(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  if (i >= text.size() || text[i] == '&') return 0;
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return i + length;
}

// Values split over several text nodes: an empty icon after every label's
// colon; in the text after a label, a <BR> after every comma and its first
// character in an <em>.
inline std::string WithSplitValues(const std::string& c) {
  bool afterLabel = false;
  return RewriteBody(c, [&afterLabel](const MarkupPiece& p, bool inCode) {
    if (p.tag || inCode) return p.text;
    const std::size_t last = p.text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos) return p.text;
    const bool value = afterLabel;
    afterLabel = last >= 2 && p.text.compare(last - 2, 3, "：") == 0;
    std::string t = ReplaceAll(p.text, "：", "：<i class=\"ico\"></i>");
    if (!value) return t;
    t = ReplaceAll(t, "，", "，<BR>");
    const std::size_t first = FirstCharacterLength(t);
    if (first == 0 || first >= t.size() || t.find('<') < first) return t;
    return "<em class=\"hl\">" + t.substr(0, first) + "</em>" + t.substr(first);
  });
}

// The start tag's cells counted in a table row.
inline std::size_t CellCount(const std::vector<MarkupPiece>& pieces, std::size_t rowStart) {
  std::size_t cells = 0;
  for (std::size_t i = rowStart + 1; i < pieces.size(); ++i) {
    if (!pieces[i].tag) continue;
    const std::string name = TagName(pieces[i].text);
    if (name == "tr" || name == "table") break;
    if ((name == "td" || name == "th") && !IsClosing(pieces[i].text)) ++cells;
  }
  return cells;
}

// Goods lines that are no single row: every table row of four cells or more
// cut into two rows after its second cell.
inline std::string WithRowsInTwo(const std::string& c) {
  const std::size_t bodyAt = c.find('\n');
  if (bodyAt == std::string::npos) return c;
  const std::vector<MarkupPiece> pieces = SplitMarkup(c.substr(bodyAt));
  std::string out = c.substr(0, bodyAt);
  bool inCode = false;
  int cellsLeftToCut = -1;  // cells of the current row before its cut
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const MarkupPiece& p = pieces[i];
    out += p.text;
    if (!p.tag) continue;
    const std::string name = TagName(p.text);
    if (name == "script" || name == "style") inCode = !IsClosing(p.text);
    if (inCode) continue;
    if (name == "tr" && !IsClosing(p.text)) cellsLeftToCut = CellCount(pieces, i) >= 4 ? 2 : -1;
    if ((name == "td" || name == "th") && IsClosing(p.text) && cellsLeftToCut > 0 && --cellsLeftToCut == 0)
      out += "</tr><tr class=\"line-2\">";
  }
  return out;
}

// Goods lines as divisions: table rows, cells and list items become <div>s.
inline std::string WithGoodsAsDivisions(const std::string& c) {
  return RenameElements(c, {{"table", "div"}, {"tbody", "div"}, {"tr", "div"}, {"td", "div"}, {"ul", "div"}, {"li", "div"}});
}

// The same labels where they label nothing: buttons and an action link, a
// table header with "状态", "收货人", "手机" and "商家编码", and a struck price
// before every price shown alone.
inline std::string WithDecoyLabels(const std::string& c) {
  const std::size_t bodyAt = c.find('\n');
  if (bodyAt == std::string::npos) return c;
  const std::string decoys =
      "<div class=\"bar\"><button type=\"button\">备忘</button><button type=\"button\">订单状态：修改</button>"
      "<a href=\"javascript:void(0);\">收货人：修改</a></div><table class=\"hd\"><thead><tr><th>状态</th><th>收货人</th>"
      "<th>手机</th><th>单价</th><th>数量</th><th>商家编码</th></tr></thead><tbody></tbody></table>";
  const std::string withDecoys = c.substr(0, bodyAt + 1) + decoys + c.substr(bodyAt + 1);
  return RewriteTexts(withDecoys, [](const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    std::size_t j = i;
    if (text.compare(j, 3, "￥") == 0) j += 3;
    std::size_t digits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) != 0) ++j, ++digits;
    const bool price = digits > 0 && j + 3 <= text.size() && text[j] == '.' &&
                       std::isdigit(static_cast<unsigned char>(text[j + 1])) != 0 &&
                       std::isdigit(static_cast<unsigned char>(text[j + 2])) != 0 &&
                       text.find_first_not_of(" \t\r\n", j + 3) == std::string::npos;
    return price ? "<del>￥999.00</del>" + text : text;
  });
}

// Data escaped as a JSON writer escapes it: inside the double-quoted strings
// of scripts every character beyond ASCII as \uXXXX, and "<", ">", "&", "/"
// as \u003c, \u003e, \u0026, \/.
inline std::string EscapedString(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (s[i] == '\\' && i + 1 < s.size()) {  // an escape already written stays
      out += s.substr(i, 2);
      i += 2;
      continue;
    }
    if (lead < 0x80) {
      const char ch = s[i++];
      if (ch == '<') out += "\\u003c";
      else if (ch == '>') out += "\\u003e";
      else if (ch == '&') out += "\\u0026";
      else if (ch == '/') out += "\\/";
      else out += ch;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    unsigned long cp = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < length && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += length;
    const auto hex = [&out](unsigned long unit) {
      static const char* digits = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
    };
    if (cp >= 0x10000) {
      cp -= 0x10000;
      hex(0xD800 + (cp >> 10));
      hex(0xDC00 + (cp & 0x3FF));
    } else {
      hex(cp);
    }
  }
  return out;
}

inline std::string WithEscapedData(const std::string& c) {
  return RewriteBody(c, [](const MarkupPiece& p, bool inCode) {
    if (p.tag || !inCode) return p.text;
    std::string out;
    for (std::size_t i = 0; i < p.text.size();) {
      if (p.text[i] != '"') {
        out += p.text[i++];
        continue;
      }
      std::size_t end = i + 1;
      while (end < p.text.size() && p.text[end] != '"') end += p.text[end] == '\\' ? 2 : 1;
      if (end >= p.text.size()) {
        out += p.text.substr(i);
        break;
      }
      out += "\"" + EscapedString(p.text.substr(i + 1, end - i - 1)) + "\"";
      i = end + 1;
    }
    return out;
  });
}

struct MarkupVariant {
  const char* name;
  std::function<std::string(const std::string&)> make;
};

}  // namespace quillo::collecttest
