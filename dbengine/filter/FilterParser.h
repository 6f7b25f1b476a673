#pragma once
// The filter of a dataset: parses a filter text once and then tests records
// with it. The dataset supplies its fields through TFilterFieldResolver.
//
//   TFilterParser Parser(Resolver);
//   Parser.Parse("SJJDate>='2012-05-01' AND SName LIKE '%x%'");
//   for each record: make it the resolver's record; Parser.Evaluate(Options)
//
// Errors are EDatabaseError with the language's messages, and the platform's
// EConvertError for a number or date literal it cannot convert; after a failed
// Parse nothing is parsed. Texts are UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/filter/FilterDateTime.h"
#include "dbengine/filter/FilterExprParser.h"
#include "dbengine/filter/FilterFieldResolver.h"
#include "platform/data/DataSet.h"

namespace quillo {

class TFilterParser : public TExprParserBase {
 public:
  // GETDATE and the two-digit-year window take the moment of parsing from the
  // platform clock (Now(); tests freeze it with ScopedClock).
  explicit TFilterParser(TFilterFieldResolver& Resolver);

  void Parse(std::string_view FilterText);
  // Whether the record under test passes the parsed filter (with nothing
  // parsed, every record passes).
  bool Evaluate(TFilterOptions EvalOptions);

  bool IsParsed() const { return Root != nullptr; }
  // The field numbers the parsed filter reads, each once, in order of first use;
  // a dataset needs to decode only these.
  std::vector<int> UsedFieldNumbers() const;
  // When the whole filter is "F = n" or an OR chain of such terms on one
  // integer field F ("BH=1 OR BH=7 ..."): F and the distinct n in ascending
  // order, so a dataset can answer it through an index on F. False otherwise.
  bool KeyTerms(TFilterField& Field, std::vector<int64_t>& Values) const;
  // When the filter is, or is an AND chain holding, comparisons (=, <, <=,
  // >, >=) of one Date or DateTime field with date or date-time constants:
  // that field and the first and last day a record passing the filter can
  // hold (FirstDay > LastDay: none can; a DateTime field's days hold a day
  // more on each side), so a dataset can narrow its records through an index
  // on the field first and test only those. False otherwise.
  bool DateBounds(TFilterField& Field, int64_t& FirstDay, int64_t& LastDay) const;
  // When the filter is, or is an AND chain holding, "F = 'text'" with F a
  // text field and a constant without '*': F and the text of the first such
  // term, so a dataset can take the records an index on F places at that
  // text and test only those. False otherwise.
  bool TextKeyTerm(TFilterField& Field, std::string& Text) const;

 protected:
  TFilterField FieldByName(std::string_view Name) override;
  double ParseMoment() override;

 private:
  TFilterFieldResolver& Resolver;
};

}  // namespace quillo
