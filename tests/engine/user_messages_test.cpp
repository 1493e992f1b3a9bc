/*
 * Tests the engine's message texts and the way a message takes to the screen. Texts come from a
 * numbered table and may have one argument put in. Showing one needs an engine context; with a
 * host window set the message goes there, otherwise to the platform's message box under the title
 * text.
 */
#include "engine/user_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_box.h"

namespace engine {
namespace {

// Stands in for the main window: it keeps each shown text and answers OK, so a test can tell that
// the host was asked.
class RecordingHost : public IHostWindow {
 public:
  int32_t ShowMessage(std::string_view text, uint32_t flags) override {
    texts.emplace_back(text);
    return plat::kAnswerOk;
  }
  int32_t ShowMessageWithCaption(std::string_view, std::string_view, uint32_t) override { return 0; }
  void RepaintRect(const plat::Rect&) override {}
  bool IsModal() const override { return false; }
  std::vector<std::string> texts;
};

TEST(UserMessages, StringsAndFormatting) {
  EXPECT_EQ(LoadResourceString(kStrCannotOpen), Sjis("%s がオープンできません。"));
  EXPECT_EQ(LoadResourceString(kStrLinkedFileUnusable), Sjis("連結ファイル %s が使用できません。"));
  EXPECT_EQ(LoadResourceString(1), "");
  EXPECT_EQ(FormatResourceString(kStrLinkedFileUnusable, "GGD"), Sjis("連結ファイル GGD が使用できません。"));
  // The argument holds format marks itself; they must come out as plain text and not be expanded
  // again.
  EXPECT_EQ(FormatResourceString(kStrCannotOpen, "%d%s"), Sjis("%d%s がオープンできません。"));
}

TEST(UserMessages, ShownByTheMainWindowOrThePlatform) {
  EXPECT_EQ(ShowEngineMessage("x", 0), 0) << "no context, nothing shown";
  plat::HeadlessOptions o;
  o.log_boxes = false;
  plat::HeadlessPlatform platform(o);
  EngineContext ctx(&platform, ProgramProfile::Kolven());
  ctx.app.m_titleText = "TITLE";
  ShowEngineMessage("before", plat::kBoxIconStop);
  ASSERT_EQ(platform.boxes().size(), 1u);
  EXPECT_EQ(platform.boxes()[0].caption_cp932, "TITLE");
  EXPECT_EQ(platform.boxes()[0].flags, static_cast<uint32_t>(plat::kBoxIconStop));
  RecordingHost host;
  ctx.host = &host;
  EXPECT_EQ(ShowEngineMessage("after", plat::kBoxIconStop), plat::kAnswerOk);
  EXPECT_EQ(host.texts, std::vector<std::string>{"after"});
  // The count is still the one box from before the host was set, so the second message didn't go
  // both ways.
  EXPECT_EQ(platform.boxes().size(), 1u);
}

}  // namespace
}  // namespace engine
