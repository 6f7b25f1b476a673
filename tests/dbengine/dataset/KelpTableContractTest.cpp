// The dataset contract run over a table of a database file.
#include "platform/DataSetContract.h"

#include "dbengine/dataset/KelpTableTestFiles.h"

namespace quillo::testing {
namespace {

struct KelpTableFactory {
  TempFolder dir;
  std::unique_ptr<TDataSet> Create() {
    std::string file = CreateDatabaseWith(dir, {{"Rows", {{"ID", ftInteger, 0, 0}, {"NAME", ftString, 20, 0}}, {}}});
    return MakeTable(file, "Rows", "Rows");
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(KelpTable, DataSetContract, ::testing::Types<KelpTableFactory>);

}  // namespace
}  // namespace quillo::testing
