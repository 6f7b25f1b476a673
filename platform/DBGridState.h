#pragma once
// The state of a data grid: the data source it shows and its footer row.
// A footer cell belongs to a field and shows a sum, the row count or a fixed
// text. Sums are taken over the records the dataset shows, read without
// moving its cursor and without any record event; with live footers they are
// taken again whenever the dataset's records change.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormState.h"

namespace quillo {

class TDataSet;
class TDataSource;

enum class TFooterValueType { Sum, Count, StaticText };

struct TGridFooter {
  std::string FieldName;
  TFooterValueType ValueType = TFooterValueType::Sum;
  std::string Text;   // for StaticText
  double Value = 0;   // the last sum or count taken
};

class TDBGridState : public TControlState {
 public:
  TDBGridState(TFormState* form, std::string name);
  ~TDBGridState() override;
  TControlKind Kind() const override { return TControlKind::DBGrid; }

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;

  // Footer cells, in the order added.
  void AddFooter(std::string fieldName, TFooterValueType type, std::string text = {});
  const std::vector<TGridFooter>& Footers() const { return footers_; }
  // Whether the footers follow every change of the records by themselves.
  bool LiveFooters() const { return liveFooters_; }
  void SetLiveFooters(bool value);

  // Takes the sums and counts again; the dataset's current record stays.
  void RecalcFooters();
  // The last sum taken for the field (its name without regard to case); 0
  // when the field has no sum footer.
  double FooterSum(std::string_view fieldName) const;

 private:
  class Link;
  std::unique_ptr<Link> link_;
  std::vector<TGridFooter> footers_;
  bool liveFooters_ = false;
};

}  // namespace quillo
