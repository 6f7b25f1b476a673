#pragma once
// The data module's order form with a stored-order toolkit: a receiver and
// lines typed into the form, orders and lines put straight into fhm and fhd,
// and both read back as short texts. Dialogs are scripted.
#include <string>
#include <vector>

#include "DataModuleFixture.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo::datamtest {

class OrderTest : public DataModuleTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(dialogs.AllAnswered()) << (dialogs.Failures().empty() ? "unused dialogs" : dialogs.Failures()[0]);
    DataModuleTest::TearDown();
  }

  // The receiver block, the order id and the marketplace state of the form.
  void TypeOrder(const std::string& name, const std::string& id, const std::string& state,
                 const std::string& address = "杭州市文三路1号", const std::string& unit = "买家甲") {
    main.NameEdit.SetText(name);
    main.AddressEdit.SetText(address);
    main.DWEdit.SetText(unit);
    main.OrderIDEdit.SetText(id);
    main.ZTEdit.SetText(state);
  }

  // Lines of the form, numbered from 1, each of amount 10 (1 × 10).
  void TypeLines(const std::vector<std::string>& goods) {
    int xh = 0;
    for (const std::string& g : goods) {
      dm->FHDataSet.Append();
      dm->FHDataSet.FieldByName("XH").SetAsInteger(++xh);
      dm->FHDataSet.FieldByName("HWName").SetAsString(g);
      dm->FHDataSet.FieldByName("SL").SetAsFloat(1);
      dm->FHDataSet.FieldByName("DJ").SetAsFloat(10);
      dm->FHDataSet.Post();
    }
  }

  // A stored order with its lines numbered from 1.
  int32_t StoreOrder(Row head, const std::vector<std::string>& goods = {}) {
    const int32_t bh = Add("fhm", head);
    int xh = 0;
    for (const std::string& g : goods) Add("fhd", {{"BH", bh}, {"XH", ++xh}, {"HWName", g}, {"JE", 10}});
    return bh;
  }

  static std::string Filter(int32_t bh) { return "BH=" + std::to_string(bh); }

  // The fields of order bh joined by "|"; "(none)" when it is not stored.
  std::string Head(int32_t bh, const std::vector<std::string>& fields) {
    const auto rows = Rows("fhm", Filter(bh), fields);
    return rows.empty() ? "(none)" : rows[0];
  }
  std::vector<std::string> StoredLines(int32_t bh) { return Rows("fhd", Filter(bh), {"XH", "HWName"}, "XH_index"); }
  std::vector<std::string> StoredLineIds(int32_t bh) { return Rows("fhd", Filter(bh), {"ID"}, "XH_index"); }
  size_t OrderCount() { return Rows("fhm", {}, {"BH"}).size(); }

  std::vector<std::string> FormLines(const char* field1 = "XH", const char* field2 = "HWName") {
    std::vector<std::string> lines;
    TMemoryDataSet& d = dm->FHDataSet;
    for (d.First(); !d.Eof(); d.Next())
      lines.push_back(d.FieldByName(field1).AsString() + "|" + d.FieldByName(field2).AsString());
    return lines;
  }
  std::vector<std::string> FormLineIds() {
    std::vector<std::string> ids;
    for (const std::string& line : FormLines("ID", "XH")) ids.push_back(line.substr(0, line.find('|')));
    return ids;
  }

  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
};

}  // namespace quillo::datamtest
