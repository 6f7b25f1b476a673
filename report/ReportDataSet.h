#pragma once
// A dataset link: makes a dataset visible to templates under a name
// ("RMFHDataSet"), so a data band and fields written Link.Field reach it.
// Links register themselves by name while they exist; a link without a
// dataset, or with a closed one, has no rows.
#include <string>
#include <vector>

namespace quillo {

class TDataSet;

class TReportDataSet {
 public:
  explicit TReportDataSet(std::string name, TDataSet* dataSet = nullptr);
  ~TReportDataSet();
  TReportDataSet(const TReportDataSet&) = delete;
  TReportDataSet& operator=(const TReportDataSet&) = delete;

  const std::string& Name() const { return name_; }
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

  // The link registered under that name (without regard to ASCII case); the
  // latest registered wins. nullptr when none.
  static TReportDataSet* Find(const std::string& name);
  // Every registered link, in the order they were made.
  static const std::vector<TReportDataSet*>& Registered();

 private:
  std::string name_;
  TDataSet* dataSet_;
};

}  // namespace quillo
