#pragma once
// Notices that expect no answer: the scan sounds and the sliding message of
// the update check. Without an installed port they are dropped, so headless
// runs stay quiet; RecordingNotices keeps them for tests.
#include <string>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

class NoticePort {
 public:
  virtual ~NoticePort() = default;
  // A named sound ("OKWAV", "NOWAV"); the program carries none, so the
  // desktop's default sound plays.
  virtual void PlaySound(const std::string& name) = 0;
  // A small message sliding in at the corner of the screen for the given
  // seconds; it never takes the focus.
  virtual void ShowSlidingMessage(const std::string& text, int seconds) = 0;
};

void PlaySound(const std::string& name);
void ShowSlidingMessage(const std::string& text, int seconds);

class RecordingNotices : public NoticePort {
 public:
  struct Sliding {
    std::string text;
    int seconds = 0;
  };
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
  void ShowSlidingMessage(const std::string& text, int seconds) override {
    slidings.push_back({text, seconds});
  }
  std::vector<std::string> sounds;
  std::vector<Sliding> slidings;
};

}  // namespace quillo
