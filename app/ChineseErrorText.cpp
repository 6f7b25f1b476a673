/*
 * Turns known English conversion and field errors into Chinese. It tries a table of whole-text
 * regular expressions in order and substitutes the first match's groups into that entry's Chinese
 * template. A text that no entry matches comes back unchanged.
 */
#include "app/ChineseErrorText.h"

#include <regex>
#include <vector>

namespace quillo {

namespace {

struct TErrorWording {
  std::regex english;
  std::string chinese;  // $1, $2 ... from the English text
};

const std::vector<TErrorWording>& Wordings() {
  // Built once, on the first call, through a function-local static. The language makes its
  // initialisation thread-safe.
  static const std::vector<TErrorWording> table = [] {
    const auto whole = std::regex::ECMAScript;
    return std::vector<TErrorWording>{
        {std::regex(R"(^'([\s\S]*)' is not a valid integer value$)", whole), "“$1”不是有效的整数"},
        {std::regex(R"(^'([\s\S]*)' is not a valid floating point value$)", whole), "“$1”不是有效的数字"},
        {std::regex(R"(^'([\s\S]*)' is not a valid date and time$)", whole), "“$1”不是有效的日期时间"},
        {std::regex(R"(^'([\s\S]*)' is not a valid date$)", whole), "“$1”不是有效的日期"},
        {std::regex(R"(^'([\s\S]*)' is not a valid time$)", whole), "“$1”不是有效的时间"},
        {std::regex(R"(^'([\s\S]*)' is not a valid boolean value for field '([\s\S]*)'$)", whole),
         "“$1”不是字段“$2”的有效值（应为 True 或 False）"},
        {std::regex(R"(^([\s\S]*) is not a valid value for field '([\s\S]*)'\. The allowed range is ([\s\S]*) to ([\s\S]*)$)",
                    whole),
         "$1 不是字段“$2”的有效值，允许的范围是 $3 到 $4"},
        {std::regex(R"(^'([\s\S]*)' is not a valid value for field '([\s\S]*)'$)", whole), "“$1”不是字段“$2”的有效值"},
        {std::regex(R"(^Field '([\s\S]*)' must have a value$)", whole), "字段“$1”必须有值"},
    };
  }();
  return table;
}

}  // namespace

std::string ChineseErrorText(const std::string& text) {
  for (const TErrorWording& w : Wordings()) {
    std::smatch m;
    // regex_match needs the whole text to match, and format fills in $1, $2 from the groups. For
    // example, "'abc' is not a valid integer value" becomes “abc”不是有效的整数.
    if (std::regex_match(text, m, w.english)) return m.format(w.chinese);
  }
  return text;
}

}  // namespace quillo
