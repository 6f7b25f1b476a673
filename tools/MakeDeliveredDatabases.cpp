// Build-time tool: writes "regulation.tdb", "KDDGZ.tdb" and "empty.tdb" into
// the folder given as its first argument, with the collection rules of the
// rule folder given as its second and the templates of the template folder
// given as its third. Faulty rule files fail it with every problem listed as
// "file:line: reason"; a template the report engine cannot read fails it too.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/delivered/DeliveredDatabases.h"
#include "core/delivered/DeliveredRows.h"
#include "core/rules/RuleLabels.h"
#include "core/rules/RuleLint.h"
#include "platform/files/AtomicFileWrite.h"
#include "report/TemplateFormat.h"

namespace {

void CheckTemplates(const std::string& folder) {
  for (const quillo::DeliveredTemplate& t : quillo::DeliveredTemplates()) {
    const std::string path = (std::filesystem::path(folder) / t.file).string();
    std::string bytes;
    if (!quillo::ReadWholeFile(path, bytes)) throw std::runtime_error("Cannot read template " + path);
    try {
      quillo::ReadTemplate(bytes);
    } catch (const std::exception& e) {
      throw std::runtime_error(path + ": " + e.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <folder> <rule folder> <template folder>\n", argv[0]);
    return 2;
  }
  try {
    CheckTemplates(argv[3]);
    quillo::WriteDeliveredDatabases(argv[1], quillo::LoadRuleFolder(argv[2], quillo::DeliveredLintHooks()), argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
