// The dataset contract run over the test array dataset.
#include "platform/DataSetContract.h"

#include "platform/ArrayDataSet.h"

namespace quillo::testing {
namespace {

struct ArrayFactory {
  std::unique_ptr<TDataSet> Create() {
    auto ds = std::make_unique<TArrayDataSet>(
        std::vector<ArrayColumn>{{"ID", ftInteger}, {"NAME", ftString, 20}});
    ds->SetName("Rows");
    return ds;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Array, DataSetContract, ::testing::Types<ArrayFactory>);

}  // namespace
}  // namespace quillo::testing
