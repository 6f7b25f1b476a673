#pragma once
// TSHelpForm ("订单综合管理操作说明"): the order list's help, static texts
// only: a header with the keys, the colour legend of the order grid and six
// headings with their paragraphs ("\r\n" breaks a paragraph's lines).
#include "platform/controls/Color.h"
#include "platform/controls/FormState.h"

namespace quillo {

inline constexpr const char* kSHelpCaption = "订单综合管理操作说明";
inline constexpr int kSHelpWidth = 768;
inline constexpr int kSHelpHeight = 487;

struct TLegendEntry {
  TColor Colour;
  const char* Caption;
};

inline constexpr const char* kHelpLegendTitle = "表格中颜色表示：";
extern const TLegendEntry kHelpLegend[7];

struct THelpSection {
  const char* Heading;
  const char* Paragraph;
};
extern const THelpSection kHelpSections[6];

class TSHelpFormState : public TFormState {
 public:
  TSHelpFormState();

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState KeysLabel{this, "KeysLabel"};
  TButtonState CloseBtn{this, "CloseBtn"};
};

}  // namespace quillo
