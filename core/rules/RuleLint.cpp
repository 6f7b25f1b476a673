/*
 * Walks parsed rule data once and collects every problem as a "file:line: reason" text instead of
 * stopping at the first. Run checks the version, then repeated steps IDs, then each set (the steps
 * it names, page class, text sizes in GBK, test patterns, the setRow hook), then each step (text
 * sizes, run code, VarNew, RepStr, patterns compiled with the step's flags, result names). Sets
 * come first because they fill classesOf_, the page classes each step set runs under, which the
 * label checks of the steps read. LoadRuleFolder joins reading and linting and throws when any
 * problem is found.
 */
#include "core/rules/RuleLint.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/text/RegexFunctions.h"
#include "core/text/RegexFunctionsEngine.h"
#include "core/rules/RuleDataFields.h"
#include "core/schema/TableSchemas.h"
#include "core/text/TextHelpers.h"
#include "platform/text/IntegerText.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

constexpr std::string_view kAlternativeMark = "&&&";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Keeps empty parts, so n marks give n + 1 parts: "a&&&&&&b" gives "a", "", "b", and "a;b;" split
// on ";" gives "a", "b", "".
std::vector<std::string_view> Split(std::string_view text, std::string_view mark) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(mark, from)) != std::string_view::npos; from = at + mark.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// Digits, or digits, one dot and digits: "3.77" passes, ".5" and "1.2.3" fail.
bool IsVersionNumber(std::string_view v) {
  const std::size_t dot = v.find('.');
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot == std::string_view::npos ? digits(v) : digits(v.substr(0, dot)) && digits(v.substr(dot + 1));
}

// Empty, S, D, or any run of neighbouring letters of "MRIC": "IC" and "RIC" pass, "MI" does not.
bool IsRunCode(std::string_view code) {
  return code.empty() || code == "S" || code == "D" || std::string_view("MRIC").find(code) != std::string_view::npos;
}

bool HandsOverValue(std::string_view code) {
  return !code.empty() && std::string_view("MRIC").find(code) != std::string_view::npos;
}

bool IsPageClass(std::string_view lei) { return lei == "W" || lei == "E" || lei == "D" || lei == "A"; }

// Dereferences both lookups unchecked, so every table and field name passed here must exist in the
// regulation schema.
int FieldSize(const char* table, const char* field) {
  return RegulationDatabaseSchema().FindTable(table)->FindField(field)->size;
}

class Linter {
 public:
  Linter(const TRuleData& rules, const TRuleLintHooks& hooks) : rules_(rules), hooks_(hooks) {}

  std::vector<std::string> Run(const std::string& origin) {
    Version(origin);
    std::map<int, const TRuleStepSetSource*> stepSets;
    for (const TRuleStepSetSource& steps : rules_.stepSets) {
      // The first block with an ID stays in the map and a later one is reported at its own place;
      // sets are keyed by BH in the same way.
      const auto [at, added] = stepSets.emplace(steps.ID, &steps);
      if (!added) {
        Problem(steps.place, "steps " + std::to_string(steps.ID) + " given twice (first at " +
                                 at->second->place.Text() + ")");
      }
    }
    std::map<int, const TRuleSetSource*> sets;
    for (const TRuleSetSource& set : rules_.sets) {
      const auto [at, added] = sets.emplace(set.row.BH, &set);
      if (!added) {
        Problem(set.place, "set " + std::to_string(set.row.BH) + " given twice (first at " +
                               at->second->place.Text() + ")");
      }
      Set(set, stepSets);
      if (hooks_.setRow) {
        if (const std::string problem = hooks_.setRow(set.row); !problem.empty()) Problem(set.place, problem);
      }
      // classesOf_ is keyed by the steps ID the set names and collects the first letter of each
      // known PageLei.
      if (IsPageClass(set.row.PageLei)) classesOf_[set.row.ID].insert(set.row.PageLei[0]);
    }
    for (const TRuleStepSetSource& steps : rules_.stepSets) {
      for (const TRuleStepSource& step : steps.steps) Step(step);
    }
    return std::move(problems_);
  }

 private:
  // A positive `line` moves the report to that field's own line, otherwise it stays at the block
  // header. Identical texts are kept once, so a step judged under several page classes reports a
  // shared reason only once.
  void Problem(const TRulePlace& place, const std::string& reason, int line = 0) {
    TRulePlace at = place;
    if (line > 0) at.line = line;
    std::string text = at.Text() + ": " + reason;
    if (std::find(problems_.begin(), problems_.end(), text) == problems_.end()) {
      problems_.push_back(std::move(text));
    }
  }

  // 0 when the field was not written, which leaves the report at the block's line.
  static int LineOf(const std::map<std::string, int>& fields, const char* name) {
    const auto at = fields.find(name);
    return at == fields.end() ? 0 : at->second;
  }

