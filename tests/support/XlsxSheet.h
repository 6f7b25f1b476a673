#pragma once
// An independent reader of what the exports write: the first worksheet of an
// .xlsx file through libzip and pugixml, cell by cell, with each cell's
// number format resolved from the styles.
#include <zip.h>

#include <map>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillo::testing {

struct XlsxCell {
  std::string type;    // "n", "b", "s" (shared), "inlineStr", "str"
  std::string value;   // the number or Boolean as written, or the text
  std::string format;  // the cell's number format ("General" when none)
};

class XlsxSheet {
 public:
  explicit XlsxSheet(const std::string& file) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) throw std::runtime_error("not a zip archive: " + file);
    const std::string sheet = Entry(zip, "xl/worksheets/sheet1.xml");
    const std::string styles = Entry(zip, "xl/styles.xml");
    const std::string shared = Entry(zip, "xl/sharedStrings.xml", false);
    zip_discard(zip);
    ReadStyles(styles);
    pugi::xml_document strings;
    if (!shared.empty()) strings.load_string(shared.c_str());
    pugi::xml_document doc;
    if (!doc.load_string(sheet.c_str())) throw std::runtime_error("sheet XML does not parse");
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
      for (pugi::xml_node c : row.children("c")) {
        XlsxCell cell;
        cell.type = c.attribute("t") ? c.attribute("t").value() : "n";
        const unsigned style = c.attribute("s").as_uint(0);
        cell.format = style < cellFormats_.size() ? cellFormats_[style] : "General";
        if (cell.type == "inlineStr") {
          cell.value = Text(c.child("is"));
        } else if (cell.type == "s") {
          int i = c.child("v").text().as_int();
          for (pugi::xml_node si : strings.child("sst").children("si"))
            if (i-- == 0) cell.value = Text(si);
        } else {
          cell.value = c.child("v").text().get();
        }
        cells_[c.attribute("r").value()] = cell;
      }
      ++rows_;
    }
  }

  // The cell at a reference such as "B3"; an empty cell when none is written.
  XlsxCell At(const std::string& ref) const {
    auto it = cells_.find(ref);
    return it == cells_.end() ? XlsxCell{} : it->second;
  }
  bool Has(const std::string& ref) const { return cells_.count(ref) != 0; }
  int Rows() const { return rows_; }
  const std::map<std::string, XlsxCell>& Cells() const { return cells_; }

 private:
  static std::string Entry(zip_t* zip, const char* name, bool required = true) {
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) != 0) {
      if (required) throw std::runtime_error(std::string("no entry ") + name);
      return {};
    }
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen(zip, name, 0);
    if (!f || zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size)) throw std::runtime_error("unreadable entry");
    zip_fclose(f);
    return bytes;
  }
  // Text of an <is> or <si>: every <t>, rich runs included.
  static std::string Text(pugi::xml_node node) {
    std::string text;
    for (const pugi::xpath_node& t : node.select_nodes(".//t")) text += t.node().text().get();
    return text;
  }
  void ReadStyles(const std::string& xml) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    std::map<unsigned, std::string> custom;
    for (pugi::xml_node f : doc.child("styleSheet").child("numFmts").children("numFmt"))
      custom[f.attribute("numFmtId").as_uint()] = f.attribute("formatCode").value();
    for (pugi::xml_node xf : doc.child("styleSheet").child("cellXfs").children("xf")) {
      const unsigned id = xf.attribute("numFmtId").as_uint();
      cellFormats_.push_back(custom.count(id) ? custom[id] : id == 0 ? "General" : "builtin " + std::to_string(id));
    }
  }

  std::vector<std::string> cellFormats_;
  std::map<std::string, XlsxCell> cells_;
  int rows_ = 0;
};

}  // namespace quillo::testing
