// The report engine on its two heavy uses, each beside a plain floor in the
// same run: a dispatch note of 10 000 lines over the in-memory dataset
// (PrepareReport) beside a plain pass reading the same fields to text; and a
// batch of 1 000 waybills (the composite report) beside setting their
// variables and filling their texts in a plain loop.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "dbengine/dataset/MemoryDataSet.h"
#include "report/CompositeReport.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/TemplateFormat.h"

namespace {

using namespace quillo;

// Builds a text object of fixed height 5 with the given name, x, width and text; every other field
// keeps its default.
TReportObject Text(std::string name, double x, double w, std::string text) {
  TReportObject o;
  o.name = std::move(name);
  o.x = x;
  o.w = w;
  o.h = 5;
  o.text = std::move(text);
  return o;
}

TReportBand Band(TBandKind kind, double height, std::vector<TReportObject> objects) {
  TReportBand b;
  b.kind = kind;
  b.height = height;
  b.objects = std::move(objects);
  return b;
}

// Fields are defined before CreateDataSet, then each row is appended, set and posted; row 14 gets
// SL = 14 % 5 + 1 = 5 and DJ = 19.9 + 14 % 13 = 20.9.
void FillLines(TMemoryDataSet& lines, int count) {
  lines.FieldDefs().Add("XH", ftInteger);
  lines.FieldDefs().Add("HWName", ftString, 200);
  lines.FieldDefs().Add("SPBM", ftString, 50);
  lines.FieldDefs().Add("SL", ftFloat);
  lines.FieldDefs().Add("DJ", ftFloat);
  lines.CreateDataSet();
  for (int i = 1; i <= count; ++i) {
    lines.Append();
    lines.FieldByName("XH").SetAsInteger(i);
    lines.FieldByName("HWName").SetAsString("纯棉短袖T恤 款式" + std::to_string(i % 97));
    lines.FieldByName("SPBM").SetAsString("SP" + std::to_string(100000 + i));
    lines.FieldByName("SL").SetAsFloat(i % 5 + 1);
    lines.FieldByName("DJ").SetAsFloat(19.9 + i % 13);
    lines.Post();
  }
  // Leaves the cursor on the first row.
  lines.First();
}

TReportTemplate DispatchNote() {
  TReportTemplate t;
  t.bands.push_back(Band(btPageHeader, 10, {Text("Title", 0, 100, "发货单 [收件人姓名]")}));
  t.bands.push_back(Band(btColumnHeader, 5, {Text("H1", 0, 20, "序号"), Text("H2", 20, 70, "品名"), Text("H3", 90, 30, "编码"),
                                              Text("H4", 120, 20, "数量"), Text("H5", 140, 30, "金额")}));
  TReportBand rows = Band(btMasterData, 5,
                          {Text("XH", 0, 20, "[RMFHDataSet.XH]"), Text("Name", 20, 70, "[RMFHDataSet.HWName]"),
                           Text("Code", 90, 30, "[RMFHDataSet.SPBM]"), Text("Qty", 120, 20, "[RMFHDataSet.SL]"),
                           Text("Amount", 140, 30, "[FormatFloat('0.00', [RMFHDataSet.SL] * [RMFHDataSet.DJ])]")});
  // This name matches the one the benchmark gives TReportDataSet for the filled rows.
  rows.dataSet = "RMFHDataSet";
  t.bands.push_back(rows);
  t.bands.push_back(Band(btMasterFooter, 5, {Text("Total", 0, 170, "合计 [SUM([RMFHDataSet.SL])]")}));
  t.bands.push_back(Band(btPageFooter, 5, {Text("Page", 0, 170, "第[PAGE#]页 共[TOTALPAGES]页")}));
  return t;
}

void BM_PrepareDispatchNote10000Lines(benchmark::State& state) {
  TMemoryDataSet lines;
  FillLines(lines, 10000);
  // link lives through the whole benchmark, across every PrepareReport call.
  TReportDataSet link("RMFHDataSet", &lines);
  TReport report;
  // The template is written to bytes and loaded back, so the report starts from its stored form.
  report.LoadFromBlob(WriteTemplate(DispatchNote()));
  // The recipient variable is set once, outside the timed loop; each iteration re-runs
  // PrepareReport over the same rows.
  report.Dictionary().SetVariable("收件人姓名", Variant("张三"));
  for (auto _ : state) {
    report.PrepareReport();
    benchmark::DoNotOptimize(report.PreparedPages().Pages().size());
  }
  // Reports the page count of the last preparation.
  state.counters["pages"] = double(report.PreparedPages().Pages().size());
}
BENCHMARK(BM_PrepareDispatchNote10000Lines)->Unit(benchmark::kMillisecond);

// The floor: one walk over the same rows reading every printed field to text.
void BM_PlainPass10000LinesToText(benchmark::State& state) {
  TMemoryDataSet lines;
  FillLines(lines, 10000);
  for (auto _ : state) {
    std::string text;
    // First rewinds each pass; every field is looked up by name on every row.
    for (lines.First(); !lines.Eof(); lines.Next()) {
      text += lines.FieldByName("XH").AsString();
      text += lines.FieldByName("HWName").AsString();
      text += lines.FieldByName("SPBM").AsString();
      text += lines.FieldByName("SL").AsString();
      text += lines.FieldByName("DJ").AsString();
    }
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_PlainPass10000LinesToText)->Unit(benchmark::kMillisecond);

// A waybill's 40 variables, as the printing road defines them.
std::vector<std::pair<std::string, std::string>> WaybillVariables(int order) {
  std::vector<std::pair<std::string, std::string>> v;
  const char* names[] = {"寄件人姓名", "始发地", "寄件人单位", "寄件人地址", "寄件人手机", "寄件人电话", "寄件人邮编",
                         "寄件人代码", "寄件人签名", "收件人姓名", "目的地", "收件人单位", "收件人地址", "省",
                         "市", "区", "收件人手机", "收件人电话", "收件人邮编", "快递单号", "订单编号",
                         "快递公司", "付款方式", "订单备注", "数据来源", "网店用户名", "小旗颜色", "客服名称",
                         "付款时间", "整单优惠", "运送方式", "编号", "件数", "重量", "体积",
                         "内件详情", "保价费", "运费", "客户留言", "销售金额"};
  // Each value is the name, a dash and the order, e.g. order 7 gives 省-7, so every waybill's texts
  // differ.
  for (const char* name : names) v.emplace_back(name, std::string(name) + "-" + std::to_string(order));
  return v;
}

TReportTemplate Waybill() {
  TReportTemplate t;
  t.page.width = 230;
  t.page.height = 127;
  // Only the 40 names are used; each object's text is [name], and objects sit in four columns 55
  // apart: object 5 gets x = (5 % 4) * 55 = 55.
  const auto variables = WaybillVariables(0);
  for (size_t i = 0; i < variables.size(); ++i)
    t.objects.push_back(Text("Memo" + std::to_string(i), double(i % 4) * 55, 50, "[" + variables[i].first + "]"));
  return t;
}

void BM_Composite1000Waybills(benchmark::State& state) {
  // The template bytes are written once, outside the loop; each iteration loads them 1 000 times.
  const std::string bytes = WriteTemplate(Waybill());
  for (auto _ : state) {
    // The vector is sized once and never grows, so the addresses given to AddReport stay valid;
    // composite is declared after it and so is destroyed first.
    std::vector<TReport> orders(1000);
    TCompositeReport composite;
    for (int i = 0; i < 1000; ++i) {
      orders[size_t(i)].LoadFromBlob(bytes);
      for (const auto& [name, value] : WaybillVariables(i)) orders[size_t(i)].Dictionary().SetVariable(name, Variant(value));
      composite.AddReport(&orders[size_t(i)]);
    }
    composite.PrepareReport();
    benchmark::DoNotOptimize(composite.PreparedPages().Pages().size());
  }
}
BENCHMARK(BM_Composite1000Waybills)->Unit(benchmark::kMillisecond);

// The floor: the same variables set and each waybill's texts filled in a plain loop.
void BM_Variables1000WaybillsPlainLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<std::string>> pages;
    for (int i = 0; i < 1000; ++i) {
      const auto variables = WaybillVariables(i);
      std::vector<std::string> texts;
      // The floor's fill is just copying each value into the page's text list.
      for (const auto& [name, value] : variables) texts.push_back(value);
      pages.push_back(std::move(texts));
    }
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_Variables1000WaybillsPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
