/*
 * Lays a parsed template out into prepared pages by walking its compiled bands in a fixed order,
 * and acts as the expression context that answers names and SUM/COUNT values while it does. Run
 * drives one or two passes. Each Pass resets its counters and totals, then prints the title,
 * column header, master data, master footer and summary bands, with StartPage and EndPage wrapping
 * each page in page headers, repeated column headers, page footers and page objects. y_, bottom_
 * and pageEmpty_ track the current page and decide breaks. pageScope_ tells AggregateValue whether
 * to answer with page or report totals.
 */
#include "report/ReportLayout.h"

#include <algorithm>
#include <cctype>

#include "platform/data/DataSet.h"
#include "platform/text/DateTime.h"
#include "platform/text/SameText.h"
#include "report/ObjectItems.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

// Walks a dataset from its first record with the controls quiet, and puts it
// back on the record it was on, whatever happens.
class DataSetWalk {
 public:
  // Controls are disabled before the bookmark is taken, so attached controls do not follow the
  // walk; if taking the bookmark throws, the destructor never runs, so the controls are re-enabled
  // here.
  explicit DataSetWalk(TDataSet& ds) : ds_(ds) {
    ds_.DisableControls();
    try {
      bookmark_ = ds_.GetBookmark();
    } catch (...) {
      ds_.EnableControls();
      throw;
    }
  }
  ~DataSetWalk() {
    try {
      // An empty or no longer valid bookmark leaves the dataset on the record where the walk
      // ended.
      if (!bookmark_.empty() && ds_.BookmarkValid(bookmark_)) ds_.GotoBookmark(bookmark_);
    } catch (...) {
      // The walk's own outcome (or error) matters more than the way back.
    }
    ds_.EnableControls();
  }
  DataSetWalk(const DataSetWalk&) = delete;
  DataSetWalk& operator=(const DataSetWalk&) = delete;

 private:
  TDataSet& ds_;
  TBookmark bookmark_;
};

class Layout : public TExprContext {
 public:
  Layout(const TLayoutRequest& request, TPreparedReport& out, std::set<std::string>& unresolved)
      : request_(request),
        model_(request.tmpl.Model()),
        compiled_(request.tmpl.Compiled()),
        out_(out),
        unresolved_(unresolved),
        items_{request.measurer, *this, model_, scratch_} {}

  void Run() {
    // Pictures and warnings gather in a scratch report and join out at the end.
    // When a text asks for TOTALPAGES, a first pass only counts the pages.
    if (compiled_.usesTotalPages) {
      counting_ = true;
      Pass();
      counting_ = false;
      // During the counting pass TOTALPAGES reads 0; the page count it produces is what the second
      // pass prints.
      totalPages_ = int(pages_.size());
      // Discards what the counting pass put into the scratch report, such as the backgrounds added
      // by StartPage, before the real pass.
      scratch_.Clear();
    }
    Pass();
    scratch_.Pages() = std::move(pages_);
    out_.Append(std::move(scratch_));
  }

