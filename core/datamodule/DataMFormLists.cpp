// Order form filling: lists of item values into the detail lines and the
// goods text, one goods line per item.
#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/text/IntegerText.h"
#include "platform/text/NumberText.h"
#include "platform/text/SameText.h"

namespace quillo {
namespace {

// The pieces of a text holding several numbers joined by "+++".
std::vector<std::string> NumberPieces(const std::string& text) {
  // For example, "1+++2.5" gives {"1", "2.5"}. A text without "+++" gives one piece, and an empty
  // text gives one empty piece.
  std::vector<std::string> pieces;
  size_t pos = 0;
  for (size_t hit; (hit = text.find("+++", pos)) != std::string::npos; pos = hit + 3)
    pieces.push_back(text.substr(pos, hit - pos));
  pieces.push_back(text.substr(pos));
  return pieces;
}

}  // namespace

// Blank items are skipped, so {"2", " ", "3"} gives "5".
std::string TDataModule1::SumListNumbers(const std::vector<std::string>& list) const {
  double sum = 0;
  for (const std::string& item : list)
    if (!Trim(item).empty()) sum += NumberOf(item);
  return FloatToStr(sum);
}

// Item i goes to the detail line with XH i+1, which is edited if found and otherwise appended with
// that XH. Kind "S" stores text, "I" parses whole numbers with 0 for bad ones, and any other kind
// parses decimals.
void TDataModule1::PutListIntoDetailLines(const std::vector<std::string>& list, std::string_view fieldName,
                                          std::string_view kind, std::string_view sign, std::string_view add) {
  TMainFormState& f = mainForm_;
  for (size_t i = 0; i < list.size(); ++i) {
    const int xh = static_cast<int>(i) + 1;
    if (FHDataSet.Locate("XH", xh, 0)) {
      FHDataSet.Edit();
    } else {
      FHDataSet.Append();
      FHDataSet.FieldByName("XH").SetAsInteger(xh);
    }
    const std::string item = Trim(list[i]);
    TField& field = FHDataSet.FieldByName(fieldName);
    if (kind == "S") {
      if (SameText(fieldName, "HWName")) {
        // For HWName, the short name comes from the untrimmed item with its spaces removed, and
        // SPBM is filled from the same list index.
        field.SetAsString(GetSPJC(RemoveAll(list[i], " "), f.IECCB6.Checked()));
        FHDataSet.FieldByName("SPBM").SetAsString(GetSPBMFromList(list, static_cast<int>(i), true));
      } else {
        field.SetAsString(item);
      }
    } else {
      // Without add "Y", each piece overwrites the field, so only the 2 of "1+++2" stays. With
      // "Y", the pieces sum onto the field: 1 plus "2+++3" gives 6. Sign "-" negates each piece
      // first.
      for (const std::string& piece : NumberPieces(item)) {
        double number = kind == "I" ? StrToIntDef(Trim(piece), 0) : NumberOf(piece);
        if (sign == "-") number = -number;
        field.SetAsFloat(add == "Y" ? field.AsFloat() + number : number);
      }
    }
    // Each item's line is posted on its own before the next item is placed.
    FHDataSet.Post();
  }
}

// When the memo had no lines, every part becomes a new line. Otherwise the part is joined to line
// j, in front or behind, so line j must already exist.
void TDataModule1::CombineGoodsLine(int j, bool noLines, const std::string& part, bool inFront) {
  TMemoLines& lines = mainForm_.SPNameMemo.Lines();
  if (noLines) lines.Add(part);
  else lines.Put(j, inFront ? part + lines[j] : lines[j] + part);
}

void TDataModule1::GoodsAttributes(const std::vector<std::string>& values) {
  // Attributes reach the goods text only while IECCB7 is checked.
  if (!mainForm_.IECCB7.Checked()) return;
  const bool noLines = mainForm_.SPNameMemo.Lines().Count() == 0;
  for (size_t j = 0; j < values.size(); ++j) {
    const std::string text = FilterGoodsText(Trim(values[j]));
    // When the memo started empty, a skipped attribute adds no line, so the later attributes are
    // appended without a gap.
    if (Trim(text).empty()) continue;  // attributes add no empty line
    CombineGoodsLine(static_cast<int>(j), noLines, " [" + text + "]", false);
  }
}

void TDataModule1::SetValueListMainForm(std::string_view label, std::vector<std::string>& values) {
  if (label == ";") return;
  for (std::string& item : values) item = DecodeHtmlEntities(item);
  TMainFormState& f = mainForm_;
  const std::string unit = f.NJDWEdit.Text();
  // noLines is taken once, before any change, so a list that starts on an empty memo keeps adding
  // new lines rather than joining the lines it has just added.
  const bool noLines = f.SPNameMemo.Lines().Count() == 0;
  const int count = static_cast<int>(values.size());

  if (label == "件数;") {
    PutListIntoDetailLines(values, "SL", "I", "", "");
    f.JSEdit.SetText(SumListNumbers(values));
    if (f.IECCB4.Checked())
      for (int j = 0; j < count; ++j)
        CombineGoodsLine(j, noLines, " (" + Trim(values[size_t(j)]) + unit + ")", false);
  } else if (label == "商品名称;") {
    for (int j = 0; j < count; ++j) {
      const std::string title = RemoveAll(values[size_t(j)], " ");
      std::string part;
      if (f.IECCB11.Checked()) part = GetSPJC(title, f.IECCB5.Checked());
      // The goods code here comes from GetSPBMFromList with false, whereas the detail lines' SPBM
      // uses true.
      if (f.IECCB13.Checked()) part = GetSPBMFromList(values, j, false) + part;
      CombineGoodsLine(j, noLines, FilterGoodsText(part), true);
    }
    // The goods text is built before the detail lines are filled from the same values.
    PutListIntoDetailLines(values, "HWName", "S", "", "");
  } else if (label == "商品属性;") {
    GoodsAttributes(values);
    PutListIntoDetailLines(values, "SPATT", "S", "", "");
  } else if (label == "套餐;") {
    GoodsAttributes(values);
    PutListIntoDetailLines(values, "SPACKAGE", "S", "", "");
  } else if (label == "单价;") {
    PutListIntoDetailLines(values, "DJ", "F", "", "");
    if (f.IECCB10.Checked())
      for (int j = 0; j < count; ++j)
        CombineGoodsLine(j, noLines, " (" + Trim(values[size_t(j)]) + "元/" + unit + ")", false);
  } else if (label == "商品编码;") {
    PutListIntoDetailLines(values, "SPBM", "S", "", "");
    for (int j = 0; j < count; ++j) {
      std::string part;
      if (f.IECCB13.Checked()) {
        part = values[size_t(j)] + " ";
        // The code followed by a space is left out when line j already contains it, so it never
        // appears twice on one line.
        if (f.SPNameMemo.Lines()[j].find(part) != std::string::npos) part.clear();
      }
      if (!noLines) part = FilterGoodsText(part);
      CombineGoodsLine(j, noLines, part, true);
    }
  } else if (label == "快照编号;") {
    // Snapshot ids are kept as given, after decoding, and replace any earlier list.
    SnapshotIds = values;
  } else if (label == "金额;") {
    PutListIntoDetailLines(values, "JE", "F", "", "");
  } else if (label == "优惠金额;") {
    // Line discounts add onto each line's YHJE, and "-优惠金额;" adds their negation.
    PutListIntoDetailLines(values, "YHJE", "F", "", "Y");
  } else if (label == "-优惠金额;") {
    PutListIntoDetailLines(values, "YHJE", "F", "-", "Y");
  } else if (label == "整单优惠;") {
    f.ALLYHJEEdit.SetText(YHJEZhStr(f.ALLYHJEEdit.Text(), SumListNumbers(values), ""));
  } else if (label == "-整单优惠;") {
    f.ALLYHJEEdit.SetText(YHJEZhStr(f.ALLYHJEEdit.Text(), SumListNumbers(values), "-"));
  }
}

void TDataModule1::SetValueALLListMainForm(std::string_view labels, const std::vector<std::string>& values) {
  // The values are laid out row by row, with one column per label: row k, column c is at k*n+c.
  // For example, "a;b;" with {a1, b1, a2, b2} gives n=2, rows=2 and column a = {a1, a2}. Values
  // beyond rows*n are ignored.
  const size_t n = static_cast<size_t>(std::count(labels.begin(), labels.end(), ';'));
  if (n == 0) return;  // no label: no columns to cut
  const size_t rows = values.size() / n;
  // Each column goes to SetValueListMainForm with its own label, in the order of the labels.
  for (size_t c = 0;; ++c) {
    const size_t semi = labels.find(';');
    if (semi == std::string_view::npos) break;
    const std::string_view label = labels.substr(0, semi + 1);
    labels.remove_prefix(semi + 1);
    std::vector<std::string> column;
    column.reserve(rows);
    for (size_t k = 0; k < rows; ++k) column.push_back(values[k * n + c]);
    SetValueListMainForm(label, column);
  }
}

}  // namespace quillo
