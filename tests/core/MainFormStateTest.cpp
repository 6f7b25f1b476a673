// The main window's state holds every control the data module reads or
// writes, under its widget name and of its kind; the main window's offscreen
// test checks the same names against the widgets.
#include <algorithm>

#include "DataModuleFixture.h"

namespace quillo::datamtest {
namespace {

// The expected list pairs each name with its control kind. Only presence and kind are checked, so
// the state may hold further controls.
TEST_F(DataModuleTest, MainWindowStateHasEveryControlTheModuleTouches) {
  using K = TControlKind;
  std::vector<std::pair<std::string, K>> expected;
  for (const char* edit :
       {"NameEdit", "DWEdit", "AddressEdit", "PhoneEdit", "MobileEdit", "CodeEdit", "MDDEdit", "WeightEdit",
        "JSEdit", "TJEdit", "BJFEdit", "YFEdit", "KDDHEdit", "YFJEAEdit", "YFJEBEdit", "OrderIDEdit",
        "DASOURCEEdit", "WEBUSEREdit", "BZCOLOREdit", "KFNAMEEdit", "SendTypeEdit", "ALLYHJEEdit", "FKDateEdit",
        "ZTEdit", "JEEdit", "CNameEdit", "CDWEdit", "CAddressEdit", "CSFDEdit", "CPhoneEdit", "CMobileEdit",
        "CCodeEdit", "CMarkEdit", "PostCodeEdit", "NJDWEdit", "XQFilteEdit", "ZTOSendEdit"})
    expected.emplace_back(edit, K::Edit);
  for (const char* memo : {"CustMemo", "SPNameMemo", "OrderMemoEdit", "CGGMemo"}) expected.emplace_back(memo, K::Memo);
  for (const char* box : {"FKBox", "RepBox", "KDDCBox", "PostNameBox"}) expected.emplace_back(box, K::ComboBox);
  for (int i = 1; i <= 13; ++i) expected.emplace_back("IECCB" + std::to_string(i), K::CheckBox);
  expected.emplace_back("OrderDate", K::DateTimePicker);
  expected.emplace_back("JJDate", K::DateTimePicker);
  expected.emplace_back("DBGridEh1", K::DBGrid);
  expected.emplace_back("DefPostLab", K::Label);

  const std::vector<std::string> names = main.ControlNames();
  for (const auto& [name, kind] : expected) {
    SCOPED_TRACE(name);
    // ASSERT ends the test at the first missing name, before FindControl's result is dereferenced.
    ASSERT_NE(std::find(names.begin(), names.end(), name), names.end());
    EXPECT_EQ(main.FindControl(name)->Kind(), kind);
  }
  EXPECT_EQ(main.ClassName(), "TMainForm");
  // KDDCBox lets text be typed freely, while FKBox only takes one of its four listed items.
  EXPECT_EQ(main.KDDCBox.Style(), TComboBoxStyle::DropDown);
  EXPECT_EQ(main.FKBox.Style(), TComboBoxStyle::DropDownList);
  EXPECT_EQ(main.FKBox.Items(), (std::vector<std::string>{"现付", "月结", "到付", "其它"}));
  // OrderDate carries date and time, JJDate a date only.
  EXPECT_EQ(main.OrderDate.PickerKind(), TDateTimeKind::DateTime);
  EXPECT_EQ(main.JJDate.PickerKind(), TDateTimeKind::Date);
  // ZTEdit stays in the state though hidden, so code can still set and read its text.
  EXPECT_FALSE(main.ZTEdit.Visible());
  EXPECT_EQ(main.NJDWEdit.Text(), "件");
  // The grid reaches the form's line data set through DSFH, so rows appended to FHDataSet are the
  // ones DBGridEh1 shows.
  EXPECT_EQ(main.DBGridEh1.DataSource(), &dm->DSFH);
  EXPECT_EQ(dm->DSFH.DataSet(), &dm->FHDataSet);
}

}  // namespace
}  // namespace quillo::datamtest
