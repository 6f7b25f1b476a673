// The small ports: file dialogs (filters, default extension, the scripted
// fake), the clipboard's own fallback, the notices and the progress fake.
#include <gtest/gtest.h>

#include "platform/ports/ClipboardPort.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/ProgressPort.h"
#include "platform/testing/ScriptedFileDialogs.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

TEST(FileDialogPort, FilterPairsAndDefaultExtension) {
  // The text alternates a description and its masks, split on '|'. A description with no mask
  // after it ("dangling") is dropped, and a mask list splits on ';'.
  const auto filters = ParseFileFilter("Microsoft Excel(*.xls)|*.XLS|图片|*.png;*.jpg|dangling");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Microsoft Excel(*.xls)");
  EXPECT_EQ(filters[0].masks, std::vector<std::string>{"*.XLS"});
  EXPECT_EQ(filters[1].masks, (std::vector<std::string>{"*.png", "*.jpg"}));
  EXPECT_TRUE(ParseFileFilter("").empty());

  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  };
  // The extension is added only when the last path part has no dot. A leading dot on the extension
  // is ignored, and an empty name or extension leaves the name as it is. For example,
  // "/a.b/orders" still gets ".bck" because its dot lies in the folder part.
  const Case cases[] = {{"/a/orders", "txt", "/a/orders.txt"}, {"/a/orders", ".txt", "/a/orders.txt"},
                        {"/a/orders.xls", "txt", "/a/orders.xls"}, {"/a.b/orders", "bck", "/a.b/orders.bck"},
                        {"/a/orders", "", "/a/orders"},           {"", "txt", ""}};
  for (const Case& c : cases) EXPECT_EQ(AddDefaultExt(c.name, c.ext), c.result) << c.name << " " << c.ext;
}

TEST(FileDialogPort, ScriptedDialogsAnswerInOrderAndCatchTheUnexpected) {
  TFileDialog dialog{"", "文本文件(*.txt)|*.txt", 1, ".txt", "", ""};
  EXPECT_THROW(ExecuteSaveDialog(dialog), std::logic_error);  // nothing installed

  ScriptedFileDialogs dialogs;
  ScopedPort<FileDialogPort> port(dialogs);
  // Expect calls chain and are answered in order. The save answers a path, which gets the dialog's
  // default extension. The open answers nullopt, which counts as a cancel and leaves fileName
  // unchanged.
  dialogs.Expect(TFileDialogKind::Save, "/tmp/log").Expect(TFileDialogKind::Open, std::nullopt);
  ASSERT_TRUE(ExecuteSaveDialog(dialog));
  EXPECT_EQ(dialog.fileName, "/tmp/log.txt");
  EXPECT_FALSE(ExecuteOpenDialog(dialog));
  EXPECT_EQ(dialog.fileName, "/tmp/log.txt");
  EXPECT_TRUE(dialogs.AllAnswered());
  // A call beyond the script raises UnexpectedPrompt but is still kept in History, giving three
  // entries and making AllAnswered false.
  EXPECT_THROW(ExecuteOpenDialog(dialog), UnexpectedPrompt);
  EXPECT_EQ(dialogs.History().size(), 3u);
  EXPECT_FALSE(dialogs.AllAnswered());
}

TEST(ClipboardAndNotices, WorkWithoutAnInstalledPort) {
  // With no clipboard port installed, text still round-trips through a fallback clipboard, and
  // sounds and sliding messages are dropped without error.
  Clipboard().SetAsText("KVSOFTIE9S");
  EXPECT_EQ(Clipboard().AsText(), "KVSOFTIE9S");
  Clipboard().Clear();
  EXPECT_EQ(Clipboard().AsText(), "");
  PlaySound("OKWAV");  // dropped
  ShowSlidingMessage("x", 30);

  TMemoryClipboard own;
  RecordingNotices notices;
  ScopedPort<ClipboardPort> clipboard(own);
  ScopedPort<NoticePort> notice(notices);
  Clipboard().SetAsText("mine");
  EXPECT_EQ(own.AsText(), "mine");
  PlaySound("NOWAV");
  ShowSlidingMessage("有新版本", 30);
  EXPECT_EQ(notices.sounds, std::vector<std::string>{"NOWAV"});
  ASSERT_EQ(notices.slidings.size(), 1u);
  EXPECT_EQ(notices.slidings[0].seconds, 30);
}

TEST(ProgressPort, TheFakeRecordsAndPressesStopWhenAsked) {
  Progress().ShowProgress("无人看", 3);  // none installed: nothing shown, never stopped
  EXPECT_FALSE(Progress().ProgressStopped());

  RecordingProgress progress;
  ScopedPort<ProgressPort> installed(progress);
  // The fake presses stop on the update that reaches 2, and the window then closes itself, which
  // is recorded as a Hide event.
  progress.StopAt(2);
  Progress().ShowProgress(TProgressWindow{"正在处理订单...", "请稍候...", 3, true});
  Progress().SetProgressTitle("同步订单1001...");
  Progress().UpdateProgress(1);
  EXPECT_FALSE(Progress().ProgressStopped());
  Progress().UpdateProgress(2);
  EXPECT_TRUE(Progress().ProgressStopped());  // the window closed itself
  using K = RecordingProgress::Kind;
  std::vector<K> kinds;
  for (const auto& e : progress.Events()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Show, K::Title, K::Update, K::Update, K::Hide}));
  EXPECT_EQ(progress.Events()[0].prompt, "请稍候...");
  EXPECT_TRUE(progress.Events()[0].stopButton);
  EXPECT_EQ(progress.Events()[1].title, "同步订单1001...");

  // Showing a window anew clears the stopped state left by the previous one.
  progress.StopAt(-1);
  Progress().ShowProgress("正在导出数据文件", 5);  // shown anew: not stopped
  EXPECT_FALSE(Progress().ProgressStopped());
}

}  // namespace
}  // namespace quillo
