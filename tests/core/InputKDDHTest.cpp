// The first-waybill-number window's state: prefix and suffix from the
// courier table, the "load latest" box, the key filter, OK's checks and the
// EMS rule, and the courier table link.
#include "DataModuleFixture.h"
#include "core/windows/InputKDDH.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo::datamtest {
namespace {

// Makes EMS the current courier, stores a prefix and suffix padded with spaces in its courier row,
// and builds the window; tests call FormShow themselves.
class InputKDDHTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    program.CurKDGS = "EMS";
    auto kdgs = Table("kdgs", "KDGSName='EMS'");
    kdgs->Edit();
    kdgs->FieldByName("KDGSHead").SetAsString(" ea ");
    kdgs->FieldByName("KDGSFoot").SetAsString("cn ");
    kdgs->Post();
    form = std::make_unique<TInputKDDHFormState>(*dm);
  }
  TIniFile Settings() { return TIniFile(Path("QuilloSet.ini")); }
  std::unique_ptr<TInputKDDHFormState> form;
};

TEST_F(InputKDDHTest, ShowTakesPrefixAndSuffixOfTheCourierAndNoneForAnUnknownOne) {
  // Show trims the stored " ea " to "ea" and "cn " to "cn", and closes the courier query
  // afterwards.
  form->FormShow();
  EXPECT_EQ(form->KDGSLab.Caption(), "EMS");
  EXPECT_EQ(form->HeadEdit.Text(), "ea");
  EXPECT_EQ(form->FootEdit.Text(), "cn");
  EXPECT_EQ(form->SKDDHEdit.Text(), "");
  EXPECT_FALSE(form->KDGSQ.Active());

  program.CurKDGS = "无此' OR KDGSName<>'";  // a courier name from a downloaded pack stays one value
  TInputKDDHFormState other(*dm);
  other.FormShow();
  EXPECT_EQ(other.HeadEdit.Text(), "");
  EXPECT_EQ(other.FootEdit.Text(), "");
}

// OK trims the number and stores prefix, number and suffix in the program globals; with a prefix,
// the upper-cased whole number must pass the EMS rule, e.g. ea + 123456789 + cn is accepted.
TEST_F(InputKDDHTest, EmsNumbersAreCheckedUpperCasedWhenThereIsAPrefix) {
  form->FormShow();
  form->SKDDHEdit.SetText(" 123456789 ");
  form->Click("OKBtn");
  EXPECT_TRUE(form->Accepted());
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_EQ(program.KDDHHead + "|" + program.KDDHStart + "|" + program.KDDHFoot, "ea|123456789|cn");

  TInputKDDHFormState oneLetter(*dm);
  oneLetter.FormShow();
  oneLetter.FootEdit.SetText("C");
  oneLetter.SKDDHEdit.SetText("12345678");  // EA12345678C matches the pattern, but the suffix is one letter
  std::string focused;
  oneLetter.OnFocus = [&](const std::string& c) { focused = c; };
  prompts.ExpectMessage("不是有效的EMS快递单号:EA12345678C,且单号后缀为两个英文字符");
  oneLetter.Click("OKBtn");
  EXPECT_FALSE(oneLetter.Accepted());
  EXPECT_EQ(oneLetter.ModalResult(), mrNone);
  EXPECT_EQ(focused, "SKDDHEdit");
  EXPECT_EQ(program.KDDHFoot, "C");  // the globals keep what OK had set

  // With the prefix cleared the EMS check is not applied, so even a one-digit number is accepted.
  TInputKDDHFormState noPrefix(*dm);
  noPrefix.FormShow();
  noPrefix.HeadEdit.SetText("");
  noPrefix.SKDDHEdit.SetText("1");
  noPrefix.Click("OKBtn");
  EXPECT_TRUE(noPrefix.Accepted());

  // A number of only spaces counts as empty and is refused after a prompt.
  TInputKDDHFormState empty(*dm);
  prompts.ExpectMessage("请输入快递单起始号");
  empty.SKDDHEdit.SetText("  ");
  empty.Click("OKBtn");
  EXPECT_FALSE(empty.Accepted());
}

