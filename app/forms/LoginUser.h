#pragma once
// TLoginUserForm: the program users (table UserList through the data
// module's UserListQ) and the two switches of table machine through the
// window's own MachineQ. Leaving with "退出" takes the operator's
// delete-order password and, when a switch was changed, the delete-order
// protection for the rest of the run; the close box posts nothing.
#include <memory>
#include <vector>

#include "core/state/LoginUserFormState.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBControlLink.h"
#include "platform/data/DataSource.h"

namespace quillo {

class TDataModule1;

class TLoginUserForm : public TLoginUserFormState {
 public:
  // The window reference is set while the window exists.
  explicit TLoginUserForm(TDataModule1& dm);
  ~TLoginUserForm() override;

  TKelpTable MachineQ;   // machine, index "ID"
  TDataSource DSMachine;

  void FormShow() override;
  void FormClose() override;
  void DBNavPlus1BeforeAction(TNavigateBtn button);
  void CloseBtnClick();

 private:
  TDataModule1& dm_;
  bool noUserYet_ = false;  // the table had no user when the window showed
  std::vector<std::unique_ptr<TDBControlLink>> links_;
};

// Opens the users window modally and frees it (the main window's "用户管理").
void ShowLoginUserForm(TDataModule1& dm);

}  // namespace quillo
