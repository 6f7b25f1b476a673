// The Open XML workbook: the package's relationships lead from the root to
// the workbook part, from there to the sheets, the shared strings and the
// styles (which tell dates from numbers).
#include <zip.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string_view>

#include "platform/text/NumberText.h"
#include "platform/files/Workbook.h"

namespace quillo {

namespace {

// An inflated part larger than this is refused (a sheet of a million
// rows of twenty short cells stays well below it).
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t(1) << 30;

class TPackage {
 public:
  explicit TPackage(const std::string& fileName) {
    int error = 0;
    // The archive is opened read-only, and the destructor discards it without writing anything.
    zip_ = zip_open(fileName.c_str(), ZIP_RDONLY, &error);
    if (!zip_) throw EWorkbookError("the file is no readable zip package");
  }
  ~TPackage() { zip_discard(zip_); }
  TPackage(const TPackage&) = delete;
  TPackage& operator=(const TPackage&) = delete;

  bool Has(const std::string& name) const { return zip_name_locate(zip_, name.c_str(), 0) >= 0; }

  std::string Read(const std::string& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw EWorkbookError("the package has no part " + name);
    // The size comes from the directory entry and is checked before any buffer is made, so a part
    // claiming more than the limit is refused unread.
    if (st.size > kMaxPartBytes) throw EWorkbookError("the part " + name + " is too big");
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (!file) throw EWorkbookError("the part " + name + " cannot be opened");
    std::string bytes(size_t(st.size), '\0');
    const zip_int64_t got = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    // A damaged entry reads short or fails its checksum.
    if (got < 0 || zip_uint64_t(got) != st.size) throw EWorkbookError("the part " + name + " is damaged");
    return bytes;
  }

  pugi::xml_document Xml(const std::string& name) const {
    pugi::xml_document doc;
    const std::string bytes = Read(name);
    // parse_ws_pcdata keeps text made only of spaces, so a cell holding just spaces keeps them.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
      throw EWorkbookError("the part " + name + " is no XML");
    return doc;
  }

 private:
  zip_t* zip_ = nullptr;
};

// The local name of an element or attribute (without its prefix).
std::string_view Local(const char* name) {
  // Dropping the prefix lets elements match whatever namespace prefix the writer used; "x:row" and
  // "row" both read as "row".
  std::string_view n(name);
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// When nothing matches, an empty node is returned; pugixml gives such a node no children and empty
// text, so chained lookups simply find nothing.
pugi::xml_node Child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c : node.children())
    if (Local(c.name()) == name) return c;
  return {};
}

const char* Attr(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a : node.attributes())
    if (Local(a.name()) == name) return a.value();
  // An absent attribute gives "", never null, so callers may test its first character.
  return "";
}

// The folder of a part ("xl/" of "xl/workbook.xml").
std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target against the folder of its source part.
std::string Resolve(const std::string& folder, std::string target) {
  // A target starting with "/" is taken from the package root; any other target is appended to the
  // folder. Empty and "." pieces are dropped, and ".." removes the last piece but never goes above
  // the root. So "xl/" with "../docProps/app.xml" gives "docProps/app.xml", and "xl/" with
  // "/xl/styles.xml" gives "xl/styles.xml".
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const std::string piece = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

struct TRelation {
  std::string Type, Target;
};

// The relationships of a part, by id.
std::map<std::string, TRelation> Relations(const TPackage& pkg, const std::string& part) {
  const std::string folder = FolderOf(part);
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for the root part "" it is
  // "_rels/.rels".
  const std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  std::map<std::string, TRelation> rels;
  if (!pkg.Has(relsName)) return rels;
  pugi::xml_document doc = pkg.Xml(relsName);
  for (pugi::xml_node r : Child(doc, "Relationships").children()) {
    if (Local(r.name()) != "Relationship") continue;
    // External targets lie outside the package and are not resolved; of duplicate ids, the last
    // one is kept.
    if (std::string_view(Attr(r, "TargetMode")) == "External") continue;
    rels[Attr(r, "Id")] = {Attr(r, "Type"), Resolve(folder, Attr(r, "Target"))};
  }
  return rels;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The text of a string item: its <t>, or the <t> of every rich run; the
// phonetic runs (<rPh>) are not part of it.
std::string ItemText(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node c : item.children()) {
    const std::string_view name = Local(c.name());
    // Texts are joined in document order, so "ab" in one run and "c" in the next give "abc".
    if (name == "t") text += c.text().get();
    else if (name == "r") text += Child(c, "t").text().get();
  }
  return text;
}

// Whether a number format shows a date (and whether a time): the letters
// d, m, y, h, s outside quoted text, escapes and [...] sections.
void ClassifyFormat(std::string_view code, bool& isDate, bool& hasTime) {
  isDate = hasTime = false;
  bool quoted = false;
  // For "yyyy-mm-dd hh:mm" the y and d mark a date and the h a time. For "[Red]0.00" the bracketed
  // part is skipped and no letter is left, so it stays a number, and a "d" inside quotes counts
  // for nothing.
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '\\' || c == '_' || c == '*') ++i;
    else if (c == '[') {
      const size_t close = code.find(']', i);
      // An unclosed bracket ends the scan with what was found so far.
      if (close == std::string_view::npos) break;
      // Elapsed times ([h], [mm]) are times; colours and locales are not.
      const std::string_view inner = code.substr(i + 1, close - i - 1);
      if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'H' || inner[0] == 's' || inner[0] == 'S'))
        isDate = hasTime = true;
      i = close;
    } else if (c == ';') {
      break;  // the first section decides
    } else {
      const char l = char(std::tolower(static_cast<unsigned char>(c)));
      if (l == 'd' || l == 'y' || l == 'm' || l == 'e') isDate = true;
      if (l == 'h' || l == 's') isDate = hasTime = true;
    }
  }
  // "General" holds an e and an l but is no date.
  if (code.find("General") != std::string_view::npos || code.find("general") != std::string_view::npos)
    isDate = hasTime = false;
}