TEST_F(InputKDDHTest, LoadLatestFillsTheLastNumberAsksBeforeAcceptingAndIsKeptOnClose) {
  // With the setting on, show checks the box and fills the last number saved for the courier in
  // KDDHSET.ini; OK then asks first, and Cancel leaves the window unaccepted.
  TIniFile(Path("KDDHSET.ini")).WriteString("EMS", "LAST", "555555555");
  Settings().WriteBool("PCCB", "DefLoadNewKDDDH", true);
  form->FormShow();
  EXPECT_TRUE(form->CBLoadDH.Checked());
  EXPECT_EQ(form->SKDDHEdit.Text(), "555555555");
  prompts.ExpectMessage("请检查放入的【EMS】首张单号是否为【555555555】,按确定打印，取消返回修改单号", IDCANCEL);
  form->Click("OKBtn");
  EXPECT_FALSE(form->Accepted());
  prompts.ExpectMessage("", IDOK);
  form->Click("OKBtn");
  EXPECT_TRUE(form->Accepted());

  // Unchecking clears the number, and closing writes the box state back to the settings.
  form->CBLoadDH.SetChecked(false);
  form->Click("CBLoadDH");
  EXPECT_EQ(form->SKDDHEdit.Text(), "");
  form->FormClose();
  EXPECT_FALSE(Settings().ReadBool("PCCB", "DefLoadNewKDDDH", true));
}

TEST_F(InputKDDHTest, KeysEnterAndTheNumberRule) {
  // Digits, plus, minus, dot and backspace pass; any other key returns false and shows the hint
  // label.
  for (char32_t key : {U'0', U'9', U'+', U'-', U'.', U'\b'}) EXPECT_TRUE(form->SKDDHEditKeyPress(key));
  EXPECT_FALSE(form->DigitsLab.Visible());
  for (char32_t key : {U'a', U'E', U' ', U'中', U'/'}) EXPECT_FALSE(form->SKDDHEditKeyPress(key));
  // A dropped key is not dropped silently.
  EXPECT_TRUE(form->DigitsLab.Visible());
  EXPECT_EQ(form->DigitsLab.Caption(), "快递单起始号只能输入数字，单号中的字母请填入运单号前缀或后缀");
  form->SKDDHEdit.SetText("123");
  form->HeadEdit.SetText("");
  // Enter is consumed and, with a number and no prefix, accepts the window as OK does.
  EXPECT_FALSE(form->SKDDHEditKeyPress(U'\r'));
  EXPECT_TRUE(form->Accepted());

  struct Case {
    const char* courier;
    const char* number;
    bool valid;
  };
  // ChkYDH applies the EMS pattern only to EMS: EA + nine digits + CN passes, eight digits or a
  // one-letter suffix fails, and other couriers take any text.
  for (const Case& c : std::vector<Case>{{"EMS", "EA123456789CN", true},
                                         {"EMS", "EA12345678CN", false},
                                         {"EMS", "EA123456789C", false},
                                         {"顺丰", "anything", true}})
    EXPECT_EQ(TInputKDDHFormState::ChkYDH(c.courier, c.number), c.valid) << c.number;
}

TEST_F(InputKDDHTest, DefineOpensTheCourierTableOnTheCourierThenTakesItsEdits) {
  // Label2 opens the courier table window positioned on the current courier; an edit made there is
  // read back into the prefix, and the table window is gone afterwards.
  form->FormShow();
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  std::string current;
  dialogs.Expect("Tbase_kdgsForm", {[&](TFormState&) {
                   current = dm->KDGSQ.FieldByName("KDGSName").AsString();
                   dm->KDGSQ.Edit();
                   dm->KDGSQ.FieldByName("KDGSHead").SetAsString("EB");
                   dm->KDGSQ.Post();
                 }});
  form->Click("Label2");
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(current, "EMS");
  EXPECT_EQ(form->HeadEdit.Text(), "EB");
  EXPECT_EQ(windows.base_kdgsForm, nullptr);
}

}  // namespace
}  // namespace quillo::datamtest
