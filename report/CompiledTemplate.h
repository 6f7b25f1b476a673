#pragma once
// A template as reports use it: the model read from its bytes, shared by
// every report loaded from the same bytes (with its pictures), and its texts
// and conditions compiled once, on first use.
#include <memory>
#include <string_view>
#include <vector>

#include "report/Expression.h"
#include "report/ReportTemplate.h"

namespace quillo {

struct TCompiledObject {
  const TReportObject* source = nullptr;
  TTextTemplate text;                     // text content, barcode data
  std::unique_ptr<TReportExpr> visible;     // null: always shown
  std::unique_ptr<TReportExpr> checked;     // check box
};

struct TCompiledBand {
  const TReportBand* source = nullptr;
  std::unique_ptr<TReportExpr> visible;
  std::vector<TCompiledObject> objects;
};

struct TCompiledTemplate {
  std::vector<TCompiledBand> bands;
  std::vector<TCompiledObject> pageObjects;
  TAggregateList aggregates;  // every SUM and COUNT, by aggregateId
  bool usesTotalPages = false;
};

class TParsedTemplate {
 public:
  explicit TParsedTemplate(TReportTemplate model) : model_(std::move(model)) {}
  const TReportTemplate& Model() const { return model_; }
  // Compiles on first call; syntax errors raise EReportError naming the object.
  const TCompiledTemplate& Compiled() const;

 private:
  TReportTemplate model_;
  mutable std::unique_ptr<TCompiledTemplate> compiled_;
};

using TSharedTemplate = std::shared_ptr<const TParsedTemplate>;

// Reads a template, or hands out the one already read from the same bytes
// while any report still holds it.
TSharedTemplate LoadSharedTemplate(std::string_view bytes);
// A template built in code (the designer, tests).
TSharedTemplate ShareTemplate(TReportTemplate model);

}  // namespace quillo
