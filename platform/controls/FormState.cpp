/*
 * Links a form with its controls and sends change notices for both. Each control registers by name
 * in its constructor and unregisters in its destructor; the form's destructor detaches any left
 * over. Click handlers are kept by control name, and Click runs one only while the control with
 * that name, if any, is enabled and visible. Radio groups are found by scanning the registered
 * controls.
 */
#include "platform/controls/FormState.h"

#include <algorithm>

namespace quillo {

// ---- TControlState ----

TControlState::TControlState(TFormState* form, std::string name) : form_(form), name_(std::move(name)) {
  // A duplicate name throws here, from the control's constructor. That control is then never built
  // and its destructor never runs, so it never unregisters.
  if (form_) form_->Register(this);
}

TControlState::~TControlState() {
  if (form_) form_->Unregister(this);
}

void TControlState::SetEnabled(bool value) {
  // Notices go out only on a real change; the same applies to visibility and caption.
  if (value == enabled_) return;
  enabled_ = value;
  Changed(TStateChange::Enabled);
}

void TControlState::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed(TStateChange::Visible);
}

void TControlState::SetCaption(std::string value) {
  if (value == caption_) return;
  caption_ = std::move(value);
  Changed(TStateChange::Caption);
}

// ---- TFormState ----

TFormState::~TFormState() {
  // Controls declared as members unregister themselves before this runs;
  // any left over must not call back into a form that is gone.
  for (TControlState* c : controls_) c->form_ = nullptr;
}

void TFormState::Register(TControlState* control) {
  // The name map is checked before the list is appended, so a rejected control is in neither and
  // the two stay in step.
  if (!byName_.emplace(control->Name(), control).second)
    throw std::logic_error(className_ + " has two controls named " + control->Name());
  controls_.push_back(control);
}

void TFormState::Unregister(TControlState* control) {
  // The map entry goes only if it points at this very control, so another control holding the name
  // is not removed.
  std::erase(controls_, control);
  auto it = byName_.find(control->Name());
  if (it != byName_.end() && it->second == control) byName_.erase(it);
}

std::vector<std::string> TFormState::ControlNames() const {
  std::vector<std::string> names;
  names.reserve(controls_.size());
  for (const TControlState* c : controls_) names.push_back(c->Name());
  return names;
}

TControlState* TFormState::FindControl(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void TFormState::SetCaption(std::string value) {
  if (value == caption_) return;
  caption_ = std::move(value);
  observers_.Notify(*this, TFormChange::Caption);
}

void TFormState::SetModalResult(int value) {
  modalResult_ = value;
  // Told even when unchanged: setting it again closes the window again.
  observers_.Notify(*this, TFormChange::ModalResult);
}

void TFormState::SetOnClick(std::string name, std::function<void()> handler) {
  // Setting a handler again replaces the old one; an empty function counts as no handler.
  clickHandlers_[std::move(name)] = std::move(handler);
}

bool TFormState::Click(std::string_view name) {
  auto it = clickHandlers_.find(name);
  // A missing or empty handler is a programming error and throws.
  if (it == clickHandlers_.end() || !it->second)
    throw std::logic_error(className_ + " has no click handler for " + std::string(name));
  // A disabled or hidden control returns false without running its handler. A name with no control
  // runs the handler anyway.
  if (TControlState* c = FindControl(name); c && (!c->Enabled() || !c->Visible())) return false;
  const auto handler = it->second;  // the handler may replace itself
  handler();
  return true;
}

bool TFormState::HasOnClick(std::string_view name) const {
  auto it = clickHandlers_.find(name);
  return it != clickHandlers_.end() && it->second;
}

// Members come out in registration order. Controls that are not radio buttons are skipped by the
// cast.
std::vector<TRadioButtonState*> TFormState::RadioGroup(std::string_view group) const {
  std::vector<TRadioButtonState*> members;
  for (TControlState* c : controls_)
    if (auto* r = dynamic_cast<TRadioButtonState*>(c); r && r->Group() == group) members.push_back(r);
  return members;
}

}  // namespace quillo
