#pragma once
// Windows shown while their opener works on (the download window): built
// from the dialog port's registered windows, bound to their form, shown
// application-modal without a nested event loop, so no other window of
// the program takes input (nothing can close the opener or start a second
// download) while the events the opener runs keep this one painting and
// clickable.
#include "platform/ports/ModelessPort.h"

namespace quillo {

class QtDialogs;

class QtModeless : public ModelessPort {
 public:
  explicit QtModeless(QtDialogs& dialogs) : dialogs_(dialogs) {}
  std::unique_ptr<TShownWindow> Show(TFormState& form) override;

 private:
  QtDialogs& dialogs_;
};

}  // namespace quillo
