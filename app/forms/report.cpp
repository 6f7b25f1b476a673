/*
 * Runs the report configuration window over its own table RepQ on table report. With Tag 0 it
 * shows waybill reports (empty replei), with names read-only and no insert or delete. Any other
 * Tag edits the reports of one category, taken from the filter of the data module's ReportQ at the
 * first show. RepQ's event hooks fill and check rows, DefaultButtonClick marks one row as the
 * default, and GetNewMBItemClick downloads the category's template pack through the download
 * window, which calls RefreshList back.
 */
#include "app/forms/report.h"

#include "app/forms/ZJDown.h"
#include "core/state/ProgramNavigator.h"
#include "core/state/UpdateConfig.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/EventPump.h"
#include "platform/ports/ModelessPort.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

// Rows with an empty replei are the waybill reports shown with Tag 0.
constexpr const char* kWaybillFilter = "replei=''";

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string CategoryOfFilter(std::string_view filter) {
  // The text is upper-cased for the search, so the category also comes back upper-case: "
  // replei='zt' and x" gives "ZT". With no closing quote, the rest of the text is taken.
  const std::string text = AsciiUpper(TrimBlanks(filter));
  const std::string marker = "REPLEI='";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  const std::string rest = text.substr(at + marker.size());
  return rest.substr(0, rest.find('\''));
}

TReportFormState::TReportFormState(TDataModule1& dm) : TFormState("TReportForm"), dm_(dm) {
  SetCaption("报表配置");
  Label1.SetCaption("报表配置管理");
  Label7.SetCaption("表示当前默认的报表，即点击打印按钮时调用的报表");
  DefaultButton.SetCaption("设置默认");
  CloseBtn.SetCaption("退出");
  CopyCBox.SetCaption("增加时复制当前报表");

  DSRep.SetDataSet(&RepQ);
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    layout.AddColumn("repname", "报表名称", 200);
    layout.AddColumn("bzname", "快递公司", 140);
    layout.AddColumn("isshow", "是否显示", 70);
    layout.FitToWidth = true;
  });
  DBGridEh1.OnGetCellParams = [this](const TGridColumn& c, TCellParams& p) { DBGridEh1GetCellParams(c, p); };
  DBGridEh1.SetDataSource(&DSRep);
  SetUpProgramNavigator(DBNavPlus1, &DSRep, {nbInsert, nbDelete, nbPost, nbCancel});
  DBNavPlus1.ConfirmDelete = false;
  DBNavPlus1.BeforeAction = [this](TNavigateBtn b) { DBNavPlus1BeforeAction(b); };

  RepQ.BeforeInsert = [this](TDataSet& d) { RepQBeforeInsert(d); };
  RepQ.OnNewRecord = [this](TDataSet& d) { RepQNewRecord(d); };
  RepQ.BeforePost = [this](TDataSet& d) { RepQBeforePost(d); };
  RepQ.BeforeDelete = [this](TDataSet& d) { RepQBeforeDelete(d); };

  // DBEdit1 shows and edits `repname` of the current row.
  dbEdit1Link_.SetDataSource(&DSRep);
  dbEdit1Link_.SetFieldName("repname");
  dbEdit1Link_.OnDataChange = [this] { ShowDBEdit1(); };
  dbEdit1Link_.OnUpdateData = [this] {
    if (TField* f = dbEdit1Link_.Field()) f->SetAsString(DBEdit1.Text());
  };
  DBEdit1.Observe([this](TControlState&, TStateChange what) {
    // Only a user's edit marks the field modified; showingField_ stops ShowDBEdit1's own SetText
    // from doing so.
    if (what != TStateChange::Value || showingField_) return;
    if (dbEdit1Link_.Edit()) dbEdit1Link_.Modified();
  });
  SearEdit.Observe([this](TControlState&, TStateChange what) {
    if (what == TStateChange::Value) SearEditChange();
  });

  SetOnClick("DefaultButton", [this] { DefaultButtonClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  GetNewMBItem.OnClick = [this] { GetNewMBItemClick(); };
  N2.OnClick = [this] { N2Click(); };
  dm_.Windows().ReportForm = this;
}

TReportFormState::~TReportFormState() {
  if (dm_.Windows().ReportForm == this) dm_.Windows().ReportForm = nullptr;
  // Every view and link is detached from DSRep before RepQ closes.
  DBGridEh1.SetDataSource(nullptr);
  DBNavPlus1.SetDataSource(nullptr);
  dbEdit1Link_.SetDataSource(nullptr);
  RepQ.Close();
}

void TReportFormState::ShowDBEdit1() {
  showingField_ = true;
  ScopeExit done([this] { showingField_ = false; });
  TField* f = dbEdit1Link_.Field();
  DBEdit1.SetText(f ? f->AsString() : std::string());
}

void TReportFormState::SetNameColumnsReadOnly(bool readOnly) {
  DBGridEh1.EditLayout([readOnly](TGridLayout& layout) {
    for (TGridColumn& c : layout.Columns)
      if (c.FieldName == "repname" || c.FieldName == "bzname") c.ReadOnly = readOnly;
  });
}

void TReportFormState::FormShow() {
  // With Tag 0: page 0, names read-only, company column visible, and rows filtered by the search
  // text.
  if (Tag == 0) {
    Notebook1.SetPageIndex(0);
    DBGridEh1.EditLayout([](TGridLayout& layout) {
      for (TGridColumn& c : layout.Columns) {
        if (c.FieldName == "repname" || c.FieldName == "bzname") c.ReadOnly = true;
        if (c.FieldName == "bzname") c.Visible = true;
      }
    });
    dm_.OpenTable(RepQ, dm_.DatabasePath(), "report", WaybillFilter(), "ID", true);
    return;
  }
  Notebook1.SetPageIndex(1);
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    for (TGridColumn& c : layout.Columns) {
      if (c.FieldName == "repname") c.ReadOnly = false;
      if (c.FieldName == "bzname") c.Visible = false;
    }
  });
  // The category is the one of the first show: a later show (after a pack
  // import) must not take whatever the shared ReportQ holds by then.
  if (!RepQ.TableName().empty() && !category_.empty()) {
    dm_.OpenTable(RepQ, dm_.DatabasePath(), "report", "replei=" + QuoteFilterText(category_), "ID", true);
    return;
  }
  category_ = CategoryOfFilter(dm_.ReportQ.Filter());
  const std::string filter = dm_.ReportQ.Filter();
  // The first show copies ReportQ's filter and index; the last argument is true only when that
  // filter is not empty.
  dm_.OpenTable(RepQ, dm_.DatabasePath(), "report", filter, dm_.ReportQ.IndexName(), !filter.empty());
}

