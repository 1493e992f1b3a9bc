#include "tools/demo/vantis_demo.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/expansion_table.h"
#include "engine/text_helpers.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/gad_writer.h"
#include "fixtures/rule_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "games/vantis/script/vantis_cipher.h"
#include "platform/files.h"

namespace vantis_demo {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
using fixtures::ScenarioWriter;

namespace {

constexpr uint8_t kOpEnd = 0, kOpJumpScenario = 1, kOpOnGoto = 7, kOpPlacePopup = 16, kOpPopupSkin = 17,
                  kOpItemSheet = 18, kOpIconItem = 20, kOpBeginSelection = 22, kOpEndSelection = 23,
                  kOpSelectMode = 24, kOpPlace = 32, kOpSkin = 33, kOpIconSheet = 34, kOpIconPlace = 35,
                  kOpItemWidth = 36, kOpItemText = 37, kOpOpen = 41, kOpClose = 42, kOpText = 43,
                  kOpShowWindow = 46, kOpAnchor = 47, kOpSetFlag = 49, kOpSaveFlags = 56, kOpLoadFlags = 57,
                  kOpJumpIfClear = 59, kOpSetVariable = 65, kOpIf = 71, kOpReserve = 72, kOpShowLayer = 81,
                  kOpFadeToColour = 85, kOpLoadImage = 86, kOpLayerText = 91, kOpBlitWithEffect = 87, kOpPlaySprites = 92,
                  kOpStopSprites = 93, kOpRuleTransition = 96, kOpSpriteLoop = 100, kOpLoadSprites = 101,
                  kOpAssignSprite = 102, kOpCloseSprites = 104, kOpFreeSprites = 105, kOpMusic = 112,
                  kOpFadeMusic = 114, kOpStopMusic = 115, kOpLoadEffect = 116, kOpEffect = 117, kOpPlayVoice = 119,
                  kOpLoadVoice = 120, kOpWaitVoice = 122, kOpStopEffect = 123, kOpLoadCursor = 128,
                  kOpDefineArea = 132, kOpAreaWait = 133, kOpMenuItemText = 208, kOpMenuItemState = 209,
                  kOpMenuItemPlace = 210, kOpPopupReturn = 212, kOpSaveLoadSheet = 229, kOpStartTimer = 241,
                  kOpWaitTimer = 242, kOpMovie = 243, kOpRightClick = 244, kOpEnableSaveLoad = 245,
                  kOpSaveTitle = 247;
// The settings sheet's option page: defined, a group's title, a check box.
constexpr uint8_t kOpDefinePage = 224, kOpGroupTitle = 225, kOpCheckItem = 227;
constexpr uint8_t kCrossFade = 19, kTextPopup = 0, kSecondPopup = 1, kItemPopup = 5;
// Text codes.
constexpr uint8_t kCodeColour = 0x01, kCodeClickWait = 0x02, kCodeNewPage = 0x03, kCodeItemLine = 0x04,
                  kCodeNewLine = 0x06, kCodeRun = 0xFF;
// Op 117: channel n waited for, + 32 once without a wait, + 64 looping.
constexpr int32_t kEffectLoops = 64;
// Op 119's modes: 0 the script waits for the voice, 1 it goes on.
constexpr uint8_t kVoiceWaited = 0, kVoiceGoesOn = 1;
// Op 133's mode 2 waits for the click.
constexpr uint8_t kAreaWaits = 2;
// Flag 1023, the last of the game's 1024, is never set: a jump on it clear
// always jumps.
constexpr uint16_t kNeverSet = 1023;
constexpr int32_t kTitleFadeMs = 800, kRuleMs = 800, kColourFadeMs = 500;
constexpr const char* kSpeaker = "ミナ";

void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }
void Goto(ScenarioWriter& w, int label) { w.Op(kOpJumpIfClear, Operands().U16(kNeverSet).Label(label)); }

void Show(ScenarioWriter& w, const char* name) {
  w.Op(kOpLoadImage, Operands().Val(0).Name(name)).Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0));
}

