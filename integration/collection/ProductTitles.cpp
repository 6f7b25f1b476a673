#include "integration/collection/ProductTitles.h"

#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/ClipboardPort.h"
#include "platform/ProgressPort.h"
#include "platform/ScopeExit.h"

namespace quillo {
namespace {

// The selling-items list in either markup.
constexpr std::string_view kListPage =
    "KVSOFTALLWEBS.*?auction/merchandise/auction_list.*?KVSOFTALLWEBE&&&"
    "KVSOFTIE9S.*?auction/merchandise/auction_list.htm.*?KVSOFTIE9E";
constexpr std::string_view kItem =
    "<TD class=desc>.*?<A title=.*?复制链接</A>&&&<td class=\"desc\">.*?<a title=.*?复制链接</a>";
constexpr std::string_view kSelectionLabel = "for=selectedIds:.*?</LABEL>&&&for=\"selectedIds:.*?</label>";
constexpr std::string_view kLabelItemId = "(?<=selectedIds:).*(?=>商家编码)";
constexpr std::string_view kLabelCode = "(?<=商家编码：).*(?=</LABEL>)&&&(?<=商家编码：).*(?=</label>)";
constexpr std::string_view kTitle =
    "(?<=target=_blank>).*?(?=</A> </P><A)&&&(?<=target=\"_blank\">).*?(?=</a></p>)";
constexpr std::string_view kItemLink = "(?<=item.htm\\?id=).*?(?=</A> </P><A)&&&(?<=item.htm\\?id=).*?(?=</a>)";
constexpr std::string_view kItemId = ".*(?=\" target=)";

// SPName holds 200 bytes: a longer title is located as it is stored.
constexpr std::size_t kTitleBytes = 200;

std::vector<std::string> AllMatches(std::string_view text, std::string_view pattern) {
  std::vector<std::string> matches;
  MatList(text, pattern, 0, -1, 0, {}, matches);
  return matches;
}

std::string DoneMessage(std::size_t items) {
  return "本页商品标题名称采集完毕,共采集" + std::to_string(items) +
         "条商品!提示:请在出售中的宝贝点击下一页继续采集其它商品标题!";
}

// Each item's title located in the whole table (the short-name window's
// SPJCQ may show only a search) and given the page's code, or appended.
void StoreTitles(TDataModule1& dm, const std::vector<std::string>& items, const std::vector<std::string>& itemIds,
                 const std::vector<std::string>& codes) {
  TKelpTable titles;
  TableCloser closer(titles);
  dm.OpenTable(titles, dm.DatabasePath(), "sptable", "", "ID", false);
  const int step = items.empty() ? 0 : 100 / static_cast<int>(items.size());
  for (std::size_t done = 0; done < items.size(); ++done) {
    const std::string& item = items[done];
    const std::string title = CutToGbkBytes(RemoveAll(Trim(MatStr(item, kTitle, 0)), " "), kTitleBytes);
    const std::string id = Trim(MatStr(Trim(MatStr(item, kItemLink, 0)), kItemId, 0));
    const auto at = std::find(itemIds.begin(), itemIds.end(), id);
    const std::string code = at == itemIds.end() ? std::string() : codes[static_cast<std::size_t>(at - itemIds.begin())];
    if (!title.empty()) {
      if (titles.Locate("SPName", Variant(title), 0)) {
        titles.Edit();
        if (!code.empty()) titles.FieldByName("SPBM").SetAsString(code);
      } else {
        titles.Append();
        titles.FieldByName("SPName").SetAsString(title);
        titles.FieldByName("SPBM").SetAsString(code);
      }
      titles.Post();
    }
    Progress().UpdateProgress(step * static_cast<int>(done + 1));
  }
  titles.Close();
  if (dm.SPJCQ.Active()) dm.SPJCQ.Refresh();
}

}  // namespace

void GetALLSPName(TDataModule1& dm) {
  const std::string page = ZLHTMLStr(Clipboard().AsText(), false);
  if (!MatBool(page, kListPage, 0)) return;
  const std::vector<std::string> items = AllMatches(page, kItem);
  std::vector<std::string> itemIds, codes;
  for (const std::string& label : AllMatches(page, kSelectionLabel)) {
    itemIds.push_back(RemoveAll(MatStr(label, kLabelItemId, 0), "\""));
    codes.push_back(MatStr(label, kLabelCode, 0));
  }

  {
    Progress().ShowProgress(std::string(kTitleProgressTitle), 100);
    ScopeExit hide([] { Progress().HideProgress(); });
    StoreTitles(dm, items, itemIds, codes);
  }
  ShowMsg(DoneMessage(items.size()));
}

}  // namespace quillo