  void Version(const std::string& origin) {
    if (rules_.versionPlace.file.empty()) {
      Problem({origin, 0}, "no \"version: <number>\" line");
      return;
    }
    if (!IsVersionNumber(rules_.version)) {
      Problem(rules_.versionPlace, "version " + Quoted(rules_.version) + " is not a number such as 1 or 3.77");
    }
    Text(rules_.versionPlace, 0, "version", rules_.version, FieldSize("machine", "DataVer"));
  }

  // GBK-encodable and within the field's bytes.
  void Text(const TRulePlace& place, int line, const char* name, const std::string& value, int size) {
    const std::string gbk = Utf8ToGbk(value);
    if (GbkToUtf8(gbk) != value) {
      Problem(place, std::string(name) + " holds characters GBK cannot hold", line);
    } else if (gbk.size() > static_cast<std::size_t>(size)) {
      Problem(place, std::string(name) + " takes " + std::to_string(gbk.size()) +
                         " bytes in GBK, more than its field's " + std::to_string(size), line);
    }
  }

  // A pattern as the text functions use it: split into "&&&" alternatives (and,
  // with `withTail`, the text after the first "&&&" taken as one pattern), or whole.
  void Pattern(const TRulePlace& place, int line, const std::string& name, std::string_view pattern,
               TRegExOptions options, bool alternatives, bool withTail) {
    // With alternatives each "&&&" part is compiled on its own; withTail also compiles all text
    // after the first "&&&", but only with three or more parts, since with two the tail is the
    // second part already compiled. "a&&&b&&&c" compiles a, b, c and "b&&&c".
    if (pattern.empty()) return;
    if (!alternatives) {
      Compiles(place, line, name, pattern, options);
      return;
    }
    const std::vector<std::string_view> parts = Split(pattern, kAlternativeMark);
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); })) {
      Problem(place, name + " has an empty \"&&&\" alternative (a \"&&&\" at its start or end, or two in a row)", line);
      return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Compiles(place, line, parts.size() > 1 ? name + " alternative " + std::to_string(i + 1) : name,
               parts[i], options);
    }
    if (withTail && parts.size() > 2) {
      Compiles(place, line, name + " after its first \"&&&\"",
               pattern.substr(parts[0].size() + kAlternativeMark.size()), options);
    }
  }

  void Compiles(const TRulePlace& place, int line, const std::string& name, std::string_view pattern,
                TRegExOptions options) {
    // Only ERegExError becomes a problem; any other exception leaves the linter.
    try {
      regex::CompileRegex(pattern, options);
    } catch (const ERegExError& e) {
      Problem(place, name + " does not compile: " + e.what(), line);
    }
  }

  void Set(const TRuleSetSource& set, const std::map<int, const TRuleStepSetSource*>& stepSets) {
    const std::string owner = "set " + std::to_string(set.row.BH);
    // Whether ID was written comes from the recorded fields, not from the row's value.
    if (!set.fields.contains("ID")) {
      Problem(set.place, owner + " has no ID");
    } else if (!stepSets.contains(set.row.ID)) {
      Problem(set.place, owner + " names steps " + std::to_string(set.row.ID) + ", which the rules do not hold",
              LineOf(set.fields, "ID"));
    }
    if (!IsPageClass(set.row.PageLei)) {
      Problem(set.place, "PageLei " + Quoted(set.row.PageLei) + " is not a page class (W, E, D or A)",
              LineOf(set.fields, "PageLei"));
    }
    for (const auto& f : ruledata::kSetTextFields) {
      Text(set.place, LineOf(set.fields, f.name), f.name, set.row.*f.member, FieldSize("Regm", f.name));
    }
    const std::pair<const char*, const std::string*> tests[] = {
        {"PageUrl", &set.row.PageUrl}, {"PageTjStr1", &set.row.PageTjStr1}, {"PageTjStr2", &set.row.PageTjStr2}};
    for (const auto& [name, value] : tests) {
      Pattern(set.place, LineOf(set.fields, name), name, *value, 0, true, false);
    }
  }

  void Step(const TRuleStepSource& source) {
    const TRuleStep& step = source.step;
    const TRulePlace& place = source.place;
    const auto line = [&](const char* name) { return LineOf(source.fields, name); };
    for (const auto& f : ruledata::kStepTextFields) {
      Text(place, line(f.name), f.name, step.*f.member, FieldSize("Regd", f.name));
    }
    const std::string& option = step.RegExpOption;
    const std::string& run = step.RegExpRun;
    // These flags follow the step's option and serve every run-driven pattern below.
    const TRegExOptions flags = GetRegOption(option);

    if (!IsRunCode(run)) {
      Problem(place, "RegExpRun " + Quoted(run) + " is not a run code (M, R, I, C, S, D, or a part of \"MRIC\" such as \"IC\")",
              line("RegExpRun"));
    }
    // Only the single-letter codes other than D read input, so VarNew is judged for them alone;
    // "F" is allowed only with M.
    const bool readsInput = run == "M" || run == "R" || run == "I" || run == "C" || run == "S";
    if (readsInput) {
      const std::string& v = step.VarNew;
      std::int32_t number = 0;
      if (!(v.empty() || v == "N" || (v == "F" && run == "M") || TryStrToInt(v, number))) {
        Problem(place, "VarNew " + Quoted(v) + " is neither \"N\", empty, " +
                           (run == "M" ? "\"F\" " : "") + "nor a whole number",
                line("VarNew"));
      }
    }
    std::int32_t count = 0;
    if (run == "S" && !TryStrToInt(step.RepStr, count)) {
      Problem(place, "RepStr " + Quoted(step.RepStr) + " of an S step is not a whole number of pieces", line("RepStr"));
    }

    // Option D, or E with a pattern, is also compiled single-line, besides any compile its run
    // code asks for.
    if (option == "D" || (option == "E" && !step.RegExpStr.empty())) {
      Pattern(place, line("RegExpStr"), "RegExpStr", step.RegExpStr, preSingleLine, true, false);
    }
    if (run == "M" || run == "R" || run == "I" || run == "C") {
      Pattern(place, line("RegExpStr"), "RegExpStr", step.RegExpStr, flags, true, true);
    }
    if (run == "I" || run == "C") {
      Pattern(place, line("RepStr"), "RepStr", step.RepStr, flags, true, false);
    }
    if (run == "S") Pattern(place, line("RegExpStr"), "RegExpStr", step.RegExpStr, flags, false, false);
    if (run == "D") {
      // A "##" splits the pattern into two block patterns checked separately; an empty side is
      // reported, and Pattern then skips it.
      const std::size_t hashes = step.RegExpStr.find("##");
      if (hashes == std::string::npos) {
        Pattern(place, line("RegExpStr"), "RegExpStr", step.RegExpStr, flags, true, true);
      } else {
        const std::string_view all = step.RegExpStr;
        for (std::string_view part : {all.substr(0, hashes), all.substr(hashes + 2)}) {
          if (part.empty()) Problem(place, "RegExpStr has an empty block pattern beside \"##\"", line("RegExpStr"));
          Pattern(place, line("RegExpStr"), "RegExpStr", part, flags, true, true);
        }
      }
    }
    ResultName(source, option, run);
  }

  // Items are gathered by option and run code, possibly several groups at once: E adds delete
  // items, G the range code before the first "@", a code within "MRIC" the whole trimmed name, S
  // or GS list items. Text after the last ";" is reported even with no labelItem hook.
  void ResultName(const TRuleStepSource& source, const std::string& option, const std::string& run) {
    const std::string trimmed = Trim(source.step.ResultName);
    const std::string_view names = trimmed;
    if (names.empty()) return;
    const int line = LineOf(source.fields, "ResultName");
    const bool listMode = option == "F" || option == "FD";
    std::vector<std::pair<std::string_view, TLabelItemKind>> items;
    const auto listItems = [&](TLabelItemKind kind) {
      std::vector<std::string_view> parts = Split(names, ";");
      if (!parts.back().empty()) {
        Problem(source.place, "ResultName: " + Quoted(parts.back()) + " after the last \";\" is never used", line);
      }
      parts.pop_back();
      // Each part widens by one byte to take back its ";", which follows every part kept: "a;b;"
      // gives "a;" and "b;".
      for (std::string_view part : parts) items.emplace_back(std::string_view(part.data(), part.size() + 1), kind);
    };
    if (option == "E") listItems(TLabelItemKind::DeleteRange);
    if (option == "G") items.emplace_back(names.substr(0, std::min(names.find('@'), names.size())), TLabelItemKind::RangeCode);
    if (HandsOverValue(run)) items.emplace_back(names, TLabelItemKind::Label);
    if (run == "S" || option == "GS") listItems(TLabelItemKind::LabelListItem);
    if (!hooks_.labelItem) return;

    // A step set run by no set is judged once, with class 0.
    std::set<char> classes = classesOf_.contains(source.step.ID) ? classesOf_.at(source.step.ID) : std::set<char>{0};
    for (const auto& [text, kind] : items) {
      for (char pageClass : classes) {
        const std::string reason = hooks_.labelItem({text, kind, listMode, pageClass});
        if (!reason.empty()) Problem(source.place, "ResultName item " + Quoted(text) + ": " + reason, line);
      }
    }
  }

  const TRuleData& rules_;
  const TRuleLintHooks& hooks_;
  std::map<int, std::set<char>> classesOf_;  // page classes of the sets that run each step set
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> LintRuleData(const TRuleData& rules, const TRuleLintHooks& hooks,
                                      const std::string& origin) {
  return Linter(rules, hooks).Run(origin);
}

// `folder` names the rule data in a missing-version problem; the thrown message holds each problem
// on its own line.
TRuleData LoadRuleFolder(const std::string& folder, const TRuleLintHooks& hooks) {
  TRuleData rules = ReadRuleFolder(folder);
  const std::vector<std::string> problems = LintRuleData(rules, hooks, folder);
  if (!problems.empty()) {
    std::string message;
    for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
    throw ERuleDataError(message);
  }
  return rules;
}

}  // namespace quillo