// A run of full-width characters (code 0xFF ... 0).
void Run(Bytes& b, const char* utf8) {
  const std::string s = engine::Sjis(utf8);
  b.push_back(kCodeRun);
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

// A run whose characters are one-byte codes wherever the popups' table has
// them, the others two bytes.
void OneByteRun(Bytes& b, const char* utf8) {
  const engine::OneByteTable& t = engine::SecondBranchOneByteTable();
  const std::string s = engine::Sjis(utf8);
  b.push_back(kCodeRun);
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
    uint8_t one = 0;
    // Code 0 ends a run and 0x20 is a dropped space: neither stands for a character.
    for (uint16_t c = 1; c < t.size() && one == 0; ++c)
      if (c != 0x20 && t.Code(static_cast<uint8_t>(c)) == code) one = static_cast<uint8_t>(c);
    if (one != 0) b.push_back(one);
    else b.insert(b.end(), {static_cast<uint8_t>(s[i]), static_cast<uint8_t>(s[i + 1])});
  }
  b.push_back(0);
}

void Colour(Bytes& b, uint32_t rgb) {
  b.insert(b.end(), {kCodeColour, 0, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                     static_cast<uint8_t>(rgb)});
}

// Text popup 0's skin, place and wait icon: the story sets them, and LOAD
// again, as a load from the title finds the popup never made.
void TextPopupLook(ScenarioWriter& w) {
  w.Op(kOpSkin, Operands().U8(kTextPopup).U8(0).Name("TSKIN"));
  w.Op(kOpPlace, Operands().U8(kTextPopup).Val(kTextX).Val(kTextY).Val(0).Val(0).U8(2));
  w.Op(kOpIconSheet, Operands().U8(kTextPopup).Name("WAIT"));
  w.Op(kOpIconPlace, Operands().U8(kTextPopup).Val(kIconX).Val(kIconY).U8(kIconDelay));
  w.Op(kOpItemWidth, Operands().U8(kTextPopup).U8(2));  // lines of 4 bytes
  w.Op(kOpItemText, Operands().U8(kTextPopup).U8(1).Text(engine::Sjis(kSpeaker)));
}

// A page of text popup 0: `lines` white lines, the last waiting for a click.
void Page(ScenarioWriter& w, std::initializer_list<const char*> lines, bool speaker = false) {
  Bytes b{kCodeNewPage};
  if (speaker) {
    Colour(b, kSpeakerColour);
    b.insert(b.end(), {kCodeItemLine, 1, kCodeNewLine});
  }
  Colour(b, 0xFFFFFF);
  bool first = true;
  for (const char* line : lines) {
    if (!first) b.push_back(kCodeNewLine);
    first = false;
    Run(b, line);
  }
  b.push_back(kCodeClickWait);
  w.Op(kOpText, Operands().U8(kTextPopup).Raw(b).U8(0));
}

// The title: its picture cross-faded in over black, its two click areas
// waited on; CONTINUE opens the load sheet (a slot loaded runs LOAD), a
// sheet left without a load waits on the areas again.
void Title(ScenarioWriter& w, int story) {
  Show(w, "BLACK");
  w.Op(kOpLoadImage, Operands().Val(2).Name("TITLE"));
  w.Op(kOpBlitWithEffect, Operands().U8(kCrossFade).Val(2).Val(0).Val(0).Val(640).Val(480).Val(kTitleFadeMs).Val(0).Val(0));
  // The areas' names written on their buttons.
  for (int32_t i = 0; i < 2; ++i) {
    Bytes b;
    Colour(b, kButtonText);
    Run(b, i == 0 ? "はじめから" : "つづきから");
    w.Op(kOpLayerText, Operands().Val(0).Val(kButtonX + kButtonTextLeft).Val((i == 0 ? kStartY : kContinueY) + kButtonTextTop).Raw(b));
  }
  // The pointer, and the wait cursor the movies show.
  w.Op(kOpLoadCursor, Operands().U8(0).Name("C00.CUR"));
  w.Op(kOpLoadCursor, Operands().U8(1).Name("C01.CUR"));
  w.Op(kOpSetVariable, Operands().U16(kAreasOn).Val(1));
  const int again = w.NewLabel(), load = w.NewLabel();
  w.Bind(again);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t top = i == 0 ? kStartY : kContinueY;
    w.Op(kOpDefineArea, Operands()
                            .U8(static_cast<uint32_t>(i))
                            .Val(kButtonX)
                            .Val(top)
                            .Val(kButtonX + kButtonW)
                            .Val(top + kButtonH)
                            .U8(1)
                            .U16(kAreasOn)
                            .U8(255).U8(255).U8(255));
  }
  w.Op(kOpAreaWait, Operands().U16(kAreaVariable).U16(kButtonVariable).U8(2).U8(kAreaWaits));
  w.Op(kOpOnGoto, Operands().Var(kAreaVariable).U8(2).Label(story).Label(load));
  Goto(w, again);
  w.Bind(load);
  w.Op(kOpSaveLoadSheet, Operands().U8(1));
  Goto(w, again);
}

