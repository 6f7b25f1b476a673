/*
 * Turns a tidied sold-items page into the per-order lists a download run uses, filters them, and
 * packs a failed order into a retry line and back. Blocks without a ship button are kept as empty
 * entries so every per-block list shares its indexes. Ids, COD ids, flags and the field lists come
 * from the blocks; refund ids come from refund links anywhere on the page. FilterDownDDLists then
 * removes empty ids and the left-out orders from every indexed list at once through
 * DeleteOrderIndex.
 */
#include "integration/browser/DownDDLists.h"

#include <algorithm>

#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/browser/DownDDListFields.h"
#include "integration/browser/OrderMarks.h"

namespace quillo {
namespace {

constexpr TRegExOptions kOptions = preSingleLine;

struct TBlockPatterns {
  const char* Block;
  const char* CodRow;
};
constexpr TBlockPatterns kLowerBlocks = {"trade-order-main\".*?</tbody></table></div>", "<tr.*?货到付款"};
constexpr TBlockPatterns kUpperBlocks = {"trade-order-main\".*?</TBODY></TABLE></DIV>", "<TR.*?货到付款"};
constexpr const char* kDetailLink =
    "trade_item_detail\\.htm\\?bizOrderId=.*?\"&&&orderDetail\\.htm\\?bizOrderId=.*?\"";
constexpr const char* kLinkId = "(?<==).*(?=\")";
constexpr const char* kShipButton = ">发货";
// Either quote: the browser serializes attributes with double quotes.
constexpr const char* kFlagSteps[] = {"<i style=[\"']background:.*?</i>", "no-repeat.*?px", "(?<=no-repeat).*(?=px)"};
constexpr const char* kRefundLink = "(?:/view_refund_detail\\.htm|/tm_refund_dispather\\.htm).*?退款";
constexpr const char* kRefundBizOrderId = "(?<=bizOrderId=).*?(?=\")";

std::string Chain(std::string value, std::initializer_list<const char*> finds, TRegExOptions options = kOptions) {
  for (const char* find : finds) {
    if (value.empty()) break;
    value = MatStr(value, find, options);
  }
  return value;
}

// The order id of a detail link: the link's further keys are not part of it.
std::string LinkId(const std::string& text) {
  const std::string id = Chain(text, {kDetailLink, kLinkId});
  // For example "bizOrderId=123&amp;x=1\"" first gives "123&amp;x=1", then the id 123 once the key
  // tail is cut.
  return id.empty() ? id : RepStr(id, "", "&amp;.*|&.*|\".*", kOptions);
}

int IndexOf(const std::vector<std::string>& list, const std::string& value) {
  const auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : int(it - list.begin());
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

TDownDDLists ReadDownDDLists(const std::string& page, bool upperCase) {
  const TBlockPatterns& p = upperCase ? kUpperBlocks : kLowerBlocks;
  TDownDDLists lists;
  std::vector<std::string> blocks;
  MatList(page, p.Block, kOptions, -1, 1, {}, blocks);
  std::vector<std::string> shipBlocks;
  for (const std::string& block : blocks)
    shipBlocks.push_back(block.find(kShipButton) != std::string::npos ? block : std::string());
  for (const std::string& block : shipBlocks) {
    lists.Ids.push_back(LinkId(block));
    // A block's COD id is the detail link between its first row start and a 货到付款 text, and is
    // empty when the block has none.
    lists.CodIds.push_back(LinkId(Chain(block, {p.CodRow})));
  }
  for (const std::string& block : blocks) {
    // The older markup writes the tag in upper case.
    std::string flag = Chain(block, {kFlagSteps[0], kFlagSteps[1], kFlagSteps[2]}, kOptions | preCaseLess);
    // A style with "no-repeat 0 -16px" gives " 0 -16", then "016" once spaces and minus signs are
    // removed.
    lists.Flags.push_back(flag.empty() ? flag : RepStr(flag, "", " |-", kOptions));
  }
  std::vector<std::string> refundLinks;
  MatList(page, kRefundLink, kOptions, -1, 1, {}, refundLinks);
  // Refund ids come from the whole page, not per block, so FilterDownDDLists matches them to
  // orders by value.
  for (const std::string& link : refundLinks) lists.RefundIds.push_back(MatStr(link, kRefundBizOrderId, kOptions));

  TDownDDFieldLists fields = ReadDownDDFields(page, shipBlocks, upperCase);
  lists.DealTimes = std::move(fields.DealTimes);
  lists.Nicks = std::move(fields.Nicks);
  lists.States = std::move(fields.States);
  lists.Freights = std::move(fields.Freights);
  lists.Amounts = std::move(fields.Amounts);
  return lists;
}

// CodIds and RefundIds are left alone because they are matched by value, not by index; an index
// past a shorter list is skipped.
void DeleteOrderIndex(TDownDDLists& lists, std::size_t index) {
  for (std::vector<std::string>* list : {&lists.Ids, &lists.DealTimes, &lists.Nicks, &lists.States, &lists.Freights,
                                         &lists.Amounts, &lists.Flags}) {
    if (index < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void FilterDownDDLists(TDownDDLists& lists, bool leaveOutCod, bool leaveOutRefunds, std::vector<std::string>& log) {
  // Walking backwards keeps each erase from skipping the entry after it.
  for (std::size_t i = lists.Ids.size(); i-- > 0;) {
    if (Trim(lists.Ids[i]).empty()) DeleteOrderIndex(lists, i);
  }
  if (leaveOutCod) {
    for (const std::string& cod : lists.CodIds) {
      if (cod.empty()) continue;
      if (const int index = IndexOf(lists.Ids, cod); index >= 0) DeleteOrderIndex(lists, std::size_t(index));
    }
  }
  log.push_back("订单号--------");
  log.insert(log.end(), lists.Ids.begin(), lists.Ids.end());
  log.push_back("退款订单号--------");
  log.insert(log.end(), lists.RefundIds.begin(), lists.RefundIds.end());
  if (leaveOutRefunds) {
    log.push_back("取消退款--------");
    for (const std::string& refund : lists.RefundIds) {
      if (refund.empty()) continue;
      int index = IndexOf(lists.Ids, refund);
      log.push_back("index1:" + std::to_string(index));
      if (index == -1) {
        // A refund of one item names the item's id: the order's id with its
        // 11th and 12th digits counted down, by one per item before it. An id
        // without two digits there names no order of the list.
        if (refund.size() < 12 || !IsDigit(refund[10]) || !IsDigit(refund[11])) {
          log.push_back("退款订单号无法识别:" + refund);
        } else {
          // For example, a refund id with 0 and 5 as its 11th and 12th digits allows three
          // GetOrdID steps. A step that gives no id, or an id found in the list, ends the search.
          const int tries = (refund[10] - '0') * 10 + (refund[11] - '0') - 2;
          std::string id = refund;
          for (int k = 0; k < tries && index == -1; ++k) {
            const std::optional<std::string> lower = GetOrdID(id);
            if (!lower) break;
            id = *lower;
            index = IndexOf(lists.Ids, id);
          }
        }
      }
      log.push_back("index2:" + std::to_string(index));
      if (index >= 0) DeleteOrderIndex(lists, std::size_t(index));
    }
  }
  log.push_back("完成");
  log.insert(log.end(), lists.Ids.begin(), lists.Ids.end());
}

std::string RetryLine(const TDownDDLists& lists, std::size_t index, const std::string& state) {
  const int i = int(index);
  // Fields are id, state, freight, amount and flag, each followed by "@@"; freight and amount
  // default to "0".
  return ListItemOrDefault(lists.Ids, i, "") + "@@" + state + "@@" + ListItemOrDefault(lists.Freights, i, "0") + "@@" +
         ListItemOrDefault(lists.Amounts, i, "0") + "@@" + ListItemOrDefault(lists.Flags, i, "") + "@@";
}

TRetryLine SplitRetryLine(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The trailing "@@" adds no empty part, and resize pads or cuts to five, so "123@@@@0@@9.9@@@@"
  // splits into "123", "", "0", "9.9", "".
  for (std::size_t at = line.find("@@"); at != std::string::npos; at = line.find("@@", start)) {
    parts.push_back(line.substr(start, at - start));
    start = at + 2;
  }
  if (start < line.size()) parts.push_back(line.substr(start));
  parts.resize(5);
  return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace quillo
