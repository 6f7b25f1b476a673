/*
 * Reads an update server's version files over HTTP and compares them with the program's own
 * versions. SplitVersionText and VersionBody shape the text that ReadVersionFile fetches.
 * RemoteVersion reads a server's number leniently, while LocalVersion uses StrToFloat. ShowNotice
 * checks the configured notice server and shows a sliding notice. UpdateBtnClick lets the user
 * pick a server, also compares the database version from table machine, and offers the download
 * page when something is newer.
 */
#include "app/forms/UpdateCheck.h"

#include <algorithm>

#include "app/forms/selserver.h"
#include "core/datamodule/DataM.h"
#include "core/state/ProgramState.h"
#include "core/state/UpdateConfig.h"
#include "core/text/qmvfun.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/HttpPort.h"
#include "platform/ports/NoticePorts.h"
#include "platform/text/NumberText.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

constexpr const char* kVersionFile = "version.txt";
constexpr const char* kDatabaseVersionFile = "tdbver.txt";
constexpr const char* kDefaultDatabaseVersion = "1.00";
constexpr int kNoticeSeconds = 30;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// For example, "7.700-P2.15" has its mark at 5, so the split gives Program "7.700" and Rules
// "2.15", each trimmed.
TVersionParts SplitVersionText(std::string_view text) {
  const std::size_t mark = text.find("-P");
  if (mark == std::string_view::npos)
    return {{}, std::string(TrimBlanks(text.empty() ? text : text.substr(1)))};
  return {std::string(TrimBlanks(text.substr(0, mark))), std::string(TrimBlanks(text.substr(mark + 2)))};
}

std::string VersionBody(std::string_view body) {
  body = TrimBlanks(body);
  // The text is trimmed both before and after the mark, so blanks on either side of it are
  // removed.
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  return std::string(TrimBlanks(body));
}

double RemoteVersion(std::string_view text) {
  double value = 0;
  // A garbled or empty server text reads as 0, so it never counts as newer than a positive local
  // version.
  return TryStrToFloat(text, value) ? value : 0;
}

double LocalVersion(std::string_view text) { return StrToFloat(text); }

std::string ReadVersionFile(const std::string& url, int timeoutMs) {
  if (!UpdateAddressAllowed(url)) return {};
  THttpOptions options;
  // The connection gets the shorter of the default and the caller's limit; the whole transfer gets
  // the caller's limit.
  options.ConnectTimeoutMs = std::min(options.ConnectTimeoutMs, timeoutMs);
  options.TransferTimeoutMs = timeoutMs;
  options.MaxReplyBytes = kMaxVersionFileBytes;
  try {
    THttpRequest request;
    request.Url = url;
    request.Headers = {{"Cache-Control", "no-cache"}};
    return VersionBody(HttpClient().Send(request, options).Body);
  } catch (const EHttpError&) {
    return {};  // an unreachable server answers nothing
  }
}

TUpdateCheck::TUpdateCheck(TProgramState& program, TDataModule1& dm, const TUpdateConfig& config)
    : OpenPage([](const std::string& page) { RunFile(page); }), program_(program), dm_(dm), config_(config) {}

void TUpdateCheck::ShowNotice() {
  const std::string text = ReadVersionFile(config_.NoticeServer + kVersionFile, TimeoutMs);
  if (text.empty()) return;
  const TVersionParts parts = SplitVersionText(text);
  std::string notice;
  // The program version is compared with the built-in kOwnProgramVersion and the rules with
  // program_.DataVer. Each newer one adds a line ending in \r.
  if (RemoteVersion(parts.Program) > LocalVersion(kOwnProgramVersion))
    notice += "    软件有新的版本：" + parts.Program + "\r";
  if (RemoteVersion(parts.Rules) > LocalVersion(program_.DataVer))
    notice += "    采集模块有新的版本：" + parts.Rules + "\r";
  if (notice.empty()) return;
  ShowSlidingMessage("沃岚网店管理系统提醒您：" + notice + "\r" + "软件升级方法：" + "\r" +
                         "    在软件的[系统设置]中点击[软件升级]按钮，请及时升级！",
                     kNoticeSeconds);
}

std::string TUpdateCheck::LocalDatabaseVersion() {
  TKelpTable& q = dm_.SNQ;
  std::string version;
  // SNQ is shared, so ScopeExit closes it on every path out of this block, exceptions included.
  if (dm_.OpenTable(q, dm_.DatabasePath(), "machine", "", "", false)) {
    ScopeExit close([&q] { q.Close(); });
    q.First();
    if (!q.Eof()) version = q.FieldByName("DBVer").AsString();
  }
  // A table that does not open, a table with no row and an empty DBVer all count as "1.00".
  return version.empty() ? kDefaultDatabaseVersion : version;
}

void TUpdateCheck::UpdateBtnClick() {
  TselserverForm chooser(config_.Servers);
  if (ShowModal(chooser) != mrOk) return;
  const std::string base = chooser.ChosenAddress();
  if (base.empty()) {
    ShowMsg("升级服务器获取失败");
    return;
  }
  // Our own versions first: one that is not a number ends the check.
  const std::string localDatabase = LocalDatabaseVersion();
  const double ownDatabase = LocalVersion(localDatabase);
  const double ownRules = LocalVersion(program_.DataVer);

  // An unreadable database file falls back to our own version, which then compares equal and
  // reports nothing newer.
  std::string remoteDatabase = ReadVersionFile(base + kDatabaseVersionFile, TimeoutMs);
  if (remoteDatabase.empty()) remoteDatabase = localDatabase;
  std::string text = ReadVersionFile(base + kVersionFile, TimeoutMs);
  // Without version.txt the text is rebuilt from our own versions. For example, DataVer "3.2"
  // gives "7.687-P3.2", which splits back into values equal to ours.
  if (text.empty()) text = std::string(kOwnProgramVersion) + "-P" + program_.DataVer;
  const TVersionParts parts = SplitVersionText(text);
  // The server's rule version is kept in program state even when it is not newer.
  program_.NewDataVer = parts.Rules;

  std::string newer;
  if (RemoteVersion(parts.Program) > LocalVersion(kOwnProgramVersion))
    newer += "软件有新的版本：" + parts.Program + "\n";
  if (RemoteVersion(program_.NewDataVer) > ownRules) newer += "采集模块有新的版本：" + program_.NewDataVer + "\n";
  if (RemoteVersion(remoteDatabase) > ownDatabase) newer += "数据库有新的版本：" + remoteDatabase + "\n";
  if (newer.empty()) {
    ShowMsg("您目前使用的软件已是最新版本!");
    return;
  }
  newer += "请到软件下载页面下载安装新版本。";
  // With no download page configured, the list is only shown; otherwise the user may choose to
  // open the page.
  if (config_.DownloadPage.empty()) {
    ShowMsg(newer);
    return;
  }
  if (AskOK(newer + "\n是否打开软件下载页面?")) OpenPage(config_.DownloadPage);
}

}  // namespace quillo
