// The options screen's art in KOLVEN's demo: the shared flat-coloured
// pictures (their names, parts and masks as the screen expects them) with
// each button's word drawn on all of its states and each slider's name on
// the background above its track, because the program writes nothing on
// this screen itself.
#include <string>

#include "fixtures/system_screen_art.h"
#include "screens/options_screen.h"
#include "tools/demo/demo_game.h"
#include "tools/demo/demo_ink.h"

namespace demo {

namespace {

using engine::COptionsScreen;

// The button whose records include part `part` of the parts image (-1: none).
int32_t ButtonOfPart(int32_t part) {
  for (int32_t b = 0; b < COptionsScreen::kButtons; ++b)
    for (int32_t n : COptionsScreen::kButtonParts[static_cast<size_t>(b)])
      if (n == part) return b;
  return -1;
}

// The largest size up to kOptionsWordSize at which `word` fits in `width`.
int32_t FittingSize(const char* word, int32_t width) {
  int32_t size = kOptionsWordSize;
  while (size > kOptionsSmallestWordSize && demo_ink::Width(word, size) > width - 2) --size;
  return size;
}

void Paint(const char* image, int32_t part, fixtures::Picture& p, const plat::Rect& area) {
  const std::string name = image;
  if (name == "opt_b.gg1") {
    for (const OptionsHeading& h : kOptionsHeadings) {
      const int32_t row = fixtures::OptionsSliderRow(h.bar);
      demo_ink::Label(p, plat::Rect{fixtures::OptionsArtLayout::kLeftArrowX, row - kOptionsHeadingSize - 4, 630, row - 2},
                      fixtures::OptionsArtLayout::kLeftArrowX, h.word, kOptionsHeadingSize);
    }
  } else if (name == "opt_p.gg3") {
    const int32_t button = ButtonOfPart(part);
    const char* word = button >= 0 ? OptionsButtonWord(button) : nullptr;
    if (!word) return;
    // A word with a '|' is drawn in two lines, its halves one above the other.
    const std::string w = word;
    const size_t bar = w.find('|');
    if (bar == std::string::npos) {
      demo_ink::Label(p, area, -1, word, FittingSize(word, area.Width()));
      return;
    }
    const int32_t middle = area.top + area.Height() / 2;
    const std::string top = w.substr(0, bar), bottom = w.substr(bar + 1);
    demo_ink::Label(p, plat::Rect{area.left, area.top, area.right, middle}, -1, top.c_str(), kOptionsTwoLineSize);
    demo_ink::Label(p, plat::Rect{area.left, middle, area.right, area.bottom}, -1, bottom.c_str(), kOptionsTwoLineSize);
  }
}

}  // namespace

const char* OptionsButtonWord(int32_t button) {
  // The six voice switches: on and off side by side from button 25.
  static const char* const kVoiceWords[12] = {"声1ON", "声1OFF", "声2ON", "声2OFF", "声3ON", "声3OFF",
                                              "声4ON", "声4OFF", "声5ON", "声5OFF", "声6ON", "声6OFF"};
  if (button >= 25 && button <= 36) return kVoiceWords[button - 25];
  switch (button) {
    case 0: return "ヘルプ";
    case 1: return "タイトル";
    case 2: return "終了";
    case 3: return "全画面";
    case 4: return "窓表示";
    case 8: return "効果ON";
    case 9: return "効果OFF";
    case 10: return "効果|試聴";
    case 14: return "音楽ON";
    case 15: return "音楽OFF";
    case 19: return "音声ON";
    case 20: return "音声OFF";
    case 21: return "音声|試聴";
    case 37: return "全部";
    case 38: return "既読";
    case 39: return "独自ON";
    case 40: return "独自OFF";
    case 47: return "OK";
    case 48: return "取消";
    // The sliders' arrows (their tracks carry no word: the gauge is drawn there).
    case 5: case 11: case 16: case 22: case 41: case 44: return "←";
    case 7: case 13: case 18: case 24: case 43: case 46: return "→";
    default: return nullptr;
  }
}

std::vector<fixtures::ArchiveItem> OptionsScreenArt() { return fixtures::OptionsArt(Paint); }

}  // namespace demo