// Built-in number formats that show dates and times.
void ClassifyBuiltIn(int id, bool& isDate, bool& hasTime) {
  // Ids in these ranges count as date formats, those in the second list as having a time too; any
  // other id, 0 included, is a plain number.
  isDate = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
  hasTime = (id >= 18 && id <= 22) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56;
}

struct TCellStyle {
  bool IsDate = false, HasTime = false;
};

std::vector<TCellStyle> ReadStyles(const TPackage& pkg, const std::string& part) {
  std::vector<TCellStyle> styles;
  // Without a styles part the list is empty, so every number keeps its general form.
  if (part.empty() || !pkg.Has(part)) return styles;
  pugi::xml_document doc = pkg.Xml(part);
  pugi::xml_node sheet = Child(doc, "styleSheet");
  std::map<int, std::string> custom;
  for (pugi::xml_node f : Child(sheet, "numFmts").children())
    if (Local(f.name()) == "numFmt") custom[std::atoi(Attr(f, "numFmtId"))] = Attr(f, "formatCode");
  for (pugi::xml_node xf : Child(sheet, "cellXfs").children()) {
    if (Local(xf.name()) != "xf") continue;
    TCellStyle style;
    const int id = std::atoi(Attr(xf, "numFmtId"));
    // A format defined in numFmts overrides the built-in meaning of the same id. Styles are pushed
    // in cellXfs order, so a cell's s attribute indexes this vector.
    if (const auto it = custom.find(id); it != custom.end()) ClassifyFormat(it->second, style.IsDate, style.HasTime);
    else ClassifyBuiltIn(id, style.IsDate, style.HasTime);
    styles.push_back(style);
  }
  return styles;
}

// "BC12" -> column 54 (0-based), row 11; false when it is no cell reference.
bool ParseReference(std::string_view ref, int& row, int& column) {
  size_t i = 0;
  long long col = 0, r = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
    // Letters count in base 26 with A as 1, checked against the limit at each step so the value
    // cannot overflow: "BC12" gives 2*26+3 = 55 and row 12.
    col = col * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
    if (col > TWorksheet::kMaxColumns) return false;
    ++i;
  }
  // Letters only, digits only, or row 0 as in "A0" is no reference.
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(ref[i]))) return false;
    r = r * 10 + (ref[i] - '0');
    if (r > TWorksheet::kMaxRows) return false;
  }
  if (r < 1) return false;
  row = int(r - 1);
  column = int(col - 1);
  return true;
}

std::string NumberText(const char* text, const TCellStyle* style, bool date1904) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    // Numbers in the file use the invariant "." whatever the settings say.
    char* end = nullptr;
    // strtod must consume the whole text; otherwise the text is shown as it stands.
    value = std::strtod(text, &end);
    if (end == text || *end) return text;
  }
  // A 1904-based serial is moved by 1462 days onto the serials WorkbookDateText takes, and a date
  // out of range throws from there.
  if (style && style->IsDate) return WorkbookDateText(date1904 ? value + 1462 : value, style->HasTime);
  return FloatToStr(value);
}

