// MASTOV's demo's own screen art: the shared flat-coloured art of the
// screens (the same names, part tables and layouts, so the engine and the
// checks see the same pieces), with readable labels drawn on it in the
// engine's own glyphs of the game's gothic face.
#include <string>

#include "branch2/screens/options_screen.h"
#include "fixtures/system_screen_art.h"
#include "tools/demo/demo_ink.h"
#include "tools/demo/mastov_demo.h"

namespace mastov_demo {

namespace {

using fixtures::Picture;
using M = fixtures::MastovScreenArtLayout;
using S = fixtures::MastovSlotArtLayout;

using demo_ink::Ink;
using demo_ink::kInk;
using demo_ink::kShadow;
using demo_ink::Label;
using demo_ink::Outline;

constexpr uint32_t kDimInk = 0xFF909090u, kEdge = 0xFFB0C0D0u;

const char* const kTitleLabels[5] = {"はじめから", "つづきから", "おまけ", "設定", "終了"};
const char* const kMenuLabels[5] = {"セーブ", "ロード", "設定", "バックログ", "閉じる"};
constexpr int32_t kTitleLabelX = 16, kMenuLabelX = 10;

// The options' items in their small cells (half-width kana where a word is
// long): 0-4 help, back to the title, quit, OK, cancel; 5-6 the display;
// 7-9 the effects' speed; 10-11 the skip kind; 12-13 the tests; 14 switch
// A; 15-17 the sound switches; 18-24 the characters' voices; 31 quick save
// and load without a question; 32-33 switch B.
const char* const kOptionLabels[branch2::COptionsScreen::kItems] = {
    "ﾍﾙﾌﾟ", "ﾀｲﾄﾙ", "終了", "OK",   "ｷｬﾝｾﾙ", "全画面", "窓",  "100%", "50%", "0%",  "全部", "既読",
    "SE試", "声試", "ｽｲｯﾁA", "BGM", "SE",    "声",     "声1", "声2",  "声3", "声4", "声5", "声6",
    "声7",  "",     "",      "",    "",      "",       "",    "ｸｲｯｸ", "B切", "B入"};
// The sliders' names, beside their tracks (items 26-30).
const char* const kSliderLabels[5] = {"ｵｰﾄ", "文字", "BGM", "SE", "声"};


}  // namespace

void PaintScreenArt(const char* image, int32_t part, Picture& p, const plat::Rect& area) {
  const std::string name = image;
  if (name == "tit_b.ggp") {
    Ink(p, area, 41, 81, "マストフ デモ", 32, kShadow);
    Ink(p, area, 40, 80, "マストフ デモ", 32, kInk);
    for (int32_t i = 0; i < 5; ++i) {
      Outline(p, M::TitleButton(i), kEdge, 1);
      Label(p, M::TitleButton(i), M::TitleButton(i).left + kTitleLabelX, kTitleLabels[i], 20);
    }
  } else if (name == "tit_p01.GGP" || name == "tit_p02.GGP") {
    // The items' states: tit_p01's parts 1-9 items 0, 3, 4 in turn, tit_p02's 1-6 items 1, 2.
    const bool first = name == "tit_p01.GGP";
    constexpr int32_t kFirstItems[3] = {0, 3, 4}, kSecondItems[2] = {1, 2};
    const int32_t item = first ? kFirstItems[(part - 1) % 3] : kSecondItems[(part - 1) % 2];
    Label(p, area, area.left + kTitleLabelX, kTitleLabels[item], 20);
  } else if (name == "MENU.ggp") {
    const int32_t entry = (part - 1) / 4, state = (part - 1) % 4;
    Label(p, area, area.left + kMenuLabelX, kMenuLabels[entry], 18, state == 3 ? kDimInk : kInk);
  } else if (name == "kakunin.ggp" || (name == "sl_p.ggp" && part >= 19 && part <= 24)) {
    const int32_t first_no = name == "kakunin.ggp" ? 4 : 22;
    Label(p, area, -1, part >= first_no ? "いいえ" : "はい", 18);
  } else if (name == "end_k.ggp" || name == "tit_k.ggp" || name == "q_save.ggp" || name == "q_load.ggp") {
    const char* question = name == "end_k.ggp"   ? "ゲームを終了しますか？"
                           : name == "tit_k.ggp" ? "タイトルに戻りますか？"
                           : name == "q_save.ggp" ? "クイックセーブしました。"
                                                  : "クイックロードしますか？";
    Label(p, plat::Rect{area.left, area.top + 20, area.right, area.top + 60}, -1, question, 18);
  } else if (name == "op_p.ggp") {
    using branch2::COptionsScreen;
    for (int32_t b = 0; b < COptionsScreen::kButtons; ++b) {
      const COptionsScreen::ButtonSpec& button = COptionsScreen::kButtonSpecs[static_cast<size_t>(b)];
      const int32_t item = COptionsScreen::ButtonItem(b);
      if ((part == button.normal || part == button.highlighted || part == button.pressed) && item >= 0 &&
          item < COptionsScreen::kAutoSlider && *kOptionLabels[item])
        Label(p, area, -1, kOptionLabels[item], 12);
    }
  } else if (name == "op_h.GGP" && part == branch2::COptionsScreen::kPanelPart) {
    // The panel covers the screen from the picture's `area`.
    const int32_t dx = area.left, dy = area.top;
    Label(p, plat::Rect{dx + 520, dy + 16, dx + 630, dy + 48}, dx + 530, "設定", 24);
    for (int32_t s = 0; s < 5; ++s) {
      const branch2::COptionsScreen::Track& t = branch2::COptionsScreen::kTracks[static_cast<size_t>(s)];
      Label(p, plat::Rect{dx + t.x - 46, dy + t.y, dx + t.x - 2, dy + t.y + 16}, dx + t.x - 44, kSliderLabels[s], 12);
    }
  } else if (name == "LOAD_b.ggp" || name == "save_b.ggp") {
    Label(p, plat::Rect{500, 8, 630, 44}, 510, name == "save_b.ggp" ? "セーブ" : "ロード", 24);
    // Each slot's tile, so that the empty ones show where to click.
    for (int32_t i = 0; i < 10; ++i) Outline(p, S::Tile(i), kEdge, 1);
  } else if (name == "LOAD_k.ggp" || name == "save_k.ggp" || name == "uwa_k.ggp") {
    const char* question = name == "LOAD_k.ggp"   ? "このデータをロードしますか？"
                           : name == "save_k.ggp" ? "ここにセーブしますか？"
                                                  : "上書きしてセーブしますか？";
    Label(p, plat::Rect{S::kSlotBox.left, S::kSlotBox.top + 110, S::kSlotBox.right, S::kSlotBox.top + 150}, -1, question, 18);
  } else if (name == "sl_p.ggp") {
    if (part >= 1 && part <= 15) {
      const char* const pages[5] = {"１", "２", "３", "４", "５"};
      Label(p, area, -1, pages[(part - 1) / 3], 16);
    } else if (part >= 28 && part <= 30) {
      Label(p, area, -1, "クイック", 14);
    } else if (part >= 16 && part <= 18) {
      Label(p, area, -1, "もどる", 16);
    } else if (part == 27) {
      // The hovered tile: a frame only, so the slot's thumbnail and text stay in sight.
      for (int32_t y = area.top + 3; y < area.bottom - 3; ++y)
        for (int32_t x = area.left + 3; x < area.right - 3; ++x) p.At(x, y) = 0;
    }
  }
}

std::vector<fixtures::ArchiveItem> ScreenArt() { return fixtures::MastovScreenArt(PaintScreenArt); }

plat::Point MenuProbe(int32_t entry) {
  const plat::Rect r = M::MenuEntry(entry);
  return plat::Point{(r.left + r.right) / 2, r.top + 3};
}

}  // namespace mastov_demo
