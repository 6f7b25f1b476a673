#pragma once
// The hand-made marketplace pages of the collection tests, grown to the sizes
// the benchmarks measure: the order detail page with 300 goods rows and its
// page scripts repeated, and the page of several orders with more blocks.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace collectbench {

inline std::string ReadAuthoredPage(const std::string& name) {
  std::ifstream in(std::string(QUILLO_MARKETPLACE_PAGES) + "/" + name + ".html", std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the page " + name);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The text from the line holding `open` up to the end of the line holding
// the first `close` after it, with where it starts.
inline std::string LinesBetween(const std::string& page, const std::string& open, const std::string& close,
                                std::size_t& start) {
  const std::size_t at = page.find(open);
  if (at == std::string::npos) throw std::runtime_error("no " + open);
  start = page.rfind('\n', at) + 1;
  const std::size_t end = page.find('\n', page.find(close, at)) + 1;
  return page.substr(start, end - start);
}

// The raw detail capture with its goods rows repeated to `goods` rows (each
// with its own snapshot id) and its page scripts repeated before the content
// until the page holds about `bytes` bytes.
inline std::string GrownDetailPage(std::size_t bytes, int goods = 300) {
  std::string page = ReadAuthoredPage("taobao-detail");
  std::size_t rowAt = 0;
  const std::string row = LinesBetween(page, "<tr class=\"order-item\">", "</tr>", rowAt);
  std::string rows;
  for (int i = 0; i < goods; ++i) {
    std::string r = row;
    const std::size_t id = r.find("tradeID=");
    r.replace(id + 8, 7, std::to_string(8000000 + i));
    rows += r;
  }
  std::size_t endOfRows = page.find("</tbody>", rowAt);
  endOfRows = page.rfind('\n', endOfRows) + 1;
  page.replace(rowAt, endOfRows - rowAt, rows);
  std::size_t scriptAt = 0;
  const std::string script = LinesBetween(page, "<script", "</script>", scriptAt);
  std::string scripts;
  while (page.size() + scripts.size() + script.size() < bytes) scripts += script;
  page.insert(scriptAt, scripts);
  return page;
}

// The raw page of several orders with its first order block repeated to
// `blocks` blocks (each with its own order id), each block's goods rows
// repeated so that a block holds about `blockBytes` bytes.
inline std::string GrownMultiOrderPage(int blocks, std::size_t blockBytes) {
  const std::string page = ReadAuthoredPage("multi-order");
  std::size_t blockAt = 0;
  std::string block = LinesBetween(page, "<div class=\"print-order\">", "<div class=\"order-end\">", blockAt);
  block += "    </div>\n";
  std::size_t rowAt = 0;
  const std::string row = LinesBetween(block, "<tr>", "</tr>", rowAt);
  std::string rows;
  while (block.size() + rows.size() + row.size() < blockBytes) rows += row;
  block.insert(rowAt, rows);
  std::string all;
  for (int b = 0; b < blocks; ++b) {
    std::string one = block;
    const std::size_t id = one.find("6100000000000001");
    one.replace(id, 16, std::to_string(6200000000000000LL + b));
    all += one;
  }
  const std::size_t listEnd = page.rfind("  </div>\n</div>");
  return page.substr(0, blockAt) + all + page.substr(listEnd);
}

}  // namespace collectbench