  Variant Resolve(const std::string& name) override {
    // A cheap filter: each of the five special names is at most 10 characters long (TOTALPAGES)
    // and contains '#', 'E' or 'S' in some case. They are checked before the dictionary, so a
    // dictionary entry with one of these names is never reached.
    if (name.size() <= 10 && name.find_first_of("#EeSs") != std::string::npos) {
      if (SameText(name, "PAGE#")) return Variant(int64_t(pageNo_));
      if (SameText(name, "TOTALPAGES")) return Variant(int64_t(totalPages_));
      if (SameText(name, "LINE#")) return Variant(int64_t(lineNo_));
      if (SameText(name, "DATE")) return Variant::FromDateTime(Date());
      if (SameText(name, "TIME")) return Variant::FromDateTime(Time());
    }
    if (const Variant* value = request_.dictionary.Find(name)) return *value;
    // A name "link.field" reads the current record of the named dataset link. A link whose dataset
    // is missing or closed prints empty without being noted, while an unknown link or field falls
    // through and is noted as unresolved.
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
      if (TReportDataSet* link = TReportDataSet::Find(name.substr(0, dot))) {
        TDataSet* ds = link->DataSet();
        if (ds && ds->Active()) {
          if (TField* field = ds->FindField(name.substr(dot + 1))) {
            if (ds->IsEmpty()) return Variant();
            Variant v = field->Value();
            return v.IsNull() ? Variant() : v;
          }
        } else {
          return Variant();  // a link without rows prints empty fields
        }
      }
    }
    // Every name that reaches here is recorded for the caller and prints empty.
    unresolved_.insert(name);
    return Variant();
  }

  Variant AggregateValue(const TReportExpr& node) override {
    const size_t id = size_t(node.aggregateId);
    // An id outside the tables gives empty; Pass sizes all four tables to the number of
    // aggregates.
    if (id >= pageSums_.size()) return Variant();
    // Page headers, page footers and page objects run with pageScope_ set and see the current
    // page's totals; every other band sees the report's.
    const bool page = pageScope_;
    if (node.name == "COUNT") return Variant(int64_t(page ? pageCounts_[id] : totalCounts_[id]));
    return Variant(page ? pageSums_[id] : totalSums_[id]);
  }

 private:
  const std::vector<const TCompiledBand*>& BandsOf(TBandKind kind) {
    // Built once on first use: one list per band kind up to btReportSummary, the enum's last
    // value, each list keeping the compiled bands' order.
    if (byKind_.empty()) {
      byKind_.resize(btReportSummary + 1);
      for (const auto& b : compiled_.bands) byKind_[size_t(b.source->kind)].push_back(&b);
    }
    return byKind_[size_t(kind)];
  }

  bool Visible(const TCompiledBand& band) {
    return !band.visible || ReportValueTrue(Evaluate(*band.visible, *this));
  }

  void Pass() {
    pages_.clear();
    pageNo_ = 0;
    lineNo_ = 0;
    const size_t n = compiled_.aggregates.size();
    pageSums_.assign(n, 0);
    totalSums_.assign(n, 0);
    pageCounts_.assign(n, 0);
    totalCounts_.assign(n, 0);
    inData_ = false;

    StartPage();
    for (const auto* band : BandsOf(btReportTitle)) PrintBand(*band, false);
    // The title runs with inData_ false, so a page it spills onto gets no column headers; from the
    // column headers through the data, StartPage repeats them on each new page.
    inData_ = true;
    for (const auto* band : BandsOf(btColumnHeader)) PrintBand(*band, false);
    for (const auto* band : BandsOf(btMasterData)) PrintData(*band);
    // Footers and the summary run with inData_ false again, so a page they break onto gets no
    // column headers.
    inData_ = false;
    for (const auto* band : BandsOf(btMasterFooter)) PrintBand(*band, false);
    for (const auto* band : BandsOf(btReportSummary)) PrintBand(*band, false);
    EndPage();
  }

  void PrintData(const TCompiledBand& band) {
    lineNo_ = 0;
    if (band.source->dataSet.empty()) {
      lineNo_ = 1;
      PrintBand(band, true);
      return;
    }
    TReportDataSet* link = TReportDataSet::Find(band.source->dataSet);
    TDataSet* ds = link ? link->DataSet() : nullptr;
    // An unknown link or a closed dataset prints no rows for this band.
    if (!ds || !ds->Active()) return;
    // Declared before the loop so the dataset goes back to its record even when printing a row
    // throws.
    DataSetWalk walk(*ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
      ++lineNo_;
      PrintBand(band, true);
    }
  }

  double PageFooterRoom() {
    double room = 0;
    for (const auto* band : BandsOf(btPageFooter)) room += band->source->height;
    return room;
  }

  void StartPage() {
    // Checked before the page is added, so the error comes when one page more than the limit is
    // started.
    if (pages_.size() >= kMaxPreparedPages)
      throw EReportError("The report has more than " + std::to_string(kMaxPreparedPages) + " pages");
    ++pageNo_;
    TPreparedPage page;
    page.width = model_.page.PageWidth();
    page.height = model_.page.PageHeight();
    page.overlayPrint = request_.overlayPrint;
    if (model_.page.background >= 0 && size_t(model_.page.background) < model_.pictures.size()) {
      page.background = scratch_.AddPicture(model_.pictures[size_t(model_.page.background)]);
      page.backgroundLeft = model_.page.backgroundLeft;
      page.backgroundTop = model_.page.backgroundTop;
      page.backgroundScale = model_.page.backgroundScale;
    }
    pages_.push_back(std::move(page));
    y_ = model_.page.marginTop;
    // Bands must end at or above bottom_: for example, a page height of 297 with a bottom margin
    // of 10 and footers of 15 gives 272. Footer room uses the design heights, whether or not the
    // footers turn out visible.
    bottom_ = model_.page.PageHeight() - model_.page.marginBottom - PageFooterRoom();
    // Headers do not count as content, so a band taller than the room left after them is still
    // placed on this page instead of causing another break.
    pageEmpty_ = true;
    pageScope_ = true;
    for (const auto* band : BandsOf(btPageHeader))
      if (Visible(*band)) PlaceBand(Build(*band));
    pageScope_ = false;
    if (inData_)
      for (const auto* band : BandsOf(btColumnHeader))
        if (Visible(*band)) PlaceBand(Build(*band));
  }

  void EndPage() {
    pageScope_ = true;
    // Footers are built first so their total height is known, then stacked so that the last one
    // ends on the bottom margin.
    std::vector<std::pair<const TCompiledBand*, Built>> footers;
    double height = 0;
    for (const auto* band : BandsOf(btPageFooter)) {
      if (!Visible(*band)) continue;
      footers.emplace_back(band, Build(*band));
      height += footers.back().second.height;
    }
    y_ = model_.page.PageHeight() - model_.page.marginBottom - height;
    for (auto& footer : footers) PlaceBand(std::move(footer.second));
    for (const auto& object : compiled_.pageObjects) {
      if (counting_) break;
      TPreparedItem item;
      if (MakeItem(object, items_, item)) pages_.back().items.push_back(std::move(item));
    }
    pageScope_ = false;
    // Page totals are cleared only after the footers and page objects have used them.
    std::fill(pageSums_.begin(), pageSums_.end(), 0);
    std::fill(pageCounts_.begin(), pageCounts_.end(), 0);
  }

  struct Built {
    std::vector<TPreparedItem> items;
    double height = 0;
  };

  Built Build(const TCompiledBand& band) {
    Built built;
    built.height = band.source->height;
    if (counting_ && !band.source->stretch) return built;  // only its height matters
    for (const auto& object : band.objects) {
      TPreparedItem item;
      if (!MakeItem(object, items_, item)) continue;
      // A stretching band grows to the lowest bottom of its text items, measured from the band's
      // top: height 10 and a text at y 2 with h 14 give 16. Other kinds never stretch it.
      if (band.source->stretch && item.kind == TObjectKind::Text) built.height = std::max(built.height, item.y + item.h);
      built.items.push_back(std::move(item));
    }
    return built;
  }

  void PlaceBand(Built built) {
    y_ += built.height;
    // While counting, only y_ moves; no items are kept.
    if (counting_) return;
    auto& items = pages_.back().items;
    items.reserve(items.size() + built.items.size());
    for (auto& item : built.items) {
      item.x += model_.page.marginLeft;
      // Item positions are band-relative: x gains the left margin and y gains the band's top. For
      // example, y_ 20 and height 16 make y_ 36 and move an item at y 2 to 22.
      item.y += y_ - built.height;
      items.push_back(std::move(item));
    }
  }

  void PrintBand(const TCompiledBand& band, bool dataRow) {
    if (!Visible(band)) return;
    // Both breaks are skipped on an empty page, so a band taller than the page is placed anyway
    // instead of breaking forever.
    if (band.source->newPageBefore && !pageEmpty_) {
      EndPage();
      StartPage();
    }
    Built built = Build(band);
    if (y_ + built.height > bottom_ + 1e-9 && !pageEmpty_) {
      EndPage();
      StartPage();
      built = Build(band);  // PAGE# and page sums have changed
    }
    PlaceBand(std::move(built));
    pageEmpty_ = false;
    // A row joins the totals after its band is built, so a SUM inside the data band itself covers
    // only the rows before it.
    if (dataRow) Accumulate();
  }

  // Adds the current row to every SUM and COUNT.
  void Accumulate() {
    const auto& aggregates = compiled_.aggregates;
    for (size_t id = 0; id < aggregates.size(); ++id) {
      const TReportExpr& node = *aggregates[id];
      if (node.name == "COUNT") {
        // COUNT without an argument counts every row; with an argument it counts only rows where
        // that argument gives non-empty text.
        if (node.args.empty() || !ReportValueText(Evaluate(*node.args[0], *this)).empty()) {
          ++pageCounts_[id];
          ++totalCounts_[id];
        }
      } else {
        // Any other aggregate adds its first argument, read as a number, to both the page total
        // and the report total.
        const double v = ReportValueNumber(Evaluate(*node.args[0], *this));
        pageSums_[id] += v;
        totalSums_[id] += v;
      }
    }
  }

  const TLayoutRequest& request_;
  const TReportTemplate& model_;
  const TCompiledTemplate& compiled_;
  TPreparedReport& out_;
  std::set<std::string>& unresolved_;
  TPreparedReport scratch_;
  TItemContext items_;

  std::vector<std::vector<const TCompiledBand*>> byKind_;
  std::vector<TPreparedPage> pages_;
  int pageNo_ = 0;
  int totalPages_ = 0;
  int lineNo_ = 0;
  double y_ = 0;
  double bottom_ = 0;
  bool pageEmpty_ = true;
  bool inData_ = false;
  bool pageScope_ = false;
  bool counting_ = false;  // the first of two passes: pages only
  std::vector<double> pageSums_, totalSums_;
  std::vector<int64_t> pageCounts_, totalCounts_;
};

}  // namespace

void LayoutReport(const TLayoutRequest& request, TPreparedReport& out, std::set<std::string>& unresolved) {
  Layout(request, out, unresolved).Run();
}

}  // namespace quillo
