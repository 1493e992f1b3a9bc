/*
 * Builds the engine's error texts from a number and one argument, and shows a finished text in
 * whichever message box exists, trying the host window before the platform.
 */
#include "engine/user_messages.h"

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "platform/platform.h"

namespace engine {

std::string LoadResourceString(uint32_t id) {
  switch (id) {
    case kStrLinkedFileUnusable:
      return Sjis("連結ファイル %s が使用できません。");
    case kStrCannotOpen:
      return Sjis("%s がオープンできません。");
    default:
      return {};
  }
}

std::string FormatText(std::string_view format, std::string_view arg) {
  std::string text(format);
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

// An unknown id gives an empty format, so the result is empty and `arg` is dropped.
std::string FormatResourceString(uint32_t id, std::string_view arg) { return FormatText(LoadResourceString(id), arg); }

int32_t ShowEngineMessage(std::string_view text, uint32_t flags) {
  EngineContext* ctx = EngineContext::Current();
  if (!ctx) return 0;
  if (ctx->host) return ctx->host->ShowMessage(text, flags);
  // With neither host nor platform, nothing is shown and the answer is 0.
  if (!ctx->platform) return 0;
  return ctx->platform->ShowMessageBox(text, ctx->app.m_titleText, flags);
}

}  // namespace engine
