#include "app/PortSelfCheck.h"

#include <stdexcept>
#include <utility>

#include "platform/ClipboardPort.h"
#include "platform/DialogPort.h"
#include "platform/FileDialogPort.h"
#include "platform/HttpPort.h"
#include "platform/ModelessPort.h"
#include "platform/NoticePorts.h"
#include "platform/Printers.h"
#include "platform/ProgressPort.h"
#include "platform/PromptPort.h"
#include "platform/Registry.h"
#include "platform/Timer.h"
#include "report/PrintPorts.h"
#include "report/TextMeasurer.h"

namespace quillo {
namespace {

template <class Port>
bool Installed() {
  return InstalledPort<Port>() != nullptr;
}

// The prompt port keeps its own slot; asking it is the only way to look.
bool PromptsInstalled() {
  try {
    Prompts();
    return true;
  } catch (const std::logic_error&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> MissingProgramPorts() {
  const std::pair<const char*, bool> ports[] = {
      {"prompts", PromptsInstalled()},
      {"modal windows", Installed<DialogPort>()},
      {"file dialogs", Installed<FileDialogPort>()},
      {"clipboard", Installed<ClipboardPort>()},
      {"notices", Installed<NoticePort>()},
      {"printers", Installed<PrinterPort>()},
      {"progress window", Installed<ProgressPort>()},
      {"modeless windows", Installed<ModelessPort>()},
      {"timers", TimersRunOnTheirOwn()},
      {"registry store", Installed<RegistryStore>()},
      {"HTTP client", Installed<IHttpClient>()},
      {"text measurer", Installed<TTextMeasurer>()},
      {"print target", Installed<TPrintTargetPort>()},
      {"print dialog", Installed<TPrintDialogPort>()},
      {"preview", Installed<TPreviewPort>()},
      {"designer", Installed<TDesignerPort>()},
  };
  std::vector<std::string> missing;
  for (const auto& [name, installed] : ports) {
    if (!installed) missing.emplace_back(name);
  }
  return missing;
}

}  // namespace quillo
