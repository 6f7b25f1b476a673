#pragma once
// The groupings of the item statistics window over the goods lines of the
// listed orders, without datasets: exact keys in a hash map, rows in the
// order their key was first seen, sums in walk order.
#include <string>
#include <vector>

namespace quillo {

struct THBTJLine {
  std::string HWName, SPBM, SPATT;
  double SL = 0, JE = 0;
};

// A result row; a number the grouping leaves empty has no value (HasSL,
// HasJE false) and shows as an empty cell.
struct THBTJRow {
  std::string HWName, SPBM, SPATT;
  double SL = 0, JE = 0;
  bool HasSL = true, HasJE = true;
};

// 统计数据: by name (byCode false) or code, split by attribute when asked.
std::vector<THBTJRow> GroupLines(const std::vector<THBTJLine>& lines, bool byCode, bool byAttribute);
// The work set of 直接按商品编码统计合并属性: (code, attribute) groups with the
// line's name, code and attribute and the summed quantity and amount.
std::vector<THBTJRow> GroupByCodeAndAttribute(const std::vector<THBTJLine>& lines);
// 直接按商品编码统计合并属性, second step: groups already sorted by code and
// attribute become one row per code listing "attribute*quantity".
std::vector<THBTJRow> JoinAttributesPerCode(const std::vector<THBTJRow>& sortedGroups);
// 按商品名称及数量合并统计: one row per (name or code, quantity as text);
// SPATT counts the lines.
std::vector<THBTJRow> CountByQuantity(const std::vector<THBTJLine>& lines, bool byCode);

}  // namespace quillo