// The voices: one the script waits for, one it plays on beside a page and
// waits for at the page's end.
void Voices(ScenarioWriter& w) {
  w.Op(kOpLoadVoice, Operands().Name("V001.WAV")).Op(kOpPlayVoice, Operands().U8(kVoiceWaited));
  w.Op(kOpLoadVoice, Operands().Name("V002.WAV")).Op(kOpPlayVoice, Operands().U8(kVoiceGoesOn));
  Page(w, {"声が続きます"});
  w.Op(kOpWaitVoice);
}

// Text popup 1 opens at its own place, popup 0 emptied, and types a line
// coded with the one-byte table; anchored to popup 0 (op 47) and shown
// again (op 46) it stands on popup 0's place, covering it (opened later,
// it is in front), types its second page there and stays there when the
// windows are hidden and shown again. (A click on a popup that waits for
// nothing goes nowhere: the one that waits shows its wait icon.)
void SecondPopup(ScenarioWriter& w) {
  w.Op(kOpText, Operands().U8(kTextPopup).Raw(Bytes{kCodeNewPage}).U8(0));
  w.Op(kOpSkin, Operands().U8(kSecondPopup).U8(0).Name("TSKIN1"));
  w.Op(kOpPlace, Operands().U8(kSecondPopup).Val(kSecondX).Val(kSecondY).Val(0).Val(0).U8(2));
  w.Op(kOpIconSheet, Operands().U8(kSecondPopup).Name("WAIT"));
  w.Op(kOpIconPlace, Operands().U8(kSecondPopup).Val(kIconX).Val(kIconY).U8(kIconDelay));
  w.Op(kOpOpen, Operands().U8(kSecondPopup));
  Bytes b;
  Colour(b, kSecondText);
  OneByteRun(b, "■■■「ＶＡＮＴＩＳ」");
  b.push_back(kCodeClickWait);
  w.Op(kOpText, Operands().U8(kSecondPopup).Raw(b).U8(0));
  w.Op(kOpAnchor, Operands().U8(kSecondPopup).U8(kTextPopup));
  w.Op(kOpShowWindow, Operands().Val(kSecondPopup));
  Bytes c{kCodeNewPage};
  Colour(c, kSecondText);
  OneByteRun(c, "■■■■");
  c.push_back(kCodeClickWait);
  w.Op(kOpText, Operands().U8(kSecondPopup).Raw(c).U8(0));
  w.Op(kOpClose, Operands().U8(kSecondPopup));
  w.Op(kOpClose, Operands().U8(kTextPopup));
}

// The item popup's choice of the route; the route's background shown.
void Choice(ScenarioWriter& w) {
  const int first = w.NewLabel(), second = w.NewLabel(), joined = w.NewLabel();
  w.Op(kOpPopupSkin, Operands().U8(kItemPopup).U8(0).Name("ISKIN"));
  w.Op(kOpPlacePopup, Operands().U8(kItemPopup).Val(kItemX).Val(kItemY).Val(0).Val(0).U8(2));
  w.Op(kOpItemSheet, Operands().U8(kItemPopup).U8(kCell).Name("ICONS"));
  for (int32_t i = 0; i < kItems; ++i) {
    const plat::Point c = ItemCell(i);
    w.Op(kOpIconItem, Operands().U8(kItemPopup).U8(static_cast<uint32_t>(i)).Val(i % 2).Val(c.x).Val(c.y));
  }
  w.Op(kOpBeginSelection, Operands().U8(kItemPopup).Val(kItems).U8(0));
  w.Op(kOpSelectMode, Operands().U8(kItemPopup).U16(kPickVariable).U8(0));
  w.Op(kOpEndSelection, Operands().U8(kItemPopup));
  w.Op(kOpOnGoto, Operands().Var(kPickVariable).U8(3).Label(first).Label(first).Label(second));
  w.Bind(first);
  w.Op(kOpSetVariable, Operands().U16(kRouteVariable).Val(1));
  Show(w, "ROUTE1");
  Goto(w, joined);
  w.Bind(second);
  w.Op(kOpSetVariable, Operands().U16(kRouteVariable).Val(2));
  Show(w, "ROUTE2");
  w.Bind(joined);
}

