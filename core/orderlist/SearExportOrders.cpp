// The order-file export: the ticked orders and their lines written into a
// copy of "empty.tdb", which the import of another installation reads. The
// copy is made under a temporary name beside the target and renamed over it
// once complete, so a failed export leaves no half file and never touches a
// database the program works on.
#include <filesystem>
#include <system_error>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInUse = "文件正在使用,不能导出";
constexpr const char* kNothingToExport = "没有勾选的订单，没有数据可以导出：请先在列表中勾选要导出的订单。";
constexpr const char* kOrderFields =
    "SName;SDW;SMDD;SAddress;SPhone;SMobile;SCode;SJS;SWeight;STJ;SBJF;SYF;SJJDate;SSPName;SCust;SOrderID;SKDD;"
    "SKDDH;SFKTYPE;SYFJEA;SYFJEB;SEL;YDY;SJE;SOrderMemo;DASOURCE;YFH;WEBUSER;BZCOLOR;KFNAME;SOrderDate;STOPFH;"
    "SSendType;SALLYHJE;SFKDate;SZT;YSMS;";
constexpr const char* kLineFields = "XH;HWName;SL;DJ;YHJE;JE;SPATT;SPACKAGE;SPBM;SPMemo;";

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::weakly_canonical(path, ec);
  return ec ? path : result;
}

}  // namespace

std::string WithTdbExtension(std::string fileName) {
  std::string tail = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : fileName;
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return tail == ".TDB" ? fileName : fileName + ".TDB";
}

bool TSearFormState::DatabaseInUse(const std::string& fileName) const {
  const fs::path target = Canonical(fileName);
  const std::string& exe = dm_.Program().ExePath;
  for (const char* own : {"regulation.tdb", "KDDGZ.tdb", "empty.tdb"})
    if (Canonical(exe + own) == target) return true;
  TKelpSession& session = DefaultSession();
  for (int i = 0; i < session.DatabaseCount(); ++i)
    if (Canonical(session.Databases(i)->GetDBFileName()) == target) return true;
  return false;
}

void TSearFormState::DDOutTDBItemClick() {
  {
    // An export of nothing would be an empty file reported as a success.
    TableCloser probe(ATempQ);
    if (!OpenTicked(ATempQ)) {
      ShowMsg(kNothingToExport);
      return;
    }
  }
  if (!AskOK("是否将选中的订单数据导出？")) return;
  TFileDialog dialog;
  dialog.filter = "订单数据文件(*.tdb)|*.TDB";
  dialog.inDocuments = true;
  if (!ExecuteSaveDialog(dialog)) return;
  const std::string target = WithTdbExtension(dialog.fileName);
  if (DatabaseInUse(target)) {
    ShowMsg(kInUse);
    return;
  }
  const fs::path temporary = fs::path(target).parent_path() / (".quillo-export-" + fs::path(target).filename().string());
  std::error_code ec;
  fs::copy_file(dm_.Program().ExePath + "empty.tdb", temporary, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    ShowMsg(kInUse);
    return;
  }
  bool written = false;
  ScopeExit dropUnfinished([&] {
    if (!written) fs::remove(temporary, ec);
  });
  {
    TableCloser closeOrders(EmptyMQ);
    TableCloser closeLines(EmptyDQ);
    TableCloser closeSource(TempDQ);
    TableCloser closeTicked(ATempQ);
    if (!dm_.OpenTable(EmptyMQ, temporary.string(), "fhm", "", "", false) ||
        !dm_.OpenTable(EmptyDQ, temporary.string(), "fhd", "", "", false)) {
      ShowMsg(kInUse);
      return;
    }
    // The ticked orders of the list, in its order: a table of their own, so
    // the list's rows are not walked (nor its grid followed) one by one.
    if (FHMQ.Active() && !OpenTicked(ATempQ)) {
      ShowMsg(kNothingToExport);
      return;
    }
    ProgressPort& progress = Progress();
    progress.ShowProgress(TProgressWindow{"正在导出数据文件", "请稍候...", ATempQ.Active() ? ATempQ.RecordCount() : 0, false});
    ScopeExit hide([&progress] { progress.HideProgress(); });
    // The source lines are opened once; each order's lines are then one
    // filter on BH, which the BH index answers, instead of a reopening of
    // the whole line table per order.
    if (ATempQ.Active() && !dm_.OpenTable(TempDQ, dm_.DatabasePath(), "fhd", "BH=0", "", true)) {
      ShowMsg(kInUse);
      return;
    }
    if (ATempQ.Active()) {
      TKelpWriteBatch oneAction(EmptyMQ);
      int done = 0;
      for (ATempQ.First(); !ATempQ.Eof(); ATempQ.Next()) {
        progress.UpdateProgress(++done);
        EmptyMQ.Append();
        dm_.GetOtherValue1(ATempQ, EmptyMQ, kOrderFields, kOrderFields);
        EmptyMQ.Post();
        const int32_t newBH = EmptyMQ.FieldByName("BH").AsInteger();
        TempDQ.SetFilter("BH=" + ATempQ.FieldByName("BH").AsString());
        for (TempDQ.First(); !TempDQ.Eof(); TempDQ.Next()) {
          EmptyDQ.Append();
          EmptyDQ.FieldByName("BH").SetAsInteger(newBH);
          dm_.GetOtherValue1(TempDQ, EmptyDQ, kLineFields, kLineFields);
          EmptyDQ.Post();
        }
      }
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    ShowMsg(kInUse);
    return;
  }
  written = true;
  ShowMsg("数据导出成功");
}

}  // namespace quillo
