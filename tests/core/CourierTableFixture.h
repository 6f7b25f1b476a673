#pragma once
// The data module's fixture with table kdgs holding three couriers, the
// second (中通快递) the default one.
#include "core/DataModuleFixture.h"

namespace quillo::datamtest {

class CourierTableTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    auto couriers = Table("kdgs");
    while (!couriers->IsEmpty()) couriers->Delete();
    couriers.reset();
    Add("kdgs", {{"KDGSName", "申通快递"}, {"KDGSHead", "ST"}, {"BZ", "N"}});
    Add("kdgs", {{"KDGSName", "中通快递"}, {"BZ", "Y"}});
    Add("kdgs", {{"KDGSName", "圆通快递"}, {"KDGSFoot", "-YT"}, {"BZ", "N"}});
  }
};

}  // namespace quillo::datamtest
