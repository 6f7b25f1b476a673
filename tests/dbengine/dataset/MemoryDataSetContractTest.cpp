// The dataset contract run over the in-memory dataset.
#include "dbengine/dataset/MemoryDataSet.h"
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

// The same kept in ID order: the contract's records are appended with rising
// IDs, so the order is the same, but posts, inserts and Locate on ID go
// through the index.
struct IndexedMemoryFactory {
  std::unique_ptr<TDataSet> Create() {
    auto ds = MemoryFactory().Create();
    static_cast<TMemoryDataSet&>(*ds).SetIndexFieldNames("ID");
    return ds;
  }
};

using MemoryFactories = ::testing::Types<MemoryFactory, IndexedMemoryFactory>;
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, DataSetContract, MemoryFactories);

}  // namespace
}  // namespace quillo::testing
