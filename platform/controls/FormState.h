#pragma once
// Window state without a widget toolkit. A form (TFormState) holds one state
// object per control, keyed by the control's name (the widget's objectName),
// and the window's handlers as methods. Code below the user interface reads
// and writes these states; a binder in the Qt layer mirrors them into widgets
// both ways through the change observers, and a test drives them directly.
//
// A control state registers itself with its form when it is constructed, so
// a form declares its controls as members:
//
//   class TSomeFormState : public TFormState {
//    public:
//     TSomeFormState() : TFormState("TSomeForm") {}
//     TEditState NameEdit{this, "NameEdit"};
//   };
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/DateTime.h"

namespace quillo {

class TFormState;

enum class TControlKind {
  Edit, Memo, ComboBox, CheckBox, RadioButton, DateTimePicker, Label, Button, DBGrid, Notebook, DBNavigator, ListView,
  ProgressBar
};

// What changed, so an observer can refresh only that part of its widget.
// Layout: a grid's columns or options. Selection: an edit's whole text was
// selected, so the next typing replaces it.
enum class TStateChange { Value, Items, Enabled, Visible, Caption, Layout, Selection };

// Observers of one control or form: added with Observe, removed with the id it returned.
template <class Subject, class Change>
class TObserverList {
 public:
  using TObserver = std::function<void(Subject&, Change)>;
  int Add(TObserver observer) {
    observers_.emplace_back(++lastId_, std::move(observer));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
  }
  // Observers may add or remove observers while being told.
  void Notify(Subject& subject, Change what) const {
    const auto copy = observers_;
    for (const auto& entry : copy) entry.second(subject, what);
  }

 private:
  std::vector<std::pair<int, TObserver>> observers_;
  int lastId_ = 0;
};

class TControlState {
 public:
  using TObserver = TObserverList<TControlState, TStateChange>::TObserver;

  // Registers with form (which may be null for a free-standing control).
  TControlState(TFormState* form, std::string name);
  virtual ~TControlState();
  TControlState(const TControlState&) = delete;
  TControlState& operator=(const TControlState&) = delete;

  const std::string& Name() const { return name_; }
  TFormState* Form() const { return form_; }
  virtual TControlKind Kind() const = 0;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // The caption of controls that show one (labels, check boxes, buttons).
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string value);
  int Tag = 0;

  // Observers hear every change of the state, whoever made it.
  int Observe(TObserver observer) { return observers_.Add(std::move(observer)); }
  void Unobserve(int id) { observers_.Remove(id); }

 protected:
  void Changed(TStateChange what) { observers_.Notify(*this, what); }

 private:
  friend class TFormState;
  TFormState* form_;
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  TObserverList<TControlState, TStateChange> observers_;
};

class TEditState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::Edit; }
  const std::string& Text() const { return text_; }
  void SetText(std::string value);
  // Selects the whole text in the widget (a scan then replaces it).
  void SelectAll() { Changed(TStateChange::Selection); }
  // Not 0: the edit shows this character in place of every typed one (a
  // password edit). Set when the form is built.
  char PasswordChar = 0;

 private:
  std::string text_;
};

class TMemoState;

// The lines of a memo as the platform's memo control counts them: a line
// ends at CR LF (a lone CR or LF counts as a break too), and a break at the
// very end of the text starts no further line.
class TMemoLines {
 public:
  explicit TMemoLines(TMemoState& memo) : memo_(memo) {}
  int Count() const;
  // Line index; empty past the last line.
  std::string operator[](int index) const;
  // Replaces the text of a line, keeping its break; past the last line nothing happens.
  void Put(int index, std::string_view line);
  // A text that is empty or ends in a break gets line + CR LF, any other CR LF + line.
  void Add(std::string_view line);
  void Clear();
  std::vector<std::string> ToVector() const;

 private:
  TMemoState& memo_;
};

class TMemoState : public TControlState {
 public:
  TMemoState(TFormState* form, std::string name) : TControlState(form, std::move(name)), lines_(*this) {}
  TControlKind Kind() const override { return TControlKind::Memo; }
  // The raw text, line breaks included.
  const std::string& Text() const { return text_; }
  void SetText(std::string value);
  TMemoLines& Lines() { return lines_; }
  const TMemoLines& Lines() const { return lines_; }

 private:
  std::string text_;
  TMemoLines lines_;
};

enum class TComboBoxStyle {
  DropDown,      // editable: the text is free, the list offers choices
  DropDownList,  // the text is always the selected item's, or empty
};

class TComboBoxState : public TControlState {
 public:
  TComboBoxState(TFormState* form, std::string name, TComboBoxStyle style = TComboBoxStyle::DropDownList)
      : TControlState(form, std::move(name)), style_(style) {}
  TControlKind Kind() const override { return TControlKind::ComboBox; }
  TComboBoxStyle Style() const { return style_; }

  const std::vector<std::string>& Items() const { return items_; }
  // Replacing or clearing the items clears the selection and the text.
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  void DeleteItem(int index);
  void ClearItems() { SetItems({}); }
  // The first item equal to text, ignoring the case of Latin letters; -1 when none.
  int IndexOf(std::string_view text) const;

  // -1 when nothing is selected; an index outside the items selects nothing
  // (and, in the editable style, empties the text).
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // List style: the selected item's text; setting it selects the equal item
  // (IndexOf) or nothing. Editable: any text; the selection follows IndexOf.
  std::string Text() const;
  void SetText(std::string value);

