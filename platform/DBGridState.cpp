/*
 * Keeps a grid's footer values in step with its dataset. A private TDataLink hears activation,
 * dataset changes and whole-record changes, and asks the grid to recompute only while live footers
 * are on. RecalcFooters reads every record through PeekRecord, adding non-null values of Sum
 * fields and setting Count footers to the record count. It raises a Value change only when some
 * footer value actually differs.
 */
#include "platform/DBGridState.h"

#include "platform/DataSource.h"
#include "platform/SameText.h"

namespace quillo {

// Hears the dataset for live footers; scrolling changes no sum.
class TDBGridState::Link : public TDataLink {
 public:
  explicit Link(TDBGridState& grid) : grid_(grid) {}

 protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void DataSetScrolled(int /*distance*/) override {}
  // A null field means the whole record changed; edits to single fields as they are typed do not
  // recompute.
  void RecordChanged(TField* field) override {
    if (!field) Changed();  // a whole record changed, not one field being typed
  }

 private:
  void Changed() {
    if (grid_.liveFooters_) grid_.RecalcFooters();
  }
  TDBGridState& grid_;
};

TDBGridState::TDBGridState(TFormState* form, std::string name)
    : TControlState(form, std::move(name)), link_(std::make_unique<Link>(*this)) {}

TDBGridState::~TDBGridState() = default;

TDataSource* TDBGridState::DataSource() const { return link_->DataSource(); }

void TDBGridState::SetDataSource(TDataSource* source) {
  link_->SetDataSource(source);
  // A new source always recomputes, whether or not live footers are on.
  RecalcFooters();
}

TDataSet* TDBGridState::DataSet() const { return link_->DataSet(); }

void TDBGridState::AddFooter(std::string fieldName, TFooterValueType type, std::string text) {
  footers_.push_back({std::move(fieldName), type, std::move(text), 0});
}

void TDBGridState::SetLiveFooters(bool value) {
  liveFooters_ = value;
  // Turning live footers on recomputes once; turning them off keeps the last values.
  if (value) RecalcFooters();
}

void TDBGridState::RecalcFooters() {
  // With no dataset, or an inactive one, every footer becomes 0.
  std::vector<double> values(footers_.size(), 0.0);
  TDataSet* ds = DataSet();
  if (ds && ds->Active()) {
    std::vector<TField*> fields(footers_.size(), nullptr);
    for (size_t i = 0; i < footers_.size(); ++i)
      if (footers_[i].ValueType == TFooterValueType::Sum) fields[i] = ds->FindField(footers_[i].FieldName);
    const int count = ds->RecordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
      ds->PeekRecord(recNo, [&] {
        for (size_t i = 0; i < fields.size(); ++i)
          if (fields[i] && !fields[i]->IsNull()) values[i] += fields[i]->AsFloat();
      });
    }
    for (size_t i = 0; i < footers_.size(); ++i)
      if (footers_[i].ValueType == TFooterValueType::Count) values[i] = count;
  }
  bool changed = false;
  for (size_t i = 0; i < footers_.size(); ++i) {
    // Compared before assigning, so listeners hear a change only when a value moved.
    changed = changed || footers_[i].Value != values[i];
    footers_[i].Value = values[i];
  }
  if (changed) Changed(TStateChange::Value);
}

double TDBGridState::FooterSum(std::string_view fieldName) const {
  for (const TGridFooter& f : footers_)
    if (f.ValueType == TFooterValueType::Sum && SameText(f.FieldName, fieldName)) return f.Value;
  return 0;
}

}  // namespace quillo
