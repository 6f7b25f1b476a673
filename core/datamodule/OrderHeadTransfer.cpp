/*
 * Moves an order head between a dataset row and the order form's controls. One table drives it,
 * giving for each field its control and how it is shown, written whole, written on update and
 * merged. ShowOrderHead fills the controls from the row. WriteWholeOrder checks the float edits
 * first, then writes every field. WriteUpdatedOrder writes only the fields marked for update.
 * WriteMergedOrder folds the form into a stored order by adding numbers, appending texts and
 * joining ids. A control that is missing or holds no text throws logic_error.
 */
#include "core/datamodule/OrderHeadTransfer.h"

#include <string>

#include "core/text/TextHelpers.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// How ShowOrderHead puts a field into its control: as text, as a picker's date, or as the index of
// the combo item equal to the stored text.
enum class Show { Text, Picker, ItemIndex };
enum class Whole {
  Text,       // the control's text (a picker's value)
  Float,      // the edit's number; an empty text is no number (0), another text raises
  WhenBlank,  // the control's text, only over a blank stored value
  Number,     // the edit's number, 0 when it is not one
  Sales,      // the goods total, or JEEdit's number when the total is 0
};
// How WriteMergedOrder folds a control into the stored value; None leaves the field untouched.
enum class Merge { None, Add, Append, Join, AddGoodsTotal };

// update marks the fields that WriteUpdatedOrder overwrites with the form's value as it stands.
struct Transfer {
  const char* field;
  const char* control;
  Show show;
  Whole whole;
  bool update;
  Merge merge;
};

// The loops look up each control by name as they reach it, so a control missing from the form
// throws after the earlier fields in this table were already written.
constexpr Transfer kTransfers[] = {
    {"SName", "NameEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SDW", "DWEdit", Show::Text, Whole::Text, false, Merge::None},
    {"SMDD", "MDDEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SAddress", "AddressEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SPhone", "PhoneEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SMobile", "MobileEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SCode", "CodeEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SJS", "JSEdit", Show::Text, Whole::Float, false, Merge::Add},
    {"SWeight", "WeightEdit", Show::Text, Whole::Float, false, Merge::None},
    {"STJ", "TJEdit", Show::Text, Whole::Float, false, Merge::None},
    {"SBJF", "BJFEdit", Show::Text, Whole::Float, false, Merge::None},
    {"SYF", "YFEdit", Show::Text, Whole::Float, false, Merge::Add},
    {"SJJDate", "JJDate", Show::Picker, Whole::Text, true, Merge::None},
    {"SOrderDate", "OrderDate", Show::Picker, Whole::Text, false, Merge::None},
    {"SSPName", "SPNameMemo", Show::Text, Whole::Text, false, Merge::Append},
    {"SCust", "CustMemo", Show::Text, Whole::Text, false, Merge::Append},
    {"SOrderID", "OrderIDEdit", Show::Text, Whole::Text, false, Merge::Join},
    {"SOrderMemo", "OrderMemoEdit", Show::Text, Whole::Text, true, Merge::Append},
    {"SKDD", "KDDCBox", Show::Text, Whole::WhenBlank, false, Merge::None},
    {"SKDDH", "KDDHEdit", Show::Text, Whole::WhenBlank, false, Merge::None},
    {"SFKTYPE", "FKBox", Show::ItemIndex, Whole::Text, false, Merge::None},
    {"SYFJEA", "YFJEAEdit", Show::Text, Whole::Float, false, Merge::None},
    {"SYFJEB", "YFJEBEdit", Show::Text, Whole::Float, false, Merge::None},
    {"DASOURCE", "DASOURCEEdit", Show::Text, Whole::Text, false, Merge::None},
    {"WEBUSER", "WEBUSEREdit", Show::Text, Whole::Text, false, Merge::None},
    {"BZCOLOR", "BZCOLOREdit", Show::Text, Whole::Text, true, Merge::None},
    {"KFNAME", "KFNAMEEdit", Show::Text, Whole::Text, false, Merge::None},
    {"SSendType", "SendTypeEdit", Show::Text, Whole::Text, false, Merge::None},
    {"SALLYHJE", "ALLYHJEEdit", Show::Text, Whole::Number, false, Merge::Add},
    {"SFKDate", "FKDateEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SZT", "ZTEdit", Show::Text, Whole::Text, true, Merge::None},
    {"SJE", "JEEdit", Show::Text, Whole::Sales, false, Merge::AddGoodsTotal},
};

// Looks the control up by its name on every call, and throws when the form has none.
TControlState& ControlOf(const TMainFormState& form, const Transfer& t) {
  TControlState* c = form.FindControl(t.control);
  if (!c) throw std::logic_error(std::string("the order form has no control ") + t.control);
  return *c;
}

// Only edits, memos and combo boxes hold text. Pickers are read through StoreAsItStands or the
// Picker show case; any table entry that routes a picker here throws.
std::string TextOf(const TControlState& c) {
  switch (c.Kind()) {
    case TControlKind::Edit: return static_cast<const TEditState&>(c).Text();
    case TControlKind::Memo: return static_cast<const TMemoState&>(c).Text();
    case TControlKind::ComboBox: return static_cast<const TComboBoxState&>(c).Text();
    default: throw std::logic_error(c.Name() + " holds no text");
  }
}

