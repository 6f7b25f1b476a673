/*
 * Keeps a data navigator's state without any widget. A data link watches the dataset and reports
 * each open, data or editing change as a value change, so a view asks ButtonEnabled again.
 * BtnClick checks visibility and ButtonEnabled before it runs BeforeAction and then the dataset
 * call. The caption list is stored as given and spread onto the ten buttons by ApplyCaptions,
 * which SetCaptions calls outside loading and SetMargin calls while loading. Layout, spacing,
 * margin, visibility, hints and glyphs report layout changes.
 */
#include "platform/data/DBNavPlus.h"

#include <stdexcept>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ports/PromptPort.h"

namespace quillo {

// Every change of the dataset that can change which buttons work.
class TDBNavPlus::Link : public TDataLink {
 public:
  explicit Link(TDBNavPlus& owner) : owner_(owner) {}

 protected:
  // Each of the three link events becomes the same value change, whatever it was, so observers
  // recheck every button.
  void ActiveChanged() override { owner_.ButtonsChanged(); }
  void DataSetChanged() override { owner_.ButtonsChanged(); }
  void EditingChanged() override { owner_.ButtonsChanged(); }

 private:
  TDBNavPlus& owner_;
};

namespace {

// Default hints by button position, used wherever Hints has no item or an empty one for that
// button.
const std::array<std::string, kNavigatorButtons> kDefaultHints = {
    "第一条记录", "上一条记录", "下一条记录", "最后一条记录", "增加记录",
    "删除记录",   "修改记录",   "保存修改",   "取消修改",     "刷新数据"};

// Guards the glyph accessors, which take a plain int rather than TNavigateBtn; -1 or 10 raises
// std::out_of_range.
void CheckIndex(int index) {
  if (index < 0 || index >= kNavigatorButtons) throw std::out_of_range("navigator button index out of range");
}

}  // namespace

const std::array<std::string, kNavigatorButtons>& TDBNavPlus::DefaultCaptions() {
  static const std::array<std::string, kNavigatorButtons> captions = {
      "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Accept", "Undo", "Refresh"};
  return captions;
}

TDBNavPlus::TDBNavPlus(TFormState* form, std::string name)
    : TControlState(form, std::move(name)), link_(std::make_unique<Link>(*this)) {
  // Every button starts visible.
  visibleButtons_.fill(true);
  // loading_ is still false here, so the default captions reach buttonCaptions_ at once.
  SetCaptions({DefaultCaptions().begin(), DefaultCaptions().end()});
}

TDBNavPlus::~TDBNavPlus() = default;

TDataSource* TDBNavPlus::DataSource() const { return link_->DataSource(); }

void TDBNavPlus::SetDataSource(TDataSource* source) {
  link_->SetDataSource(source);
  // Switching the source changes which buttons work, so observers are told here as well.
  ButtonsChanged();
}

TDataSet* TDBNavPlus::DataSet() const { return link_->DataSet(); }

void TDBNavPlus::SetVisibleButtons(const std::vector<TNavigateBtn>& buttons) {
  // Replaces the whole set: a button missing from the list becomes hidden, and a duplicate only
  // sets the same flag again.
  visibleButtons_.fill(false);
  for (TNavigateBtn b : buttons) visibleButtons_[b] = true;
  Changed(TStateChange::Layout);
}

bool TDBNavPlus::ButtonEnabled(TNavigateBtn button) const {
  TDataSet* ds = DataSet();
  // A null dataset, an inactive link or a disabled navigator disables every button, refresh
  // included.
  if (!Enabled() || !link_->Active() || !ds) return false;
  const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
  const bool canModify = ds->CanModify();
  switch (button) {
    case nbFirst:
    case nbPrior: return !ds->Bof();
    case nbNext:
    case nbLast: return !ds->Eof();
    case nbInsert: return canModify;
    case nbDelete: return canModify && !ds->IsEmpty();
    case nbEdit: return canModify && !editing;
    case nbPost:
    case nbCancel: return canModify && editing;
    case nbRefresh: return true;
  }
  // Reached only for a value outside the ten enumerators.
  return false;
}

bool TDBNavPlus::BtnClick(TNavigateBtn button) {
  if (!Visible() || !ButtonVisible(button) || !ButtonEnabled(button)) return false;
  if (BeforeAction) BeforeAction(button);
  // Cannot be null here: ButtonEnabled already returned false when DataSet() was null.
  TDataSet& ds = *DataSet();
  switch (button) {
    case nbFirst: ds.First(); break;
    case nbPrior: ds.Prior(); break;
    case nbNext: ds.Next(); break;
    case nbLast: ds.Last(); break;
    case nbInsert: ds.Insert(); break;
    case nbDelete:
      // With ConfirmDelete off the record is deleted without asking; otherwise only an OK answer
      // deletes, yet the click still returns true.
      if (!ConfirmDelete || Prompts().MessageBox("Delete record?", "Confirm", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        ds.Delete();
      break;
    case nbEdit: ds.Edit(); break;
    case nbPost: ds.Post(); break;
    case nbCancel: ds.Cancel(); break;
    case nbRefresh: ds.Refresh(); break;
  }
  return true;
}

void TDBNavPlus::SetHints(std::vector<std::string> hints) {
  hints_ = std::move(hints);
  Changed(TStateChange::Layout);
}

std::string TDBNavPlus::ButtonHint(TNavigateBtn button) const {
  // Example: hints {"", "Back"} gives nbPrior "Back" and every other button its default hint.
  if (size_t(button) < hints_.size() && !hints_[button].empty()) return hints_[button];
  return kDefaultHints[button];
}

void TDBNavPlus::SetCaptions(std::vector<std::string> captions) {
  captions_ = std::move(captions);
  if (!loading_) ApplyCaptions();
}

void TDBNavPlus::ApplyCaptions() {
  for (int i = 0; i < kNavigatorButtons; ++i) {
    if (!showCaption_) {
      buttonCaptions_[i].clear();
    } else {
      // Example: captions {"Go"} gives the first button "Go" and the other nine their default
      // captions; with ShowCaption off all ten are emptied whatever the list holds.
      buttonCaptions_[i] = size_t(i) < captions_.size() ? captions_[i] : DefaultCaptions()[i];
    }
  }
  Changed(TStateChange::Caption);
}

void TDBNavPlus::SetLayout(TButtonLayout value) {
  // While loading an equal value still reports a layout change.
  if (value == layout_ && !loading_) return;
  layout_ = value;
  Changed(TStateChange::Layout);
}

void TDBNavPlus::SetSpacing(int value) {
  if (value == spacing_ && !loading_) return;
  spacing_ = value;
  Changed(TStateChange::Layout);
}

void TDBNavPlus::SetMargin(int value) {
  if (value == margin_ && !loading_) return;
  // While loading, SetCaptions only stores the list, so setting the margin is what spreads it onto
  // the buttons.
  if (loading_) ApplyCaptions();
  margin_ = value;
  Changed(TStateChange::Layout);
}

const std::string& TDBNavPlus::Glyph(int index) const {
  CheckIndex(index);
  return glyphs_[index];
}

void TDBNavPlus::SetGlyph(int index, std::string picture) {
  CheckIndex(index);
  glyphs_[index] = std::move(picture);
  Changed(TStateChange::Layout);
}

}  // namespace quillo
