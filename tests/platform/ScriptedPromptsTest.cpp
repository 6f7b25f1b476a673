/*
 * Checks that prompts reach the innermost installed ScriptedPrompts. A prompt nobody expected, or
 * one of the wrong kind, raises UnexpectedPrompt and is recorded, and Prompts() raises a logic
 * error when no port is installed.
 */
#include <gtest/gtest.h>

#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

TEST(ScriptedPrompts, AnUnexpectedPromptRaisesAndIsRemembered) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  EXPECT_THROW(Prompts().MessageBox("surprise", "提示", MB_OK), UnexpectedPrompt);

  prompts.ExpectInput("typed");
  EXPECT_THROW(Prompts().MessageBox("wrong kind", "提示", MB_OK), UnexpectedPrompt);

  ScriptedPrompts strict;
  ScopedPromptPort inner(strict);
  strict.ExpectMessage("请输入起始号");
  // The inner port answers now, so strict records this failure and prompts keeps its two.
  EXPECT_THROW(Prompts().MessageBox("设置成功", "提示", MB_OK), UnexpectedPrompt);

  EXPECT_EQ(prompts.Failures().size(), 2u);
  EXPECT_FALSE(prompts.AllAnswered());
  EXPECT_FALSE(strict.AllAnswered());
}

TEST(ScriptedPrompts, NoPortInstalledIsAnError) {
  EXPECT_THROW(Prompts(), std::logic_error);
  ScriptedPrompts prompts;
  {
    ScopedPromptPort port(prompts);
    EXPECT_EQ(&Prompts(), &prompts);
  }
  EXPECT_THROW(Prompts(), std::logic_error);
}

}  // namespace
}  // namespace quillo
