// The browser integration of the Windows original: the script file
// "GetinfoToWk.htm" that the browser's toolbar button and context-menu entry
// run, the registry entries that hook it in, the browser's version and the
// emulation value of the program's own browsers. On this platform they are
// written as specified (into the program's registry store); the program's
// own browsers carry the context-menu entry themselves (app/ui/WebCJ.h).
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/forms/MainFormHandlers.h"
#include "core/datamodule/DataM.h"
#include "core/text/qmvfun.h"
#include "platform/files/IniFiles.h"
#include "platform/files/InOutError.h"
#include "platform/ports/Registry.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Written into program_.ExePath; the toolbar entry and the menu entry both point at this same
// path.
constexpr const char* kLinkFile = "GetinfoToWk.htm";
constexpr const char* kIEKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\INTERNET EXPLORER";
// Every key here is opened with a leading backslash, so it is taken from the store's root and not
// from a current key.
constexpr const char* kBarKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\EXTENSIONS\\{DB8E05CE-6A67-4057-ACE1-1F3129300443}";
constexpr const char* kMenuKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\MenuExt\\使用沃岚快递单智能采集打印";
constexpr const char* kEmulationKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// Asked only by AddToIEMenu when the menu key is missing and force is false; cancelling leaves the
// store untouched and returns false.
constexpr const char* kMenuQuestion =
    "检测到浏览器未创建右键菜单，按确定创建，按取消则不支持浏览器右键采集订单数据";

// Null when no registry store is installed: GetIEVersion then falls back to 9, and the writers
// return false or do nothing.
RegistryStore* Store() { return InstalledPort<RegistryStore>(); }

// An empty ExecutableFile falls back to the target of /proc/self/exe, and to the bare name
// "quillo" when that link cannot be read.
std::string Executable(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("quillo") : self.string();
}

}  // namespace

// Reads svcVersion, else Version, as strings under the browser key and returns the digits before
// the first dot; e.g. "11.0.9600" gives 11.
int TMainFormHandlers::GetIEVersion() {
  std::string value;
  if (RegistryStore* store = Store()) {
    TRegistry reg(*store);
    if (reg.OpenKey(std::string("\\") + kIEKey, false)) {
      if (reg.GetDataType("svcVersion") == TRegDataType::rdString) value = reg.ReadString("svcVersion");
      if (value.empty() && reg.GetDataType("Version") == TRegDataType::rdString) value = reg.ReadString("Version");
    }
  }
  const std::size_t dot = value.find('.');
  // No dot, an empty leading part, a non-digit, a missing store or key, or a part above 100000 all
  // give 9.
  if (dot == std::string::npos || dot == 0) return 9;
  int major = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (value[i] < '0' || value[i] > '9') return 9;
    major = major * 10 + (value[i] - '0');
    // The bound keeps the sum from overflowing int on a long run of digits.
    if (major > 100000) return 9;
  }
  return major;
}