// The streamed music loops under a page that waits for a click, is faded
// out, the MIDI song follows.
void Music(ScenarioWriter& w) {
  w.Op(kOpMusic, Operands().Name("BGM01.WAV").U8(0));
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  Page(w, {"音楽が流れています"});
  w.Op(kOpClose, Operands().U8(kTextPopup));
  w.Op(kOpFadeMusic, Operands().Val(1000));
  WaitMs(w, 1200);
  w.Op(kOpMusic, Operands().Name("SONG01.MID").U8(0));
}

// A waited effect on channel 0, then a looping one on channel 1 for a while.
void Effects(ScenarioWriter& w) {
  w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(0)).Op(kOpEffect, Operands().Val(0));
  w.Op(kOpLoadEffect, Operands().Name("SE02.WAV").Val(1)).Op(kOpEffect, Operands().Val(kEffectLoops + 1));
  WaitMs(w, 1000);
  w.Op(kOpStopEffect, Operands().Val(1).Val(0));
}

// The animation over the route, its frame bound to kAnimVariable.
void Animation(ScenarioWriter& w) {
  constexpr int32_t kLayer = 10;
  w.Op(kOpLoadSprites, Operands().Val(kLayer).Name("ANIM.GAD"));
  w.Op(kOpAssignSprite, Operands().Val(0).Val(0).Val(0).Val(kAnimVariable));
  w.Op(kOpCloseSprites);
  w.Op(kOpSpriteLoop, Operands().Val(0).U8(1));
  w.Op(kOpPlaySprites, Operands().U8(0).Val(0).Val(0));
  WaitMs(w, 1500);
  w.Op(kOpStopSprites, Operands().U8(1).Val(0).Val(0));
  w.Op(kOpFreeSprites, Operands().Val(kLayer));
}

// The rule transition to the last background; op 85's fade to its colour
// and SORBE's cross-fade back.
void Transitions(ScenarioWriter& w) {
  w.Op(kOpLoadImage, Operands().Val(3).Name("LAST"));
  w.Op(kOpRuleTransition, Operands().Val(0).Val(3).Val(-kRuleMs).Val(0).Val(0).Name("RULE.BMP"));
  WaitMs(w, 1000);
  w.Op(kOpFadeToColour, Operands()
                            .Val(kColourFadeMs)
                            .U8(kFadeColour >> 16)
                            .U8((kFadeColour >> 8) & 0xFF)
                            .U8(kFadeColour & 0xFF));
  WaitMs(w, 800);
  w.Op(kOpLoadImage, Operands().Val(2).Name("LAST"));
  w.Op(kOpBlitWithEffect, Operands().U8(kCrossFade).Val(2).Val(0).Val(0).Val(640).Val(480).Val(kColourFadeMs).Val(0).Val(0));
  WaitMs(w, 300);
}

// The option page of the settings sheet: a group with a check box bound to
// kOptionVariable.
void OptionPage(ScenarioWriter& w) {
  w.Op(kOpDefinePage, Operands().U8(0).Name("Option"));
  w.Op(kOpGroupTitle, Operands().U8(0).U8(0).Text("Story"));
  w.Op(kOpCheckItem, Operands().U8(0).U8(0).U8(0).U16(kOptionVariable).Text("Fast"));
}

