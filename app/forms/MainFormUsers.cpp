// The main window's buttons of the users window ("用户管理") and the
// marketplace accounts window ("用户设置").
#include "app/forms/LoginUser.h"
#include "app/forms/MainFormHandlers.h"
#include "app/forms/UserSet.h"
#include "core/datamodule/DataM.h"

namespace quillo {

void TMainFormHandlers::UserBtnClick() { ShowLoginUserForm(DataModule()); }

void TMainFormHandlers::SetBitBtnClick() {
  ShowUserSetForm(DataModule());
  // The accounts the automatic login offers, as they are now.
  std::vector<std::string> accounts;
  DataModule().GetUserList(accounts, 0);
  form_.AutoWebBox.SetItems(std::move(accounts));
  form_.AutoWebBox.SetItemIndex(form_.AutoWebBox.Items().empty() ? -1 : 0);
}

}  // namespace quillo
