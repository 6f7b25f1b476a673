#pragma once
// Message boxes, the input dialog and the folder chooser as Qt dialogs.
#include "platform/ports/PromptPort.h"

namespace quillo {

class QtPrompts : public PromptPort {
 public:
  // Caption empty: "提示". Buttons by the low flag bits (确定, 确定/取消,
  // 是/否/取消, 是/否), icon by the next ones, default button by 0x100/0x200.
  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  // Buttons "确认(&O)" and "取消(&C)"; a masked edit shows "*" for every character.
  bool InputQuery(const std::string& caption, const std::string& prompt, bool password,
                  int maxLength, std::string& value) override;
  bool BrowseForFolder(const std::string& title, std::string& folder) override;
};

}  // namespace quillo
