/*
 * Creates a one-table database with two single-field indexes, fills it in one bulk update, reopens
 * it and binds a grid to it through a data source. Members are destroyed in reverse order, so the
 * grid goes first and the temporary folder last. The colour hook ignores its column and reads
 * whichever record the table is on when it is called.
 */
#pragma once
// A filtered, index-ordered table of orders for the grid tests, and the
// grid state that lists it with a cell colour hook.
#include <memory>
#include <string>

#include "dbengine/dataset/KelpTableTestFiles.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"

namespace quillo::testing {

inline TableSpec GridOrdersTable() {
  return {"fhm",
          {{"BH", ftInteger, 0, 0},
           {"SEL", ftBoolean, 0, 0},
           {"SName", ftString, 20, 0},
           {"SJE", ftFloat, 0, 0},
           {"SYF", ftFloat, 0, 0},
           {"SJJDate", ftDate, 0, 0},
           {"SSPName", ftMemo, 0, 0},
           {"SKDD", ftString, 20, 0},
           {"KIND", ftString, 4, 0}},
          {{"BH_Index", 0, {"BH"}}, {"SName_Index", 0, {"SName"}}}};
}

struct GridOrders {
  TempFolder dir;
  std::unique_ptr<TKelpTable> table;
  TDataSource source;
  TDBGridState grid{nullptr, "DBGridEh1"};

  // rows orders; every fourth is of kind B and left out by the filter.
  explicit GridOrders(int rows) {
    const std::string file = CreateDatabaseWith(dir, {GridOrdersTable()});
    table = MakeTable(file, "fhm", "FHMQ");
    table->Open();
    table->BeginUpdate();
    for (int i = 1; i <= rows; ++i) {
      table->Append();
      table->FieldByName("BH").SetAsInteger(i);
      table->FieldByName("SEL").SetAsBoolean(i % 3 == 0);
      // Odd rows get 张 and even rows 李, then 1000 minus i mod 500: row 3 gives 张997, and rows 1
      // and 501 both give 张999, so above 500 rows the name index holds duplicates.
      table->FieldByName("SName").SetAsString((i % 2 ? "张" : "李") + std::to_string(1000 - i % 500));
      table->FieldByName("SJE").SetAsFloat(i * 1.25);
      // Every fifth row leaves SYF unset; the others get 0 to 6.
      if (i % 5) table->FieldByName("SYF").SetAsFloat(i % 7);
      table->FieldByName("SJJDate").SetAsDateTime(EncodeDate(2024, 1, 1) + i % 60);
      table->FieldByName("SSPName").SetAsString(i % 9 ? "货物" + std::to_string(i) + "\r\n第二行" : "");
      table->FieldByName("SKDD").SetAsString(i % 2 ? "申通" : "中通");
      table->FieldByName("KIND").SetAsString(i % 4 ? "A" : "B");
      table->Post();
    }
    table->EndUpdate();
    table->Close();
    table->SetIndexName("SName_Index");
    // With 8 rows, rows 4 and 8 drop out and the grid shows 6, in SName order.
    table->SetFilter("KIND='A'");
    table->SetFiltered(true);
    table->Open();
    source.SetDataSet(table.get());

    grid.AddColumn("SEL", "选择", 44);
    grid.AddColumn("BH", "编号", 50);
    grid.AddColumn("SName", "姓名", 80);
    grid.AddColumn("SJE", "销售金额", 80);
    grid.AddColumn("SYF", "总运费", 60);
    grid.AddColumn("SJJDate", "寄件日期", 90);
    grid.AddColumn("SSPName", "内件详情", 160);
    grid.AddColumn("SKDD", "快递公司", 70);
    // Column indexes follow the AddColumn order: 2 is SName, 3 SJE, 4 SYF and 7 SKDD, so
    // reordering those calls retargets these edits.
    grid.EditLayout([](TGridLayout& l) {
      l.Columns[3].DisplayFormat = "0.00";
      l.Columns[4].Visible = false;
      l.Columns[7].PickList = {"申通", "中通", "圆通"};
      l.Columns[2].Footer = {TFooterValueType::Count, "", "合计:0 条"};
      l.Columns[3].Footer.ValueType = TFooterValueType::Sum;
      l.FooterRowCount = 1;
      l.FooterColor = clYellow;
      l.FrozenCols = 3;
    });
    grid.OnGetCellParams = [this](const TGridColumn&, TCellParams& p) { Colour(p); };
    grid.SetLiveFooters(true);
    grid.SetDataSource(&source);
  }

  // Rows of large amounts yellow, ticked rows in red letters.
  void Colour(TCellParams& p) const {
    // SJE is row times 1.25, so only rows from 161 on exceed 200, since row 160 gives exactly 200.
    if (table->FieldByName("SJE").AsFloat() > 200) p.Background = clYellow;
    if (table->FieldByName("SEL").AsBoolean()) p.FontColor = clRed;
  }
};

}  // namespace quillo::testing
