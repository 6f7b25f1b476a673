#include "core/state/ProgramNavigator.h"

namespace quillo {

void SetUpProgramNavigator(TDBNavPlus& nav, TDataSource* source, const std::vector<TNavigateBtn>& visible) {
  // As a window's stored layout builds it: the margin brings the captions to the buttons.
  nav.BeginLoading();
  nav.SetCaptions({"首单", "前单", "后单", "末单", "增加", "删除", "编辑", "保存", "取消", "刷新"});
  nav.SetLayout(TButtonLayout::GlyphLeft);
  nav.SetSpacing(6);
  nav.SetMargin(-1);
  nav.EndLoading();
  nav.ConfirmDelete = false;
  nav.SetVisibleButtons(visible);
  nav.SetDataSource(source);
}

}  // namespace quillo
