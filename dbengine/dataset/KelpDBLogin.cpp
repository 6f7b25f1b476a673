/*
 * Keeps the single installed login prompt in a function-local static, which the two functions
 * below set and read.
 */
#include "dbengine/dataset/KelpDBLogin.h"

namespace quillo {
namespace {

TKelpLoginPrompt& Prompt() {
  static TKelpLoginPrompt prompt;
  return prompt;
}

}  // namespace

void SetKelpLoginPrompt(TKelpLoginPrompt prompt) { Prompt() = std::move(prompt); }
const TKelpLoginPrompt& KelpLoginPrompt() { return Prompt(); }

}  // namespace quillo
