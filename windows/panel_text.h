// The font of a message window's text: a font of the current language (the
// face and character set of the language's font record).
#pragma once
#include <cstdint>
#include <memory>

namespace plat {
class Font;
}

namespace engine {

// A font of `height` pixels (cell height), weight 900 when bold else 400;
// null when none can be made. Heights outside 1..kMaxPanelFontHeight are
// refused: a size from the script never asks the font service for a giant.
constexpr int32_t kMaxPanelFontHeight = 512;
std::unique_ptr<plat::Font> CreatePanelFont(int32_t height, bool bold, bool italic);

}  // namespace engine
