// The engine's own texts by string number, and the error box every part of
// the engine shows them in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum StringId : uint32_t {
  kStrLinkedFileUnusable = 30017,  // "連結ファイル %s が使用できません。"
  kStrCannotOpen = 30018,          // "%s がオープンできません。"
};

// The text of string `id` in CP932; empty for an unknown number.
std::string LoadResourceString(uint32_t id);
// String `id` with its "%s" replaced by `arg` (CP932), taken as it is: the
// argument is never read as a format.
std::string FormatResourceString(uint32_t id, std::string_view arg);
// `format` (CP932) with its first "%s" replaced by `arg`, taken as it is.
std::string FormatText(std::string_view format, std::string_view arg);

// Shows `text` (CP932) in the main window's message box, or in the
// platform's own box with the title as caption before the main window
// exists. Returns the answer; 0 when there is no engine context.
int32_t ShowEngineMessage(std::string_view text, uint32_t flags);

}  // namespace engine
