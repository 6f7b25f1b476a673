#pragma once
// Everything the running program installs behind its ports, for the life of
// this object: Qt's texts in Chinese, the Qt side of the ports with the program's windows, the
// per-user registry file, the HTTP client on libcurl (courier services) and
// the report engine's Qt services and windows. Needs a QApplication.
#include <string>
#include <vector>

#include "app/ChineseTranslations.h"
#include "app/ports/QtPorts.h"
#include "platform/ports/CurlHttpClient.h"
#include "platform/ports/Registry.h"

namespace quillo {

class TProgramServices {
 public:
  explicit TProgramServices(const std::string& registryFile = DefaultRegistryFileName());
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;

 private:
  TChineseTranslations translations_;
  TQtPorts qtPorts_;
  TFileRegistryStore registry_;
  ScopedRegistryStore registryInstalled_{registry_};
  CurlHttpClient http_;
  ScopedHttpClient httpInstalled_{http_};
};

}  // namespace quillo
