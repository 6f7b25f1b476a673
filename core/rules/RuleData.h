#pragma once
// The collection rules as readable source text (the files of resources/rules;
// the format is described in resources/rules/README.md): reading it, and
// writing rule rows back as the same text.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/RuleStep.h"

namespace quillo {

// A rule text that cannot be read or written; the message names the file and
// line ("rules/x.rules:12: ...").
class ERuleDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where something stands in the source: "file:line", or the file alone for
// rows read from a database (line 0).
struct TRulePlace {
  std::string file;
  int line = 0;

  std::string Text() const;
};

struct TRuleSetSource {
  TRuleSetRow row;
  TRulePlace place;                   // the "set" line
  std::map<std::string, int> fields;  // the line of each field given
};

struct TRuleStepSource {
  std::string name;
  TRuleStep step;                     // BH = ID * 1000 + position (from 1)
  TRulePlace place;                   // the "step" line
  std::map<std::string, int> fields;
  int includes = -1;                  // "include <ID>": stands for the steps of <ID> until resolved
};

struct TRuleStepSetSource {
  int ID = 0;
  std::vector<TRuleStepSource> steps;
  TRulePlace place;                   // the "steps" line
};

struct TRuleData {
  std::string version;                // goes to machine.DataVer
  TRulePlace versionPlace;            // file empty when no version was given
  std::vector<TRuleSetSource> sets;
  std::vector<TRuleStepSetSource> stepSets;
};

// The highest step position of a set; BH = ID * 1000 + position keeps the sets
// apart without renumbering.
inline constexpr int kMaxStepsPerSet = 999;

// Reads one file's text and adds what it holds to `into`. Raises ERuleDataError
// at the first line that cannot be read.
void ParseRuleText(std::string_view text, const std::string& fileName, TRuleData& into);
TRuleData ParseRuleText(std::string_view text, const std::string& fileName);

// Puts in place of every "include <other>" line (and "steps <ID> as <other>",
// a block that only includes <other>) the steps of <other>, written in any
// file of the data, numbered in their block. ParseRuleText(text, name) and
// ReadRuleFolder do it; a caller adding files one by one does it last.
void ResolveStepCopies(TRuleData& rules);

// Every "*.rules" file of the folder, in name order, read into one rule data.
TRuleData ReadRuleFolder(const std::string& folder);

// The rule data as rule text: the version, the sets, then the step sets, every
// field written. Parsing the text gives the same rows. Raises ERuleDataError for
// a value holding a line feed, which a line cannot carry.
std::string DumpRuleText(const TRuleData& rules);

}  // namespace quillo
