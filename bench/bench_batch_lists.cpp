// The batch runs of the collection browser. First the sold-items list reader
// on a 1 MB page of 100 order blocks beside a plain PCRE2 pass of the same
// expressions (compiled once, JIT, the same nesting: blocks, ship blocks,
// then per block link, id, flag, cash row; refund links and snapshot cells
// over the page). Then the title run: 2 000 items (half known titles, half
// new) into a short-name table of 20 000 rows through the run's title map,
// beside SQLite upserts on an indexed title column (synchronous off, each
// statement its own transaction, as the engine writes each post).
#include <benchmark/benchmark.h>
// PCRE2 requires the code unit width to be defined before its header is included; 8 selects the
// UTF-8 entry points that pcre2_compile and the others map to.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DeliveredProgram.h"
#include "SqlitePeer.h"
#include "core/datamodule/MarketHosts.h"
#include "integration/browser/SoldItemsList.h"
#include "integration/collection/ProductTitles.h"

namespace {

constexpr std::size_t kPageBytes = 1 << 20;
// Each block aims at kPageBytes / kBlocks = 1048576 / 100 = 10485 bytes, so the page comes out
// near 1 MB.
constexpr int kBlocks = 100;

// One order block in the newer markup, padded with goods rows to its share of the page.
std::string Block(int i, std::size_t bytes) {
  // Ids run on from a fixed base, so every block's id is unique: block 5 gets the base plus 5.
  const std::string id = std::to_string(2041378659000000LL + i);
  std::string b = "<div class=\"trade-order-main\" data-id=\"" + id + "\"><table><tbody><tr><td>订单号：" + id +
                  "</td><td><a href=\"https://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=" + id +
                  "\">详情</a></td><td><i style='background:url(f.png) no-repeat -" + std::to_string(60 + 20 * (i % 5)) +
                  "px 0;'></i></td></tr>";
  // Every seventh block (0, 7, 14, ...) gets the extra cash row that the plain pass reads through
  // its cash pattern.
  if (i % 7 == 0) b += "<tr><td>货到付款</td></tr>";
  // Goods rows are added until fewer than 400 bytes of the share remain, so a block's size lands
  // near its share but not exactly on it.
  while (b.size() + 400 < bytes) {
    b += "<tr><td><a href=\"https://trade.taobao.com/trade/detail/tradeSnap.htm?tradeID=" + std::to_string(9000000 + i) +
         "&amp;bizOrderId=" + id + "\">纯棉短袖T恤 男款 宝贝标题</a><div><p>商家编码：<span>TS-" + std::to_string(i) +
         "</span></p></div></td><td>颜色分类：白色；尺码：XL</td><td>￥59.00</td></tr>";
  }
  // Every ninth block (0, 9, 18, ...) carries a refund link, so block 0 has both a cash row and a
  // refund row.
  if (i % 9 == 0)
    b += "<tr><td><a href=\"https://refund.taobao.com/view_refund_detail.htm?bizOrderId=" + id + "\">退款中</a></td></tr>";
  // Blocks with i % 10 == 3 lack the ship button, which leaves it in 90 of the 100 blocks.
  if (i % 10 != 3) b += "<tr><td><button class=\"btn\">发货</button></td></tr>";
  return b + "</tbody></table></div>";
}

std::string ListPage() {
  std::string page = "<div id=\"page\">";
  for (int i = 0; i < kBlocks; ++i) page += Block(i, kPageBytes / kBlocks);
  return page + "<div class=\"pagination\"><button class=\"pagination-prev\" disabled>上一页</button><button "
                "class=\"pagination-item-active\"><a>1</a></button><button class=\"pagination-next\">下一页</button></div></div>";
}

// A compiled pattern (UTF, dot-all, JIT) with all-matches and first-match.
class Pcre2 {
 public:
  // Compile failures throw with the pattern text, and the error code and offset are dropped. The
  // match data is sized from the pattern, so the ovector holds all of its groups.
  explicit Pcre2(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_DOTALL, &error,
                          &offset, nullptr);
    if (!code_) throw std::runtime_error("pattern: " + pattern);
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Pcre2() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  // Copying is deleted because the object owns the compiled code and match data that the
  // destructor frees; a copy would free them twice.
  Pcre2(const Pcre2&) = delete;
  Pcre2& operator=(const Pcre2&) = delete;

