/*
 * Collects the items of a selling-items page on the clipboard into `sptable`. ExtractTitleItems
 * first gathers every selection label's item id and merchant code as two parallel lists, then
 * matches each item block for its title and id and takes the code of the label with that id.
 * TTitleTable reads the whole table into a title-to-bookmark map when it is built, so Put edits
 * the row it finds or appends a row and records it. Close belongs after the last Put, so that
 * SPJCQ shows the written rows. GetALLSPName runs these in that order under a progress window that
 * is hidden on scope exit.
 */
#include "integration/collection/ProductTitles.h"

#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// The selling-items list in either markup.
constexpr std::string_view kListPage =
    "KVSOFTALLWEBS.*?auction/merchandise/auction_list.*?KVSOFTALLWEBE&&&"
    "KVSOFTIE9S.*?auction/merchandise/auction_list.htm.*?KVSOFTIE9E";
constexpr std::string_view kSelectionLabel = "for=selectedIds:.*?</LABEL>&&&for=\"selectedIds:.*?</label>";
constexpr std::string_view kLabelItemId = "(?<=selectedIds:).*(?=>商家编码)";
constexpr std::string_view kLabelCode = "(?<=商家编码：).*(?=</LABEL>)&&&(?<=商家编码：).*(?=</label>)";
constexpr std::string_view kTitle =
    "(?<=target=_blank>).*?(?=</A> </P><A)&&&(?<=target=\"_blank\">).*?(?=</a></p>)";
constexpr std::string_view kItemLink = "(?<=item.htm\\?id=).*?(?=</A> </P><A)&&&(?<=item.htm\\?id=).*?(?=</a>)";
// Applied to what follows "item.htm?id=" in the link, this keeps the text up to the quote before "
// target=".
constexpr std::string_view kItemId = ".*(?=\" target=)";

// SPName holds 200 bytes: a longer title is located as it is stored; SPJC 100.
constexpr std::size_t kTitleBytes = 200;
constexpr std::size_t kShortNameBytes = 100;

// Returns the matches as a new list rather than filling a caller's list.
std::vector<std::string> AllMatches(std::string_view text, std::string_view pattern, TRegExOptions options) {
  std::vector<std::string> matches;
  MatList(text, pattern, options, -1, 0, {}, matches);
  return matches;
}

std::string DoneMessage(std::size_t items) {
  return "本页商品标题名称采集完毕,共采集" + std::to_string(items) +
         "条商品!提示:请在出售中的宝贝点击下一页继续采集其它商品标题!";
}

}  // namespace

std::vector<TTitleItem> ExtractTitleItems(std::string_view page, std::string_view itemPattern, TRegExOptions options) {
  // Index k of labelIds and of codes both come from the k-th label, so a position found in one
  // list picks the code from the other.
  std::vector<std::string> labelIds, codes;
  for (const std::string& label : AllMatches(page, kSelectionLabel, options)) {
    // Quotes are removed from the label's id so that it can compare equal to the id taken from the
    // item link.
    labelIds.push_back(RemoveAll(MatStr(label, kLabelItemId, 0), "\""));
    codes.push_back(MatStr(label, kLabelCode, 0));
  }
  std::vector<TTitleItem> items;
  for (const std::string& item : AllMatches(page, itemPattern, options)) {
    TTitleItem entry;
    // The title is trimmed, every space is removed, and the result is cut to 200 GBK bytes, so it
    // equals what SPName stores and can be found in the map.
    entry.Title = CutToGbkBytes(RemoveAll(Trim(MatStr(item, kTitle, 0)), " "), kTitleBytes);
    entry.ItemId = Trim(MatStr(Trim(MatStr(item, kItemLink, 0)), kItemId, 0));
    // The first label with the same id wins; an item with no label keeps an empty Code.
    const auto at = std::find(labelIds.begin(), labelIds.end(), entry.ItemId);
    if (at != labelIds.end()) entry.Code = codes[static_cast<std::size_t>(at - labelIds.begin())];
    items.push_back(std::move(entry));
  }
  return items;
}

TTitleTable::TTitleTable(TDataModule1& dm) : dm_(dm) {
  dm_.OpenTable(table_, dm_.DatabasePath(), "sptable", "", "ID", false);
  // The first row of a title is the one found, as a locate would find it.
  for (table_.First(); !table_.Eof(); table_.Next())
    titles_.try_emplace(table_.FieldByName("SPName").AsString(), table_.GetBookmark());
}

TTitleTable::~TTitleTable() {
  try {
    table_.Close();
  } catch (const EDatabaseError&) {
    // closing cancels what is pending; nothing here may mask the first error
  }
}

bool TTitleTable::Put(const TTitleItem& item, std::string_view shortName) {
  if (item.Title.empty()) return false;
  const auto known = titles_.find(item.Title);
  if (known != titles_.end()) {
    table_.GotoBookmark(known->second);
    table_.Edit();
    if (!item.Code.empty()) table_.FieldByName("SPBM").SetAsString(item.Code);
  } else {
    table_.Append();
    table_.FieldByName("SPName").SetAsString(item.Title);
    table_.FieldByName("SPBM").SetAsString(item.Code);
  }
  if (!shortName.empty()) table_.FieldByName("SPJC").SetAsString(CutToGbkBytes(shortName, kShortNameBytes));
  table_.Post();
  // The new row's bookmark is recorded only after Post, so a title that occurs twice on one page
  // edits the row just appended instead of appending a second one.
  if (known == titles_.end()) titles_.emplace(item.Title, table_.GetBookmark());
  return true;
}

void TTitleTable::Close() {
  table_.Close();
  if (dm_.SPJCQ.Active()) dm_.SPJCQ.Refresh();
}

void GetALLSPName(TDataModule1& dm) {
  const std::string page = ZLHTMLStr(Clipboard().AsText(), false);
  // A clipboard text that is not the selling-items list returns here, before any table is opened
  // or any message is shown.
  if (!MatBool(page, kListPage, 0)) return;
  const std::vector<TTitleItem> items = ExtractTitleItems(page, kClipboardItemPattern, 0);
  {
    Progress().ShowProgress(std::string(kTitleProgressTitle), 100);
    // The window is hidden even when Put raises.
    ScopeExit hide([] { Progress().HideProgress(); });
    TTitleTable titles(dm);
    // Integer division, so the bar may not reach 100: 30 items give a step of 3 and end at 90, and
    // more than 100 items give 0.
    const int step = items.empty() ? 0 : 100 / static_cast<int>(items.size());
    for (std::size_t done = 0; done < items.size(); ++done) {
      titles.Put(items[done]);
      Progress().UpdateProgress(step * static_cast<int>(done + 1));
    }
    titles.Close();
  }
  // This runs outside the block, so the table is already destroyed and the progress window hidden
  // when the message appears.
  ShowMsg(DoneMessage(items.size()));
}

}  // namespace quillo