// The movies: the first at the screen's middle (a click cuts it), the
// second over the whole screen to its end; the music started again after
// them (a movie leaves it stopped); the demo's end, whose click goes back
// to the title.
void Movies(ScenarioWriter& w) {
  // The movie lies over the popups too; the page is closed first all the
  // same, so that around the first movie the story's picture shows alone.
  w.Op(kOpClose, Operands().U8(kTextPopup));
  w.Op(kOpMovie, Operands().Val(160).Val(120).Val(320).Val(240).Name("XMOVIE"));
  w.Op(kOpMovie, Operands().Val(0).Val(0).Val(640).Val(480).Name("XMOVIE"));
  w.Op(kOpMusic, Operands().Name("BGM01.WAV").U8(0));
  Show(w, "LAST");
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  Page(w, {kEndLines[0], kEndLines[1], kEndLines[2]});
  w.Op(kOpClose, Operands().U8(kTextPopup));
  w.Op(kOpStopMusic);
  w.Op(kOpJumpScenario, Operands().Name("TITLE"));
}

Bytes Start() {
  ScenarioWriter w;
  w.Op(kOpReserve, Operands().U16(kPersistentFlags).U16(kPersistentVariables));
  w.Op(kOpLoadFlags, Operands().U16(0).U16(15));
  w.Op(kOpMenuItemText, Operands().U8(0).Text(engine::Sjis("チャイム")));
  w.Op(kOpMenuItemText, Operands().U8(1).Text(engine::Sjis("もう一度チャイム")));
  w.Op(kOpMenuItemState, Operands().U8(0).U8(1));
  w.Op(kOpMenuItemState, Operands().U8(1).U8(1));
  w.Op(kOpMenuItemPlace, Operands().U8(4));
  w.Op(kOpRightClick, Operands().U8(1));
  w.Op(kOpJumpScenario, Operands().Name("TITLE"));
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &vantis::VantisCipher();
  return w.Build(o);
}

Bytes TitleScenario() {
  ScenarioWriter w;
  const int story = w.NewLabel();
  Title(w, story);
  w.Bind(story);
  Show(w, "STORY");
  w.Op(kOpEnableSaveLoad, Operands().U8(1));
  TextPopupLook(w);
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  Page(w, {"ようこそ", "クリックで次へ"}, true);
  Voices(w);
  SecondPopup(w);
  Choice(w);
  Music(w);
  Effects(w);
  Animation(w);
  Transitions(w);
  w.Op(kOpSetFlag, Operands().U16(kSeenFlag).U8(1));
  w.Op(kOpSaveFlags, Operands().U16(0).U16(15));
  w.Op(kOpSaveTitle, Operands().Text(engine::Sjis(kSaveTitle)));
  OptionPage(w);
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  Page(w, {"右クリックでメニュー", "セーブできます"});
  Movies(w);
  w.Op(kOpEnd);
  return w.Build();
}

// LOAD after a load: the route's background again (as the loaded variable
// has it), the popup as the story set it, a page, then the movies.
Bytes Load() {
  ScenarioWriter w;
  const int second = w.NewLabel(), shown = w.NewLabel();
  OptionPage(w);
  w.Op(kOpIf, Operands().Var(kRouteVariable).U8(0).Val(2).U8(0).Label(second));
  Show(w, "ROUTE1");
  Goto(w, shown);
  w.Bind(second);
  Show(w, "ROUTE2");
  w.Bind(shown);
  w.Op(kOpClose, Operands().U8(kTextPopup));
  TextPopupLook(w);
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  Page(w, {"ロードしました"});
  Movies(w);
  w.Op(kOpEnd);
  return w.Build();
}

// The popup menu's script items: each sets the variable and plays the
// effect of channel 0 once, then returns to where the menu was called.
Bytes MenuItem(int32_t n) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kMenuItemVariable).Val(n));
  w.Op(kOpLoadEffect, Operands().Name("SE01.WAV").Val(0)).Op(kOpEffect, Operands().Val(32));
  w.Op(kOpPopupReturn);
  return w.Build();
}

