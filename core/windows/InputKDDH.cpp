/*
 * Runs the first-waybill-number window against the data module. On show it loads the current
 * courier's prefix and suffix from the kdgs table, and the load-latest checkbox from the settings
 * file. When that checkbox is set, it fills the start number from the LAST key in the courier's
 * section of KDDHSET.ini. OK checks the input and writes head, start and foot into the program
 * state. FormClose saves the checkbox, and the [定义] link edits the courier table and then repeats
 * the show step.
 */
#include "core/windows/InputKDDH.h"

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/windows/base_kdgs.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/ports/DialogPort.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

// Only ASCII letters change; every other byte, including UTF-8 bytes, stays as it is.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

TInputKDDHFormState::TInputKDDHFormState(TDataModule1& dm) : TFormState("TInputKDDHForm"), dm_(dm) {
  SetCaption("快递单号起始号录入");
  Label5.SetCaption("快递单号/运单号手动录入打印起始号");
  Label6.SetCaption("当前快递公司：");
  Label3.SetCaption(
      "    您只需录入您所放入面单的第一张运单号，软件会根据起始号往下按顺序自动生成。按退出后不进行自动生成，"
      "您可以打印后再进行手动或扫描对照录入。");
  Label8.SetCaption("    [新增功能]友情小提示：EMS、顺丰、宅急送的单号是不连续的！软件可以自动计算并生成运单号！");
  Label2.SetCaption("[定义]");
  CBLoadDH.SetCaption("默认加载最新的起始单号（请以实际放入的单号为准，并修改）");
  DigitsLab.SetCaption(kDigitsOnly);
  DigitsLab.SetVisible(false);
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("取消");
  SetOnClick("CBLoadDH", [this] { CBLoadDHClick(); });
  SetOnClick("OKBtn", [this] { OKBtnClick(); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  SetOnClick("Label2", [this] { Label2Click(); });
}

void TInputKDDHFormState::FormShow() {
  const std::string& courier = dm_.Program().CurKDGS;
  KDGSLab.SetCaption(courier);
  if (dm_.OpenTable(KDGSQ, dm_.DatabasePath(), "kdgs", "KDGSName=" + QuoteFilterText(courier), "ID", true)) {
    // KDGSQ is closed when this block ends, whether or not a row was found.
    TableCloser<TKelpTable> close(KDGSQ);
    KDGSQ.First();
    if (!KDGSQ.IsEmpty()) {
      HeadEdit.SetText(Trim(KDGSQ.FieldByName("KDGSHead").AsString()));
      FootEdit.SetText(Trim(KDGSQ.FieldByName("KDGSFoot").AsString()));
    }
  }
  CBLoadDH.SetChecked(TIniFile(dm_.Program().ExePath + kSettingsFile).ReadBool("PCCB", "DefLoadNewKDDDH", false));
  if (CBLoadDH.Checked()) CBLoadDHClick();
}

void TInputKDDHFormState::FormClose() {
  TIniFile(dm_.Program().ExePath + kSettingsFile).WriteBool("PCCB", "DefLoadNewKDDDH", CBLoadDH.Checked());
}

void TInputKDDHFormState::CBLoadDHClick() {
  if (CBLoadDH.Checked())
    SKDDHEdit.SetText(TIniFile(dm_.Program().ExePath + "KDDHSET.ini").ReadString(dm_.Program().CurKDGS, "LAST", ""));
  else
    SKDDHEdit.SetText("");
}

bool TInputKDDHFormState::SKDDHEditKeyPress(char32_t key) {
  if (key == '\r' || key == '\n') {
    Click("OKBtn");
    // Returning false keeps the Enter key out of the edit.
    return false;
  }
  const bool taken = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == '.' || key == '\b';
  // Nothing in this window hides DigitsLab again.
  if (!taken) DigitsLab.SetVisible(true);
  return taken;
}

void TInputKDDHFormState::OKBtnClick() {
  TProgramState& p = dm_.Program();
  if (Trim(SKDDHEdit.Text()).empty()) {
    ShowMsg("请输入快递单起始号");
    Focus("SKDDHEdit");
    return;
  }
  // A number loaded from the file may not match the form in the printer, so it must be confirmed;
  // cancelling returns to the edit.
  if (CBLoadDH.Checked() && !AskOK("请检查放入的【" + p.CurKDGS + "】首张单号是否为【" + SKDDHEdit.Text() +
                                   "】,按确定打印，取消返回修改单号")) {
    Focus("SKDDHEdit");
    return;
  }
  p.KDDHHead = Trim(HeadEdit.Text());
  p.KDDHFoot = Trim(FootEdit.Text());
  p.KDDHStart = Trim(SKDDHEdit.Text());
  // The EMS check runs only when a prefix is set. Head "ea", start "123456789" and foot "cn" make
  // "EA123456789CN", which passes; a three-letter suffix fails.
  if (p.CurKDGS == "EMS" && !p.KDDHHead.empty()) {
    const std::string full = Upper(p.KDDHHead + p.KDDHStart + p.KDDHFoot);
    if (!ChkYDH("EMS", full) || p.KDDHFoot.size() != 2) {
      ShowMsg("不是有效的EMS快递单号:" + full + ",且单号后缀为两个英文字符");
      Focus("SKDDHEdit");
      return;
    }
  }
  // accepted_ is set only here, after every check has passed.
  accepted_ = true;
  SetModalResult(mrOk);
}

void TInputKDDHFormState::Label2Click() {
  {
    Tbase_kdgsFormState table(dm_);  // opens the data module's KDGSQ
    // The table window opens on the current courier's row.
    dm_.KDGSQ.Locate("KDGSName", Variant(dm_.Program().CurKDGS), 0);
    ShowModal(table);
  }
  // Prefix and suffix edited there are taken over.
  FormShow();
}

bool TInputKDDHFormState::ChkYDH(std::string_view courier, std::string_view number) {
  if (courier != "EMS") return true;
  return TDataModule1::MatBool(number, "^\\w{2}\\d{9}\\w{2}$", 0);
}

}  // namespace quillo
