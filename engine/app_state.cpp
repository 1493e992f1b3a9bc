/*
 * Gives each of the four language font records its default face and character set when the
 * application state is built; InitFontSlot can also reset one record alone, and ignores an index
 * above 3.
 */
#include "engine/app_state.h"

#include <cstring>

namespace engine {

namespace {
struct FontDefault {
  const char* face;  // CP932
  uint32_t charset;
};
// "ＭＳ ゴシック" in CP932, "Times New Roman", "GulimChe", "MingLiU".
constexpr FontDefault kFonts[4] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 128},
    {"Times New Roman", 0},
    {"GulimChe", 129},
    {"MingLiU", 136},
};
}  // namespace

AppState::AppState() {
  for (uint32_t i = 0; i < 4; ++i) InitFontSlot(i);
}

void AppState::InitFontSlot(uint32_t n) {
  if (n >= 4) return;
  FontRecord& r = m_fontRecords[n];
  r = FontRecord{};
  // Copies at most 29 bytes into the 30 just zeroed, so the name stays terminated.
  std::strncpy(r.face, kFonts[n].face, sizeof r.face - 1);
  std::strncpy(r.face2, kFonts[n].face, sizeof r.face2 - 1);
  r.charset = kFonts[n].charset;
}

}  // namespace engine
