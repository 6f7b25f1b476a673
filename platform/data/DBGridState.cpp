#include "platform/data/DBGridState.h"

#include "platform/ports/ClipboardPort.h"
#include "platform/data/DataSource.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

namespace {

// Which footer each column has, to tell whether a new layout keeps its footers' values.
bool SameFooters(const TGridLayout& a, const TGridLayout& b) {
  if (a.Columns.size() != b.Columns.size()) return false;
  for (size_t i = 0; i < a.Columns.size(); ++i) {
    const TGridColumn& x = a.Columns[i];
    const TGridColumn& y = b.Columns[i];
    if (x.Footer.ValueType != y.Footer.ValueType) return false;
    if (x.Footer.ValueType != TFooterValueType::None && !SameText(x.FieldName, y.FieldName)) return false;
  }
  return true;
}

}  // namespace

// The sum list: hears the dataset and keeps the footer values. A post or a
// delete is followed by the record's old and new values; anything else the
// dataset reports as a change of its records costs one full pass.
class TDBGridState::SumList : public TDataLink {
 public:
  explicit SumList(TDBGridState& grid) : grid_(grid) {}

  // Sums and counts over every listed record.
  void FullPass() {
    const auto& columns = grid_.layout_.Columns;
    std::vector<double> values(columns.size(), 0.0);
    TDataSet* ds = DataSet();
    oldKnown_ = deleteKnown_ = false;
    lastCount_ = -1;
    if (ds && ds->Active()) {
      std::vector<TField*> fields = SumFields();
      std::vector<TField*> read;
      for (TField* f : fields)
        if (f) read.push_back(f);
      const int count = ds->RecordCount();
      if (!read.empty()) {
        ds->PeekRecords(1, count, [&](int) {
          for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] && !fields[i]->IsNull()) values[i] += fields[i]->AsFloat();
        }, &read);
      }
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Footer.ValueType == TFooterValueType::Count) values[i] = count;
      lastCount_ = count;
      ++grid_.footerPasses_;
    }
    grid_.SetFooterValues(values);
  }

 protected:
  void ActiveChanged() override {
    if (!grid_.liveFooters_) return;
    // An opening dataset tells of its records once its open handlers ran.
    if (DataSet() && DataSet()->Opening()) return;
    FullPass();
  }
  void EditingChanged() override {
    TDataSet* ds = DataSet();
    if (!grid_.liveFooters_ || !ds) return;
    if (Editing()) {
      // The stored values, unless the record was changed while the controls were disabled.
      inserting_ = ds->State() == dsInsert;
      oldKnown_ = inserting_ || !ds->Modified();
      if (oldKnown_) old_ = inserting_ ? std::vector<double>(grid_.layout_.Columns.size(), 0.0) : CurrentValues();
    } else {
      // The values just written (a post), or given up (a cancel): the next data-set change tells.
      written_ = CurrentValues();
    }
  }
  void CheckBrowseMode() override {
    if (grid_.liveFooters_ && ChangeKind() == dcRecordDeleted) {
      deleted_ = CurrentValues();
      deleteKnown_ = true;
    }
  }
  void DataSetChanged() override {
    if (!grid_.liveFooters_) return;
    switch (ChangeKind()) {
      case dcCursor: return;  // an insert began or an edit was given up
      case dcRecordPosted:
        if (oldKnown_) Adjust(old_, written_, inserting_ ? 1 : 0);
        else FullPass();
        oldKnown_ = false;
        return;
      case dcRecordDeleted:
        if (deleteKnown_) Adjust(deleted_, std::vector<double>(deleted_.size(), 0.0), -1);
        else FullPass();
        deleteKnown_ = false;
        return;
      default:
        if (grid_.keepSums_ && lastCount_ >= 0 && DataSet()->RecordCount() == lastCount_) return;
        FullPass();
        return;
    }
  }
  void DataSetScrolled(int /*distance*/) override {}
  void RecordChanged(TField* /*field*/) override {}  // typing and edit starts change no stored record

 private:
  // The field of each column's sum footer (nullptr for other columns).
  std::vector<TField*> SumFields() const {
    std::vector<TField*> fields;
    TDataSet* ds = DataSet();
    for (const TGridColumn& c : grid_.layout_.Columns)
      fields.push_back(ds && c.Footer.ValueType == TFooterValueType::Sum ? ds->FindField(c.FieldName) : nullptr);
    return fields;
  }
  // The sum fields' values as the fields read now (a null value counts 0).
  std::vector<double> CurrentValues() const {
    std::vector<TField*> fields = SumFields();
    std::vector<double> values(fields.size(), 0.0);
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i] && !fields[i]->IsNull()) values[i] = fields[i]->AsFloat();
    return values;
  }
  // One record replaced `before` by `after` and the count grew by `added`.
  // When the dataset's count did not move that way (the record left or did
  // not join the filter), the sums are taken whole.
  void Adjust(const std::vector<double>& before, const std::vector<double>& after, int added) {
    const auto& columns = grid_.layout_.Columns;
    const int now = DataSet()->RecordCount();
    if (lastCount_ < 0 || lastCount_ + added != now || before.size() != columns.size() ||
        after.size() != columns.size()) {
      FullPass();
      return;
    }
    lastCount_ = now;
    std::vector<double> values;
    for (size_t i = 0; i < columns.size(); ++i) {
      const TColumnFooter& f = columns[i].Footer;
      if (f.ValueType == TFooterValueType::Sum) values.push_back(f.Value + after[i] - before[i]);
      else if (f.ValueType == TFooterValueType::Count) values.push_back(now);
      else values.push_back(f.Value);
    }
    grid_.SetFooterValues(values);
  }

  TDBGridState& grid_;
  std::vector<double> old_, written_, deleted_;
  bool oldKnown_ = false;
  bool inserting_ = false;
  bool deleteKnown_ = false;
  int lastCount_ = -1;
};

