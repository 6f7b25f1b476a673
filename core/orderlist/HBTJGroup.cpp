/*
 * Groups goods lines with a helper that maps each key to the index of its row in a vector. Rows
 * keep the order their key was first seen, and sums add in walk order. JoinAttributesPerCode
 * instead folds neighbouring groups of an already sorted list into one row per code.
 */
#include "core/orderlist/HBTJGroup.h"

#include <unordered_map>

#include "platform/text/IntegerText.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// Two texts as one key; the separator cannot occur in a database text.
std::string Key(const std::string& a, const std::string& b) { return a + '\0' + b; }

class Grouper {
 public:
  // The row of the key, appended (with fill) when the key is new.
  template <class Fill>
  THBTJRow& Find(const std::string& key, Fill fill) {
    // The map holds an index rather than a reference, because emplace_back may move the rows as
    // the vector grows.
    auto [it, added] = index_.try_emplace(key, rows_.size());
    if (added) {
      rows_.emplace_back();
      fill(rows_.back());
    }
    return rows_[it->second];
  }
  std::vector<THBTJRow> Take() { return std::move(rows_); }

 private:
  std::unordered_map<std::string, size_t> index_;
  std::vector<THBTJRow> rows_;
};

}  // namespace

std::vector<THBTJRow> GroupLines(const std::vector<THBTJLine>& lines, bool byCode, bool byAttribute) {
  Grouper groups;
  for (const THBTJLine& line : lines) {
    const std::string& first = byCode ? line.SPBM : line.HWName;
    // The filler runs only for a key's first line, so a group shows that line's name and code.
    // Grouped by name, lines named X with codes A1 and then A2 give one row showing A1.
    THBTJRow& row = groups.Find(byAttribute ? Key(first, line.SPATT) : first, [&](THBTJRow& r) {
      r.HWName = line.HWName;
      r.SPBM = line.SPBM;
      if (byAttribute) r.SPATT = line.SPATT;
    });
    row.SL += line.SL;
    row.JE += line.JE;
  }
  return groups.Take();
}

std::vector<THBTJRow> GroupByCodeAndAttribute(const std::vector<THBTJLine>& lines) {
  Grouper groups;
  for (const THBTJLine& line : lines) {
    THBTJRow& row = groups.Find(Key(line.SPBM, line.SPATT), [&](THBTJRow& r) {
      r.HWName = line.HWName;
      r.SPBM = line.SPBM;
      r.SPATT = line.SPATT;
    });
    row.SL += line.SL;
    row.JE += line.JE;
  }
  return groups.Take();
}

std::vector<THBTJRow> JoinAttributesPerCode(const std::vector<THBTJRow>& sortedGroups) {
  std::vector<THBTJRow> rows;
  const std::string* last = nullptr;
  for (const THBTJRow& group : sortedGroups) {
    // A group with SPATT "red" and SL 2 gives "red*2". A later group with the same code appends "
    // blue*1 ", with a space on each side.
    const std::string part = group.SPATT + "*" + FloatToStr(group.SL);
    // Comparing with the previous group's code merges all of a code only because the input is
    // sorted by code.
    if (!last || group.SPBM != *last) {
      THBTJRow row;
      row.SPBM = group.SPBM;
      row.SPATT = part;
      row.HasSL = row.HasJE = false;
      rows.push_back(std::move(row));
    } else {
      rows.back().SPATT += " " + part + " ";
    }
    last = &group.SPBM;
  }
  return rows;
}

std::vector<THBTJRow> CountByQuantity(const std::vector<THBTJLine>& lines, bool byCode) {
  Grouper groups;
  for (const THBTJLine& line : lines) {
    // The quantity's text is part of the key, so X with SL 1 and X with SL 2 make two rows. SPATT
    // starts at "0" and each line of the key adds one: three lines of X with SL 1 give SL 1 and
    // SPATT "3".
    THBTJRow& row = groups.Find(Key(byCode ? line.SPBM : line.HWName, FloatToStr(line.SL)), [&](THBTJRow& r) {
      r.HWName = line.HWName;
      r.SPBM = line.SPBM;
      r.SL = line.SL;
      r.SPATT = "0";
      r.HasJE = false;
    });
    row.SPATT = std::to_string(StrToIntDef(row.SPATT, 0) + 1);
  }
  return groups.Take();
}

}  // namespace quillo
