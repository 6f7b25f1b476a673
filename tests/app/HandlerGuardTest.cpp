/*
 * Tests how exceptions leaving event handlers reach the user through the scripted prompt port.
 * Guarded slots and RunGuarded show one error per exception and stay silent on aborts, the
 * application catches what escapes unguarded handlers, and the data layer's English conversion
 * messages are translated to Chinese. Tests drain the loop with a later zero-delay timer before
 * checking the prompt history.
 */
#include "app/HandlerGuard.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <string>
#include <utility>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/ApplicationTitle.h"
#include "app/ChineseErrorText.h"
#include "platform/text/ConvertError.h"
#include "platform/files/DatabaseError.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

using apptest::WaitUntil;

TEST(HandlerGuard, AThrowingSlotShowsOneMessageAndTheLoopGoesOn) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("表不存在");
  QPushButton button;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
    ++clicks;
    // The first click's error is the one expected message; the second click aborts.
    if (clicks == 1) throw EDatabaseError("表不存在");
    if (clicks == 2) Abort();
  }));

  button.click();
  button.click();  // EAbort: nothing shown
  bool later = false;
  // The timer is queued after both clicks, so its firing shows the event loop still runs after the
  // two exceptions.
  QTimer::singleShot(0, &button, [&] { later = true; });
  EXPECT_TRUE(WaitUntil([&] { return later; }));

  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(prompts.AllAnswered());
  ASSERT_EQ(prompts.History().size(), 1u);
  EXPECT_EQ(prompts.History()[0].caption, kApplicationTitle);
  EXPECT_EQ(prompts.History()[0].flags, MB_OK | MB_ICONERROR);
}

TEST(HandlerGuard, TheApplicationCatchesWhatNoGuardCaught) {
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("unguarded");
  QObject context;
  QTimer::singleShot(0, &context, [] { throw std::runtime_error("unguarded"); });
  // Only the runtime error is shown; the abort adds nothing, which the history size of one checks.
  QTimer::singleShot(0, &context, [] { throw EAbort(); });
  bool later = false;
  QTimer::singleShot(0, &context, [&] { later = true; });
  EXPECT_TRUE(WaitUntil([&] { return later; }));
  EXPECT_TRUE(prompts.AllAnswered());
  EXPECT_EQ(prompts.History().size(), 1u);
}

TEST(HandlerGuard, TheDataLayersConversionErrorsAreShownInChinese) {
  const std::pair<std::string, std::string> cases[] = {
      {"'abc' is not a valid integer value", "“abc”不是有效的整数"},
      {"'1,5x' is not a valid floating point value", "“1,5x”不是有效的数字"},
      {"'2026-13-01' is not a valid date", "“2026-13-01”不是有效的日期"},
      {"'25:00' is not a valid time", "“25:00”不是有效的时间"},
      {"'x' is not a valid date and time", "“x”不是有效的日期时间"},
      {"700 is not a valid value for field '数量'. The allowed range is 0 to 500",
       "700 不是字段“数量”的有效值，允许的范围是 0 到 500"},
      {"Field '姓名' must have a value", "字段“姓名”必须有值"},
      {"表不存在", "表不存在"},
      {"'a' is not a valid integer value, and more", "'a' is not a valid integer value, and more"},
  };
  for (const auto& [english, chinese] : cases) EXPECT_EQ(ChineseErrorText(english), chinese) << english;

  // What a typed cell meets: the integer read of the platform, through the guard.
  ScriptedPrompts prompts;
  ScopedPromptPort port(prompts);
  prompts.ExpectMessage("“abc”不是有效的整数");
  // The platform raises its English message; the guard shows it translated.
  RunGuarded([] { RaiseInvalidInteger("abc"); });
  EXPECT_TRUE(prompts.AllAnswered());
}

}  // namespace
}  // namespace quillo