TDBGridState::TDBGridState(TFormState* form, std::string name)
    : TControlState(form, std::move(name)), sumList_(std::make_unique<SumList>(*this)) {}

TDBGridState::~TDBGridState() = default;

TDataSource* TDBGridState::DataSource() const { return sumList_->DataSource(); }

void TDBGridState::SetDataSource(TDataSource* source) {
  if (source == DataSource()) return;
  sumList_->SetDataSource(source);
  Changed(TStateChange::Layout);  // the grid shows other records
  RecalcFooters();
}

TDataSet* TDBGridState::DataSet() const { return sumList_->DataSet(); }

void TDBGridState::SetLayout(TGridLayout layout) {
  const bool keepValues = SameFooters(layout_, layout);
  if (keepValues)
    for (size_t i = 0; i < layout.Columns.size(); ++i) layout.Columns[i].Footer.Value = layout_.Columns[i].Footer.Value;
  layout_ = std::move(layout);
  if (selectedIndex_ >= int(layout_.Columns.size())) selectedIndex_ = -1;
  Changed(TStateChange::Layout);
  if (!keepValues) RecalcFooters();
}

void TDBGridState::EditLayout(const std::function<void(TGridLayout&)>& edit) {
  TGridLayout copy = layout_;
  edit(copy);
  SetLayout(std::move(copy));
}

TGridColumn& TDBGridState::AddColumn(std::string fieldName, std::string title, int width) {
  EditLayout([&](TGridLayout& l) { l.AddColumn(std::move(fieldName), std::move(title), width); });
  return layout_.Columns.back();
}

void TDBGridState::SetSelectedIndex(int column) {
  if (column < -1 || column >= int(layout_.Columns.size())) column = -1;
  selectedIndex_ = column;
}

void TDBGridState::CopyCurrentCell() const {
  TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty() || selectedIndex_ < 0) return;
  const TGridColumn& column = layout_.Columns[size_t(selectedIndex_)];
  TField* field = ds->FindField(column.FieldName);
  Clipboard().SetAsText(field ? CellText(column, *field) : std::string());
}

void TDBGridState::AddFooter(std::string fieldName, TFooterValueType type, std::string text) {
  EditLayout([&](TGridLayout& l) {
    TGridColumn* c = l.ColumnByField(fieldName);
    if (!c) c = &l.AddColumn(fieldName);
    c->Footer.ValueType = type;
    c->Footer.Text = std::move(text);
    if (l.FooterRowCount == 0) l.FooterRowCount = 1;
  });
}

void TDBGridState::SetLiveFooters(bool value) {
  liveFooters_ = value;
  if (value) RecalcFooters();
}

void TDBGridState::RecalcFooters() { sumList_->FullPass(); }

void TDBGridState::SetFooterValues(const std::vector<double>& values) {
  bool changed = false;
  for (size_t i = 0; i < layout_.Columns.size() && i < values.size(); ++i) {
    double& v = layout_.Columns[i].Footer.Value;
    changed = changed || v != values[i];
    v = values[i];
  }
  if (changed) Changed(TStateChange::Value);
}

double TDBGridState::FooterSum(std::string_view fieldName) const {
  for (const TGridColumn& c : layout_.Columns)
    if (c.Footer.ValueType == TFooterValueType::Sum && SameText(c.FieldName, fieldName)) return c.Footer.Value;
  return 0;
}

TFooterParams TDBGridState::FooterParams(int column) const {
  TFooterParams params;
  if (column < 0 || column >= int(layout_.Columns.size())) return params;
  const TGridColumn& c = layout_.Columns[size_t(column)];
  const TDataSet* ds = DataSet();
  const bool open = ds && ds->Active();
  if (open || c.Footer.ValueType == TFooterValueType::StaticText) params.Text = FooterText(c);
  if (OnGetFooterParams) OnGetFooterParams(c, params);
  return params;
}

void TDBGridState::BeginUpdate() {
  if (updateDepth_++ > 0) return;
  suspended_ = DataSet();
  if (suspended_) suspended_->DisableControls();
}

void TDBGridState::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  TDataSet* ds = std::exchange(suspended_, nullptr);
  if (ds) ds->EnableControls();
}

void TDBGridState::EndUpdateKeepingSums() {
  if (updateDepth_ != 1) {
    EndUpdate();  // an outer loop decides for the footers
    return;
  }
  keepSums_ = true;
  ScopeExit done([this] { keepSums_ = false; });
  EndUpdate();
}

}  // namespace quillo