void TReportFormState::FormClose() { RepQ.Close(); }

void TReportFormState::DBGridEh1GetCellParams(const TGridColumn& column, TCellParams& params) {
  if (column.FieldName != "repname") return;
  TField* bz = RepQ.Active() ? RepQ.FindField("bz") : nullptr;
  // The default report (bz "Y") gets kDefaultReportColor in the name column.
  params.Background = bz && bz->AsString() == "Y" ? kDefaultReportColor : clWindow;
}

std::string TReportFormState::WaybillFilter() const {
  const std::string_view text = TrimBlanks(SearEdit.Text());
  if (text.empty()) return kWaybillFilter;
  // For example, search text "ZT" makes the filter "replei='' and " followed by LikeContains on
  // repname.
  return std::string(kWaybillFilter) + " and " + LikeContains("repname", text);
}

void TReportFormState::SearEditChange() {
  if (!RepQ.Active()) return;
  dm_.OpenTable(RepQ, dm_.DatabasePath(), "report", WaybillFilter(), "ID", true);
}

void TReportFormState::RefreshList() {
  // An empty set is Eof and Bof together, and then there is no row to return to.
  const bool onRow = RepQ.Active() && !(RepQ.Eof() && RepQ.Bof());
  const int32_t id = onRow ? RepQ.FieldByName("ID").AsInteger() : 0;
  FormShow();
  // FormShow reopens with the same search or category, then the cursor returns to the remembered
  // ID.
  if (onRow) RepQ.Locate("ID", Variant(id), {});
}

void TReportFormState::DBNavPlus1BeforeAction(TNavigateBtn button) {
  // The copy source is cleared on every action, so only an insert with CopyCBox checked and a
  // current row copies that row.
  copySource_ = 0;
  if (button == nbInsert && CopyCBox.Checked() && RepQ.Active() && !(RepQ.Eof() && RepQ.Bof()))
    copySource_ = RepQ.FieldByName("ID").AsInteger();
}

void TReportFormState::RepQBeforeInsert(TDataSet&) {
  if (Tag == 0) {
    ShowMsg("不能增加新的快递单，请与我们联系！");
    Abort();
  }
}

