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

struct MarkupVariant {
  const char* name;
  std::function<std::string(const std::string&)> make;
};

}  // namespace quillo::collecttest
