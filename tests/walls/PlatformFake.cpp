// Compiled as integration, a layer the program links: the ports' scripted
// fakes are in platform_testing, which only tests and benchmarks link, so
// their headers are not found.
#include "platform/ports/PromptPort.h"
#include "platform/testing/ScriptedPrompts.h"
