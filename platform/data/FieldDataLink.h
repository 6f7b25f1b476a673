#pragma once
// TFieldDataLink: the link of a data-aware edit to one field. The control
// shows the field when OnDataChange fires, marks its own typing with
// Modified(), and writes its text back in OnUpdateData, which the dataset
// asks for before it posts.
#include <functional>
#include <string>

#include "platform/data/DataSource.h"

namespace quillo {

class TFieldDataLink : public TDataLink {
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // The field while the link is active and the dataset has it; else none.
  TField* Field() const { return field_; }
  bool CanModify() const;
  // The control's value was changed by the user.
  void Modified() { modified_ = true; }
  // Drops the control's pending change and shows the field again.
  void Reset() { RecordChanged(nullptr); }

  std::function<void()> OnDataChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnEditingChange;
  std::function<void()> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  std::string fieldName_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

}  // namespace quillo
