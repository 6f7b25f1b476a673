#pragma once
// A control of a window bound to one field of a dataset, as the platform's
// data-aware edit, check box and combo box are: the control shows the
// field of the current record; when the user changes it, the dataset goes
// into edit mode and the value is written into the field before the record
// is posted. A field that cannot be changed (no record, a read-only field)
// shows its value again. Works on any edit, check box or combo box state.
#include <string>

#include "platform/data/FieldDataLink.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDBControlLink {
 public:
  // A check box is ticked when the field reads true (a logical field, or a
  // text starting with T or Y) and writes true or false.
  TDBControlLink(TControlState& control, TDataSource* source, std::string fieldName);
  ~TDBControlLink();
  TDBControlLink(const TDBControlLink&) = delete;
  TDBControlLink& operator=(const TDBControlLink&) = delete;

  TFieldDataLink& DataLink() { return link_; }
  // Shows text in the control as if the user had typed it: the dataset goes
  // into edit mode and the text is written before the post.
  void UserChange(const std::string& text);

 private:
  void ShowField();
  void ControlChanged();
  std::string ControlText() const;
  void SetControlText(const std::string& text);
  void WriteField();

  TControlState& control_;
  TFieldDataLink link_;
  int observer_ = 0;
  bool showing_ = false;
};

}  // namespace quillo