// Smooth gradients with a band pattern of their own for each picture: no
// black pixel (layers treat none as see-through) and easy to tell apart.
uint32_t Gradient(int32_t x, int32_t y, int32_t n) {
  const uint32_t r = static_cast<uint32_t>(0x38 + ((x * (n + 3) + 2 * y) / 9) % 0x98);
  const uint32_t g = static_cast<uint32_t>(0x30 + ((y * (n + 2)) / 6 + n * 29) % 0xA0);
  const uint32_t b = static_cast<uint32_t>(0x40 + ((2 * x + y * (n + 1)) / 7 + n * 37) % 0x90);
  return r << 16 | g << 8 | b;
}

bool CopyMedia(const fs::path& media, const fs::path& folder) {
  const struct {
    const char* from;
    const char* to;
  } files[] = {{"VBGM01.WAV", "WMSC/BGM01.WAV"}, {"VSE01.WAV", "SE/SE01.WAV"},     {"VSE02.WAV", "SE/SE02.WAV"},
               {"VV001.WAV", "VOICE/V001.WAV"}, {"VV002.WAV", "VOICE/V002.WAV"}, {"VSETEST.WAV", "SE/SETEST.WAV"},
               {"VVTEST.WAV", "VOICE/VTEST.WAV"}, {"XMOVIE.AVI", "XMOVIE.AVI"}};
  for (const auto& f : files) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(media / f.from, bytes) || !fixtures::WriteBytes(folder / f.to, bytes)) return false;
  }
  return true;
}

Picture Flat(int32_t w, int32_t h, uint32_t rgb) { return fixtures::FlatPicture(w, h, 0xFF000000u | rgb); }

// Column 2 the items at rest, column 0 under the pointer, column 1 pressed.
Picture ItemIcons() {
  Picture p = fixtures::FlatPicture(3 * kCell, 2 * kCell, 0);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t column = x / kCell, cx = x % kCell, cy = y % kCell;
      const bool border = cx < 2 || cy < 2 || cx >= kCell - 2 || cy >= kCell - 2;
      p.At(x, y) = 0xFF000000u | (border ? 0xFFFFFFu : ItemIconColour(column, y / kCell));
    }
  return p;
}

Picture ItemSkin() {
  Picture p = fixtures::FlatPicture(kItemW, kItemH, 0);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      p.At(x, y) = 0xFF000000u | static_cast<uint32_t>(0x30 + x) << 16 | static_cast<uint32_t>(0x50 + y) << 8 | 0x70;
  return p;
}

}  // namespace

Picture Background(int32_t n) {
  if (n < 0) return Flat(640, 480, 0x000000);
  Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | Gradient(x, y, n);
  if (n == 0)
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t y = 0; y < kButtonH; ++y)
        for (int32_t x = 0; x < kButtonW; ++x)
          p.At(kButtonX + x, (i == 0 ? kStartY : kContinueY) + y) = 0xFF000000u | (i == 0 ? kStartColour : kContinueColour);
  return p;
}

plat::Point ItemCell(int32_t i) { return plat::Point{8 + 28 * i, 22}; }

uint32_t ItemIconColour(int32_t column, int32_t row) {
  static const uint32_t colours[3][2] = {{0xFFE850, 0xFFB050}, {0xF8F8F8, 0xF0E8D8}, {0x4878D0, 0x40A860}};
  return colours[std::clamp(column, 0, 2)][std::clamp(row, 0, 1)];
}

uint32_t AnimColour(int32_t frame) {
  const uint32_t colours[kAnimFrames] = {0xF08030, 0x30F0C0, 0xB040F0};
  return colours[((frame % kAnimFrames) + kAnimFrames) % kAnimFrames];
}

uint32_t IconColour(int32_t frame) {
  const uint32_t colours[kIconFrames] = {0xE01010, 0x10E010, 0x1010E0, 0xE0E010};
  return colours[frame % kIconFrames];
}

uint8_t RuleValue(int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) * 255 / (639 + 479)); }

Bytes Song() {
  fixtures::Smf smf;
  smf.format = 0;
  fixtures::SmfTrack& t = smf.Add();
  t.Tempo(0, 500000);
  const uint8_t keys[3] = {60, 64, 67};
  for (int k = 0; k < 3; ++k) {
    t.NoteOn(k ? 240 : 0, 0, keys[k], 100);
    t.NoteOff(240, 0, keys[k]);
  }
  t.End(0);
  return smf.Bytes();
}

