/*
 * Builds the accounts window over the data module's DSUSER and USERQ: a grid, three controls bound
 * to USERNAME, PWD and LOGINWEB, and a navigator limited to insert, delete, post and cancel.
 * FormShow opens table logintable, and FormClose drops an unposted edit before closing.
 * SETPWDBtnClick writes the scrambled password into the disabled PWD edit, so the row still has to
 * be posted.
 */
#include "app/forms/UserSet.h"

#include "core/datamodule/DataM.h"
#include "core/state/MarketSites.h"
#include "core/state/ProgramNavigator.h"
#include "core/text/qmvfun.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/TextCodec.h"

namespace quillo {

TUserSetForm::TUserSetForm(TDataModule1& dm) : TFormState("TUserSetForm"), dm_(dm) {
  SetCaption("用户设置");
  SETPWDBtn.SetCaption("设置密码");
  CloseBtn.SetCaption("退出");
  // The password edit is masked and disabled, so PWD changes only through SETPWDBtnClick.
  DBEdit2.PasswordChar = '*';
  DBEdit2.SetEnabled(false);
  std::vector<std::string> sites;
  for (const char* site : kLoginSites) sites.emplace_back(site);
  DBComboBox1.SetItems(std::move(sites));
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    layout.AddColumn("USERNAME", "网店登陆用户名", 140);
    TGridColumn& pwd = layout.AddColumn("PWD", "网店登陆密码", 100);
    pwd.MaskText = "****";
    pwd.ReadOnly = true;
    layout.AddColumn("LOGINWEB", "登陆网站名称", 180).ReadOnly = true;
  });
  DBGridEh1.SetDataSource(&dm_.DSUSER);
  SetUpProgramNavigator(DBNavPlus1, &dm_.DSUSER, {nbInsert, nbDelete, nbPost, nbCancel});
  DBNavPlus1.BeforeAction = [this](TNavigateBtn b) { DBNavPlus1BeforeAction(b); };
  const std::pair<TControlState*, const char*> fields[] = {
      {&DBEdit1, "USERNAME"}, {&DBEdit2, "PWD"}, {&DBComboBox1, "LOGINWEB"}};
  // Each link binds a control to its field of DSUSER; the destructor clears them.
  for (auto [control, field] : fields)
    links_.push_back(std::make_unique<TDBControlLink>(*control, &dm_.DSUSER, field));
  SetOnClick("SETPWDBtn", [this] { SETPWDBtnClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  dm_.Windows().UserSetForm = this;
}

TUserSetForm::~TUserSetForm() {
  // The reference is cleared only when it still points at this window.
  if (dm_.Windows().UserSetForm == this) dm_.Windows().UserSetForm = nullptr;
  links_.clear();
}

void TUserSetForm::FormShow() { dm_.OpenTable(dm_.USERQ, dm_.DatabasePath(), "logintable", "", "ID", false); }

void TUserSetForm::FormClose() {
  // An unposted insert or edit is cancelled rather than saved when the window closes.
  if (dm_.USERQ.State() == dsEdit || dm_.USERQ.State() == dsInsert) dm_.USERQ.Cancel();
  dm_.USERQ.Close();
}

void TUserSetForm::DBNavPlus1BeforeAction(TNavigateBtn) {
  // 增加 puts the focus into the user-name edit; the view does that.
}

void TUserSetForm::SETPWDBtnClick() {
  std::string password;
  if (!InputText("输入", "请输入当前用户登陆密码", true, password)) return;
  // The scrambled text of a longer one would be cut in PWD and never
  // unscramble again.
  if (Utf8ToGbk(password).size() > kMaxAccountPasswordBytes) {
    ShowMsg("密码过长");
    return;
  }
  TDataSet& accounts = dm_.USERQ;
  if (!accounts.Active()) return;
  // A browsing row is put into edit mode first; the edit's link then carries the scrambled text to
  // PWD.
  if (accounts.State() != dsEdit && accounts.State() != dsInsert) accounts.Edit();
  DBEdit2.SetText(EncryptText(password, kCourierAccountKey));
}

void ShowUserSetForm(TDataModule1& dm) {
  TUserSetForm form(dm);
  ShowModal(form);
}

}  // namespace quillo
