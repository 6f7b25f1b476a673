// The maintenance buttons of the settings pages: compacting the database,
// emptying all orders (after a backup copy), switching three collection
// rule sets between the two markups of the marketplace's pages, and the
// banner's outside courier tool.
#include <string>

#include "app/forms/DatabaseBackup.h"
#include "app/forms/MainFormHandlers.h"
#include "core/datamodule/DataM.h"
#include "core/rules/SwitchedRuleSets.h"
#include "core/schema/DatabasePassword.h"
#include "core/text/qmvfun.h"
#include "platform/ports/ProgressPort.h"
#include "platform/ports/PromptPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// Writes one markup's rows of the switched rule sets, as the delivered rule
// rows hold them.
void SwitchRuleSets(TDataModule1& dm, const std::vector<DeliveredRuleSet>& variant) {
  TKelpTable& q = dm.EmptyQ;
  if (!dm.OpenTable(q, dm.DatabasePath(), "regm", "", "BH_Index", false))
    throw std::runtime_error("cannot open table regm of " + dm.DatabasePath());
  ScopeExit close([&q] { q.Close(); });
  for (const DeliveredRuleSet& v : variant) {
    if (!q.Locate("BH", Variant(v.bh), {})) continue;  // a set the database lacks is skipped
    q.Edit();
    q.FieldByName("ID").SetAsInteger(v.stepSet);
    q.FieldByName("PageTjStr1").SetAsString(v.pageTest1);
    q.FieldByName("PageTjStr2").SetAsString(v.pageTest2);
    q.Post();
  }
}

}  // namespace

void TMainFormHandlers::PackBtnClick() {
  if (!AskOK("是否对数据进行整理?")) return;
  TDataModule1& dm = DataModule();
  TKelpDatabase& db = dm.KelpDatabase;
  db.Close();
  db.SetFileName(dm.DatabasePath());
  db.SetPassword(FixedDatabasePassword());
  bool compacted = false;
  {
    // Hidden and disconnected on every path, before an error (a table
    // held open refuses the compaction) reaches the handler guard's message.
    ScopeExit done([&db] {
      Progress().HideProgress();
      db.Close();
    });
    db.Open();
    Progress().ShowProgress(TProgressWindow{"正在对数据进行整理", {}, 100, false});
    compacted = db.Compact();
  }
  ShowMsg(compacted ? "数据整理成功" : "数据整理失败");
}

void TMainFormHandlers::EmptyBtnClick() {
  // 取消 is the default button: Enter alone empties nothing.
  if (Prompts().MessageBox("注意：慎用,将所有订单数据清空,清空后将无法恢复所有数据!", std::string(kDefaultMsgCaption),
                           MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDOK)
    return;
  TDataModule1& dm = DataModule();
  // A copy first, and nothing is emptied without it.
  std::string backup;
  try {
    backup = BackupDatabaseFile(program_.ExePath, Now());
  } catch (const EBackupFailed& e) {
    ShowMsg(std::string("数据备份失败，订单数据未清空：") + e.what());
    return;
  }
  TKelpTable& q = dm.EmptyQ;
  ScopeExit close([&q] { q.Close(); });
  for (const char* table : {"fhd", "fhm"}) {
    if (!dm.OpenTable(q, dm.DatabasePath(), table, "", "", false))
      throw std::runtime_error(std::string("cannot open table ") + table + " of " + dm.DatabasePath());
    q.EmptyTable();
    q.Close();
  }
  DeleteFilesInDir(program_.ExePath + "Log", "*.*");
  // The order shown is gone and numbering starts again: the form is
  // cleared, so a later save cannot write into a new order of the same BH.
  dm.InitMainForm();
  dm.FHDataSet.EmptyDataSet();
  form_.DBGridEh1.RecalcFooters();
  program_.CurBH = 0;
  ShowMsg("清空成功。清空前的订单数据已备份到：\n" + backup);
}

void TMainFormHandlers::ModBtnClick() {
  SwitchRuleSets(DataModule(), RepairedRuleSets());
  ShowMsg("修复成功");
}

void TMainFormHandlers::RecBtnClick() {
  SwitchRuleSets(DataModule(), DeliveredRuleSets());
  ShowMsg("恢复成功");
}

void TMainFormHandlers::JKToolBtnClick() {
  // "UCSUS接口工具.exe" and "飞洋接口工具.exe" are Windows programs.
  ShowMsg("接口工具为Windows程序，不能在本系统中运行");
}

}  // namespace quillo
