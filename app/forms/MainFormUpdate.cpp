// The main window's side of the update check: the start-up timer's tick and
// the button "软件升级", on the program's update configuration.
#include "app/forms/MainFormHandlers.h"
#include "app/forms/UpdateCheck.h"
#include "core/state/UpdateConfig.h"
#include "platform/ports/Timer.h"

namespace quillo {

void TMainFormHandlers::NewUpTimerTimer() {
  newUpTimer_->SetEnabled(false);  // one shot
  TUpdateCheck(program_, DataModule(), UpdateConfig()).ShowNotice();
}

void TMainFormHandlers::UpdateBtnClick() {
  TUpdateCheck check(program_, DataModule(), UpdateConfig());
  if (OpenDownloadPage) check.OpenPage = OpenDownloadPage;
  check.UpdateBtnClick();
}

}  // namespace quillo
