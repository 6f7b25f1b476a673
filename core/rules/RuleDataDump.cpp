/*
 * Writes rule data as rule text. It writes a version line, then a "set <BH>" block for each set
 * and a "steps <ID>" block for each step set. Each field is written through the name tables of
 * RuleDataFields.h. AppendField writes a field as an indented "name: value" line and names its
 * owner in the error it raises.
 */
#include "core/rules/RuleData.h"
#include "core/rules/RuleDataFields.h"

namespace quillo {
namespace {

bool NeedsBackticks(const std::string& value) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  // An empty value is written as a bare "name:" with no space after it, so it never gets
  // backticks.
  if (value.empty()) return false;
  // A value is wrapped in backticks when its first or last byte has a code of 32 or less, or when
  // it already starts and ends with a backtick: " x" is written as "` x`".
  return blank(value.front()) || blank(value.back()) ||
         (value.size() >= 2 && value.front() == '`' && value.back() == '`');
}

void AppendField(std::string& out, const char* indent, const char* name, const std::string& value,
                 const std::string& owner) {
  if (value.find('\n') != std::string::npos) {
    throw ERuleDataError(owner + ": " + name + " holds a line feed, which rule text cannot carry");
  }
  out += indent;
  out += name;
  out += ':';
  if (!value.empty()) {
    out += ' ';
    out += NeedsBackticks(value) ? "`" + value + "`" : value;
  }
  out += '\n';
}

}  // namespace

std::string DumpRuleText(const TRuleData& rules) {
  std::string out;
  AppendField(out, "", "version", rules.version, "version");
  for (const TRuleSetSource& set : rules.sets) {
    const std::string owner = "set " + std::to_string(set.row.BH);
    out += "\n" + owner + "\n";
    AppendField(out, "  ", "ID", std::to_string(set.row.ID), owner);
    // ID is written first, as a number, and the six text fields follow in table order.
    for (const auto& f : ruledata::kSetTextFields) AppendField(out, "  ", f.name, set.row.*f.member, owner);
  }
  for (const TRuleStepSetSource& steps : rules.stepSets) {
    out += "\nsteps " + std::to_string(steps.ID) + "\n";
    for (const TRuleStepSource& step : steps.steps) {
      const std::string owner = "steps " + std::to_string(steps.ID) + " step " + step.name;
      // The step name is written on the step line itself rather than through AppendField, so it
      // gets its own line-feed check here.
      if (step.name.find('\n') != std::string::npos) throw ERuleDataError(owner + ": name holds a line feed");
      out += "  step " + step.name + "\n";
      for (const auto& f : ruledata::kStepTextFields) {
        AppendField(out, "    ", f.name, step.step.*f.member, owner);
      }
    }
  }
  return out;
}

}  // namespace quillo
