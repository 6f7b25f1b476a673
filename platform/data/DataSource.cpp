/*
 * Connects datasets, data sources and data links, the chain along which data events travel. A
 * dataset lists its sources, and each source lists its links. Each source mirrors its dataset's
 * state (inactive when disabled or detached) and forwards events to its links, which turn them
 * into virtual callbacks. TMasterDataLink resolves a list of master field names and calls the
 * detail's handlers when those fields or the master's activity change.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/text/ScopeExit.h"

namespace quillo {

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  SetDestroying();
  if (dataSet_) {
    auto& list = dataSet_->dataSources_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    dataSet_ = nullptr;
  }
  // Iterates over a copy, so a link that detaches while it handles the loss does not disturb the
  // loop.
  std::vector<TDataLink*> links = links_;
  for (TDataLink* l : links) l->SourceDestroyed();
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // A dataset whose master sources lead back to this source would feed itself.
  TDataSet* d = dataSet;
  // The walk stops at 1000 steps, so a cycle among other sources that does not pass through this
  // one cannot hang it.
  for (int steps = 0; d && steps < 1000; ++steps) {
    TDataSource* master = d->DataSource();
    if (master == this) DatabaseError("Circular datalinks are not allowed", Name());
    d = master ? master->DataSet() : nullptr;
  }
  if (dataSet_) {
    auto& list = dataSet_->dataSources_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->dataSources_.push_back(this);
  // UpdateState always notifies the links, so they see the new dataset even when its state equals
  // the old one.
  UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

void TDataSource::Edit() {
  // Starts an edit only from browse mode; insert, edit and inactive states are left alone.
  if (AutoEdit && dataSet_ && state_ == dsBrowse) dataSet_->Edit();
}

void TDataSource::DataSetDestroyed() {
  dataSet_ = nullptr;
  UpdateState();
}

void TDataSource::UpdateState() {
  TDataSetState next = enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
  if (next != state_) {
    state_ = next;
    NotifyLinks(deUpdateState, 0);
    if (OnStateChange) OnStateChange(*this);
  } else {
    // The dataset behind the source may have changed while the state did not.
    NotifyLinks(deUpdateState, 0);
  }
}

void TDataSource::NotifyLinks(TDataEvent event, intptr_t info) {
  std::vector<TDataLink*> links = links_;
  // Skips a link that an earlier link's handler removed from the list.
  for (TDataLink* l : links)
    if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // An inactive source forwards only state updates, which are handled above.
  if (state_ == dsInactive) return;
  NotifyLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // For field and record changes, info carries the TField* (nullptr for a whole record).
      if (OnDataChange) OnDataChange(*this, reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default: break;
  }
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
  if (source_) {
    auto& list = source_->links_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_) {
    auto& list = source_->links_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  source_ = source;
  if (source_) source_->links_.push_back(this);
  UpdateState();
}

void TDataLink::SourceDestroyed() {
  source_ = nullptr;
  UpdateState();
}

void TDataLink::UpdateState() {
  // Active is settled before editing, because editing requires active: with ReadOnly off and the
  // source in dsInsert, both become true in that order.
  bool nowActive = source_ && source_->State() != dsInactive;
  if (nowActive != active_) {
    active_ = nowActive;
    ActiveChanged();
  }
  TDataSetState s = source_ ? source_->State() : dsInactive;
  bool nowEditing = active_ && !ReadOnly && (s == dsEdit || s == dsInsert);
  if (nowEditing != editing_) {
    editing_ = nowEditing;
    EditingChanged();
  }
}

bool TDataLink::Edit() {
  if (!ReadOnly && source_) source_->Edit();
  // The result is editing_ as it stands after the call, updated by any state event that came back
  // through the source.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While UpdateData writes the link's values into fields, updating_ blocks the RecordChanged echo
  // of those same writes.
  updating_ = true;
  ScopeExit done([&] { updating_ = false; });
  UpdateData();
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
      // changeKind_ holds the event's info only while the handler runs and returns to dcAll at the
      // end.
      changeKind_ = static_cast<TDataSetChange>(info);
      DataSetChanged();
      break;
    case deDataSetScroll:
      changeKind_ = dcCursor;
      DataSetScrolled(static_cast<int>(info));
      break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode:
      changeKind_ = static_cast<TDataSetChange>(info);
      CheckBrowseMode();
      break;
    case deFocusControl: FocusControl(reinterpret_cast<TField*>(info)); break;
    default: break;
  }
  changeKind_ = dcAll;
}

// ---- TMasterDataLink ----

void TMasterDataLink::ResolveFields() {
  std::vector<TField*> resolved;
  // A link that is inactive or has no dataset resolves to no fields.
  if (Active() && DataSet()) DataSet()->GetFieldList(resolved, fieldNames_);
  fields_ = std::move(resolved);
}

void TMasterDataLink::SetFieldNames(std::string names) {
  // ResolveFields assigns fields_ only after GetFieldList succeeds, so a failure leaves the
  // restore below in charge.
  std::string previous = std::move(fieldNames_);
  fieldNames_ = std::move(names);
  {
    // The names that failed are dropped; the previous ones resolve again
    // (when they cannot either, no field is linked).
    ScopeFailure restore([&] {
      fieldNames_ = std::move(previous);
      fields_.clear();
      ResolveFields();
    });
    ResolveFields();
  }
  // Reached only when the new names resolved; the detail then re-reads against them.
  if (Active() && detail_ && detail_->Active() && OnMasterChange) OnMasterChange();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  if (Active()) ResolveFields();
  // While the detail is being destroyed or is closed, no handler runs.
  if (!detail_ || !detail_->Active() || (detail_->ComponentState() & csDestroying)) return;
  // An active master that has no linked fields calls neither handler.
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange();
  } else if (!Active()) {
    if (OnMasterDisable) OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_ && detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

void TMasterDataLink::RecordChanged(TField* field) {
  // Changes made while the master is in key-entry state do not move the detail.
  if (!DataSource() || DataSource()->State() == dsSetKey) return;
  if (!detail_ || !detail_->Active() || fields_.empty() || !OnMasterChange) return;
  // A nullptr field means the whole record changed, so the detail always follows it.
  if (field == nullptr || std::find(fields_.begin(), fields_.end(), field) != fields_.end()) OnMasterChange();
}

}  // namespace quillo
