#include "app/HandlerGuard.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/ApplicationTitle.h"
#include "platform/DatabaseError.h"
#include "platform/ScriptedPrompts.h"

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
    if (clicks == 1) throw EDatabaseError("表不存在");
    if (clicks == 2) Abort();
  }));

  button.click();
  button.click();  // EAbort: nothing shown
  bool later = false;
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
  QTimer::singleShot(0, &context, [] { throw EAbort(); });
  bool later = false;
  QTimer::singleShot(0, &context, [&] { later = true; });
  EXPECT_TRUE(WaitUntil([&] { return later; }));
  EXPECT_TRUE(prompts.AllAnswered());
  EXPECT_EQ(prompts.History().size(), 1u);
}

}  // namespace
}  // namespace quillo
