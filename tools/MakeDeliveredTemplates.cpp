// Build-time tool: writes the templates delivered in table `report`
// (resources/templates/*.json) in the engine's template format.
//   make_delivered_templates <folder>           writes them
//   make_delivered_templates --check <folder>   fails when a file differs
// The delivered-database generator stores the files' bytes as they are.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>

#include "platform/files/AtomicFileWrite.h"
#include "report/TemplateFormat.h"
#include "DeliveredTemplateBuilder.h"

namespace quillo::templates {
namespace {

// Every template declares these, because Declare adds them regardless of its flags, each under the
// group "寄件人".
const char* const kSenderVariables[] = {"寄件人姓名", "始发地", "寄件人单位", "寄件人地址", "寄件人手机",
                                        "寄件人电话", "寄件人邮编", "寄件人代码", "寄件人签名", "寄件日期"};
// Only the waybill, the e-waybill and the dispatch note declare these, since only they call
// Declare with order set; the statistics lists never do.
const char* const kOrderVariables[] = {
    "收件人姓名", "目的地", "收件人单位", "收件人地址", "省", "市", "区", "收件人手机", "收件人电话", "收件人邮编",
    "快递单号", "订单编号", "快递公司", "付款方式", "订单备注", "数据来源", "网店用户名", "小旗颜色", "客服名称",
    "付款时间", "整单优惠", "运送方式", "编号", "件数", "重量", "体积", "内件详情", "保价费", "运费", "客户留言",
    "广告语", "销售金额", "订单时间", "显示寄件日期"};
// Only Statistics declares these. StatisticsHead uses four of them: the start and end dates, the
// print class and the courier.
const char* const kStatisticsVariables[] = {"统计起始日期", "统计终止日期", "统计打印类别", "统计快递公司",
                                            "统计数据来源", "统计网店用户名", "统计客服名称", "统计小旗颜色"};

// Appends {group, name} pairs to t.variables: sender names first, then order names, then
// statistics names. A second call on the same template would declare every name twice, so each
// builder calls it once, right after setting the page.
void Declare(TReportTemplate& t, bool order, bool statistics) {
  for (const char* name : kSenderVariables) t.variables.push_back({"寄件人", name});
  if (order)
    for (const char* name : kOrderVariables) t.variables.push_back({"收件人和订单", name});
  if (statistics)
    for (const char* name : kStatisticsVariables) t.variables.push_back({"统计信息", name});
}

// The waybill and the e-waybill use this send-date expression as it is; the dispatch note appends
// it to a literal prefix.
const char* const kSendDate = "[FormatDateTime('yyyy-mm-dd', 寄件日期)]";

// The pre-printed courier form: sender and receiver side by side, the
// destination large at the top, contents and charges below.
TReportTemplate Waybill() {
  TReportTemplate t;
  // The first two fields match the extent the objects use: the destination box ends at 150 + 70 =
  // 220 and the slogan line at 10 + 210 = 220.
  t.page = {230, 127, false, 0, 0, 0, 0, -1};
  Declare(t, true, false);
  auto& o = t.objects;
  o.push_back(Value("快递公司", 10, 5, 70, 9, "[快递公司]", 16, true));
  o.push_back(Label("订单编号标签", 10, 14.5, 16, "订单编号"));
  o.push_back(Fitted(Value("订单编号", 26, 14, 100, 5, "[订单编号]", 9)));
  o.push_back(Box("目的地框", 150, 4, 70, 13, 0.5));
  o.push_back(Label("目的地标签", 152, 5, 14, "目的地"));
  o.push_back(Value("目的地", 160, 6, 58, 10, "[目的地]", 20, true, THAlign::Center));

  // Sender (left) and receiver (right) blocks.
  struct Side {
    const char* who;
    double x;
  };
  // One layout serves both sides, shifted by x. The sender block starts at 10 and the receiver
  // block at 118; each is 102 wide, so the receiver box ends at 220, like the destination box.
  for (const Side side : {Side{"寄件人", 10}, Side{"收件人", 118}}) {
    const std::string who = side.who;
    const bool sender = who == "寄件人";
    // vx starts the value column 14 right of the box edge, past the 12-wide labels at x + 2. vw =
    // 86 makes full-width values end at x + 100, 2 short of the box's right edge.
    const double x = side.x, vx = x + 14, vw = 102 - 16;
    o.push_back(Box(who + "框", x, 20, 102, 60));
    TReportObject header = Value(who + "标题", x, 20, 102, 6, who == "寄件人" ? "寄 件 人" : "收 件 人", 10, true,
                                 THAlign::Center);
    // A Value rather than a Label is used for the header so that its font, fill, vertical
    // alignment and frame can be changed after it is built.
    header.font.name = "黑体";
    header.hasFill = true;
    header.fill = kHeaderFill;
    header.valign = TVAlign::Middle;
    header.frame = {false, false, false, true, 0.3, kBlack};
    o.push_back(header);
    o.push_back(Label(who + "姓名标签", x + 2, 29, 12, "姓名"));
    // The sender name is cut to 40 wide (ending at x + 54) to leave room for the origin pair at x
    // + 58 to x + 100. The receiver name takes the full vw and a larger font, 13 instead of 11.
    o.push_back(Value(who + "姓名", vx, 28, sender ? 40 : vw, 6, "[" + who + "姓名]", sender ? 11 : 13, true));
    if (sender) {
      o.push_back(Label("始发地标签", x + 58, 29, 12, "始发地"));
      o.push_back(Value("始发地", x + 70, 28, 30, 6, "[始发地]", 10));
    }
    o.push_back(Label(who + "单位标签", x + 2, 36, 12, "单位"));
    o.push_back(Value(who + "单位", vx, 35.5, vw, 5, "[" + who + "单位]", 10));
    o.push_back(Label(who + "地址标签", x + 2, 42.5, 12, "地址"));
    // The flag argument (!sender) is set only for the receiver's address, which also gets font 11
    // against the sender's 10. The mobile number at 133 follows the same pattern.
    o.push_back(FittedBlock(Value(who + "地址", vx, 42, vw, 17, "[" + who + "地址]", sender ? 10 : 11, !sender)));
    o.push_back(Label(who + "电话标签", x + 2, 61, 12, "电话"));
    o.push_back(Value(who + "电话", vx, 60.5, 34, 5, "[" + who + "电话]", 10));
    o.push_back(Label(who + "手机标签", x + 50, 61, 12, "手机"));
    o.push_back(Value(who + "手机", x + 62, 60.5, 38, 5, "[" + who + "手机]", 10, !sender));
    o.push_back(Label(who + "邮编标签", x + 2, 67.5, 12, "邮编"));
    o.push_back(Value(who + "邮编", vx, 67, 34, 5, "[" + who + "邮编]", 10));
    // Only the sender block has code and signature rows. The signature ends at 73 + 5 = 78, inside
    // the box that runs from 20 to 80.
    if (sender) {
      o.push_back(Label("寄件人代码标签", x + 50, 67.5, 12, "代码"));
      o.push_back(Value("寄件人代码", x + 62, 67, 38, 5, "[寄件人代码]", 10));
      o.push_back(Label("寄件人签名标签", x + 2, 73.5, 12, "签名"));
      o.push_back(Value("寄件人签名", vx, 73, vw, 5, "[寄件人签名]", 10));
    }
  }

  // Contents (left) and charges (right).
  o.push_back(Box("内件框", 10, 83, 102, 37));
  o.push_back(Label("内件标签", 12, 84.5, 30, "内件品名"));
  o.push_back(FittedBlock(Value("内件详情", 12, 89, 98, 30, "[内件详情]", 9)));
  o.push_back(Box("费用框", 118, 83, 102, 37));
  struct Charge {
    const char* label;
    const char* value;
    double x, y, w;
  };
  // The charge cells make three rows in the box 118–220 × 83–120, starting at y 83, 95 and 107.
  // The first two rows have 34-wide columns at 118, 152 and 186; the last row has two 51-wide
  // cells split at 169. The lines pushed after the loop draw exactly these borders.
  const Charge charges[] = {
      {"件数", "[件数]", 118, 83, 34},        {"重量(kg)", "[重量]", 152, 83, 34}, {"体积", "[体积]", 186, 83, 34},
      {"保价费", "[保价费]", 118, 95, 34},    {"运费", "[运费]", 152, 95, 34},     {"付款方式", "[付款方式]", 186, 95, 34},
      {"寄件日期", kSendDate, 118, 107, 51}, {"运送方式", "[运送方式]", 169, 107, 51},
  };
  // Each cell gets its label 1.5 below the cell top and its value 6 below, both inset by 2 on each
  // side (width c.w − 4). The charge label is also the value's object name, and the label's name
  // adds "标签".
  for (const Charge& c : charges) {
    const std::string name = c.label;
    o.push_back(Label(name + "标签", c.x + 2, c.y + 1.5, c.w - 4, c.label));
    TReportObject value = Value(name, c.x + 2, c.y + 6, c.w - 4, 5, c.value, 10, false, THAlign::Center);
    // This value is shown only when the order variable 显示寄件日期 equals 'Y'.
    if (name == "寄件日期") value.visible = "显示寄件日期 = 'Y'";
    o.push_back(value);
  }
  o.push_back(HLine("费用线1", 118, 95, 102));
  o.push_back(HLine("费用线2", 118, 107, 102));
  o.push_back(VLine("费用竖线1", 152, 83, 24));
  o.push_back(VLine("费用竖线2", 186, 83, 24));
  o.push_back(VLine("费用竖线3", 169, 107, 13));
  o.push_back(Value("广告语", 10, 121, 210, 5, "[广告语]", 8, false, THAlign::Center));
  return t;
}

// The 100 x 180 mm e-waybill label: the number as Code 128 in both parts,
// the sorting mark large, receiver and sender, and the customer's stub.
TReportTemplate ElectronicWaybill() {
  TReportTemplate t;
  t.page = {100, 180, false, 0, 0, 0, 0, -1};
  Declare(t, true, false);
  auto& o = t.objects;
  // Every object lies inside this outer box (2–98 × 2–178), and each horizontal rule is 96 long,
  // so it meets both sides of the box.
  o.push_back(Box("外框", 2, 2, 96, 176, 0.4));
  o.push_back(Value("快递公司", 4, 4, 50, 8, "[快递公司]", 14, true));
  o.push_back(Value("寄件日期", 54, 5.5, 42, 5, kSendDate, 8, false, THAlign::Right));
  o.push_back(HLine("线1", 2, 13, 96));
  // The tracking number is drawn as Code 128 here and again on the stub at 211, so both parts
  // carry it once the label is torn.
  o.push_back(Code128("条码", 10, 15, 80, 21, "[快递单号]"));
  o.push_back(HLine("线2", 2, 38, 96));
  o.push_back(Value("目的地", 4, 39, 92, 13, "[目的地]", 26, true, THAlign::Center));
  o.push_back(HLine("线3", 2, 53, 96));
  TReportObject to = Value("收标签", 4, 55, 8, 20, "收", 16, true, THAlign::Center);
  to.valign = TVAlign::Middle;
  o.push_back(to);
  o.push_back(VLine("收竖线", 13, 53, 25));
  o.push_back(Fitted(Value("收件人", 15, 55, 81, 6, "[收件人姓名]  [收件人手机] [收件人电话]", 11, true)));
  o.push_back(FittedBlock(Value("收件人地址", 15, 61.5, 81, 15, "[收件人地址]", 10, true)));
  o.push_back(HLine("线4", 2, 78, 96));
  TReportObject from = Value("寄标签", 4, 80, 8, 14, "寄", 14, true, THAlign::Center);
  from.valign = TVAlign::Middle;
  o.push_back(from);
  o.push_back(VLine("寄竖线", 13, 78, 18));
  o.push_back(Fitted(Value("寄件人", 15, 79.5, 81, 5, "[寄件人姓名]  [寄件人手机] [寄件人电话]", 9)));
  o.push_back(FittedBlock(Value("寄件人地址", 15, 84.5, 81, 10, "[寄件人地址]", 8)));
  o.push_back(HLine("线5", 2, 96, 96));
  o.push_back(Value("签收", 4, 98, 50, 5, "签收人：", 9));
  o.push_back(Value("签收时间", 54, 98, 42, 5, "时间：", 9));
  o.push_back(Value("签收说明", 4, 103, 92, 4, "快件送达收件人地址，经收件人或收件人允许的代收人签字，视为送达。", 6));
  // This rule's last argument, 0.6, is heavier than the 0.4 of the outer box and the default of
  // the other rules; it separates the label from the customer's stub below.
  o.push_back(HLine("撕线", 2, 108, 96, 0.6));

  // The customer's stub.
  o.push_back(Value("存根快递公司", 4, 110, 34, 6, "[快递公司]", 10, true));
  o.push_back(Code128("存根条码", 42, 110, 48, 14, "[快递单号]"));
  o.push_back(HLine("线6", 2, 126, 96));
  o.push_back(Label("存根收件人标签", 4, 127.5, 14, "收件人"));
  o.push_back(Fitted(Value("存根收件人", 18, 127, 78, 5, "[收件人姓名]  [收件人手机] [收件人电话]", 9)));
  o.push_back(FittedBlock(Value("存根收件人地址", 18, 132, 78, 9, "[收件人地址]", 8)));
  o.push_back(HLine("线7", 2, 142, 96));
  o.push_back(Label("存根寄件人标签", 4, 143.5, 14, "寄件人"));
  o.push_back(Fitted(Value("存根寄件人", 18, 143, 78, 5, "[寄件人姓名]  [寄件人手机] [寄件人电话]", 8)));
  o.push_back(HLine("线8", 2, 149, 96));
  o.push_back(Label("内件标签", 4, 150.5, 14, "内件"));
  o.push_back(FittedBlock(Value("内件详情", 18, 150, 78, 15, "[内件详情]", 8)));
  o.push_back(HLine("线9", 2, 166, 96));
  o.push_back(Fitted(Value("订单编号", 4, 167.5, 92, 4.5, "订单编号：[订单编号]", 8)));
  o.push_back(Fitted(Value("件数重量", 4, 172, 92, 4.5, "件数：[件数]  重量：[重量]  备注：[订单备注]", 8)));
  return t;
}

// Columns of a list: caption, width, alignment, cell text.
struct Column {
  // The caption is the header cell's text and also names the cells: caption + "标题" in the header,
  // the caption alone in the rows and "合计" + caption in the footer.
  const char* caption;
  double width;
  THAlign align;
  std::string text;
};

// Lays out columns and footer separately, left to right, by adding up widths. A footer entry
// therefore lines up with a column only when the widths before it add up to the same x. For the
// dispatch note, 153 = 12+73+40+28 places the quantity sum under 数量, and the 36-wide blank covers
// 单价 and 优惠.
void AddTable(TReportTemplate& t, const std::string& dataSet, const std::vector<Column>& columns,
              const std::vector<Column>& footer) {
  TReportBand header = Band(btColumnHeader, "列标题", 7);
  TReportBand rows = Band(btMasterData, "明细", 6, dataSet);
  double x = 0;
  for (const Column& c : columns) {
    AddCell(header.objects, std::string(c.caption) + "标题", x, c.width, 7, c.caption, THAlign::Center, true);
    AddCell(rows.objects, c.caption, x, c.width, 6, c.text, c.align);
    x += c.width;
  }
  TReportBand sums = Band(btMasterFooter, "合计", 7);
  x = 0;
  for (const Column& c : footer) {
    AddCell(sums.objects, std::string("合计") + c.caption, x, c.width, 7, c.text, c.align);
    // back() is the cell AddCell has just appended, so only the footer cells are made bold here.
    sums.objects.back().font.bold = true;
    x += c.width;
  }
  // The bands are pushed only after the loops have filled them, because push_back stores a copy;
  // pushing earlier would store empty bands.
  t.bands.push_back(header);
  t.bands.push_back(rows);
  t.bands.push_back(sums);
}

// Callers add their own objects to the returned footer before pushing it onto the template.
TReportBand PageNumbers(double width) {
  TReportBand footer = Band(btPageFooter, "页脚", 7);
  footer.objects.push_back(Value("页码", 0, 2, width, 5, "第 [PAGE#] 页 / 共 [TOTALPAGES] 页", 8, false, THAlign::Center));
  return footer;
}

// The dispatch note: order head, the lines of RMFHDataSet, sums, notes.
TReportTemplate DispatchNote() {
  TReportTemplate t;
  t.page = {241, 140, false, 8, 6, 8, 6, -1};
  Declare(t, true, false);
  // 225 is the page width 241 less 16, just as the statistics lists use 210 less 20 = 190. The
  // line-item columns sum to exactly 225 (12+73+40+28+16+18+18+20).
  const double width = 225;
  TReportBand head = Band(btPageHeader, "表头", 31);
  auto& h = head.objects;
  h.push_back(Value("标题", 0, 0, width, 9, "发  货  单", 16, true, THAlign::Center));
  // The underline is centred under the title: 85 + 55/2 = 112.5, which is half of 225.
  h.push_back(HLine("标题线", 85, 9.5, 55, 0.4));
  h.push_back(Value("订单编号", 0, 12, 120, 5, "订单编号：[订单编号]", 9));
  h.push_back(Value("日期", 130, 12, 95, 5, std::string("发货日期：") + kSendDate, 9, false, THAlign::Right));
  h.push_back(Value("收件人", 0, 18, 120, 5, "收 件 人：[收件人姓名]  [收件人手机] [收件人电话]", 9));
  h.push_back(Value("快递", 130, 18, 95, 5, "快递：[快递公司] [快递单号]", 9, false, THAlign::Right));
  h.push_back(FittedBlock(Value("地址", 0, 24, width, 5, "收货地址：[收件人地址]", 9)));
  t.bands.push_back(head);
  AddTable(t, "RMFHDataSet",
           {{"序号", 12, THAlign::Center, "[RMFHDataSet.XH]"},
            {"商品名称", 73, THAlign::Left, "[RMFHDataSet.HWName]"},
            {"属性", 40, THAlign::Left, "[RMFHDataSet.SPATT]"},
            {"商品编码", 28, THAlign::Left, "[RMFHDataSet.SPBM]"},
            {"数量", 16, THAlign::Right, "[RMFHDataSet.SL]"},
            {"单价", 18, THAlign::Right, "[FormatFloat('0.00', RMFHDataSet.DJ)]"},
            {"优惠", 18, THAlign::Right, "[FormatFloat('0.00', RMFHDataSet.YHJE)]"},
            {"金额", 20, THAlign::Right, "[FormatFloat('0.00', RMFHDataSet.JE)]"}},
           {{"标签", 153, THAlign::Right, "合计"},
            {"数量", 16, THAlign::Right, "[SUM(RMFHDataSet.SL)]"},
            {"空", 36, THAlign::Right, ""},
            {"金额", 20, THAlign::Right, "[FormatFloat('0.00', SUM(RMFHDataSet.JE))]"}});
  TReportBand summary = Band(btReportSummary, "结尾", 13);
  summary.objects.push_back(
      Value("金额", 0, 2, width, 5, "整单优惠：[整单优惠]    运费：[运费]    销售金额：[销售金额]", 9, false, THAlign::Right));
  summary.objects.push_back(Value("留言", 0, 7.5, width, 5, "买家留言：[客户留言]", 9));
  t.bands.push_back(summary);
  TReportBand footer = PageNumbers(width);
  // Shares y 2 with the centred page number but is limited to the left 110.
  footer.objects.push_back(Value("寄件人", 0, 2, 110, 5, "[寄件人姓名] [寄件人电话]", 8));
  t.bands.push_back(footer);
  return t;
}

TReportBand StatisticsHead(const std::string& title, double width) {
  TReportBand head = Band(btPageHeader, "表头", 18);
  head.objects.push_back(Value("标题", 0, 0, width, 9, title, 16, true, THAlign::Center));
  head.objects.push_back(Value(
      "条件", 0, 11, width, 5,
      "统计日期：[FormatDateTime('yyyy-mm-dd', 统计起始日期)] 至 [FormatDateTime('yyyy-mm-dd', 统计终止日期)]    "
      "类别：[统计打印类别]    快递公司：[统计快递公司]",
      9));
  return head;
}

// Shared by both statistics lists. It declares only sender and statistics variables and pushes the
// bands in order: head, table header, rows, sums, page footer.
TReportTemplate Statistics(const std::string& title, const std::string& dataSet, const std::vector<Column>& columns,
                           const std::vector<Column>& footer) {
  TReportTemplate t;
  t.page = {210, 297, false, 10, 10, 10, 10, -1};
  Declare(t, false, true);
  t.bands.push_back(StatisticsHead(title, 190));
  AddTable(t, dataSet, columns, footer);
  TReportBand pageFooter = PageNumbers(190);
  pageFooter.objects.push_back(Value("寄件人", 0, 2, 90, 5, "[寄件人姓名]", 8));
  t.bands.push_back(pageFooter);
  return t;
}

TReportTemplate OrderStatistics() {
  // The footer label's width of 148 spans the first six columns (12+38+22+20+22+34), so the sums
  // fall under 件数 and 金额; all columns add up to 190.
  return Statistics("订单统计表", "RMTJMQ",
                    {{"序号", 12, THAlign::Center, "[LINE#]"},
                     {"订单编号", 38, THAlign::Left, "[RMTJMQ.SOrderID]"},
                     {"收件人", 22, THAlign::Left, "[RMTJMQ.SName]"},
                     {"目的地", 20, THAlign::Left, "[RMTJMQ.SMDD]"},
                     {"快递公司", 22, THAlign::Left, "[RMTJMQ.SKDD]"},
                     {"快递单号", 34, THAlign::Left, "[RMTJMQ.SKDDH]"},
                     {"件数", 14, THAlign::Right, "[RMTJMQ.SJS]"},
                     {"金额", 28, THAlign::Right, "[FormatFloat('0.00', RMTJMQ.SJE)]"}},
                    {{"标签", 148, THAlign::Right, "合计 [COUNT()] 单"},
                     {"件数", 14, THAlign::Right, "[SUM(RMTJMQ.SJS)]"},
                     {"金额", 28, THAlign::Right, "[FormatFloat('0.00', SUM(RMTJMQ.SJE))]"}});
}

TReportTemplate ItemStatistics() {
  // 152 = 12+70+30+40, so the sums fall under 数量 and 金额; the columns add up to 190.
  return Statistics("商品合并统计表", "RMHBSPQ",
                    {{"序号", 12, THAlign::Center, "[LINE#]"},
                     {"商品名称", 70, THAlign::Left, "[RMHBSPQ.HWName]"},
                     {"商品编码", 30, THAlign::Left, "[RMHBSPQ.SPBM]"},
                     {"商品属性", 40, THAlign::Left, "[RMHBSPQ.SPATT]"},
                     {"数量", 16, THAlign::Right, "[RMHBSPQ.SL]"},
                     {"金额", 22, THAlign::Right, "[FormatFloat('0.00', RMHBSPQ.JE)]"}},
                    {{"标签", 152, THAlign::Right, "共 [COUNT()] 种"},
                     {"数量", 16, THAlign::Right, "[SUM(RMHBSPQ.SL)]"},
                     {"金额", 22, THAlign::Right, "[FormatFloat('0.00', SUM(RMHBSPQ.JE))]"}});
}

// Keyed by file name, so main handles the files in std::map's alphabetical order. Each value is
// exactly WriteTemplate's output for its builder.
std::map<std::string, std::string> DeliveredTemplateFiles() {
  return {
      {"waybill.json", WriteTemplate(Waybill())},
      {"e-waybill.json", WriteTemplate(ElectronicWaybill())},
      {"dispatch-note.json", WriteTemplate(DispatchNote())},
      {"order-statistics.json", WriteTemplate(OrderStatistics())},
      {"item-statistics.json", WriteTemplate(ItemStatistics())},
  };
}

}  // namespace
}  // namespace quillo::templates

int main(int argc, char** argv) {
  // --check is recognised only as the first of exactly two arguments; any other two-argument call
  // fails the usage test.
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] <folder>\n", argv[0]);
    return 2;
  }
  // argv[argc − 1] is the folder in both forms.
  const std::filesystem::path folder = argv[argc - 1];
  try {
    // A file that cannot be read counts as differing, just like one whose bytes differ. Every file
    // is checked before the status is chosen, so each differing file is reported.
    int differing = 0;
    for (const auto& [name, bytes] : quillo::templates::DeliveredTemplateFiles()) {
      const std::string path = (folder / name).string();
      if (check) {
        std::string stored;
        if (!quillo::ReadWholeFile(path, stored) || stored != bytes) {
          std::fprintf(stderr, "%s differs from what %s writes\n", path.c_str(), argv[0]);
          ++differing;
        }
      } else if (!quillo::WriteFileAtomically(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
