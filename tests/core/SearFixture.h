#pragma once
// The order list over a program folder with the delivered database: orders
// put straight into fhm, the clock fixed at a known day, dialogs scripted.
#include <memory>
#include <string>
#include <vector>

#include "OrderFixture.h"
#include "core/orderlist/SearFormState.h"
#include "platform/text/DateTime.h"

namespace quillo::datamtest {

class SearTest : public OrderTest {
 protected:
  // Saturday 12 December 2026, 10:00.
  static TDateTime Today() { return EncodeDate(2026, 12, 12); }

  void SetUp() override {
    OrderTest::SetUp();
    SetClock([] { return Today() + EncodeTime(10, 0, 0, 0); });
  }
  void TearDown() override {
    sear.reset();
    SetClock({});
    OrderTest::TearDown();
  }

  // An order collected today (SJJDate) unless the row says otherwise.
  int32_t AddOrder(Row row) {
    if (!row.count("SJJDate")) row["SJJDate"] = Variant::FromDateTime(Today());
    return Add("fhm", row);
  }

  TSearFormState& Open() {
    sear = std::make_unique<TSearFormState>(*dm);
    return *sear;
  }
  TSearFormState& OpenAndShow() {
    Open().FormShow();
    return *sear;
  }

  // The listed orders' field, in list order, joined by ",".
  std::string Listed(const char* field = "BH") {
    std::string text;
    TKelpTable& q = sear->FHMQ;
    if (!q.Active()) return "(closed)";
    for (q.First(); !q.Eof(); q.Next()) text += (text.empty() ? "" : ",") + q.FieldByName(field).AsString();
    return text;
  }
  std::string Ticked() { return Rows("fhm", "SEL", {"BH"}).empty() ? "" : Join(Rows("fhm", "SEL", {"BH"})); }
  static std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ",") + p;
    return text;
  }
  void Tick(const std::vector<int32_t>& bhs) {
    for (int32_t bh : bhs) {
      auto t = Table("fhm", "BH=" + std::to_string(bh));
      t->Edit();
      t->FieldByName("SEL").SetAsBoolean(true);
      t->Post();
    }
  }

  std::unique_ptr<TSearFormState> sear;
};

}  // namespace quillo::datamtest