void ReadSheet(const TPackage& pkg, const std::string& part, const std::vector<std::string>& shared,
               const std::vector<TCellStyle>& styles, bool date1904, TWorksheet& sheet) {
  pugi::xml_document doc = pkg.Xml(part);
  pugi::xml_node data = Child(Child(doc, "worksheet"), "sheetData");
  int nextRow = 0;
  for (pugi::xml_node rowNode : data.children()) {
    if (Local(rowNode.name()) != "row") continue;
    int row = nextRow;
    // A row without r follows the previous one, so rows given as 3, none, 7 read as indexes 2, 3,
    // 6. An r of "0", or one that is no number, gives -1 and is refused.
    if (const char* r = Attr(rowNode, "r"); *r) row = std::atoi(r) - 1;
    if (row < 0 || row >= TWorksheet::kMaxRows) throw EWorkbookError("a row lies outside the sheet");
    nextRow = row + 1;
    int nextColumn = 0;
    for (pugi::xml_node c : rowNode.children()) {
      if (Local(c.name()) != "c") continue;
      // A cell's reference may name a different row from its row element, and that row is used as
      // it stands. A cell without r follows the previous cell of the row, starting at column A.
      int cellRow = row, column = nextColumn;
      if (const char* ref = Attr(c, "r"); *ref && !ParseReference(ref, cellRow, column))
        throw EWorkbookError("a cell reference is damaged");
      nextColumn = column + 1;
      const std::string_view type = Attr(c, "t");
      const char* v = Child(c, "v").text().get();
      std::string text;
      if (type == "s") {
        const long long index = std::atoll(v);
        // atoll gives 0 for text that is no number, so an empty v is refused here rather than read
        // as item 0.
        if (*v == '\0' || index < 0 || size_t(index) >= shared.size())
          throw EWorkbookError("a shared string index is damaged");
        text = shared[size_t(index)];
      } else if (type == "inlineStr") {
        text = ItemText(Child(c, "is"));
      } else if (type == "str" || type == "e") {
        text = v;
      } else if (type == "b") {
        // Only "1" is true; any other value, empty included, reads as FALSE.
        text = std::string_view(v) == "1" ? "TRUE" : "FALSE";
      } else if (*v) {
        // Any other type with a value, including numbers without t, goes through NumberText. A
        // missing s reads as 0, so style 0 applies, and an s beyond the list gives a plain number.
        // A cell without a value yields empty text, which SetCell drops.
        const long long s = std::atoll(Attr(c, "s"));
        const TCellStyle* style = s >= 0 && size_t(s) < styles.size() ? &styles[size_t(s)] : nullptr;
        text = NumberText(v, style, date1904);
      }
      sheet.SetCell(cellRow, column, std::move(text));
    }
  }
}

}  // namespace

void ReadXlsxWorkbook(const std::string& fileName, TWorkbook& book) {
  TPackage pkg(fileName);
  std::string workbookPart;
  for (const auto& [id, rel] : Relations(pkg, ""))
    if (EndsWith(rel.Type, "/officeDocument")) workbookPart = rel.Target;
  if (workbookPart.empty()) workbookPart = "xl/workbook.xml";
  const auto rels = Relations(pkg, workbookPart);
  std::string sharedPart, stylesPart;
  for (const auto& [id, rel] : rels) {
    if (EndsWith(rel.Type, "/sharedStrings")) sharedPart = rel.Target;
    if (EndsWith(rel.Type, "/styles")) stylesPart = rel.Target;
  }
  std::vector<std::string> shared;
  // Shared strings and styles are optional; without shared strings, any "s" cell fails as a
  // damaged index.
  if (!sharedPart.empty() && pkg.Has(sharedPart)) {
    pugi::xml_document doc = pkg.Xml(sharedPart);
    for (pugi::xml_node si : Child(doc, "sst").children())
      if (Local(si.name()) == "si") shared.push_back(ItemText(si));
  }
  const std::vector<TCellStyle> styles = ReadStyles(pkg, stylesPart);
  pugi::xml_document doc = pkg.Xml(workbookPart);
  pugi::xml_node workbook = Child(doc, "workbook");
  const std::string_view date1904 = Attr(Child(workbook, "workbookPr"), "date1904");
  // Only "1" and "true" switch to 1904 serials; a missing attribute leaves serials unchanged.
  const bool is1904 = date1904 == "1" || date1904 == "true";
  for (pugi::xml_node s : Child(workbook, "sheets").children()) {
    if (Local(s.name()) != "sheet") continue;
    const auto rel = rels.find(Attr(s, "id"));
    // Chart sheets and dialog sheets hold no cells.
    if (rel == rels.end() || !EndsWith(rel->second.Type, "/worksheet")) continue;
    TWorksheet sheet;
    sheet.Name = Attr(s, "name");
    // Sheets are added in the workbook's list order, which is the order SheetNames and
    // Sheet(index) give.
    ReadSheet(pkg, rel->second.Target, shared, styles, is1904, sheet);
    book.Sheets().push_back(std::move(sheet));
  }
}

}  // namespace quillo
