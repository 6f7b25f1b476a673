/*
 * Keeps the link's field pointer in step with its active state and field name. Turns record
 * notifications into OnDataChange, clearing the control's pending-change flag first. UpdateData
 * passes a pending change to OnUpdateData only while a field is bound.
 */
#include "platform/data/FieldDataLink.h"

namespace quillo {

void TFieldDataLink::SetFieldName(std::string name) {
  fieldName_ = std::move(name);
  UpdateField();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly && field_ && !field_->ReadOnly && DataSet() && DataSet()->CanModify();
}

void TFieldDataLink::UpdateField() {
  field_ = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // A change to another field is ignored; nullptr means the whole record changed.
  if (field != nullptr && field != field_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData();
  modified_ = false;
}

}  // namespace quillo