 private:
  TComboBoxStyle style_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  std::string text_;  // editable style only
};

class TCheckBoxState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::CheckBox; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value);

 private:
  bool checked_ = false;
};

// Radio buttons of one form with the same group name exclude each other:
// checking one unchecks the others.
class TRadioButtonState : public TControlState {
 public:
  TRadioButtonState(TFormState* form, std::string name, std::string group = {})
      : TControlState(form, std::move(name)), group_(std::move(group)) {}
  TControlKind Kind() const override { return TControlKind::RadioButton; }
  const std::string& Group() const { return group_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value);

 private:
  void SetCheckedOnly(bool value);
  std::string group_;
  bool checked_ = false;
};

enum class TDateTimeKind { Date, DateTime };

class TDateTimePickerState : public TControlState {
 public:
  TDateTimePickerState(TFormState* form, std::string name, TDateTimeKind kind = TDateTimeKind::Date)
      : TControlState(form, std::move(name)), kind_(kind) {}
  TControlKind Kind() const override { return TControlKind::DateTimePicker; }
  TDateTimeKind PickerKind() const { return kind_; }
  TDateTime DateTime() const { return value_; }
  // A date picker keeps only the day of the value.
  void SetDateTime(TDateTime value);
  TDateTime Date() const;

 private:
  TDateTimeKind kind_;
  TDateTime value_ = 0;
};

class TLabelState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::Label; }
};

class TButtonState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::Button; }
};

// A progress bar: Position of Max (Position is kept within 0 .. Max).
class TProgressBarState : public TControlState {
 public:
  using TControlState::TControlState;
  TControlKind Kind() const override { return TControlKind::ProgressBar; }
  int Position() const { return position_; }
  int Max() const { return max_; }
  void SetPosition(int value) {
    value = value < 0 ? 0 : (value > max_ ? max_ : value);
    if (value == position_) return;
    position_ = value;
    Changed(TStateChange::Value);
  }
  void SetMax(int value) {
    max_ = value < 0 ? 0 : value;
    if (position_ > max_) position_ = max_;
    Changed(TStateChange::Value);
  }
  void StepBy(int delta) { SetPosition(position_ + delta); }

 private:
  int position_ = 0;
  int max_ = 100;
};

// A notebook: named pages of which one is shown, chosen by its index.
class TNotebookState : public TControlState {
 public:
  TNotebookState(TFormState* form, std::string name, std::vector<std::string> pages)
      : TControlState(form, std::move(name)), pages_(std::move(pages)) {}
  TControlKind Kind() const override { return TControlKind::Notebook; }
  const std::vector<std::string>& Pages() const { return pages_; }
  // The shown page, 0 at first (-1 for a notebook without pages).
  int PageIndex() const { return pages_.empty() ? -1 : pageIndex_; }
  // An index outside the pages changes nothing.
  void SetPageIndex(int index);
  // The shown page's name.
  std::string ActivePage() const;

 private:
  std::vector<std::string> pages_;
  int pageIndex_ = 0;
};

// Results of a modal window, numbered as the platform numbers them.
enum TModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7
};

enum class TFormChange { ModalResult, Caption };

class TFormState {
 public:
  using TObserver = TObserverList<TFormState, TFormChange>::TObserver;

  explicit TFormState(std::string className) : className_(std::move(className)) {}
  virtual ~TFormState();
  TFormState(const TFormState&) = delete;
  TFormState& operator=(const TFormState&) = delete;

  // The window's class name, e.g. "TMainForm".
  const std::string& ClassName() const { return className_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string value);

  // The controls, in the order they registered.
  std::vector<std::string> ControlNames() const;
  TControlState* FindControl(std::string_view name) const;
  // The control of that name and kind; std::out_of_range when there is none,
  // std::logic_error when it is of another kind.
  template <class T>
  T& Control(std::string_view name) const {
    TControlState* c = FindControl(name);
    if (!c) throw std::out_of_range(className_ + " has no control " + std::string(name));
    T* typed = dynamic_cast<T*>(c);
    if (!typed) throw std::logic_error(className_ + "." + std::string(name) + " is of another kind");
    return *typed;
  }

  // Setting it on a modal window closes the window with that result.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int value);

  // Runs when the window is shown; forms override it.
  virtual void FormShow() {}
  // Runs when a modal window has closed, whatever its result (ShowModal
  // calls it); forms override it.
  virtual void FormClose() {}

  // Click handlers by control name. Click runs the handler unless the control
  // is disabled or hidden (a person cannot click it then) and tells whether it
  // ran; a name without a handler raises std::logic_error.
  void SetOnClick(std::string name, std::function<void()> handler);
  bool Click(std::string_view name);
  bool HasOnClick(std::string_view name) const;

  int Observe(TObserver observer) { return observers_.Add(std::move(observer)); }
  void Unobserve(int id) { observers_.Remove(id); }

  // The radio buttons of a group, for TRadioButtonState.
  std::vector<TRadioButtonState*> RadioGroup(std::string_view group) const;

 private:
  friend class TControlState;
  void Register(TControlState* control);
  void Unregister(TControlState* control);

  std::string className_;
  std::string caption_;
  int modalResult_ = mrNone;
  std::vector<TControlState*> controls_;
  std::map<std::string, TControlState*, std::less<>> byName_;
  std::map<std::string, std::function<void()>, std::less<>> clickHandlers_;
  TObserverList<TFormState, TFormChange> observers_;
};

}  // namespace quillo
