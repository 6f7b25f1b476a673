#pragma once
// A program folder in a temporary folder holding the delivered database
// files, with the program-wide state, the main window's state, the window
// references, scripted prompts and the data module over them. Rows are put
// in and read back through tables of their own, beside the module's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredDatabases.h"
#include "core/schema/TableSchemas.h"
#include "platform/testing/ScriptedPrompts.h"
#include "support/TempFolder.h"

namespace quillo::datamtest {

using Row = std::map<std::string, Variant>;

class DataModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Delivered()) {
      Delivered() = std::make_unique<testing::TempFolder>();
      WriteDeliveredDatabases(Delivered()->str());
    }
  }

  void SetUp() override {
    for (const DatabaseFileSchema& file : DeliveredDatabaseFiles())
      std::filesystem::copy_file(*Delivered() / file.fileName, folder_ / file.fileName);
    program.ExePath = folder_.str() + "/";
    dm = std::make_unique<TDataModule1>(program, main, windows);
  }

  void TearDown() override {
    dm.reset();
    EXPECT_TRUE(prompts.AllAnswered()) << (prompts.Failures().empty() ? "unused prompts" : prompts.Failures()[0]);
  }

  std::string Path(const std::string& name) const { return folder_ / name; }

  // A table of the program's database, opened beside the module's tables.
  std::unique_ptr<TKelpTable> Table(const std::string& name, const std::string& filter = {},
                                    const std::string& index = {}) const {
    auto t = std::make_unique<TKelpTable>();
    t->SetDatabaseName(dm->DatabasePath());
    t->SetPassword(FixedDatabasePassword());
    t->SetTableName(name);
    t->SetIndexName(index);
    if (!filter.empty()) {
      t->SetFilter(filter);
      t->SetFiltered(true);
    }
    t->Open();
    t->First();  // a filtered open shows its first record only once moved
    return t;
  }

  // Appends a row; returns its key (the AutoInc first field), 0 for tables without one.
  int32_t Add(const std::string& table, const Row& values) const {
    auto t = Table(table);
    t->Append();
    for (const auto& [name, value] : values) t->FieldByName(name).SetValue(value);
    t->Post();
    TField& first = t->Fields()[0];
    return first.DataType() == ftAutoInc ? first.AsInteger() : 0;
  }

  // The rows of a table (filtered), each as the listed fields' texts joined by "|".
  std::vector<std::string> Rows(const std::string& table, const std::string& filter,
                                const std::vector<std::string>& fields, const std::string& index = {}) const {
    auto t = Table(table, filter, index);
    std::vector<std::string> rows;
    for (t->First(); !t->Eof(); t->Next()) {
      std::string row;
      for (const std::string& f : fields) row += (row.empty() ? "" : "|") + t->FieldByName(f).AsString();
      rows.push_back(row);
    }
    return rows;
  }

  static std::unique_ptr<testing::TempFolder>& Delivered() {
    static std::unique_ptr<testing::TempFolder> folder;
    return folder;
  }

  testing::TempFolder folder_;
  ScriptedPrompts prompts;
  ScopedPromptPort port{prompts};
  TProgramState program;
  TMainFormState main;
  TWindowRefs windows;
  std::unique_ptr<TDataModule1> dm;
};

}  // namespace quillo::datamtest
