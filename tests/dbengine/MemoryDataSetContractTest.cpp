// The dataset contract run over the in-memory dataset.
#include "dbengine/MemoryDataSet.h"
#include "platform/DataSetContract.h"

namespace quillo::testing {
namespace {

struct MemoryFactory {
  std::unique_ptr<TDataSet> Create() {
    auto ds = std::make_unique<TMemoryDataSet>();
    ds->SetName("Lines");
    ds->FieldDefs().Add("ID", ftInteger);
    ds->FieldDefs().Add("NAME", ftString, 20);
    return ds;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, DataSetContract, ::testing::Types<MemoryFactory>);

}  // namespace
}  // namespace quillo::testing
