/*
 * Reads the text form of the rule data into a TRuleData. Parser takes one line at a time as a
 * comment, a "name: value" field or a set, steps, step or include keyword, and tracks the open
 * block so that each field lands in the latest set or step; its errors are thrown as
 * ERuleDataError naming file and line. Includes stay as marker entries until ResolveStepCopies
 * replaces them with copies and numbers all steps again, so all text must be parsed first.
 * ReadRuleFolder therefore gathers every file before resolving, letting an include name steps
 * written in another file.
 */
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/rules/RuleData.h"
#include "core/rules/RuleDataFields.h"

namespace quillo {

std::string TRulePlace::Text() const {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

namespace {

using ruledata::kSetTextFields;
using ruledata::kStepTextFields;

// The largest steps ID whose step numbers ID * 1000 + position stay integers.
constexpr int kMaxStepSetID = (2147483647 - kMaxStepsPerSet) / 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes an optional minus and decimal digits that must fill the whole text, so "12x", " 12" and a
// number beyond int all fail while "-3" passes; callers that need a range check it themselves.
bool ReadWholeNumber(std::string_view text, int& value) {
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Starts from `first` and appends each field's name after ", ", skipping the separator while the
// list is still empty: first "ID" with fields A, B gives "ID, A, B", and first "" gives "A, B".
std::string FieldList(const auto& fields, const char* first) {
  std::string list = first;
  for (const auto& f : fields) list += std::string(list.empty() ? "" : ", ") + f.name;
  return list;
}

// Writes straight into `into_` and keeps references to the file name and the target, so both must
// outlive it. block_ holds what the last keyword opened: None at the start and after "steps ...
// as", Set after "set", Steps after a steps header or an include, Step after "step".
class Parser {
 public:
  Parser(const std::string& file, TRuleData& into) : file_(file), into_(into) {}

  // A line is a field when its first colon comes before its first blank: "ID: 5" is a field, while
  // "step a:b" is the keyword step with the name "a:b".
  void Line(std::string_view line, int number) {
    line_ = number;
    const std::string_view body = TrimBlanks(line);
    if (body.empty() || body.front() == '#') return;
    const std::size_t colon = body.find(':');
    const std::size_t blank = body.find_first_of(" \t");
    if (colon != std::string_view::npos && (blank == std::string_view::npos || colon < blank)) {
      Field(std::string(body.substr(0, colon)), ValueOf(body, colon));
      return;
    }
    const std::string_view keyword = body.substr(0, blank);
    const std::string_view argument =
        blank == std::string_view::npos ? std::string_view() : TrimBlanks(body.substr(blank));
    if (keyword == "set") {
      StartSet(argument);
    } else if (keyword == "steps") {
      StartStepSet(argument);
    } else if (keyword == "step") {
      StartStep(argument);
    } else if (keyword == "include") {
      if (block_ != Block::Steps && block_ != Block::Step) Fail("\"include\" outside a \"steps\" block");
      Include(argument);
    } else {
      Fail("cannot read this line: expected a comment, \"version:\", \"set <BH>\", "
           "\"steps <ID>\", \"step <name>\", \"include <ID>\" or \"<field>: <value>\"");
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw ERuleDataError(file_ + ":" + std::to_string(line_) + ": " + reason);
  }

  // A bare "name:" gives an empty value. Otherwise exactly one space must follow the colon (a tab
  // fails), and only that space is removed. Since the line was trimmed already, backquotes keep
  // blanks at the ends: "x: ` a `" gives " a ", while a lone "`" stays as written.
  std::string ValueOf(std::string_view body, std::size_t colon) const {
    std::string_view rest = body.substr(colon + 1);
    if (rest.empty()) return {};
    if (rest.front() != ' ') {
      Fail("\"" + std::string(body.substr(0, colon)) + ":\" must be followed by a blank");
    }
    rest.remove_prefix(1);
    if (rest.size() >= 2 && rest.front() == '`' && rest.back() == '`') {
      rest = rest.substr(1, rest.size() - 2);
    }
    return std::string(rest);
  }

  void StartSet(std::string_view argument) {
    TRuleSetSource set;
    if (!ReadWholeNumber(argument, set.row.BH)) Fail("\"set\" needs its BH, a whole number");
    set.place = Here();
    into_.sets.push_back(std::move(set));
    block_ = Block::Set;
  }

  // "steps 12 as 7" creates steps 12 holding a single include of 7 and then closes the block, so a
  // following step, include or field is refused.
  void StartStepSet(std::string_view argument) {
    TRuleStepSetSource steps;
    // "steps <ID> as <earlier ID>": the same steps under another ID.
    const std::size_t as = argument.find(" as ");
    const std::string_view id = as == std::string_view::npos ? argument : TrimBlanks(argument.substr(0, as));
    if (!ReadWholeNumber(id, steps.ID) || steps.ID < 0 || steps.ID > kMaxStepSetID) {
      Fail("\"steps\" needs its ID, a whole number from 0 to " + std::to_string(kMaxStepSetID));
    }
    steps.place = Here();
    if (as != std::string_view::npos) {
      into_.stepSets.push_back(std::move(steps));
      block_ = Block::Steps;
      Include(TrimBlanks(argument.substr(as + 4)));
      block_ = Block::None;  // "as" takes no steps of its own
      return;
    }
    into_.stepSets.push_back(std::move(steps));
    block_ = Block::Steps;
  }

  // Adds an include marker to the last steps block: `includes` holds the named ID, and the name
  // "include <ID>" takes part in the duplicate-name check of StartStep. ExpandedSteps later swaps
  // the marker for the named steps.
  void Include(std::string_view argument) {
    TRuleStepSource include;
    if (!ReadWholeNumber(argument, include.includes)) Fail("\"include\" needs the ID of the steps it repeats");
    include.name = "include " + std::string(argument);
    include.place = Here();
    into_.stepSets.back().steps.push_back(std::move(include));
    block_ = Block::Steps;  // a field after it belongs to no step
  }

  // Names must be unique among the block's entries, include markers included. The number given
  // here, e.g. 7 * 1000 + 2 + 1 = 7003 for the third entry of steps 7, is provisional until
  // ResolveStepCopies numbers the expanded steps.
  void StartStep(std::string_view argument) {
    if (block_ == Block::None || block_ == Block::Set) Fail("\"step\" outside a \"steps\" block");
    if (argument.empty()) Fail("\"step\" needs a name");
    TRuleStepSetSource& steps = into_.stepSets.back();
    for (const TRuleStepSource& s : steps.steps) {
      if (s.name == argument) {
        Fail("step \"" + s.name + "\" is named twice in steps " + std::to_string(steps.ID) +
             " (first on line " + std::to_string(s.place.line) + ")");
      }
    }
    if (steps.steps.size() >= static_cast<std::size_t>(kMaxStepsPerSet)) {
      Fail("steps " + std::to_string(steps.ID) + " has more than " +
           std::to_string(kMaxStepsPerSet) + " steps");
    }
    TRuleStepSource step;
    step.name = std::string(argument);
    step.step.ID = steps.ID;
    step.step.BH = steps.ID * 1000 + static_cast<int>(steps.steps.size()) + 1;
    step.place = Here();
    steps.steps.push_back(std::move(step));
    block_ = Block::Step;
  }

  // "version" is accepted inside any block but only once across everything parsed into `into_`; an
  // empty versionPlace.file marks it as unseen.
  void Field(const std::string& name, std::string value) {
    if (name == "version") {
      if (!into_.versionPlace.file.empty()) {
        Fail("version given twice (first at " + into_.versionPlace.Text() + ")");
      }
      into_.version = std::move(value);
      into_.versionPlace = Here();
      return;
    }
    switch (block_) {
      case Block::None:
        Fail("field " + name + " outside a set or step");
      case Block::Steps:
        Fail("field " + name + " before the first step of steps " +
             std::to_string(into_.stepSets.back().ID));
      case Block::Set:
        SetField(into_.sets.back(), name, std::move(value));
        return;
      case Block::Step:
        StepField(into_.stepSets.back().steps.back(), name, std::move(value));
        return;
    }
  }

  void NoteField(std::map<std::string, int>& fields, const std::string& name) const {
    const auto [at, added] = fields.emplace(name, line_);
    if (!added) Fail(name + " given twice (first on line " + std::to_string(at->second) + ")");
  }

  // ID is the only set field read as a number; other names are looked up in kSetTextFields, whose
  // member pointers say where the text goes. NoteField runs before the value is read, so a
  // repeated ID reports the repetition first.
  void SetField(TRuleSetSource& set, const std::string& name, std::string value) {
    if (name == "ID") {
      NoteField(set.fields, name);
      if (!ReadWholeNumber(value, set.row.ID)) Fail("ID must be a whole number");
      return;
    }
    for (const auto& f : kSetTextFields) {
      if (name == f.name) {
        NoteField(set.fields, name);
        set.row.*f.member = std::move(value);
        return;
      }
    }
    Fail(name + " is not a field of a set (" + FieldList(kSetTextFields, "ID") + ")");
  }

  void StepField(TRuleStepSource& step, const std::string& name, std::string value) {
    for (const auto& f : kStepTextFields) {
      if (name == f.name) {
        NoteField(step.fields, name);
        step.step.*f.member = std::move(value);
        return;
      }
    }
    Fail(name + " is not a field of a step (" + FieldList(kStepTextFields, "") + ")");
  }

  TRulePlace Here() const { return {file_, line_}; }

  enum class Block { None, Set, Steps, Step };
  const std::string& file_;
  TRuleData& into_;
  Block block_ = Block::None;
  int line_ = 0;
};

}  // namespace

namespace {

// The steps of `id` with every include of theirs in place; `path` holds the
// blocks being expanded, so that a block including itself is refused.
std::vector<TRuleStepSource> ExpandedSteps(const TRuleData& rules, int id, const TRulePlace& from,
                                           std::vector<int>& path) {
  const auto set = std::find_if(rules.stepSets.begin(), rules.stepSets.end(),
                                [&](const TRuleStepSetSource& s) { return s.ID == id; });
  if (set == rules.stepSets.end()) throw ERuleDataError(from.Text() + ": steps " + std::to_string(id) + " are written nowhere");
  // `path` holds the IDs being expanded right now: with 1 including 2 and 2 including 1, expanding
  // 1 meets 1 again with path [1, 2] and throws. Including the same block twice side by side
  // passes, since each expansion pops its ID.
  if (std::find(path.begin(), path.end(), id) != path.end())
    throw ERuleDataError(from.Text() + ": steps " + std::to_string(id) + " include themselves");
  path.push_back(id);
  std::vector<TRuleStepSource> steps;
  for (const TRuleStepSource& s : set->steps) {
    if (s.includes < 0) {
      steps.push_back(s);
      continue;
    }
    for (TRuleStepSource& included : ExpandedSteps(rules, s.includes, s.place, path)) steps.push_back(std::move(included));
  }
  path.pop_back();
  return steps;
}

}  // namespace

// Every block is expanded from the written entries before any block is replaced, then numbered
// from 1 by position: with steps 7 holding three steps, "steps 12 as 7" becomes 12001, 12002 and
// 12003, all with ID 12. The count limit is checked again because includes can make a block longer
// than its written entries.
void ResolveStepCopies(TRuleData& rules) {
  std::vector<std::vector<TRuleStepSource>> expanded;
  for (const TRuleStepSetSource& set : rules.stepSets) {
    std::vector<int> path;
    expanded.push_back(ExpandedSteps(rules, set.ID, set.place, path));
  }
  for (std::size_t i = 0; i < rules.stepSets.size(); ++i) {
    TRuleStepSetSource& set = rules.stepSets[i];
    set.steps = std::move(expanded[i]);
    if (set.steps.size() > static_cast<std::size_t>(kMaxStepsPerSet))
      throw ERuleDataError(set.place.Text() + ": steps " + std::to_string(set.ID) + " have more than " +
                           std::to_string(kMaxStepsPerSet) + " steps");
    for (std::size_t k = 0; k < set.steps.size(); ++k) {
      set.steps[k].step.ID = set.ID;
      set.steps[k].step.BH = set.ID * 1000 + static_cast<int>(k) + 1;
    }
  }
}

// Appends to `into` without resolving includes, so ReadRuleFolder can gather several files first.
// Lines are numbered from 1 and split on newlines with a trailing carriage return removed; the
// loop runs once even for empty text, and a final newline adds no extra line.
void ParseRuleText(std::string_view text, const std::string& fileName, TRuleData& into) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Parser parser(fileName, into);
  int number = 0;
  while (!text.empty() || number == 0) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    parser.Line(line, ++number);
  }
}

TRuleData ParseRuleText(std::string_view text, const std::string& fileName) {
  TRuleData rules;
  ParseRuleText(text, fileName, rules);
  ResolveStepCopies(rules);
  return rules;
}

TRuleData ReadRuleFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw ERuleDataError(folder + ": not a folder");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".rules") files.push_back(entry.path());
  }
  // Sorting fixes the file order, and with it which of two duplicates counts as the first and
  // where a second version line is reported.
  std::sort(files.begin(), files.end());
  TRuleData rules;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reading to the end sets eofbit along with failbit, which passes; failbit without eofbit, as
    // when the file cannot be opened, throws.
    if (!in && !in.eof()) throw ERuleDataError(file.string() + ": cannot be read");
    ParseRuleText(text, file.string(), rules);
  }
  ResolveStepCopies(rules);
  return rules;
}

}  // namespace quillo