void TReportFormState::RepQNewRecord(TDataSet&) {
  RepQ.FieldByName("bz").SetAsString("N");
  RepQ.FieldByName("isshow").SetAsBoolean(true);
  // A new row takes the window's category, so it stays visible under the category filter.
  RepQ.FieldByName("replei").SetAsString(category_);
  if (copySource_ == 0) return;
  TKelpTable& temp = dm_.TempQ;
  // The source row is read by ID through the shared TempQ, which is closed whether or not it
  // opened.
  if (dm_.OpenTable(temp, dm_.DatabasePath(), "report", "ID=" + std::to_string(copySource_), "ID", true)) {
    if (!temp.Eof()) {
      RepQ.FieldByName("repname").SetAsString(temp.FieldByName("repname").AsString() + "-复制");
      RepQ.FieldByName("repnr").SetAsString(temp.FieldByName("repnr").AsString());
    }
  }
  temp.Close();
}

void TReportFormState::RepQBeforePost(TDataSet&) {
  if (TrimBlanks(RepQ.FieldByName("repname").AsString()).empty()) {
    ShowMsg("报表名称不能为空");
    Abort();
  }
  // A hidden row cannot be the default report.
  if (!RepQ.FieldByName("isshow").AsBoolean() && RepQ.FieldByName("bz").AsString() == "Y") {
    ShowMsg("默认报表必需显示");
    Abort();
  }
}

void TReportFormState::RepQBeforeDelete(TDataSet&) {
  if (Tag == 0) {
    ShowMsg("不能删除快递单");
    Abort();
  }
  // DBNavPlus1.ConfirmDelete is false, so this question is the only confirmation.
  if (!AskOK("是否删除当前报表")) Abort();
}

void TReportFormState::DefaultButtonClick() {
  if (!RepQ.Active() || (RepQ.Eof() && RepQ.Bof())) return;
  const int32_t chosen = RepQ.FieldByName("ID").AsInteger();
  {
    DBGridEh1.BeginUpdate();
    // Controls stay disabled while every row is edited and posted, so the grid does not redraw per
    // row; ScopeExit restores them even if a post throws.
    RepQ.DisableControls();
    ScopeExit resume([this] {
      RepQ.EnableControls();
      DBGridEh1.EndUpdate();
    });
    // The loop walks only the rows the current filter shows: the chosen row gets bz "Y" and isshow
    // true, and every other row gets "N".
    for (RepQ.First(); !RepQ.Eof(); RepQ.Next()) {
      RepQ.Edit();
      const bool mine = RepQ.FieldByName("ID").AsInteger() == chosen;
      RepQ.FieldByName("bz").SetAsString(mine ? "Y" : "N");
      if (mine) RepQ.FieldByName("isshow").SetAsBoolean(true);
      RepQ.Post();
    }
    // The first loop ends past the last row, so this one moves back to the chosen row.
    for (RepQ.First(); !RepQ.Eof(); RepQ.Next())
      if (RepQ.FieldByName("ID").AsInteger() == chosen) break;
  }
  ShowMsg("设置默认报表成功");
}

void TReportFormState::N2Click() {
  if (Tag != 0) return;
  Notebook1.SetPageIndex(0);
  // Menu item N2 switches name editing on and off, and only with Tag 0.
  N2.Checked = !N2.Checked;
  SetNameColumnsReadOnly(!N2.Checked);
}

void TReportFormState::GetNewMBItemClick() {
  std::string name;
  if (Tag == 0) {
    if (RepQ.Active() && !(RepQ.Eof() && RepQ.Bof())) name = RepQ.FieldByName("bzname").AsString();
  } else {
    name = category_;
  }
  if (name.empty()) return;
  if (!AskOK("是否更新" + name + "模板")) return;
  bool success = false;
  {
    // The download window lives only in this block, so it is closed and freed before the result is
    // shown.
    TZJDownFormState down(dm_.Program(), dm_, dm_.Windows());
    std::unique_ptr<TShownWindow> shown = ShowWorkingWindow(down);
    ProcessMessages();
    // The pack is "<name>.zip" in the template folder, imported in mode "M".
    success = down.DownZJandUpdate(TemplateFolderAddress(UpdateConfig()), name + ".zip", "M");
  }
  ShowMsg(success ? name + "更新成功" : name + "更新失败,或无更新");
}

void ShowReportForm(TDataModule1& dm, int tag) {
  TReportFormState form(dm);
  form.Tag = tag;
  ShowModal(form);
}

}  // namespace quillo
