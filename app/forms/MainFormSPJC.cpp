// The settings page's 商品简称设置.
#include "app/forms/MainFormHandlers.h"
#include "core/windows/base_spjc.h"

namespace quillo {

void TMainFormHandlers::SPJCBtnClick() { ShowBaseSpjcForm(DataModule()); }

}  // namespace quillo
