#pragma once
// The data module over a temporary program folder with the collection engine
// installed, a clipboard and a progress window of the tests' own, and rule
// tables holding only the rules a test writes.
#include <memory>
#include <string>

#include "core/DataModuleFixture.h"
#include "integration/collection/CollectionEngine.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/ProgressPort.h"

namespace quillo::collecttest {

class CollectionTest : public datamtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Table("Regm")->EmptyTable();
    Table("Regd")->EmptyTable();
    engine = std::make_unique<TCollectionEngine>(*dm);
  }

  void TearDown() override {
    engine.reset();
    DataModuleTest::TearDown();
  }

  void AddSet(int bh, int id, const char* lei, const char* name, const char* url) {
    Add("Regm", {{"BH", bh}, {"ID", id}, {"PageLei", lei}, {"PageName", name}, {"PageUrl", url},
                 {"PageTjStr1", ""}, {"PageTjStr2", ""}, {"PageTjLei", "X"}});
  }

  // Steps are numbered on in the order added.
  void AddStep(int id, const char* option, const char* pattern, const char* code, const char* rep,
               const char* labels, const char* varNew) {
    Add("Regd", {{"ID", id}, {"BH", id * 1000 + ++steps_}, {"RegExpOption", option}, {"RegExpStr", pattern},
                 {"RegExpRun", code}, {"RepStr", rep}, {"ResultName", labels}, {"VarNew", varNew}});
  }

  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> clipboardPort{clipboard};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
  std::unique_ptr<TCollectionEngine> engine;

 private:
  int steps_ = 0;
};

}  // namespace quillo::collecttest
