/*
 * Settings are loaded into the main window's controls from the settings file and saved back to it,
 * all driven by the one table kKeys. LoadIinSet walks the table in order and reads each key by its
 * kind into the named control, or into DefZL. WriteMainFormSettings takes only the keys marked
 * written, turns each control into text through WrittenValue and hands the whole batch to one
 * WriteStrings call. Before that write, the file is narrowed to owner-only permissions.
 * Separately, the report engine's print offsets for each template are copied as "left;top" text
 * between the registry under kReportSettingsKey and the file's REPOFFSET section, in either
 * direction.
 */
#include "app/forms/MainFormSettings.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/state/MainFormState.h"
#include "core/text/PageTidy.h"
#include "core/state/ProgramState.h"
#include "core/text/TextScrambling.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/Registry.h"
#include "report/ReportSettings.h"

namespace quillo {
namespace {

// The names inside this section are the registry's template subkey names, one line per template.
constexpr const char* kOffsetSection = "REPOFFSET";

using K = TSettingKind;

// In the order the window reads them: PNCB, PCCB, IESCB, IECCB, OPCCB,
// OTHER, ZLMODI, TKTOOL, PRINT, AUTONEWUP, SMS, CUSTOMBTN.
const std::vector<TSettingKey> kKeys = {
    {"PNCB", "CMarkEdit", K::Bool, "1", true, "PNCB1"},
    {"PNCB", "CGGMemo", K::Bool, "1", true, "PNCB2"},
    {"PNCB", "JJDATE", K::Bool, "1", true, "PNCB3"},
    {"PNCB", "SPNameMemo", K::Bool, "1", true, "PNCB4"},
    {"PNCB", "CustMemo", K::Bool, "1", true, "PNCB5"},
    {"PNCB", "BJFEdit", K::Bool, "1", true, "PNCB6"},
    {"PNCB", "JSEdit", K::Bool, "1", true, "PNCB7"},
    {"PNCB", "WeightEdit", K::Bool, "1", true, "PNCB8"},
    {"PNCB", "TJEdit", K::Bool, "1", true, "PNCB9"},
    {"PNCB", "YFEdit", K::Bool, "1", true, "PNCB10"},
    {"PNCB", "DWEdit", K::Bool, "1", true, "PNCB11"},
    {"PNCB", "MDDEdit", K::Bool, "1", true, "PNCB12"},
    {"PNCB", "CodeEdit", K::Bool, "1", true, "PNCB13"},
    {"PCCB", "NoShouNoPrint", K::Bool, "0", true, "PCCB1"},
    {"PCCB", "NoShowReport", K::Bool, "0", true, "PCCB2"},
    {"PCCB", "NoShowReport1", K::Bool, "0", true, "PCCB2_1"},
    {"PCCB", "NoShowPrint", K::Bool, "0", true, "PCCB3"},
    {"PCCB", "NoShowPrint1", K::Bool, "0", true, "PCCB3_1"},
    {"PCCB", "AutoBZPrint", K::Bool, "1", true, "PCCB4"},
    {"PCCB", "AutoTXPrint", K::Bool, "1", true, "PCCB5"},
    {"PCCB", "SHOWYDHWIN", K::Bool, "1", true, "PCCB7"},
    {"PCCB", "SHOWYDHWIN1", K::Bool, "1", true, "PCCB7_1"},
    {"PCCB", "CHECKSentType", K::Bool, "0", true, "PCCB8"},
    {"PCCB", "AutoRefPrint", K::Bool, "0", true, "PCCB9"},
    {"PCCB", "CLOSEAPP", K::Bool, "0", true, "PCCB6"},
    {"IESCB", "IEToolBar", K::Bool, "1", true, "IESCB1"},
    {"IESCB", "IEMenu", K::Bool, "1", true, "IESCB2"},
    {"IESCB", "IECheck", K::Bool, "1", true, "IESCB3"},
    {"IECCB", "IDForDW", K::Bool, "1", true, "IECCB1"},
    {"IECCB", "IDDEFDW", K::Bool, "0", true, "IECCB9"},
    {"IECCB", "FromClipbrd", K::Bool, "1", true, "IECCB2"},
    {"IECCB", "SAVEKDD", K::Bool, "0", true, "IECCB3"},
    {"IECCB", "SPJC", K::Bool, "1", true, "IECCB5"},
    {"IECCB", "FHJC", K::Bool, "1", true, "IECCB6"},
    {"IECCB", "CJPL", K::Bool, "0", true, "IECCB8"},
    {"IECCB", "CJKFNAME", K::Bool, "0", true, "IECCB12"},
    {"IECCB", "SPSHOWJS", K::Bool, "1", true, "IECCB4"},
    {"IECCB", "SPSHOWDJ", K::Bool, "0", true, "IECCB10"},
    {"IECCB", "SPSHOWTITLE", K::Bool, "1", true, "IECCB11"},
    {"IECCB", "SPATT", K::Bool, "1", true, "IECCB7"},
    {"IECCB", "SPSHOWBM", K::Bool, "0", true, "IECCB13"},
    {"OPCCB", "NoShowReport", K::Bool, "0", true, "OPCCB1"},
    {"OPCCB", "NoShowPrint", K::Bool, "0", true, "OPCCB2"},
    {"OPCCB", "AutoBZPrintFH", K::Bool, "0", true, "OPCCB3"},
    {"OTHER", "NJDW", K::Text, "件", true, "NJDWEdit"},
    {"OTHER", "NJFG", K::Text, "", true, "XQFGEdit"},
    {"OTHER", "NJFilte", K::Text, "", true, "XQFilteEdit"},
    {"OTHER", "KFA", K::Text, "[", true, "KFAEdit"},
    {"OTHER", "KFB", K::Text, "]", true, "KFBEdit"},
    {"OTHER", "ZTOBIG", K::Bool, "1", true, "ZTOCB"},
    {"OTHER", "ZTOSEND", K::Text, "", true, "ZTOSendEdit"},
    {"OTHER", "DATACHK", K::Bool, "1", true, "DataCHKBox"},
    {"OTHER", "SCANSPCODE", K::Bool, "0", true, "ScanSPCodeCB"},
    {"ZLMODI", "DEFZL", K::Weight, "", false, ""},
    {"TKTOOL", "UCSUS", K::Shows, "0", false, "JKToolBtn"},
    {"TKTOOL", "SHIPGCE", K::Shows, "0", false, "JKToolBtn", "飞洋接口"},
    {"PRINT", "A", K::Printer, "", true, "PrintABox"},
    {"PRINT", "B", K::Printer, "", true, "PrintBBox"},
    {"PRINT", "DoublePrint", K::Bool, "0", true, "DoublePrintCB"},
    {"AUTONEWUP", "NEWUPMSG", K::Bool, "1", true, "NewUPBox"},
    {"SMS", "UNAME", K::Scrambled, "", true, "SMSUserEdit"},
    {"SMS", "UPWD", K::Scrambled, "", true, "SMSPWDEdit"},
    {"SMS", "MB", K::Template, "", true, "HFMBMemo"},
    {"SMS", "SMSAUTO", K::Bool, "0", true, "SMSAutoCB"},
    {"SMS", "MBFH", K::Template, "", true, "FHMBMemo"},
    {"CUSTOMBTN", "COPYBTN", K::Shows, "0", false, "CustomBtn"},
};

// The index of the item exactly equal to name; -1 when none.
int ExactItem(const TComboBoxState& box, const std::string& name) {
  // The comparison is exact, so case and spaces matter: a stored printer name that differs in any
  // character finds nothing and gives -1.
  const auto& items = box.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == name) return int(i);
  return -1;
}

// Bool gives "1" or "0", Text the text as it is, Scrambled the text encrypted with kSmsAccountKey,
// Template the memo tidied by ZLHTMLStr, and Printer the combo's text. Weight and Shows give empty
// text, but no entry of theirs is marked written.
std::string WrittenValue(const TMainFormState& form, const TSettingKey& k) {
  switch (k.kind) {
    case K::Bool: return form.Control<TCheckBoxState>(k.control).Checked() ? "1" : "0";
    case K::Text: return form.Control<TEditState>(k.control).Text();
    case K::Scrambled: return EncryptText(form.Control<TEditState>(k.control).Text(), kSmsAccountKey);
    case K::Template: return ZLHTMLStr(form.Control<TMemoState>(k.control).Text(), true);
    case K::Printer: return form.Control<TComboBoxState>(k.control).Text();
    default: return {};
  }
}

// The settings file holds the SMS account: readable by its owner only,
// whoever wrote it first (rewrites keep the file's permissions).
void KeepOwnerOnly(const std::string& settingsFile) {
  // The mask 077 tests the group and other bits. For example, 0644 becomes 0600, while a 0600 file
  // gets no chmod. When stat fails, as for a file not yet there, nothing is changed.
  struct stat st {};
  if (::stat(settingsFile.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
    ::chmod(settingsFile.c_str(), st.st_mode & 0700);
}

}  // namespace

// The loader and writer walk this same table, so callers see the keys in the order the window
// reads them.
const std::vector<TSettingKey>& MainFormSettingKeys() { return kKeys; }

void LoadIinSet(TMainFormState& form, TProgramState& program, const std::string& settingsFile) {
  // Each read passes the entry's default as the fallback for a key the file lacks.
  const TIniFile ini(settingsFile);
  for (const TSettingKey& k : kKeys) {
    switch (k.kind) {
      case K::Bool:
        // Only the first character of the default counts: "1" gives a checked box and "0" an
        // unchecked one. For example, PNCB1 starts checked.
        form.Control<TCheckBoxState>(k.control).SetChecked(ini.ReadBool(k.section, k.key, *k.defaultValue == '1'));
        break;
      case K::Text: form.Control<TEditState>(k.control).SetText(ini.ReadString(k.section, k.key, k.defaultValue)); break;
      case K::Scrambled:
        // A value that cannot be unscrambled leaves the edit empty.
        form.Control<TEditState>(k.control).SetText(DecryptText(ini.ReadString(k.section, k.key, ""), kSmsAccountKey));
        break;
      case K::Template:
        // An empty or missing template keeps the memo's existing text instead of clearing it.
        if (std::string text = ini.ReadString(k.section, k.key, ""); !text.empty())
          form.Control<TMemoState>(k.control).SetText(std::move(text));
        break;
      case K::Printer: {
        auto& box = form.Control<TComboBoxState>(k.control);
        // A stored name that is missing from the printer list sets index -1, so no printer is
        // selected.
        box.SetItemIndex(ExactItem(box, ini.ReadString(k.section, k.key, "")));
        break;
      }
      // DefZL takes the raw string, and is empty when the key is missing.
      case K::Weight: program.DefZL = ini.ReadString(k.section, k.key, ""); break;
      case K::Shows:
        // A false or missing flag leaves the button as it was, so a Shows key can only reveal a
        // button. Both TKTOOL keys target JKToolBtn; when both are set, SHIPGCE is read later and
        // its caption is the one applied.
        if (ini.ReadBool(k.section, k.key, false)) {
          auto& button = form.Control<TButtonState>(k.control);
          // An empty caption, as with UCSUS, keeps the button's own caption.
          if (*k.caption) button.SetCaption(k.caption);
          button.SetVisible(true);
        }
        break;
    }
  }
}

void WriteMainFormSettings(const TMainFormState& form, const std::string& settingsFile) {
  // The entries are gathered in table order first, so nothing reaches the file until the single
  // WriteStrings call.
  std::vector<TIniEntry> entries;
  for (const TSettingKey& k : kKeys)
    if (k.written) entries.push_back({k.section, k.key, WrittenValue(form, k)});
  TIniFile ini(settingsFile);
  // SetOwnerOnly applies to the file this write produces, while KeepOwnerOnly narrows a file that
  // already exists before the values go in.
  ini.SetOwnerOnly(true);
  KeepOwnerOnly(settingsFile);
  ini.WriteStrings(entries);
}

std::string SettingsNotSavedMessage(const EIniFileException& error, const std::string& fileName) {
  // Unwritable falls through to the general message below, which is also what any other reason
  // gets.
  switch (error.Reason()) {
    case EIniFileException::TReason::ReadOnlyFile:
      return "设置文件“" + fileName + "”是只读的，设置没有保存。请取消该文件的只读属性后再保存设置。";
    case EIniFileException::TReason::NotStorable:
      return "设置项“" + error.Ident() + "”含有无法保存的字符（GBK 编码不支持，或含有换行），设置没有保存。请修改后再保存设置。";
    case EIniFileException::TReason::Unwritable:
      break;
  }
  return "无法写入设置文件“" + fileName + "”（程序文件夹或该文件不可写，或文件中有 GBK 编码不支持的字符），设置没有保存。";
}

void SaveReportOffsets(const std::string& settingsFile) {
  TIniFile ini(settingsFile);
  TRegistry reg;
  // The second argument true lets the key be created, so with no template subkeys the loop writes
  // nothing.
  reg.OpenKey(kReportSettingsKey, true);
  for (const std::string& name : reg.GetKeyNames()) {
    TRegistry templateKey;
    // For each template subkey, its two offsets are joined as left;top; for example, left 12 and
    // top -3 give "12;-3".
    templateKey.OpenKey(std::string(kReportSettingsKey) + name, true);
    // A value of another type than text raises here: the templates before stay copied.
    const std::string left = templateKey.ReadString(kOffsetLeftValue);
    const std::string top = templateKey.ReadString(kOffsetTopValue);
    ini.WriteString(kOffsetSection, name, left + ";" + top);
  }
}

void RestoreReportOffsets(const std::string& settingsFile) {
  const TIniFile ini(settingsFile);
  // Each value is split at its first ';', so "12;-3" gives left "12" and top "-3". A value without
  // ';' is skipped and its registry key is left untouched.
  for (const std::string& name : ini.ReadSection(kOffsetSection)) {
    const std::string value = ini.ReadString(kOffsetSection, name, "");
    const size_t separator = value.find(';');
    if (separator == std::string::npos) continue;
    TRegistry reg;
    // Opening with true creates the template's key if the registry lacks it, so its offsets are
    // still restored.
    reg.OpenKey(std::string(kReportSettingsKey) + name, true);
    reg.WriteString(kOffsetLeftValue, value.substr(0, separator));
    reg.WriteString(kOffsetTopValue, value.substr(separator + 1));
  }
}

}  // namespace quillo
