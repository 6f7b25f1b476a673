/*
 * Saves and restores the layouts of a set of grids in one INI section. Each grid's keys start with
 * its name: RowHeight, TitleHeight, Columns (the field order, comma-separated) and one
 * "Column.<field>" key holding "width,visible,title". Restore reads the whole section once into a
 * map keyed in lower case, then applies it through each grid's EditLayout. A missing, malformed or
 * out-of-range value leaves that part of the layout as it was.
 */
#include "platform/data/GridLayoutStorage.h"

#include <map>

#include "platform/data/DBGridState.h"
#include "platform/files/IniFiles.h"
#include "platform/text/IntegerText.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {

constexpr int kMaxWidth = 10000;
constexpr int kMaxHeight = 1000;

// A title as a value line can hold it: on one line, in characters GBK has,
// blanks at its ends kept by quoting the whole value.
std::string ColumnValue(const TGridColumn& c) {
  // The round trip through GBK leaves only what GBK can encode, so the saved title reads back the
  // same.
  std::string title = GbkToUtf8(Utf8ToGbk(c.Title));
  for (char& ch : title)
    if (ch == '\r' || ch == '\n') ch = ' ';
  std::string value = std::to_string(c.Width) + "," + (c.Visible ? "1" : "0") + "," + title;
  // A title ending in a blank, tab or quote gets the whole value quoted: width 80, visible, title
  // "Name " gives "\"80,1,Name \"".
  if (!title.empty() && (title.back() == ' ' || title.back() == '\t' || title.back() == '"')) value = "\"" + value + "\"";
  return value;
}

bool ReadNumber(const std::string& text, int max, int& value) {
  int32_t n = 0;
  // A negative number or one above max is rejected, and value is left untouched.
  if (!TryStrToInt(text, n) || n < 0 || n > max) return false;
  value = n;
  return true;
}

std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  // Using <= lets the text after the last comma count as a piece. Spaces around names are trimmed
  // and empty pieces dropped, so "a, ,b," gives a and b.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string name = text.substr(start, comma - start);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

// The stored order first (names the layout has, each once), then the
// columns the file does not name, in their order.
void ApplyOrder(TGridLayout& layout, const std::string& stored) {
  std::vector<TGridColumn> ordered;
  std::vector<bool> taken(layout.Columns.size(), false);
  // With columns A, B, C and stored "c,x,a,c", the result is C, A, B. The unknown x and the second
  // c are skipped, and names match without regard to case.
  for (const std::string& name : SplitNames(stored)) {
    const int i = layout.IndexOfField(name);
    if (i < 0 || taken[size_t(i)]) continue;
    taken[size_t(i)] = true;
    ordered.push_back(layout.Columns[size_t(i)]);
  }
  for (size_t i = 0; i < layout.Columns.size(); ++i)
    if (!taken[i]) ordered.push_back(layout.Columns[i]);
  layout.Columns = std::move(ordered);
}

void ApplyColumn(TGridColumn& c, const std::string& value) {
  const size_t first = value.find(',');
  int width = 0;
  // A bad width is ignored, but the visibility and title after it are still applied. "120" sets
  // only the width, and "120,0" also hides the column.
  if (ReadNumber(value.substr(0, first), kMaxWidth, width)) c.Width = width;
  if (first == std::string::npos) return;
  const size_t second = value.find(',', first + 1);
  const std::string visible = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (visible == "1" || visible == "0") c.Visible = visible == "1";
  // Everything after the second comma is the title, commas included. An empty title falls back to
  // the field name as the caption.
  if (second != std::string::npos) c.Title = value.substr(second + 1);
}

// Key names compare without regard to Latin case.
std::string LowerKey(std::string key) {
  for (char& ch : key)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return key;
}

}  // namespace

void TGridLayoutStorage::Save() const {
  std::vector<TIniEntry> entries;
  for (const TDBGridState* grid : grids_) {
    const TGridLayout& l = grid->Layout();
    const std::string prefix = grid->Name() + ".";
    entries.push_back({section_, prefix + "RowHeight", std::to_string(l.RowHeight)});
    entries.push_back({section_, prefix + "TitleHeight", std::to_string(l.TitleHeight)});
    std::string order;
    for (const TGridColumn& c : l.Columns) order += (order.empty() ? "" : ",") + c.FieldName;
    entries.push_back({section_, prefix + "Columns", order});
    for (const TGridColumn& c : l.Columns) entries.push_back({section_, prefix + "Column." + c.FieldName, ColumnValue(c)});
  }
  // All grids' keys are written in one call.
  TIniFile(fileName_).WriteStrings(entries);
}

void TGridLayoutStorage::Restore() const {
  std::map<std::string, std::string> values;
  for (const std::string& line : TIniFile(fileName_).ReadSectionValues(section_)) {
    const size_t eq = line.find('=');
    // emplace keeps the first value when a key appears twice.
    if (eq != std::string::npos) values.emplace(LowerKey(line.substr(0, eq)), line.substr(eq + 1));
  }
  auto find = [&](const std::string& key) -> const std::string* {
    auto it = values.find(LowerKey(key));
    return it == values.end() ? nullptr : &it->second;
  };
  for (TDBGridState* grid : grids_) {
    const std::string prefix = grid->Name() + ".";
    grid->EditLayout([&](TGridLayout& l) {
      if (const std::string* v = find(prefix + "RowHeight")) ReadNumber(*v, kMaxHeight, l.RowHeight);
      if (const std::string* v = find(prefix + "TitleHeight")) ReadNumber(*v, kMaxHeight, l.TitleHeight);
      // The stored order is applied before the column values, and those are found by field name,
      // so each column gets its own width and title whatever its new place.
      if (const std::string* v = find(prefix + "Columns")) ApplyOrder(l, *v);
      for (TGridColumn& c : l.Columns)
        if (const std::string* v = find(prefix + "Column." + c.FieldName)) ApplyColumn(c, *v);
    });
  }
}

}  // namespace quillo
