#pragma once
// TDataSource joins a dataset to the data links of controls and detail
// datasets; TDataLink is what a control or a detail dataset overrides to
// hear of state, scroll, record and field changes. TMasterDataLink is the link
// a detail dataset keeps on its master: it resolves the master's key fields
// and reports master record changes and the master closing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Component.h"
#include "platform/data/DataSet.h"

namespace quillo {

class TDataLink;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Inactive when disabled or without an open dataset.
  TDataSetState State() const { return state_; }
  bool AutoEdit = true;
  // Puts the dataset into edit mode when AutoEdit allows it.
  void Edit();

  std::function<void(TDataSource&, TField*)> OnDataChange;
  std::function<void(TDataSource&)> OnStateChange;
  std::function<void(TDataSource&)> OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, intptr_t info);
  void DataSetDestroyed();
  void NotifyLinks(TDataEvent event, intptr_t info);
  void UpdateState();

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly = false;
  // Puts the dataset into edit mode (when the source allows); returns Editing().
  bool Edit();
  // Asks this link to write its pending change into the record.
  void UpdateRecord();

 protected:
  // While DataSetChanged, DataSetScrolled or CheckBrowseMode runs: what the
  // event tells of the records listed (a scroll is dcCursor).
  TDataSetChange ChangeKind() const { return changeKind_; }
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void UpdateData() {}
  virtual void FocusControl(TField* /*field*/) {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SourceDestroyed();

  TDataSource* source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
  TDataSetChange changeKind_ = dcAll;
};

class TMasterDataLink : public TDataLink {
 public:
  explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}

  // Master field names separated by ";". When the link is active they are
  // resolved at once; an unknown name raises the master's field error and
  // leaves the previous names in force.
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(std::string names);
  const std::vector<TField*>& Fields() const { return fields_; }
  TDataSet* Detail() const { return detail_; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

 private:
  void ResolveFields();
  TDataSet* detail_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};

}  // namespace quillo
