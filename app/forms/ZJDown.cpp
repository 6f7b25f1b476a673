/*
 * Drives one download-and-update run of the download window. DownZJandUpdate encodes the file name
 * for the URL and for the temp folder, downloads the whole file into memory and writes it
 * atomically. DownloadDone then unpacks it into UPTemp or imports it as a template pack. Progress
 * callbacks pass through SetProgress and KeepGoing; KeepGoing pumps window events so the cancel
 * label can set cancelled_ mid-run. Finish closes the window on each outcome.
 */
#include "app/forms/ZJDown.h"

#include <filesystem>

#include "app/forms/report.h"
#include "app/forms/TemplatePackReader.h"
#include "core/datamodule/DataM.h"
#include "core/state/ProgramState.h"
#include "core/state/UpdateConfig.h"
#include "core/state/WindowRefs.h"
#include "core/text/qmvfun.h"
#include "integration/print/TemplatePacks.h"
#include "platform/files/AtomicFileWrite.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/HttpPort.h"
#include "platform/ports/EventPump.h"
#include "platform/files/ZipExtract.h"

namespace quillo {
namespace {

constexpr const char* kUpdateFolder = "UPTemp";

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int Percent(std::uint64_t done, std::uint64_t total) {
  // An unknown size (total 0) shows 0. For example, 512 of 2048 bytes gives 25, and the result
  // never passes 100.
  return total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total));
}

}  // namespace

std::string UrlPathSegment(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Every other byte becomes %XX in upper-case hex, so a space gives "%20" and "/" gives
      // "%2F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string SafeLocalFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return {};
  std::string out(name);
  // Separators and NUL are replaced so the name stays a single entry inside the temp folder.
  for (char& c : out) if (c == '/' || c == '\\' || c == '\0') c = '_';
  return out;
}

TZJDownFormState::TZJDownFormState(TProgramState& program, TDataModule1& dm, TWindowRefs& windows)
    : TFormState("TZJDownForm"), program_(program), dm_(dm), windows_(windows) {
  SetCaption("组件下载");
  Label1.SetCaption("正在下载组件...");
  Label2.SetCaption("〖取消〗");
  SetOnClick("Label2", [this] { Label2Click(); });
  windows_.ZJDownForm = this;
}

TZJDownFormState::~TZJDownFormState() {
  if (windows_.ZJDownForm == this) windows_.ZJDownForm = nullptr;
}

void TZJDownFormState::SetProgress(int percent) {
  progress_ = percent;
  if (OnProgressChange) OnProgressChange(percent);
}

void TZJDownFormState::Pump() { ProcessMessages(); }

// Pumps events so a click on 〖取消〗 can run, then reports whether to continue.
bool TZJDownFormState::KeepGoing() {
  Pump();
  return !cancelled_;
}

void TZJDownFormState::Label2Click() {
  cancelled_ = true;
  success_ = false;
  Finish();
}

void TZJDownFormState::Finish() {
  if (CloseWindow) CloseWindow();
}

bool TZJDownFormState::DownZJandUpdate(const std::string& baseUrl, const std::string& fileName,
                                       const std::string& mode) {
  // Both flags are reset at the start of each run.
  success_ = true;
  cancelled_ = false;
  Label1.SetCaption("正在下载组件:" + fileName + "...");
  SetProgress(0);
  fileName_ = fileName;
  mode_ = mode;
  Pump();

  const std::string url = baseUrl + UrlPathSegment(fileName);
  const std::string localName = SafeLocalFileName(fileName);
  const std::string tempDir = GetTempDir();
  // Packs and updates come only over https (plain http only from this machine).
  if (localName.empty() || tempDir.empty() || !UpdateAddressAllowed(url)) {
    success_ = false;
    Finish();
    return success_;
  }
  savedFile_ = tempDir + "/" + localName;

  std::string body;
  try {
    THttpRequest request;
    request.Url = url;
    request.Headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    // The whole body is collected in memory. The progress callback returns KeepGoing, which lets a
    // cancel end the transfer.
    HttpClient().Download(
        request, {}, [&](const char* data, std::size_t size) { body.append(data, size); },
        [this](std::uint64_t received, std::uint64_t total) {
          SetProgress(Percent(received, total));
          return KeepGoing();
        });
  } catch (const EHttpError&) {
    success_ = false;
    Finish();
    return success_;
  }
  // A cancel has already set success_ to false and closed the window in Label2Click, so nothing
  // more is done here.
  if (cancelled_) return false;
  if (!WriteFileAtomically(savedFile_, body)) {
    success_ = false;
    Finish();
    return success_;
  }
  body.clear();
  DownloadDone();
  Finish();
  return success_;
}

void TZJDownFormState::DownloadDone() {
  std::error_code ignored;
  const std::string updateFolder = program_.ExePath + kUpdateFolder;
  // Errors are ignored here, including the folder already existing.
  std::filesystem::create_directory(updateFolder, ignored);
  Label1.SetCaption("正在更新组件:" + fileName_ + "...");
  SetProgress(0);
  Pump();

  if (mode_.empty()) {
    try {
      ExtractZip(savedFile_, updateFolder, [this](std::uint64_t done, std::uint64_t total) {
        SetProgress(Percent(done, total));
        return KeepGoing();
      });
    } catch (const EZipError&) {
      success_ = false;
    }
    return;
  }
  // A mode other than "" or "M" does nothing and leaves success_ true.
  if (mode_ != "M") return;
  try {
    const TTemplateImportResult result = ImportTemplatePack(
        dm_, savedFile_, GetTempDir() + "/Quillo/MB", TTemplateImportMode::AddOnly, ProgramPackReaderUi());
    // Templates that could not be read are reported in a message without failing the run.
    if (!result.Unreadable.empty()) ShowMsg(result.UnreadableNotice());
  } catch (const ETemplatePackError&) {
    ShowMsg(kTemplateUpdateFailed);
    success_ = false;
    return;
  } catch (const EDatabaseError&) {
    ShowMsg(kTemplateUpdateFailed);
    success_ = false;
    return;
  }
  // An open template list shows the new rows, keeping its search and row.
  if (windows_.ReportForm) windows_.ReportForm->RefreshList();
}

}  // namespace quillo
