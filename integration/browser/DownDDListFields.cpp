/*
 * Reads per-block field lists from a sold-items page by running each field's table of
 * find-and-remove steps over every ship block, choosing the lower- or upper-case table by markup
 * variant; buyer nicks are matched over the whole page instead.
 */
#include "integration/browser/DownDDListFields.h"

#include "core/text/RegexFunctions.h"

namespace quillo {
namespace {

// One step of a field: keep the first match of Find (when set), then
// remove every match of Remove (when set).
struct TFieldStep {
  const char* Find;
  const char* Remove;
};

struct TFieldPatterns {
  TFieldStep DealTime[2];
  TFieldStep State[4];
  TFieldStep Freight[2];
  TFieldStep Amount[2];
};

constexpr const char* kNickPattern = "(?<=data-nick=\").*?(?=\")";

// The newer markup (lower-case tags).
constexpr TFieldPatterns kLowerCase = {
    {{"(?<=成交时间:).*(?=</span></label>)", nullptr}, {nullptr, "</span>|<span.*?>"}},
    {{"data-nick.*?详情", nullptr},
     {"text-mod.*?</p>&&&tp-tag-em.*?</p>", nullptr},
     {"\">.*?</p>", nullptr},
     {"(?<=\">).*(?=</p>)", "</span>|<span.*?>|<em.*?>|</em>"}},
    {{"\\(含.*?\\)", nullptr}, {"(?<=:).*(?=\\))", "￥"}},
    {{"<strong .*?</strong>", nullptr}, {"(?<=>).*(?=</strong>)", "<span.*?>|</span>|￥"}},
};

// The older markup: the same with the tag names in upper case.
constexpr TFieldPatterns kUpperCase = {
    {{"(?<=成交时间:).*(?=</SPAN></LABEL>)", nullptr}, {nullptr, "</SPAN>|<SPAN.*?>"}},
    {{"data-nick.*?详情", nullptr},
     {"text-mod.*?</P>&&&tp-tag-em.*?</P>", nullptr},
     {"\">.*?</P>", nullptr},
     {"(?<=\">).*(?=</P>)", "</SPAN>|<SPAN.*?>|<EM.*?>|</EM>"}},
    {{"\\(含.*?\\)", nullptr}, {"(?<=:).*(?=\\))", "￥"}},
    {{"<STRONG .*?</STRONG>", nullptr}, {"(?<=>).*(?=</STRONG>)", "<SPAN.*?>|</SPAN>|￥"}},
};

template <std::size_t N>
std::vector<std::string> Field(const std::vector<std::string>& blocks, const TFieldStep (&steps)[N]) {
  // Each block yields exactly one entry, so the list stays index-aligned with the ship blocks. An
  // empty block, or a step that leaves the value empty, ends that block's steps and gives an empty
  // entry.
  std::vector<std::string> out;
  out.reserve(blocks.size());
  for (const std::string& block : blocks) {
    std::string value = block;
    for (const TFieldStep& step : steps) {
      if (value.empty()) break;
      if (step.Find) value = MatStr(value, step.Find, preSingleLine);
      if (step.Remove && !value.empty()) value = RepStr(value, "", step.Remove, preSingleLine);
    }
    out.push_back(std::move(value));
  }
  return out;
}

}  // namespace

TDownDDFieldLists ReadDownDDFields(const std::string& page, const std::vector<std::string>& shipBlocks,
                                   bool upperCase) {
  const TFieldPatterns& p = upperCase ? kUpperCase : kLowerCase;
  TDownDDFieldLists lists;
  lists.DealTimes = Field(shipBlocks, p.DealTime);
  // Nicks come from every data-nick of the page, including blocks without a ship button, so they
  // need not line up with the other lists.
  MatList(page, kNickPattern, preSingleLine, -1, 1, {}, lists.Nicks);
  lists.States = Field(shipBlocks, p.State);
  lists.Freights = Field(shipBlocks, p.Freight);
  lists.Amounts = Field(shipBlocks, p.Amount);
  return lists;
}

}  // namespace quillo
