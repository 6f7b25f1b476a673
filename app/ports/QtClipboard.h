#pragma once
// The desktop's clipboard, as text.
#include "platform/ports/ClipboardPort.h"

namespace quillo {

class QtClipboard : public ClipboardPort {
 public:
  std::string AsText() override;
  void SetAsText(const std::string& text) override;
  void Clear() override;
};

}  // namespace quillo
