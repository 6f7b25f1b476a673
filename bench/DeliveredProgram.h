#pragma once
// A program folder with the delivered database files in the temporary folder
// and a data module over it, for the time of one benchmark.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/datamodule/DataM.h"
#include "core/delivered/DeliveredDatabases.h"

namespace benchsupport {

struct DeliveredProgram {
  explicit DeliveredProgram(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / ("quillo-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
    quillo::WriteDeliveredDatabases(folder.string());
    program.ExePath = folder.string() + "/";
    dm = std::make_unique<quillo::TDataModule1>(program, form, windows);
  }
  ~DeliveredProgram() {
    dm.reset();
    std::filesystem::remove_all(folder);
  }
  DeliveredProgram(const DeliveredProgram&) = delete;
  DeliveredProgram& operator=(const DeliveredProgram&) = delete;

  std::filesystem::path folder;
  quillo::TProgramState program;
  quillo::TMainFormState form;
  quillo::TWindowRefs windows;
  std::unique_ptr<quillo::TDataModule1> dm;
};

}  // namespace benchsupport
