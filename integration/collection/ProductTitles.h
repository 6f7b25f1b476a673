#pragma once
// Product titles of a selling-items page into the short-name table: each
// item's title, and the merchant code its selection label shows, are located
// in `sptable` or appended. The clipboard collection (GetALLSPName) takes one
// page; the collection browser's title run walks every page through the same
// extraction and table.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/RegexOptions.h"
#include "dbengine/dataset/KelpTable.h"

namespace quillo {

class TDataModule1;

// The progress window's title while titles are collected.
inline constexpr std::string_view kTitleProgressTitle = "正在采集商品标题名称";
// The items of the clipboard's selling-items page, in both markups.
inline constexpr std::string_view kClipboardItemPattern =
    "<TD class=desc>.*?<A title=.*?复制链接</A>&&&<td class=\"desc\">.*?<a title=.*?复制链接</a>";

// One item of a selling-items page: its title (blanks removed, cut to the
// table's 200 bytes), its item id and the merchant code its selection label
// shows (empty when none).
struct TTitleItem {
  std::string Title;
  std::string ItemId;
  std::string Code;
};

// The items of the tidied page: every match of itemPattern (with options),
// each with its title, id and code.
std::vector<TTitleItem> ExtractTitleItems(std::string_view page, std::string_view itemPattern, TRegExOptions options);

// `sptable` open for one run. Titles are found through a map of the table's
// titles made once at the start, so a run of many items does not scan the
// table per item (SPName has no index).
class TTitleTable {
 public:
  explicit TTitleTable(TDataModule1& dm);
  ~TTitleTable();
  TTitleTable(const TTitleTable&) = delete;
  TTitleTable& operator=(const TTitleTable&) = delete;

  // Locates the item's title or appends it; a non-empty code replaces the
  // stored one, a non-empty short name is written to SPJC (cut to its 100
  // bytes). An item without a title is left out: false.
  bool Put(const TTitleItem& item, std::string_view shortName = {});
  // Closes the table; SPJCQ (the short-name window's view) is refreshed.
  void Close();

 private:
  TDataModule1& dm_;
  TKelpTable table_;
  std::map<std::string, TBookmark> titles_;
};

// The clipboard's capture (kept on the clipboard), tidied with tabs kept, when
// it is the selling-items list; else nothing happens. A known title keeps its
// code unless the page shows one. Titles are located in the whole table, not
// in the short-name window's search; SPJCQ is refreshed afterwards.
void GetALLSPName(TDataModule1& dm);

}  // namespace quillo
