// The data module's field copies between datasets: merging one order into
// another (CopyRec) and copying values along two field-name lists.
#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "platform/text/TextLines.h"

namespace quillo {
namespace {

// Field names by how CopyRec merges them; a name is looked up with ";" before
// and after it, exactly as written (SFKType copies, SFKTYPE is skipped).
constexpr std::string_view kTextFields =
    ";SName;SDW;SMDD;SAddress;SPhone;SMobile;SCode;SKDD;SKDDH;SFKType;HWName;SPATT;SPACKAGE;SSendType;SPBM;"
    "SPMemo;DASOURCE;WEBUSER;BZCOLOR;KFNAME;SFKDate;SZT;";
constexpr std::string_view kNumberFields = ";SJS;SWeight;STJ;SBJF;SYF;SYFJEA;SYFJEB;SJE;SL;DJ;YHJE;JE;SALLYHJE;";
constexpr std::string_view kDateFields = ";SJJDate;SOrderDate;";
constexpr std::string_view kRemarkFields = ";SCust;SOrderMemo;";
constexpr std::string_view kOrderIdFields = ";SOrderID;";
constexpr std::string_view kGoodsFields = ";SSPName;";

bool InClass(std::string_view classList, const std::string& key) { return classList.find(key) != std::string_view::npos; }

// Takes the next name ended by ";" off the front of list; false when no ";" is left.
bool NextName(std::string_view& list, std::string& name) {
  const size_t semi = list.find(';');
  if (semi == std::string_view::npos) return false;
  name = std::string(list.substr(0, semi));
  list.remove_prefix(semi + 1);
  return true;
}

std::string JoinedGoods(const std::string& target, const std::string& source) {
  std::vector<std::string> lines = SplitLines(target);
  lines.push_back(source);
  std::erase_if(lines, [](const std::string& line) { return Trim(line).empty(); });
  return JoinLines(lines);
}

}  // namespace

void TDataModule1::CopyRec(TDataSet& source, TDataSet& target, std::string_view fieldList) {
  std::string name;
  while (NextName(fieldList, name)) {
    const std::string key = ";" + name + ";";
    if (InClass(kTextFields, key)) {
      target.FieldByName(name).SetAsString(source.FieldByName(name).AsString());
    } else if (InClass(kNumberFields, key)) {
      TField& t = target.FieldByName(name);
      t.SetAsFloat(t.AsFloat() + source.FieldByName(name).AsFloat());
    } else if (InClass(kDateFields, key)) {
      // An order without the date leaves none, not the zero date 1899-12-30.
      const TField& s = source.FieldByName(name);
      if (s.IsNull()) target.FieldByName(name).Clear();
      else target.FieldByName(name).SetAsDateTime(s.AsDateTime());
    } else if (InClass(kRemarkFields, key)) {
      TField& t = target.FieldByName(name);
      t.SetAsString(Trim(t.AsString() + " " + source.FieldByName(name).AsString()));
    } else if (InClass(kOrderIdFields, key)) {
      TField& t = target.FieldByName(name);
      const std::string mine = Trim(t.AsString());
      const std::string theirs = Trim(source.FieldByName(name).AsString());
      t.SetAsString(mine.empty() ? theirs : mine + ";" + theirs);
    } else if (InClass(kGoodsFields, key)) {
      TField& t = target.FieldByName(name);
      t.SetAsString(JoinedGoods(t.AsString(), source.FieldByName(name).AsString()));
    }
  }
}

void TDataModule1::GetOtherValue1(TDataSet& source, TDataSet& target, std::string_view sourceFields,
                                  std::string_view targetFields) {
  std::string from, to;
  while (NextName(sourceFields, from) && NextName(targetFields, to))
    target.FieldByName(to).SetValue(source.FieldByName(from).Value());
}

void TDataModule1::GetOtherValue2(TDataSet& source, TDataSet& target, std::string_view sourceFields,
                                  std::string_view targetFields) {
  std::string from, to;
  while (NextName(sourceFields, from) && NextName(targetFields, to)) {
    std::string text = source.FieldByName(from).AsString();
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    target.FieldByName(to).SetAsString(text);
  }
}

}  // namespace quillo
