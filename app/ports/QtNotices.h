#pragma once
// Sounds as the desktop's default sound; the sliding message window.
#include "platform/ports/NoticePorts.h"

namespace quillo {

class QtNotices : public NoticePort {
 public:
  void PlaySound(const std::string& name) override;
  void ShowSlidingMessage(const std::string& text, int seconds) override;
};

}  // namespace quillo
