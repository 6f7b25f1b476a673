#pragma once
// One row of the collection rule tables, as plain values: a rule set of `Regm`
// and a step of `Regd`. The interpreter reads a set's steps into memory before
// the first one runs; the rule data writes and reads them.
#include <string>

namespace quillo {

// A `Regd` row: one step of the step set `ID`, run in `BH` order.
struct TRuleStep {
  int ID = 0;
  int BH = 0;
  std::string RegExpOption;  // option code; its digits add pattern flags
  std::string RegExpStr;     // pattern ("&&&" alternatives; "##" joins two block patterns)
  std::string RegExpRun;     // run code M, R, I, C, S, D, or a hand-over code within "MRIC"
  std::string RepStr;        // replacement (R), condition (I, C) or piece count (S)
  std::string ResultName;    // result label or label list, or range codes (options E, G)
  std::string VarNew;        // input: "N" the page, "F" the value (M), empty, or a line number

  bool operator==(const TRuleStep&) const = default;
};

// A `Regm` row: a rule set tried in `BH` order for captures of its page class.
struct TRuleSetRow {
  int BH = 0;
  int ID = 0;                // the step set it runs
  std::string PageName;      // gives the source name of collected orders
  std::string PageUrl;       // tests on the whole tidied capture
  std::string PageTjStr1;
  std::string PageTjStr2;
  std::string PageTjLei;     // how the tests combine: "A", "O", another text, or empty
  std::string PageLei;       // page class W, E, D or A

  bool operator==(const TRuleSetRow&) const = default;
};

}  // namespace quillo
