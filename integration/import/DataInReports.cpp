// Tab 0: the marketplace's order report and item report. An order's items
// are the item rows at the item report's reading position with the same
// order number, so both files list the orders in the same sequence.
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/state/MainFormState.h"
#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/import/DataInForm.h"
#include "platform/text/ConvertError.h"
#include "platform/files/CsvTable.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/files/InOutError.h"
#include "platform/text/NumberText.h"

namespace quillo {

namespace {

constexpr const char* kBadReport = "不是有效的接口数据格式或该接口文件已被其它程序打开";
constexpr const char* kClosedState = "交易关闭";

// Order report columns copied pairwise to the order fields.
constexpr const char* kOrderColumns[] = {"收货人姓名", "买家会员名", "买家应付货款", "买家应付邮费", "订单编号",
                                         "物流公司", "物流单号 ", "买家留言", "宝贝总数量", "订单创建时间",
                                         "订单备注", "运送方式", "订单付款时间 ", "订单状态"};
constexpr const char* kOrderFields[] = {"SName", "SDW", "SJE", "SYF", "SOrderID", "SKDD", "SKDDH",
                                        "SCust", "SJS", "SOrderDate", "SOrderMemo", "SSendType", "SFKDate", "SZT"};
static_assert(std::size(kOrderColumns) == std::size(kOrderFields));

// A cell of a report that holds no readable text: the seller is told which
// one, and nothing of the reports is imported.
class EUnreadableCell : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A report table with its columns found once, and the rows that are not
// closed orders (the reports' "where 订单状态<>'交易关闭'"). Every cell the
// import reads must be text of the file's coding: bytes that are no
// character would be stored as they came.
class TReport {
 public:
  TReport(const std::string& fileName, const std::vector<const char*>& columns) {
    table_.LoadFromFile(fileName);
    for (const char* name : columns) columns_.emplace(name, table_.RequireColumn(name));
    const int state = table_.RequireColumn("订单状态");
    columns_.emplace("订单状态", state);
    for (int row = 0; row < table_.RowCount(); ++row) {
      for (const auto& [name, column] : columns_)
        if (!table_.CellReadable(row, column))
          throw EUnreadableCell("文件" + fileName + "第" + std::to_string(row + 2) + "行的\"" + name +
                                "\"含有无法识别的文字（不是有效的GBK编码），请改正后重新导入。本次未导入任何数据。");
      if (table_.Cell(row, state) != kClosedState) rows_.push_back(row);
    }
  }
  int Count() const { return int(rows_.size()); }
  const std::string& Value(int index, const char* column) const {
    return table_.Cell(rows_[size_t(index)], columns_.at(column));
  }

 private:
  TCsvTable table_;
  std::map<std::string, int> columns_;
  std::vector<int> rows_;
};

double ReportNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return 0;
  double value = 0;
  if (!TryStrToFloat(trimmed, value)) throw EConvertError("'" + trimmed + "' is not a valid floating point value");
  return value;
}

// Steps over the item rows at pos that belong to order id.
void SkipItems(const TReport& items, int& pos, const std::string& id) {
  while (pos < items.Count() && Trim(items.Value(pos, "订单编号")) == id) ++pos;
}

}  // namespace

