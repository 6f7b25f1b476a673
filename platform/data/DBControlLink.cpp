/*
 * Binds one edit, combo box or check box state to a dataset field through a TFieldDataLink. The
 * link's data-change event copies the field into the control, and its update-data event copies the
 * control into the field. An observer on the control treats every Value change as the user's. The
 * showing_ flag marks changes the link makes itself, so the observer ignores them. A check box
 * travels as the text "T" or "F".
 */
#include "platform/data/DBControlLink.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

namespace quillo {

TDBControlLink::TDBControlLink(TControlState& control, TDataSource* source, std::string fieldName)
    : control_(control) {
  link_.OnDataChange = [this] { ShowField(); };
  link_.OnUpdateData = [this] { WriteField(); };
  observer_ = control_.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Value && !showing_) ControlChanged();
  });
  link_.SetDataSource(source);
  link_.SetFieldName(std::move(fieldName));
}

// The observer's lambda holds this, so it is removed before the object goes.
TDBControlLink::~TDBControlLink() { control_.Unobserve(observer_); }

std::string TDBControlLink::ControlText() const {
  if (auto* edit = dynamic_cast<TEditState*>(&control_)) return edit->Text();
  if (auto* box = dynamic_cast<TComboBoxState*>(&control_)) return box->Text();
  if (auto* check = dynamic_cast<TCheckBoxState*>(&control_)) return check->Checked() ? "T" : "F";
  return {};
}

void TDBControlLink::SetControlText(const std::string& text) {
  if (auto* edit = dynamic_cast<TEditState*>(&control_)) edit->SetText(text);
  else if (auto* box = dynamic_cast<TComboBoxState*>(&control_)) box->SetText(text);
  else if (auto* check = dynamic_cast<TCheckBoxState*>(&control_)) check->SetChecked(text == "T");
}

void TDBControlLink::ShowField() {
  showing_ = true;
  TField* field = link_.Field();
  std::string text;
  if (field && dynamic_cast<TCheckBoxState*>(&control_)) text = field->AsBoolean() ? "T" : "F";
  else if (field) text = field->AsString();
  SetControlText(text);
  showing_ = false;
}

void TDBControlLink::ControlChanged() {
  const std::string typed = ControlText();
  // Going into edit mode shows the record again; the typed value stays.
  if (!link_.CanModify() || !link_.Edit()) {
    ShowField();
    return;
  }
  // Edit() put the stored value back into the control. Writing the saved text under showing_
  // restores it without re-entering ControlChanged.
  showing_ = true;
  SetControlText(typed);
  showing_ = false;
  // Marks the link modified so that WriteField copies the control's text into the field before the
  // post.
  link_.Modified();
}

void TDBControlLink::UserChange(const std::string& text) {
  SetControlText(text);  // the observer sees the change as the user's
}

void TDBControlLink::WriteField() {
  TField* field = link_.Field();
  if (!field) return;
  if (dynamic_cast<TCheckBoxState*>(&control_)) field->SetAsBoolean(ControlText() == "T");
  else field->SetAsString(ControlText());
}

}  // namespace quillo
