/*
 * Builds the start-up self-check's list by asking each port whether something is installed. Most
 * ports are tested through InstalledPort's null check, the prompt port by calling Prompts(), and
 * timers through TimersRunOnTheirOwn. Every check runs on each call, and the names that fail come
 * back in the table's order.
 */
#include "app/PortSelfCheck.h"

#include <stdexcept>
#include <utility>

#include "platform/ports/ClipboardPort.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/ports/HttpPort.h"
#include "platform/ports/ModelessPort.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/Printers.h"
#include "platform/ports/ProgressPort.h"
#include "platform/ports/PromptPort.h"
#include "platform/ports/Registry.h"
#include "platform/ports/Timer.h"
#include "report/PrintPorts.h"
#include "report/TextMeasurer.h"

namespace quillo {
namespace {

template <class Port>
bool Installed() {
  // True when InstalledPort returns a non-null pointer for this port type.
  return InstalledPort<Port>() != nullptr;
}

// The prompt port keeps its own slot; asking it is the only way to look.
bool PromptsInstalled() {
  // Only std::logic_error means "not installed"; any other exception leaves MissingProgramPorts.
  try {
    Prompts();
    return true;
  } catch (const std::logic_error&) {
    return false;
  }
}

}  // namespace

std::vector<std::string> MissingProgramPorts() {
  // All checks run while the array is built, before any name is collected, so the array's order
  // fixes the result's order: with only the HTTP client and preview missing, the result is {"HTTP
  // client", "preview"}.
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