void SetTextOf(TControlState& c, std::string text) {
  switch (c.Kind()) {
    case TControlKind::Edit: static_cast<TEditState&>(c).SetText(std::move(text)); break;
    case TControlKind::Memo: static_cast<TMemoState&>(c).SetText(std::move(text)); break;
    case TControlKind::ComboBox: static_cast<TComboBoxState&>(c).SetText(std::move(text)); break;
    default: throw std::logic_error(c.Name() + " holds no text");
  }
}

// The control's value into the field as it stands: a picker's date (or date
// and time), else the text.
void StoreAsItStands(TField& field, const TControlState& c) {
  if (c.Kind() == TControlKind::DateTimePicker)
    field.SetAsDateTime(static_cast<const TDateTimePickerState&>(c).DateTime());
  else
    field.SetAsString(TextOf(c));
}

// Stored " 1001 " and form "1002 " give "1001;1002". A blank stored list gives just "1002".
std::string JoinedOrderIds(const std::string& stored, const std::string& window) {
  const std::string kept = Trim(stored);
  const std::string added = Trim(window);
  if (added.empty()) return kept;  // no id: nothing to join, no empty id stored
  return kept.empty() ? added : kept + ";" + added;
}

}  // namespace

void ShowOrderHead(TDataSet& row, TMainFormState& form) {
  for (const Transfer& t : kTransfers) {
    TField& field = row.FieldByName(t.field);
    TControlState& c = ControlOf(form, t);
    switch (t.show) {
      case Show::Text: SetTextOf(c, field.AsString()); break;
      case Show::Picker: static_cast<TDateTimePickerState&>(c).SetDateTime(field.AsDateTime()); break;
      case Show::ItemIndex: {
        auto& box = static_cast<TComboBoxState&>(c);
        const std::string stored = field.AsString();
        // A stored value matching no item leaves index -1, so nothing is selected; with duplicate
        // items the first equal one wins.
        int index = -1;
        for (size_t i = 0; i < box.Items().size() && index < 0; ++i)
          if (box.Items()[i] == stored) index = static_cast<int>(i);
        box.SetItemIndex(index);
        break;
      }
    }
  }
}

void CheckOrderNumbers(const TMainFormState& form) {
  for (const Transfer& t : kTransfers) {
    if (t.whole != Whole::Float) continue;
    const std::string text = TextOf(ControlOf(form, t));
    // The result is discarded and only the possible throw matters, so one bad number stops
    // WriteWholeOrder before any field is written.
    if (!text.empty()) StrToFloat(text);  // raises the conversion error
  }
}

void WriteWholeOrder(TDataSet& row, const TMainFormState& form, double goodsTotal) {
  // Checking first means a bad number throws before the loop, so it cannot leave the row half
  // written.
  CheckOrderNumbers(form);
  for (const Transfer& t : kTransfers) {
    TField& field = row.FieldByName(t.field);
    const TControlState& c = ControlOf(form, t);
    switch (t.whole) {
      case Whole::Text: StoreAsItStands(field, c); break;
      case Whole::Float: {
        // Stored fields have no null: an empty text is stored as 0 (what a
        // new row holds), or a rewrite would keep the old number.
        const std::string text = TextOf(c);
        field.SetAsFloat(text.empty() ? 0 : StrToFloat(text));
        break;
      }
      case Whole::WhenBlank:
        // Only a blank stored value takes the form's text: stored "  " becomes the control's text,
        // while stored "X" stays "X".
        if (Trim(field.AsString()).empty()) field.SetAsString(TextOf(c));
        break;
      case Whole::Number: field.SetAsFloat(NumberOf(TextOf(c))); break;
      // With goods total 0 and JEEdit "12.5", 12.5 is stored; with total 30, 30 is stored whatever
      // the edit shows.
      case Whole::Sales: field.SetAsFloat(goodsTotal != 0 ? goodsTotal : NumberOf(TextOf(c))); break;
    }
  }
}

void WriteUpdatedOrder(TDataSet& row, const TMainFormState& form) {
  // Only fields marked update are written; numbers, ids and appended texts keep their stored
  // values.
  for (const Transfer& t : kTransfers)
    if (t.update) StoreAsItStands(row.FieldByName(t.field), ControlOf(form, t));
}

void WriteMergedOrder(TDataSet& row, const TMainFormState& form, double goodsTotal) {
  for (const Transfer& t : kTransfers) {
    if (t.merge == Merge::None) continue;
    TField& field = row.FieldByName(t.field);
    const std::string text = TextOf(ControlOf(form, t));
    switch (t.merge) {
      case Merge::None: break;
      // Stored 2 and form "3" give 5.
      case Merge::Add: field.SetAsFloat(field.AsFloat() + NumberOf(text)); break;
      // Appends with no separator, so "abc" and "def" give "abcdef".
      case Merge::Append: field.SetAsString(field.AsString() + text); break;
      case Merge::Join: field.SetAsString(JoinedOrderIds(field.AsString(), text)); break;
      // SJE gets the goods total added to it, not JEEdit's text.
      case Merge::AddGoodsTotal: field.SetAsFloat(field.AsFloat() + goodsTotal); break;
    }
  }
}

}  // namespace quillo