bool TDataInFormState::ImportReports() {
  if (FileNameEdit.Text().empty()) {
    ShowMsg("请选择订单报表文件");
    return false;
  }
  if (FileNameEdit2.Text().empty()) {
    ShowMsg("请选择订单宝贝报表");
    return false;
  }
  std::unique_ptr<TReport> orders, items;
  try {
    std::vector<const char*> orderColumns{"修改后的收货地址", "收货地址 ", "联系电话 ", "联系手机"};
    orderColumns.insert(orderColumns.end(), std::begin(kOrderColumns), std::end(kOrderColumns));
    orders = std::make_unique<TReport>(FileNameEdit.Text(), orderColumns);
    items = std::make_unique<TReport>(FileNameEdit2.Text(), std::vector<const char*>{"订单编号", "标题", "价格", "购买数量",
                                                                                     "商品属性", "套餐信息", "商家编码"});
  } catch (const ECsvError&) {
    ShowMsg(kBadReport);
    return false;
  } catch (const EUnreadableCell& e) {
    ShowMsg(e.what());
    return false;
  } catch (const EInOutError&) {
    ShowMsg(kBadReport);
    return false;
  }
  if (!OpenOrderTables()) {
    ShowMsg(kBadReport);
    return false;
  }
  TKelpTable& M = MTempQ;
  TKelpTable& D = DTempQ;
  const std::string webUser = Trim(WebUserEdit.Text());
  const TRegExOptions noOptions = 0;
  try {
    int itemPos = 0;
    for (int row = 0; row < orders->Count(); ++row) {
      auto value = [&](const char* column) -> const std::string& { return orders->Value(row, column); };
      const std::string id = Trim(value("订单编号"));
      if (id.empty()) {
        // Its item rows carry no number either: step over them, or every
        // later order would find them at the reading position.
        SkipItems(*items, itemPos, id);
        continue;
      }
      // 2. the order row
      M.Append();
      if (CB1.Checked() && !webUser.empty()) {
        M.FieldByName("WEBUSER").SetAsString(webUser);
        M.FieldByName("DASOURCE").SetAsString("淘宝");
      } else {
        M.FieldByName("DASOURCE").SetAsString("淘宝接口导入");
      }
      M.FieldByName("SJJDate").SetAsDateTime(Date());
      M.FieldByName("SFKTYPE").SetAsString(main_.FKBox.Text());
      // 3. address, destination, postcode, phones
      std::string address = Trim(value("修改后的收货地址"));
      if (address.empty()) address = Trim(value("收货地址 "));
      TRegStrings pieces;
      SplStr(address, " ", noOptions, 3, pieces);
      M.FieldByName("SMDD").SetAsString(pieces.size() > 1 ? pieces[1] : std::string());
      const std::string code = MatStr(address, "[0-9]\\d{5}(?!\\d)", noOptions);
      M.FieldByName("SCode").SetAsString(code);
      M.FieldByName("SAddress").SetAsString(RemoveAll(address, "(" + code + ")"));
      M.FieldByName("SPhone").SetAsString(RemoveAll(value("联系电话 "), "'"));
      M.FieldByName("SMobile").SetAsString(RemoveAll(value("联系手机"), "'"));
      // 4. the columns copied pairwise
      for (size_t i = 0; i < std::size(kOrderColumns); ++i)
        M.FieldByName(kOrderFields[i]).SetAsString(value(kOrderColumns[i]));
      M.Post();
      const std::string name = M.FieldByName("SName").AsString();
      const std::string addr = M.FieldByName("SAddress").AsString();
      const std::string key = TReceiverMemory::Key(name, addr);
      const int32_t remembered = receivers_.Find(key);
      // 5. an order stored before
      if (known_.Contains(id) && remembered == 0) {
        Memo1.Lines().Add("订单编号为:" + value("订单编号") + "  ID为:" + value("买家会员名") +
                          "  的数据已经存在，跳过未导入");
        M.Delete();
        ++skipped_;
        SkipItems(*items, itemPos, id);
        continue;
      }
      int32_t bh = M.FieldByName("BH").AsInteger();
      if (remembered == 0) {
        // 6. a new receiver
        lastLineNo_[bh] = 0;
        if (!name.empty() && !addr.empty()) receivers_.Remember(key, bh);
        Memo1.Lines().Add("姓名为:" + name + "的订单成功导入");
      } else {
        // 7. the same receiver as an order of this run: merged into it
        const double freight = M.FieldByName("SYF").AsFloat();
        const double pieceCount = M.FieldByName("SJS").AsFloat();
        const double amount = M.FieldByName("SJE").AsFloat();
        M.Delete();
        bh = remembered;
        GotoOrder(bh);
        M.Edit();
        TField& ids = M.FieldByName("SOrderID");
        if (!IdListContains(ids.AsString(), id)) ids.SetAsString(Trim(ids.AsString()) + ";" + id);
        for (const auto& [field, add] : {std::pair{"SYF", freight}, {"SJS", pieceCount}, {"SJE", amount}})
          M.FieldByName(field).SetAsFloat(M.FieldByName(field).AsFloat() + add);
        M.Post();
        Memo1.Lines().Add("姓名为:" + name + "的订单合并订单明细");
      }
      ++imported_;
      // 8. the order's items. Their contents lines are gathered and the
      // order written once, not once per item; an item that stops the run
      // leaves the lines before it written, as one write per item would.
      std::string contents;
      bool contentsRead = false;
      const auto writeContents = [&] {
        if (!contentsRead) return;
        contentsRead = false;
        GotoOrder(bh);
        M.Edit();
        M.FieldByName("SSPName").SetAsString(contents);
        M.Post();
      };
      try {
        while (itemPos < items->Count() && Trim(items->Value(itemPos, "订单编号")) == id) {
          auto item = [&](const char* column) -> const std::string& { return items->Value(itemPos, column); };
          const double price = ReportNumber(item("价格"));
          const double quantity = ReportNumber(item("购买数量"));
          D.Append();
          D.FieldByName("XH").SetAsInteger(NextLineNo(bh));
          D.FieldByName("BH").SetAsInteger(bh);
          D.FieldByName("HWName").SetAsString(dm_.GetSPJC(RemoveAll(item("标题"), " "), main_.IECCB6.Checked()));
          D.FieldByName("DJ").SetAsFloat(price);
          D.FieldByName("SL").SetAsFloat(quantity);
          D.FieldByName("JE").SetAsFloat(RoundDecimals(2, price * quantity));
          D.FieldByName("SPATT").SetAsString(item("商品属性"));
          D.FieldByName("SPACKAGE").SetAsString(item("套餐信息"));
          D.FieldByName("SPBM").SetAsString(item("商家编码"));
          D.Post();
          if (!contentsRead) {
            GotoOrder(bh);
            contents = M.FieldByName("SSPName").AsString();
            contentsRead = true;
          }
          contents = WithContentsLine(contents, ContentsLine(D));
          ++itemPos;
        }
      } catch (...) {
        try {
          writeContents();
        } catch (...) {
          // The run stops with the first error.
        }
        throw;
      }
      writeContents();
    }
  } catch (const EConvertError&) {
    CloseTables();
    ShowMsg(kBadReport);
    return false;
  } catch (const EDatabaseError&) {
    CloseTables();
    ShowMsg(kBadReport);
    return false;
  }
  CloseTables();
  return true;
}

}  // namespace quillo