bool TMainFormHandlers::CreateLinkFile(bool force) {
  // The SYS/IE setting, when present, overrides the detected version; the version then picks which
  // script branch is written.
  const int version = TIniFile(SettingsFile()).ReadInteger("SYS", "IE", GetIEVersion());
  const std::filesystem::path path = program_.ExePath + kLinkFile;
  std::error_code error;
  // A folder with the file's name is removed first so the file can be written there; if it cannot
  // be removed, EInOutError is raised.
  if (std::filesystem::is_directory(path, error)) {
    std::filesystem::remove_all(path, error);
    if (error) throw EInOutError("Cannot remove folder " + path.string(), error.value());
  }
  // Without force, an existing file is kept unchanged and counts as success; an error while
  // checking falls through to writing.
  if (!force && std::filesystem::exists(path, error)) return true;

  std::vector<std::string> lines = {
      "<SCRIPT LANGUAGE=\"JavaScript\">",
      "var ieinteface = external.menuArguments;webnr=\"\";",
      "try{webnr=ieinteface.document.body.innerHTML;}catch(err){webnr=ieinteface.document.getElementById(\"page\").innerHTML;}"};
  // Versions up to 10 get the selection check and the version parsing, which choose between two
  // clipboard formats; later versions copy the page with no check.
  if (version <= 10) {
    lines.insert(lines.end(),
                 {"var selectregion = ieinteface.document.selection.createRange();", "var iever = navigator.appVersion;",
                  "var vNumber;",
                  "vNumber=parseFloat(iever.substring(iever.indexOf(\"MSIE\")+5,iever.lastIndexOf(\"Windows\")));"});
  }
  lines.push_back("window.clipboardData.clearData();");
  if (version > 10) {
    lines.push_back(
        "window.clipboardData.setData(\"Text\", \"KVSOFTIE9S\"+ external.menuArguments.document.URL+\"KVSOFTIE9E\"+webnr);");
  } else {
    lines.insert(
        lines.end(),
        {"if (selectregion.text==\"\")", "{", "  if (vNumber >= 9.0)",
         "  {window.clipboardData.setData(\"Text\", \"KVSOFTIE9S\"+ external.menuArguments.document.URL+\"KVSOFTIE9E\"+webnr);}",
         "  else",
         "  {window.clipboardData.setData(\"Text\", \"KVSOFTALLWEBS\"+external.menuArguments.document.URL+\"KVSOFTALLWEBE\"+webnr);}",
         "}", "else", "{alert(\"沃岚软件提醒您:请在页面上不要选中任何文字,直接右键采集\");}"});
  }
  // The doubled quotes around the executable's path keep a path with spaces as one argument,
  // followed by gettext.
  lines.insert(lines.end(), {"</SCRIPT>", "", "<SCRIPT LANGUAGE=\"vbscript\">",
                             "set wshshell=createobject(\"wscript.shell\")", "On Error Resume Next",
                             "te=wshshell.run(\"\"\"" + Executable(ExecutableFile) + "\"\"\"+\" gettext\",0)",
                             "if Err.Number <> 0 Then alert(\"沃岚软件提醒您:请找到软件文件夹后双击运行软件,在软件系统设置下按IE重建按钮即可\")",
                             "</SCRIPT>"});
  std::string text;
  // Each line ends in CRLF, and the whole text is converted to GBK before it is written.
  for (const std::string& line : lines) text += line + "\r\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Utf8ToGbk(text);
  out.close();
  // True only when both the write and the close succeeded.
  return static_cast<bool>(out);
}

bool TMainFormHandlers::AddToIEBar(bool force) {
  RegistryStore* store = Store();
  if (!store) return false;
  try {
    TRegistry reg(*store);
    // Without force, an existing key counts as done and nothing is rewritten.
    if (!force && reg.KeyExists(std::string("\\") + kBarKey)) return true;
    // Opened with create set, so a missing key is made; an ERegistryException from any step
    // returns false.
    reg.OpenKey(std::string("\\") + kBarKey, true);
    const std::string exe = Executable(ExecutableFile);
    reg.WriteString("BUTTONTEXT", "沃岚快递单打印");
    reg.WriteString("CLSID", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}");
    reg.WriteString("DEFAULT VISIBLE", "YES");
    reg.WriteString("ICON", exe + ",160");
    reg.WriteString("HOTICON", exe + ",160");
    reg.WriteString("MenustatusBar", "沃岚快递单智能采集打印");
    reg.WriteString("MenuText", "沃岚快递单智能采集打印");
    // Only points at the file's path; this method neither checks nor writes the file, which
    // CreateLinkFile makes.
    reg.WriteString("Script", program_.ExePath + kLinkFile);
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
}

bool TMainFormHandlers::AddToIEMenu(bool force) {
  RegistryStore* store = Store();
  if (!store) return false;
  try {
    TRegistry reg(*store);
    if (!force && reg.KeyExists(std::string("\\") + kMenuKey)) return true;
    // Force writes without asking; otherwise the user is asked only when the key is missing.
    if (!force && !AskOK(kMenuQuestion)) return false;
    reg.OpenKey(std::string("\\") + kMenuKey, true);
    // The empty value name writes the key's default value.
    reg.WriteString("", program_.ExePath + kLinkFile);
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
}

void TMainFormHandlers::WriteQuilloIEVer(bool force) {
  RegistryStore* store = Store();
  if (!store) return;
  const int version = TIniFile(SettingsFile()).ReadInteger("SYS", "IE", GetIEVersion());
  const std::string name = std::filesystem::path(Executable(ExecutableFile)).filename().string();
  try {
    TRegistry reg(*store);
    reg.OpenKey(std::string("\\") + kEmulationKey, true);
    // The value is named by the executable's file name and set to the version times 1000 (e.g. 11
    // gives 11000); without force an existing value is kept.
    if (force || !reg.ValueExists(name)) reg.WriteInteger(name, version * 1000);
  } catch (const ERegistryException&) {
    // a value that cannot be written changes nothing the program needs
  }
}

}  // namespace quillo
