#pragma once
// The system clipboard as text. Without an installed port the program uses a
// clipboard of its own in memory, which is also the fake tests install.
#include <string>

#include "platform/ports/PortSlot.h"

namespace quillo {

class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  // The clipboard's text; empty when it holds none.
  virtual std::string AsText() = 0;
  // Replaces whatever the clipboard holds.
  virtual void SetAsText(const std::string& text) = 0;
  virtual void Clear() = 0;
};

class TMemoryClipboard : public ClipboardPort {
 public:
  std::string AsText() override { return text_; }
  void SetAsText(const std::string& text) override { text_ = text; }
  void Clear() override { text_.clear(); }

 private:
  std::string text_;
};

// The installed clipboard, else the program's own one.
ClipboardPort& Clipboard();

}  // namespace quillo
