#pragma once
// TDBNavPlus: the data navigator with a caption on every button, without
// the widget. Ten buttons in the order first, prior, next, last, insert,
// delete, edit, post, cancel, refresh act on the dataset of a data source;
// which of them can be pressed follows the dataset's state. Captions, glyph
// position, spacing, margin and glyphs are kept here and applied to the
// buttons as the navigator applies them, so windows' tests click it without
// the widget. The Qt widget (app/grid/DBNavPlusWidget.h) shows this state.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/FormState.h"

namespace quillo {

class TDataSet;
class TDataSource;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
inline constexpr int kNavigatorButtons = 10;

// Where a button's glyph sits beside its caption.
enum class TButtonLayout { GlyphLeft, GlyphRight, GlyphTop, GlyphBottom };

class TDBNavPlus : public TControlState {
 public:
  // The navigator as created: captions shown, spacing 2, margin -1 (centred),
  // glyph above the caption, the ten default captions.
  TDBNavPlus(TFormState* form, std::string name);
  ~TDBNavPlus() override;
  TControlKind Kind() const override { return TControlKind::DBNavigator; }

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;

  // Buttons not listed are hidden; all ten at first.
  const std::array<bool, kNavigatorButtons>& VisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(const std::vector<TNavigateBtn>& buttons);
  bool ButtonVisible(TNavigateBtn button) const { return visibleButtons_[button]; }
  // Whether the button can be pressed now: the navigator enabled, the source
  // enabled with an open dataset, and the dataset's state allowing it.
  bool ButtonEnabled(TNavigateBtn button) const;

  // Delete asks "Delete record?" first when on (the platform's default).
  bool ConfirmDelete = true;
  // Runs before a button's action; raising EAbort stops the action.
  std::function<void(TNavigateBtn)> BeforeAction;

  // Presses a button: nothing (false) when it is hidden or cannot be
  // pressed; else BeforeAction, then the dataset operation. Errors, EAbort
  // included, reach the caller (the user interface's handler guard).
  bool BtnClick(TNavigateBtn button);

  // Tool tips by position; a missing or empty item shows the default hint.
  const std::vector<std::string>& Hints() const { return hints_; }
  void SetHints(std::vector<std::string> hints);
  std::string ButtonHint(TNavigateBtn button) const;

  // Captions. ShowCaption takes effect the next time Captions is set.
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool value) { showCaption_ = value; }
  const std::vector<std::string>& Captions() const { return captions_; }
  // Copies the list and gives every button its caption: none while
  // ShowCaption is off, else the list's item at its position, else the
  // default. While loading only the list is kept (the margin applies it).
  void SetCaptions(std::vector<std::string> captions);
  // The caption a button shows.
  const std::string& ButtonCaption(TNavigateBtn button) const { return buttonCaptions_[button]; }
  static const std::array<std::string, kNavigatorButtons>& DefaultCaptions();

  // Applied to all ten buttons. Outside loading an equal value changes
  // nothing; setting the margin while loading first gives the buttons the
  // captions of the list.
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  int Margin() const { return margin_; }  // -1: centred
  void SetMargin(int value);

  // While a window builds the navigator from its stored layout.
  void BeginLoading() { loading_ = true; }
  void EndLoading() { loading_ = false; }
  bool Loading() const { return loading_; }

  // The glyph of a button by index: a picture file, empty for the standard glyph.
  const std::string& Glyph(int index) const;
  void SetGlyph(int index, std::string picture);

 private:
  class Link;
  void ApplyCaptions();
  void ButtonsChanged() { Changed(TStateChange::Value); }

  std::unique_ptr<Link> link_;
  std::array<bool, kNavigatorButtons> visibleButtons_;
  std::vector<std::string> hints_;
  bool showCaption_ = true;
  std::vector<std::string> captions_;
  std::array<std::string, kNavigatorButtons> buttonCaptions_;
  TButtonLayout layout_ = TButtonLayout::GlyphTop;
  int spacing_ = 2;
  int margin_ = -1;
  bool loading_ = false;
  std::array<std::string, kNavigatorButtons> glyphs_;
};

}  // namespace quillo