PlayState SavedState() {
  PlayState s;
  s.flags = {kSeenFlag};
  // The title's click (area 0, the left button) with its areas switched
  // on; the pick and the route; the menu's script item; the animation's
  // bound variable on the frame it stopped at (1.5 s of 200 ms frames).
  s.variables = {{kPickVariable, kSecondRouteItem}, {kButtonVariable, 1}, {kAreasOn, 1}, {kRouteVariable, 2},
                 {kMenuItemVariable, 1}, {kAnimVariable, (1500 / kAnimFrameMs) % kAnimFrames}};
  return s;
}

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()}, {"TITLE", TitleScenario()}, {"LOAD", Load()}, {"PPMENU1", MenuItem(1)},
          {"PPMENU2", MenuItem(2)}};
}

bool WriteGame(const fs::path& folder, const fs::path& media) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  for (const char* sub : {"ISF", "GGD", "MIDI", "WMSC", "SE", "VOICE", "DATA"}) {
    fs::create_directories(folder / sub, ec);
    if (ec) return false;
  }
  const std::string setup = "[StartUpInfo]\r\nTITLE=" + engine::Sjis("ヴァンティス デモ") + "\r\n[GameInfo]\r\n";
  if (!fixtures::WriteBytes(folder / "VANTIS.SUF", Bytes(setup.begin(), setup.end()))) return false;
  for (const auto& [name, bytes] : Scenarios())
    if (!fixtures::WriteBytes(folder / "ISF" / (name + ".ISF"), bytes)) return false;
  Picture icons = fixtures::FlatPicture(16 * kIconFrames, 16, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16 * kIconFrames; ++x) icons.At(x, y) = 0xFF000000u | IconColour(x / 16);
  Picture sheet = fixtures::FlatPicture(kAnimSize * kAnimFrames, kAnimSize, 0);
  for (int32_t y = 0; y < sheet.height; ++y)
    for (int32_t x = 0; x < sheet.width; ++x) sheet.At(x, y) = 0xFF000000u | AnimColour(x / kAnimSize);
  fixtures::GadDefinition anim;
  anim.x = kAnimX;
  anim.y = kAnimY;
  anim.width = anim.height = kAnimSize;
  for (int32_t f = 0; f < kAnimFrames; ++f)
    anim.frames.push_back({static_cast<uint16_t>(f * kAnimSize), 0, kAnimFrameMs, 0});
  const std::vector<fixtures::ArchiveItem> pictures = {
      {"BLACK.GGD", fixtures::EncodeFull(Background(-1))},
      {"TITLE.GGD", fixtures::EncodeFull(Background(0))},
      {"STORY.GGD", fixtures::EncodeFull(Background(1))},
      {"ROUTE1.GGD", fixtures::EncodeFull(Background(2))},
      {"ROUTE2.GGD", fixtures::EncodeFull(Background(3))},
      {"LAST.GGD", fixtures::EncodeFull(Background(4))},
      {"TSKIN.GGD", fixtures::EncodeFull(Flat(kTextW, kTextH, kTextSkin))},
      {"TSKIN1.GGD", fixtures::EncodeFull(Flat(kSecondW, kSecondH, kSecondSkin))},
      {"WAIT.GGD", fixtures::EncodeFull(icons)},
      {"ISKIN.GGD", fixtures::EncodeFull(ItemSkin())},
      {"ICONS.GGD", fixtures::EncodeFull(ItemIcons())},
      {"ANIM.GAD", fixtures::GadFile({anim}, fixtures::EncodeFull(sheet))},
  };
  return fixtures::WriteFolder(folder / "GGD", pictures) &&
         fixtures::WriteBytes(folder / "MIDI" / "SONG01.MID", Song()) &&
         fixtures::WriteBytes(folder / "DATA" / "RULE.BMP", fixtures::RuleImage(640, 480, RuleValue)) &&
         fixtures::WriteBytes(folder / "DATA" / "C00.CUR",
                              fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x30C050, 4, 4))) &&
         fixtures::WriteBytes(folder / "DATA" / "C01.CUR",
                              fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0xD0A020, 16, 16))) &&
         CopyMedia(media, folder);
}

}  // namespace vantis_demo