  // Returns the text of each non-overlapping whole match, each search starting where the last
  // match ended. The const methods still write data_, so one object must not be used from two
  // threads at once.
  std::vector<std::string> All(const std::string& text) const {
    std::vector<std::string> out;
    PCRE2_SIZE from = 0;
    // The subject is checked as UTF-8 by the first match only: checking the
    // whole page again at every match would make the loop quadratic.
    uint32_t options = PCRE2_NOTEMPTY;
    while (pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, options, data_,
                       nullptr) > 0) {
      options |= PCRE2_NO_UTF_CHECK;
      const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
      out.emplace_back(text, v[0], v[1] - v[0]);
      // PCRE2_NOTEMPTY makes v[1] greater than from, and the from + 1 branch keeps the loop moving
      // even if that did not hold.
      from = v[1] > from ? v[1] : from + 1;
    }
    return out;
  }
  // Returns an empty string when nothing matches, and callers read emptiness as a miss. Unlike
  // All, every call checks the UTF-8 of its subject.
  std::string First(const std::string& text) const {
    if (pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, PCRE2_NOTEMPTY, data_, nullptr) <= 0)
      return {};
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
    return text.substr(v[0], v[1] - v[0]);
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

void BM_SoldItemsReader(benchmark::State& state) {
  const std::string page = ListPage();
  const quillo::TMarketHosts hosts;
  std::size_t orders = 0;
  for (auto _ : state) {
    const quillo::TSoldItemsPage lists = quillo::ReadSoldItemsPage(page, quillo::TListMarkup::IE9, hosts);
    orders = lists.OrderIds.size();
    benchmark::DoNotOptimize(lists.OrderIds.data());
  }
  state.counters["orders"] = static_cast<double>(orders);
  // Byte throughput is iterations times page size, and the orders counter keeps the count from the
  // last iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_SoldItemsPlainPcre2(benchmark::State& state) {
  const std::string page = ListPage();
  // These are the IE9 expressions, the markup that the reader is given.
  const quillo::TSoldItemsExpressions& x = quillo::SoldItemsExpressions(quillo::TListMarkup::IE9);
  // If no "&&&" is present, find returns npos and substr keeps the whole pattern, so only a
  // pattern that holds alternatives is cut.
  auto firstAlternative = [](std::string_view p) { return std::string(p.substr(0, p.find("&&&"))); };
  // Every pattern is compiled once before the timed loop, so the loop measures matching alone.
  const Pcre2 block{std::string(x.Block)}, ship{std::string(x.ShipBlock)}, link{firstAlternative(x.DetailLink)},
      id{std::string(x.IdInLink)}, flag{std::string(x.FlagPicture)}, noRepeat{std::string(x.FlagNoRepeat)},
      number{std::string(x.FlagNumber)}, cash{std::string(x.CashRow)}, refund{quillo::RefundLinkPattern(quillo::TMarketHosts())},
      refundId{std::string(quillo::kRefundId)}, cell{std::string(x.SnapCell)}, snapId{std::string(x.SnapId)},
      code{std::string(x.MerchantCode)};
  std::size_t orders = 0;
  for (auto _ : state) {
    std::vector<std::string> ids, flags, cashIds, refunds, snaps, codes;
    // Blocks where the ship pattern finds nothing are skipped, so orders counts only the blocks it
    // matched.
    for (const std::string& b : block.All(page)) {
      const std::string s = ship.First(b);
      if (s.empty()) continue;
      ids.push_back(id.First(link.First(s)));
      // The flag number comes from three nested narrowings; a miss at any level gives empty input
      // to the next and an empty result.
      flags.push_back(number.First(noRepeat.First(flag.First(s))));
      const std::string row = cash.First(s);
      if (!row.empty()) cashIds.push_back(id.First(link.First(row)));
    }
    // Refund links and snapshot cells are searched over the whole page, not per block.
    for (const std::string& r : refund.All(page)) refunds.push_back(refundId.First(r));
    for (const std::string& c : cell.All(page)) {
      snaps.push_back(snapId.First(c));
      codes.push_back(code.First(c));
    }
    orders = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["orders"] = static_cast<double>(orders);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// ---- titles ----

constexpr int kTableRows = 20000;
constexpr int kItems = 2000;

// The titles KnownTitle(0) to KnownTitle(19999) are the ones preloaded into both tables.
std::string KnownTitle(int i) { return "纯棉短袖T恤男款夏季新品第" + std::to_string(i) + "号"; }

// Half the items name titles the table holds, half new ones (new per run).
std::vector<quillo::TTitleItem> Items(int run) {
  std::vector<quillo::TTitleItem> items;
  for (int i = 0; i < kItems; ++i) {
    // Even items use i * 7 % kTableRows, which stays at 13986 or below for i < 2000, so they name
    // distinct titles the table already holds. Odd titles carry the run number, so each run adds
    // titles unseen before, and every third item (i % 3 == 0) has an empty code.
    const bool known = i % 2 == 0;
    items.push_back({known ? KnownTitle(i * 7 % kTableRows) : "新宝贝" + std::to_string(run) + "-" + std::to_string(i),
                     std::to_string(500000 + i), i % 3 == 0 ? "" : "C" + std::to_string(i)});
  }
  return items;
}

void BM_TitlesIntoTable(benchmark::State& state) {
  // The 20 000 preloaded rows are written before the loop and are not timed.
  benchsupport::DeliveredProgram p("titles");
  {
    quillo::TTitleTable fill(*p.dm);
    for (int i = 0; i < kTableRows; ++i) fill.Put({KnownTitle(i), "", "OLD"});
    fill.Close();
  }
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<quillo::TTitleItem> items = Items(++run);
    state.ResumeTiming();
    // A new table object is opened and closed in each iteration, so opening and closing are part
    // of the timed cost.
    quillo::TTitleTable titles(*p.dm);
    for (const quillo::TTitleItem& item : items) titles.Put(item);
    titles.Close();
  }
  state.counters["items"] = kItems;
}

void BM_TitlesSqliteUpsert(benchmark::State& state) {
  // The process id in the name keeps parallel runs apart, and removing the file first starts from
  // an empty database.
  const std::string file = (std::filesystem::temp_directory_path() / ("quillo-titles-" + std::to_string(::getpid()) + ".db")).string();
  std::filesystem::remove(file);
  {
    Lite db(file);
    db.JournalMode("PERSIST");
    db.Exec("CREATE TABLE sptable(ID INTEGER PRIMARY KEY, SPName TEXT, SPJC TEXT, SPBM TEXT)");
    db.Exec("CREATE UNIQUE INDEX sp_name ON sptable(SPName)");
    // The fill runs in one explicit transaction, while the timed upserts have no BEGIN, so each
    // statement commits on its own.
    db.Exec("BEGIN");
    sqlite3_stmt* fill = db.Prepare("INSERT INTO sptable(SPName, SPJC, SPBM) VALUES(?, '', 'OLD')");
    for (int i = 0; i < kTableRows; ++i) {
      const std::string t = KnownTitle(i);
      sqlite3_bind_text(fill, 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      sqlite3_step(fill);
      sqlite3_reset(fill);
    }
    sqlite3_finalize(fill);
    db.Exec("COMMIT");
  }
  Lite db(file);
  db.JournalMode("PERSIST");
  sqlite3_stmt* upsert = db.Prepare(
      "INSERT INTO sptable(SPName, SPJC, SPBM) VALUES(?1, '', ?2) ON CONFLICT(SPName) DO UPDATE SET "
      "SPBM = CASE WHEN excluded.SPBM <> '' THEN excluded.SPBM ELSE sptable.SPBM END");
  int run = 0;
  for (auto _ : state) {
    // Building the items is kept out of the timing, and since half the titles are new, each run
    // adds about 1000 rows to the table.
    state.PauseTiming();
    const std::vector<quillo::TTitleItem> items = Items(++run);
    state.ResumeTiming();
    for (const quillo::TTitleItem& item : items) {
      sqlite3_bind_text(upsert, 1, item.Title.c_str(), static_cast<int>(item.Title.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(upsert, 2, item.Code.c_str(), static_cast<int>(item.Code.size()), SQLITE_TRANSIENT);
      sqlite3_step(upsert);
      sqlite3_reset(upsert);
    }
  }
  sqlite3_finalize(upsert);
  state.counters["items"] = kItems;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_SoldItemsReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoldItemsPlainPcre2)->Unit(benchmark::kMillisecond);
// Iterations is fixed at 5 because every iteration enlarges the table; the three repetitions show
// how much that growth moves the result.
BENCHMARK(BM_TitlesIntoTable)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_TitlesSqliteUpsert)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
