#pragma once
// The download window ("组件下载") without a widget toolkit: it fetches one
// file from the update server with a progress bar, then unpacks it as a zip
// archive into the program's "UPTemp" folder (the updater) or, in mode "M",
// adds the new templates of a template pack to table `report`. Callers
// show it without making it modal (ShowWorkingWindow; the other windows take no
// input meanwhile, so the list that opened it cannot be closed under it and
// a second download cannot start), call DownZJandUpdate and read Success.
#include <functional>
#include <string>

#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;
struct TProgramState;
struct TWindowRefs;

inline constexpr const char* kTemplateUpdateFailed = "模板更新失败！";

// The file name as a path segment of a URL: UTF-8, every byte but
// unreserved ASCII percent-encoded ("中/通 ../x" keeps no "/" or " ").
std::string UrlPathSegment(std::string_view name);
// The file name as a name in a folder: "/", "\" and NUL become "_"; empty
// for "", "." and "..", which name no file.
std::string SafeLocalFileName(std::string_view name);

class TZJDownFormState : public TFormState {
 public:
  TZJDownFormState(TProgramState& program, TDataModule1& dm, TWindowRefs& windows);
  ~TZJDownFormState() override;

  TLabelState Label1{this, "Label1"};
  TLabelState Label2{this, "Label2"};  // "〖取消〗"

  // QProgressBar1, 0 to 100; the view follows OnProgressChange.
  int Progress() const { return progress_; }
  void SetProgress(int percent);
  std::function<void(int)> OnProgressChange;
  // Hides the window (the view sets it; the work is then over).
  std::function<void()> CloseWindow;

  // Downloads baseUrl + fileName and unpacks (mode "") or imports (mode
  // "M") it; returns Success().
  bool DownZJandUpdate(const std::string& baseUrl, const std::string& fileName, const std::string& mode);
  bool Success() const { return success_; }
  // Cancel: stops a running download or unpacking.
  void Label2Click();

  // Where the download is saved (the temp folder + "/" + the safe name).
  const std::string& SavedFile() const { return savedFile_; }

 private:
  void Pump();
  bool KeepGoing();
  void DownloadDone();
  void Finish();

  TProgramState& program_;
  TDataModule1& dm_;
  TWindowRefs& windows_;
  int progress_ = 0;
  bool success_ = false;
  bool cancelled_ = false;
  std::string fileName_, mode_, savedFile_;
};

}  // namespace quillo
