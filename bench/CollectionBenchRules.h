#pragma once
// Synthetic tidied pages and rule sets for the collection benchmarks: an
// order detail page with a goods table, and a sold-items list page of order
// blocks, both one line as ZLHTMLStr leaves them, and the plain PCRE2 pass
// the rule runs are measured against.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/rules/RuleStep.h"

namespace collectbench {

using quillo::TRuleStep;

inline TRuleStep Step(std::string option, std::string pattern, std::string code, std::string rep,
                      std::string labels, std::string varNew) {
  return {1, 0, std::move(option), std::move(pattern), std::move(code), std::move(rep), std::move(labels),
          std::move(varNew)};
}

// One goods row: four cells, the last an attribute; every fifth item a gift.
inline std::string GoodsRow(int i) {
  return "<tr class=\"item\"><td>宝贝标题" + std::to_string(i) + (i % 5 == 0 ? "赠品" : "") + "</td><td>单价" +
         std::to_string(10 + i % 90) + ".50</td><td>数量" + std::to_string(1 + i % 3) + "</td><td>颜色分类：红色" +
         std::to_string(i % 7) + "</td></tr><span data-snapshot=\"" + std::to_string(900000 + i) +
         "\"></span><span class=\"code\">BM" + std::to_string(i) + "</span>";
}

// An order detail page of about `bytes` bytes: scripts first (as real pages
// carry them), then the goods table, then the order's receiver and remarks.
inline std::string DetailPage(std::size_t bytes, int goods = 300) {
  std::string tail = "</table><div>订单编号：1234567890123</div><div>成交时间：2024-05-06 10:11:12</div>"
                     "<div>订单状态：<span>买家已付款</span></div><div>买家：<a href=\"x\">tb_buyer01</a></div>"
                     "<div>收货地址：张三，13800000000，浙江省 杭州市 西湖区 文三路1号，310000</div>"
                     "<div>运费：10.00</div><div>买家留言：请尽快发货</div><div>卖家备注：送小礼物</div>"
                     "<div>物流公司：<b>申通</b></div></body></html>";
  std::string table = "<table class=\"goods\">";
  for (int i = 0; i < goods; ++i) table += GoodsRow(i);
  std::string page = "KVSOFTIE9Shttps://trade.example/detail.htm?id=1KVSOFTIE9E<html><head>";
  const std::string filler = "<script>var a=function(){return 'x1y2z3';};window.cfg={k:1,v:[1,2,3]};</script>";
  while (page.size() + table.size() + tail.size() < bytes) page += filler;
  return page + "</head><body>" + table + tail;
}

// 25 steps over DetailPage: look-arounds on the page, the goods table cut
// into rows and split into cells four wide (the stride), column steps on the
// cells, list steps on the page, a delete set, ranges.
inline std::vector<TRuleStep> DetailSteps() {
  return {
      Step("", "(?<=订单编号：)\\d+", "M", "", "订单编号;", "N"),
      Step("", "(?<=成交时间：)[\\d\\- :]+", "M", "", "订单日期;", "N"),
      Step("", "(?<=订单状态：<span>).*?(?=</span>)", "M", "", "订单状态;", "N"),
      Step("", "(?<=买家：)<a[^>]*>.*?</a>", "M", "", "", "N"),
      Step("", "<[^>]+>", "R", "", "昵称;", ""),
      Step("", "(?<=运费：)[\\d.]+", "M", "", "运费;", "N"),
      Step("", "(?<=买家留言：).*?(?=</div>)", "M", "", "客户备注;", "N"),
      Step("", "(?<=卖家备注：).*?(?=</div>)", "M", "", "订单备注;", "N"),
      Step("", "(?<=物流公司：<b>).*?(?=</b>)", "M", "", "快递公司;", "N"),
      Step("F", "(?<=data-snapshot=\")\\d+", "M", "", "快照编号;", "N"),
      Step("F", "(?<=<span class=\"code\">).*?(?=</span>)", "M", "", "商品编码;", "N"),
      Step("F", "<tr class=\"item\">.*?</tr>", "M", "", "", "N"),
      Step("D", "赠品", "", "", "", ""),
      Step("FD", "<tr class=\"item\"><td>|</td></tr>", "R", "", "", ""),
      Step("F", "</td><td>", "S", "4", "", ""),
      Step("F", "宝贝标题\\d+", "M", "", "商品名称;", "0"),
      Step("F", "(?<=单价)[\\d.]+", "M", "", "单价;", "1"),
      Step("F", "(?<=数量)\\d+", "M", "", "件数;", "2"),
      Step("F", "(?<=颜色分类：).*", "I", "颜色", "商品属性;", "3"),
      Step("", "(?<=收货地址：).*?(?=</div>)", "M", "", "", "N"),
      Step("", "，", "S", "5", "姓名;手机;NN3:3@地址;", ""),
      Step("", "\\d{6}$", "C", "\\d{6}", "邮编;", "4"),
      Step("G", "", "", "", "NN2:2@", ""),
      Step("", "1\\d{10}", "I", "^1", "手机;", ""),
      Step("E", "^$", "", "", "LL1@;", ""),
  };
}

// A sold-items list page of about `bytes` bytes holding `blocks` order blocks.
inline std::string ListPage(std::size_t bytes, int blocks) {
  const std::string head = "KVSOFTIE9Shttps://trade.example/sold.htm?p=1KVSOFTIE9E<html><body><div>店铺：示例店</div>";
  const std::string end = "</body></html>";
  const std::size_t each = (bytes - head.size() - end.size()) / static_cast<std::size_t>(blocks);
  std::string page = head;
  for (int b = 0; b < blocks; ++b) {
    std::string block = "<div class=\"order\"><span>订单号：" + std::to_string(1000000 + b) +
                        "</span><span>收货人：买家" + std::to_string(b) + "</span><span>手机：1380000" +
                        std::to_string(1000 + b) + "</span>";
    for (int i = 0; block.size() + 200 < each; ++i) block += GoodsRow(i);
    page += block + "</div>";
  }
  return page + end;
}

// Steps of a list page: a step on the whole page, the block cut, then the
// block's own steps.
inline std::vector<TRuleStep> ListSteps() {
  return {
      Step("", "(?<=店铺：).*?(?=</div>)", "M", "", "帐户名;", "N"),
      Step("", "<div class=\"order\">.*?</div>", "D", "", "", ""),
      Step("", "(?<=订单号：)\\d+", "M", "", "订单编号;", "N"),
      Step("", "(?<=收货人：).*?(?=</span>)", "M", "", "姓名;", "N"),
      Step("", "(?<=手机：)\\d+", "M", "", "手机;", "N"),
      Step("F", "宝贝标题\\d+", "M", "", "商品名称;", "N"),
      Step("F", "(?<=数量)\\d+", "M", "", "件数;", "N"),
      Step("F", "(?<=单价)[\\d.]+", "M", "", "单价;", "N"),
  };
}

// The floor: every pattern of the steps compiled once with the JIT (UTF, any
// line break, the step's dot-all) and run over the whole page, every match copied.
class PlainPcre2Pass {
 public:
  explicit PlainPcre2Pass(const std::vector<TRuleStep>& steps) {
    for (const TRuleStep& step : steps) {
      if (step.RegExpStr.empty()) continue;
      int error = 0;
      PCRE2_SIZE offset = 0;
      pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
      pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
      const uint32_t dotAll = step.RegExpOption.empty() || step.RegExpOption == "F" || step.RegExpOption == "FD" ||
                                      step.RegExpOption == "D"
                                  ? PCRE2_DOTALL
                                  : 0;
      pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(step.RegExpStr.data()), step.RegExpStr.size(),
                                       PCRE2_UTF | dotAll, &error, &offset, context);
      pcre2_compile_context_free(context);
      if (!code) throw std::runtime_error("pattern: " + step.RegExpStr);
      pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      codes_.push_back(code);
    }
  }
  ~PlainPcre2Pass() {
    for (pcre2_code* code : codes_) pcre2_code_free(code);
  }
  PlainPcre2Pass(const PlainPcre2Pass&) = delete;
  PlainPcre2Pass& operator=(const PlainPcre2Pass&) = delete;

  // Matches found by all patterns over the page.
  std::size_t Run(const std::string& page, std::vector<std::string>& matches) const {
    matches.clear();
    for (pcre2_code* code : codes_) {
      pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
      PCRE2_SIZE from = 0;
      uint32_t check = 0;
      while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), from, PCRE2_NOTEMPTY | check,
                         data, nullptr) > 0) {
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
        matches.emplace_back(page, v[0], v[1] - v[0]);
        from = v[1] > from ? v[1] : from + 1;
        check = PCRE2_NO_UTF_CHECK;
      }
      pcre2_match_data_free(data);
    }
    return matches.size();
  }

  // Patterns that match, each tried once from the start of the page.
  std::size_t RunFirst(const std::string& page) const {
    std::size_t hits = 0;
    for (pcre2_code* code : codes_) {
      pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
      if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), 0, 0, data, nullptr) > 0) ++hits;
      pcre2_match_data_free(data);
    }
    return hits;
  }

 private:
  std::vector<pcre2_code*> codes_;
};

}  // namespace collectbench
