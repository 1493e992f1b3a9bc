#include "tools/demo/sorbe_demo.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "engine/text_helpers.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/gad_writer.h"
#include "fixtures/rule_writer.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/script/sorbe_cipher.h"
#include "platform/files.h"
#include "tools/demo/sorbe_demo_scenes.h"

namespace sorbe_demo {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
using fixtures::ScenarioWriter;

namespace {

constexpr uint8_t kOpJumpScenario = 1, kOpOnGoto = 7, kOpPlacePopup = 16, kOpPopupSkin = 17, kOpItemSheet = 18,
                  kOpIconItem = 20, kOpBeginSelection = 22, kOpEndSelection = 23, kOpSelectMode = 24, kOpPlace = 32,
                  kOpSkin = 33, kOpIconSheet = 34, kOpIconPlace = 35, kOpItemWidth = 36, kOpItemText = 37,
                  kOpOpen = 41, kOpClose = 42, kOpText = 43, kOpSetFlag = 49, kOpJumpIfFlag = 51, kOpJumpIfClear = 59,
                  kOpSaveFlags = 56, kOpLoadFlags = 57, kOpSetVariable = 65, kOpIf = 71, kOpReserve = 72,
                  kOpShowLayer = 81, kOpLoadImage = 86, kOpBlitWithEffect = 87, kOpPlaySprites = 92,
                  kOpStopSprites = 93, kOpRuleTransition = 96, kOpShake = 99, kOpSpriteLoop = 100,
                  kOpLoadSprites = 101, kOpAssignSprite = 102, kOpCloseSprites = 104, kOpFreeSprites = 105,
                  kOpLoadMusic = 112, kOpLoadEffect = 116, kOpVoice = 119, kOpNumberedWave = 145, kOpEffect = 117,
                  kOpLoadCursor = 128, kOpStartTimer = 241, kOpWaitTimer = 242, kOpRightClick = 244, kOpMovie = 243,
                  kOpEnableSaveLoad = 245, kOpSaveTitle = 247, kOpStopMusic = 115, kOpStopEffect = 123;
constexpr uint8_t kCrossFade = 19, kTextPopup = 0, kItemPopup = 5;
// The system side's commands: the option page, the stored variable range.
constexpr uint8_t kOpJumpOnState = 58, kOpStoreRange = 73, kOpDefinePage = 224, kOpGroupTitle = 225,
                  kOpCheckItem = 227, kOpSliderItem = 228;
// Op 58's query of the automatic-mode byte; with value 0 it jumps while
// the mode is on.
constexpr uint8_t kAutoModeQuery = 12;

// Op 117: channel + 32 plays once without a wait.
constexpr int32_t kEffectOnce = 32;
constexpr int32_t kNumberedWaveMs = 1000;
constexpr const char* kSpeaker = "ユキ";

void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }

void Show(ScenarioWriter& w, const char* name) {
  w.Op(kOpLoadImage, Operands().Val(0).Name(name)).Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0));
}

// A run of full-width characters (code 0xFF ... 0).
void Run(Bytes& b, const char* utf8) {
  const std::string s = engine::Sjis(utf8);
  b.push_back(0xFF);
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

void Colour(Bytes& b, uint32_t rgb) {
  const uint8_t code[] = {0x01, 0, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                          static_cast<uint8_t>(rgb)};
  fixtures::AppendBytes(b, code, sizeof code);
}

// The story's text: the speaker's name (item line 1, code 0x04) in the
// speaker's colour, one character and the number variable in three
// full-width columns, a click wait; white lines hanging under it until
// the page is full; a last character on the next page, waited on so the
// player reads it before the popup closes.
Bytes StoryText() {
  Bytes b;
  Colour(b, kSpeakerColour);
  b.insert(b.end(), {0x04, 1});
  Run(b, "や");
  b.insert(b.end(), {0x0A, static_cast<uint8_t>(kNumberVariable), 0, 3, 0, 0x02});
  Colour(b, 0xFFFFFF);
  b.push_back(0x06);
  Run(b, "はい");
  b.push_back(0x06);
  Run(b, "ね");
  b.insert(b.end(), {0x06, 0x00});
  Run(b, "終");
  b.push_back(0x02);
  return b;
}

// Text popup 0's skin, place and wait icon: the story sets them, and LOAD
// again, as a load from the title finds the popup never made.
void TextPopupLook(ScenarioWriter& w) {
  w.Op(kOpSkin, Operands().U8(kTextPopup).U8(0).Name("TSKIN"));
  w.Op(kOpPlace, Operands().U8(kTextPopup).Val(kTextX).Val(kTextY).Val(0).Val(0).U8(2));
  w.Op(kOpIconSheet, Operands().U8(kTextPopup).Name("WAIT"));
  w.Op(kOpIconPlace, Operands().U8(kTextPopup).Val(kIconX).Val(kIconY).U8(kIconDelay));
}

void TextPopup(ScenarioWriter& w) {
  w.Op(kOpLoadCursor, Operands().U8(0).Name("C00.CUR"));
  TextPopupLook(w);
  w.Op(kOpItemWidth, Operands().U8(kTextPopup).U8(2));  // lines of 4 bytes
  w.Op(kOpItemText, Operands().U8(kTextPopup).U8(1).Text(engine::Sjis(kSpeaker)));
  w.Op(kOpSetVariable, Operands().U16(kNumberVariable).Val(kNumberValue));
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  w.Op(kOpText, Operands().U8(kTextPopup).Raw(StoryText()).U8(0));
  w.Op(kOpClose, Operands().U8(kTextPopup));
}

// The pages of the system side: text popup 0 (as the story left it) shows
// them one at a time, each in its own colour.
Bytes PageText(int32_t page) {
  Bytes b;
  b.push_back(0x03);  // a fresh page
  Colour(b, PageColour(page));
  Run(b, "頁頁頁");
  return b;
}

// Jumps to `label` always (flag 1023, the last of the game's 1024, is never set).
void Goto(ScenarioWriter& w, int label) { w.Op(kOpJumpIfClear, Operands().U16(1023).Label(label)); }

// The option page of the settings sheet: a group with a check box, a
// group with a slider.
void OptionPage(ScenarioWriter& w) {
  w.Op(kOpDefinePage, Operands().U8(0).Name("Option"));
  w.Op(kOpGroupTitle, Operands().U8(0).U8(0).Text("Story"));
  w.Op(kOpCheckItem, Operands().U8(0).U8(0).U8(0).U16(kOptionVariable).Text("Fast"));
  w.Op(kOpGroupTitle, Operands().U8(0).U8(1).Text(engine::Sjis("自動送り設定")));
  w.Op(kOpSliderItem, Operands()
                          .U8(0).U8(1).U8(0).U8(0)
                          .Text("Wait").Text("Short").Text("Long")
                          .U8(static_cast<uint32_t>(kSliderSteps)).Val(0).Val(100).Val(kSliderStart)
                          .U8(1).U16(0).U16(kSliderVariable));
}

// The demo's end in text popup 0: the page of kEndLines, waiting for a
// click while the popup menu is open to the player. The click goes back to
// the title, the effects and the music stopped; with `store`, the option's
// variables are stored into the persistent section first, so a change the
// settings sheet made there reaches the file.
void EndPage(ScenarioWriter& w, bool store) {
  Bytes b{0x03};
  Colour(b, 0xFFFFFF);
  for (int32_t line = 0; line < kEndLineCount; ++line) {
    if (line > 0) b.push_back(0x06);
    Run(b, kEndLines[line]);
  }
  b.push_back(0x02);
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  w.Op(kOpText, Operands().U8(kTextPopup).Raw(b).U8(0));
  if (store) {
    static_assert(kSliderVariable == kOptionVariable + 1, "the two option variables are stored as one range");
    w.Op(kOpStoreRange, Operands().Val(0).Val(kOptionVariable).Val(2).U8(1));
  }
  w.Op(kOpClose, Operands().U8(kTextPopup));
  w.Op(kOpStopEffect, Operands().Val(1).Val(0)).Op(kOpStopMusic);
  w.Op(kOpJumpScenario, Operands().Name("TITLE"));
}

// The last scene of the first play: a looping effect and a voice that go
// on while the program loses the focus, then the demo's end, which stores
// the option's variables when it is left.
void LastWait(ScenarioWriter& w) {
  constexpr int32_t kLoopingChannel1 = 64 + 1;
  w.Op(kOpLoadEffect, Operands().Name("SE02").Val(1)).Op(kOpEffect, Operands().Val(kLoopingChannel1));
  w.Op(kOpVoice, Operands().Name("V003").U8(1));
  EndPage(w, true);
}

// LOAD's pages after the loaded route: each waits for a click, a pause
// follows, so message skip passes them one pause at a time. In automatic
// mode (the scenario asks for it, op 58) a page waits for a while in place
// of the click. The popup is closed first, so that its skin can be set
// again.
void SkipPages(ScenarioWriter& w) {
  w.Op(kOpClose, Operands().U8(kTextPopup));
  TextPopupLook(w);
  w.Op(kOpOpen, Operands().U8(kTextPopup));
  for (int32_t page = 1; page <= kSkipPages; ++page) {
    const int automatic = w.NewLabel(), next = w.NewLabel();
    w.Op(kOpJumpOnState, Operands().U8(kAutoModeQuery).U8(0).Label(automatic));
    Bytes b = PageText(page);
    b.push_back(0x02);
    w.Op(kOpText, Operands().U8(kTextPopup).Raw(b).U8(0));
    Goto(w, next);
    w.Bind(automatic);
    w.Op(kOpText, Operands().U8(kTextPopup).Raw(PageText(page)).U8(0));
    WaitMs(w, kAutoPageMs);
    w.Bind(next);
    WaitMs(w, kSkipPauseMs);
  }
}

// START: the persistent sections, flags 0-15 read back, then TITLE.
Bytes Start() {
  ScenarioWriter w;
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  w.Op(kOpLoadFlags, Operands().U16(0).U16(15));
  w.Op(kOpJumpScenario, Operands().Name("TITLE"));
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &sorbe::SorbeCipher();
  return w.Build(o);
}

Bytes Title() {
  ScenarioWriter w;
  const int again = w.NewLabel(), faded = w.NewLabel(), first = w.NewLabel(), second = w.NewLabel(),
            joined = w.NewLabel();
  // The title cross-faded in over black.
  Show(w, "BLACK");
  w.Op(kOpJumpIfFlag, Operands().U16(kSeenFlag).Label(again));
  w.Op(kOpLoadImage, Operands().Val(2).Name("TITLE"));
  w.Op(kOpJumpIfClear, Operands().U16(kSeenFlag).Label(faded));
  w.Bind(again).Op(kOpLoadImage, Operands().Val(2).Name("TITLE2"));
  w.Bind(faded);
  w.Op(kOpBlitWithEffect, Operands().U8(kCrossFade).Val(2).Val(0).Val(0).Val(640).Val(480).Val(kTitleFadeMs).Val(0).Val(0));
  // A later play shows the movie first (the shared op 243).
  const int no_movie = w.NewLabel();
  w.Op(kOpJumpIfClear, Operands().U16(kSeenFlag).Label(no_movie));
  w.Op(kOpMovie, Operands().Val(0).Val(0).Val(640).Val(480).Name("XMOVIE"));
  w.Bind(no_movie);
  // The title's voice, waited for, then a moment more.
  w.Op(kOpVoice, Operands().Name("V001").U8(0));
  WaitMs(w, kTitleHoldMs);
  // The story in text popup 0.
  Show(w, "STORY");
  TextPopup(w);
  // The item popup's choice.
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
  // The pick's chime, an effect played once.
  w.Op(kOpLoadEffect, Operands().Name("SE01").Val(0)).Op(kOpEffect, Operands().Val(kEffectOnce));
  w.Op(kOpOnGoto, Operands().Var(kPickVariable).U8(3).Label(first).Label(first).Label(second));
  w.Bind(first);
  w.Op(kOpSetVariable, Operands().U16(kRouteVariable).Val(1));
  Show(w, "ROUTE1");
  w.Op(kOpJumpIfClear, Operands().U16(1023).Label(joined));  // flag 1023 is never set
  w.Bind(second);
  w.Op(kOpSetVariable, Operands().U16(kRouteVariable).Val(2));
  Show(w, "ROUTE2");
  w.Bind(joined);
  // The sprite over the route's background.
  w.Op(kOpLoadSprites, Operands().Val(10).Name("ANIM.BMP"));
  w.Op(kOpAssignSprite, Operands().Val(0).Val(0).Val(0).Val(kSpriteVariable));
  w.Op(kOpCloseSprites);
  w.Op(kOpSpriteLoop, Operands().Val(0).U8(1));
  w.Op(kOpPlaySprites, Operands().U8(0).Val(0).Val(0));
  WaitMs(w, 1000);
  w.Op(kOpStopSprites, Operands().U8(1).Val(0).Val(0));
  w.Op(kOpFreeSprites, Operands().Val(10));
  // The rule transition to the last background, then a shake.
  w.Op(kOpLoadImage, Operands().Val(3).Name("LAST"));
  w.Op(kOpRuleTransition, Operands().Val(0).Val(3).Val(-kRuleMs).Val(0).Val(0).Name("RULE.BMP"));
  WaitMs(w, 1000);
  w.Op(kOpShake, Operands().U16(3).U8(4).U8(0).Val(300));
  WaitMs(w, 500);
  // The story's scenes: scroll view, the framed popup, its choice, the backlog.
  Scenes(w);
  // The numbered wave once, then the music streamed.
  w.Op(kOpNumberedWave, Operands().Val(1).U8(0));
  WaitMs(w, kNumberedWaveMs);
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  // The flag a later play sees, stored.
  w.Op(kOpSetFlag, Operands().U16(kSeenFlag).U8(1));
  w.Op(kOpSaveFlags, Operands().U16(0).U16(15));
  // The right button opens the popup menu, with SAVE and LOAD; its quit
  // ends the game.
  w.Op(kOpRightClick, Operands().U8(1)).Op(kOpEnableSaveLoad, Operands().U8(1));
  OptionPage(w);
  // What the data sheet shows for a slot saved from here on.
  w.Op(kOpSaveTitle, Operands().Text(engine::Sjis(kSaveTitle)));
  LastWait(w);
  w.Op(0);
  return w.Build();
}

// LOAD after a load: the option page defined again (a load from the
// title comes before TITLE defined it; the settings' stored values come
// back into its variables), the route's background again (as the loaded
// variable has it), the music, then the wait.
Bytes Load() {
  ScenarioWriter w;
  const int second = w.NewLabel(), shown = w.NewLabel();
  OptionPage(w);
  w.Op(kOpIf, Operands().Var(kRouteVariable).U8(0).Val(2).U8(0).Label(second));
  Show(w, "ROUTE1");
  w.Op(kOpJumpIfClear, Operands().U16(1023).Label(shown));
  w.Bind(second);
  Show(w, "ROUTE2");
  w.Bind(shown);
  w.Op(kOpLoadMusic, Operands().Name("BGM01").U8(0));
  SkipPages(w);
  EndPage(w, false);
  w.Op(0);
  return w.Build();
}

Picture Of(uint32_t (*pixel)(int32_t, int32_t, int32_t), int32_t n) {
  Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | pixel(x, y, n);
  return p;
}

// Smooth gradients with a band pattern of their own for each picture: no
// black pixel (layers treat none as see-through) and easy to tell apart.
uint32_t Gradient(int32_t x, int32_t y, int32_t n) {
  const uint32_t r = static_cast<uint32_t>(0x30 + ((x * (n + 2) + y) / 8) % 0xA0);
  const uint32_t g = static_cast<uint32_t>(0x30 + ((y * (n + 1)) / 5 + n * 23) % 0xA0);
  const uint32_t b = static_cast<uint32_t>(0x40 + ((x + y * (n + 3)) / 9 + n * 41) % 0x90);
  return r << 16 | g << 8 | b;
}

bool CopyMedia(const fs::path& media, const fs::path& folder) {
  const struct {
    const char* from;
    const char* to;
  } files[] = {{"BGM01.OGG", "QVMSC/BGM01.OGG"}, {"SE01.OGG", "QVSE/SE01.OGG"}, {"V001.OGG", "VOICE/V001.OGG"},
               {"XMOVIE.AVI", "XMOVIE.AVI"},   {"M01.WAV", "QVMSC/M01.WAV"},   {"SETEST.WAV", "QVSE/SETEST.WAV"},
               // the system side's looping effect and voice
               {"SE02.OGG", "QVSE/SE02.OGG"},  {"V003.OGG", "VOICE/V003.OGG"},
               // the story scenes' looping effect
               {"SE03.WAV", "QVSE/SE03.WAV"}};
  for (const auto& f : files) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(media / f.from, bytes) || !fixtures::WriteBytes(folder / f.to, bytes)) return false;
  }
  return true;
}

}  // namespace

Picture Background(int32_t n) {
  if (n < 0) return fixtures::FlatPicture(640, 480, 0xFF000000u);
  return Of(Gradient, n);
}

Picture TextSkin() { return fixtures::FlatPicture(kTextW, kTextH, 0xFF000000u | kTextSkin); }

Picture ItemSkin() {
  Picture p = fixtures::FlatPicture(120, 60, 0);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      p.At(x, y) = 0xFF000000u | static_cast<uint32_t>(0x40 + x) << 16 | static_cast<uint32_t>(0x40 + y) << 8 | 0x80;
  return p;
}

// Column 2 the items as they rest (blue and green), column 0 the item
// under the pointer (light yellow and orange), column 1 the pressed one
// (near white): the highlight stands out over the popup's skin.
uint32_t ItemIconColour(int32_t column, int32_t row) {
  static const uint32_t colours[3][2] = {{0xFFE850, 0xFFB050}, {0xF8F8F8, 0xF0E8D8}, {0x4878D0, 0x40A860}};
  return colours[std::clamp(column, 0, 2)][std::clamp(row, 0, 1)];
}

// Each cell a flat icon with a border of two pixels: white around a lit
// or pressed item, dark blue around one at rest (none of it black, which
// the popup leaves see-through).
Picture ItemIcons() {
  Picture p = fixtures::FlatPicture(3 * kCell, 2 * kCell, 0);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t column = x / kCell, cx = x % kCell, cy = y % kCell;
      const bool border = cx < 2 || cy < 2 || cx >= kCell - 2 || cy >= kCell - 2;
      const uint32_t rim = column == 2 ? 0x182848u : 0xFFFFFFu;
      p.At(x, y) = 0xFF000000u | (border ? rim : ItemIconColour(column, y / kCell));
    }
  return p;
}

uint32_t PageColour(int32_t page) {
  const uint32_t colours[kSkipPages + 1] = {0xFFFFFF, 0xFF6060, 0x60FF60, 0x6080FF, 0xFFFF40, 0xFF40FF, 0x40FFFF};
  return colours[page < 0 || page > kSkipPages ? 0 : page];
}

plat::Point ItemCell(int32_t i) { return plat::Point{8 + 24 * i, 22}; }

uint32_t IconColour(int32_t frame) {
  const uint32_t colours[kIconFrames] = {0xE01010, 0x10E010, 0x1010E0, 0xE0E010};
  return colours[frame % kIconFrames];
}

uint8_t RuleValue(int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) * 255 / (639 + 479)); }

PlayState SavedState() {
  PlayState s;
  s.flags = {kSeenFlag};
  // The pick, the route, the number typed in the story, and the sprite's
  // bound variable (op 102 binds it; the sprite sets it to 1);
  // the slider's variable at its start (op 228 sets it), the check box's
  // still 0 when the slot is saved; the story scenes' pick in text popup 1
  // (the second item) and their sprite's bound variable on its last frame.
  s.variables = {{kPickVariable, kSecondRouteItem},
                 {kRouteVariable, 2},
                 {kNumberVariable, kNumberValue},
                 {kSpriteVariable, 1},
                 {kSliderVariable, kSliderStart},
                 {kChoiceVariable, 1},
                 {kSceneSpriteVariable, kSceneFrames - 1}};
  return s;
}

std::map<std::string, Bytes> Scenarios() { return {{"START", Start()}, {"TITLE", Title()}, {"LOAD", Load()}}; }

bool WriteGame(const fs::path& folder, const fs::path& media) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  for (const char* sub : {"QVSNR", "QVGRP", "QVMIDI", "QVMSC", "QVSE", "VOICE", "DATA"}) {
    fs::create_directories(folder / sub, ec);
    if (ec) return false;
  }
  const std::string setup = "[StartUpInfo]\r\nTITLE=" + engine::Sjis("ソルベ デモ") + "\r\n[GameInfo]\r\n";
  if (!fixtures::WriteBytes(folder / "SORBE.SUF", Bytes(setup.begin(), setup.end()))) return false;
  for (const auto& [name, bytes] : Scenarios())
    if (!fixtures::WriteBytes(folder / "QVSNR" / (name + ".ISF"), bytes)) return false;
  Picture sheet = fixtures::FlatPicture(16 * kIconFrames, 16, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16 * kIconFrames; ++x) sheet.At(x, y) = 0xFF000000u | IconColour(x / 16);
  const fixtures::GadSample sprite = fixtures::SampleGad();
  std::vector<fixtures::ArchiveItem> pictures = {
      {"BLACK.GGD", fixtures::EncodeFull(Background(-1))},
      {"TITLE.GGD", fixtures::EncodeFull(Background(0))},
      {"TITLE2.GGD", fixtures::EncodeFull(Background(1))},
      {"STORY.GGD", fixtures::EncodeFull(Background(2))},
      {"ROUTE1.GGD", fixtures::EncodeFull(Background(3))},
      {"ROUTE2.GGD", fixtures::EncodeFull(Background(4))},
      {"LAST.GGD", fixtures::EncodeFull(Background(5))},
      {"TSKIN.GGD", fixtures::EncodeFull(TextSkin())},
      {"WAIT.GGD", fixtures::EncodeFull(sheet)},
      {"ISKIN.GGD", fixtures::EncodeFull(ItemSkin())},
      {"ICONS.GGD", fixtures::EncodeFull(ItemIcons())},
      {"ANIM.GAD", fixtures::GadFile(sprite.definitions, fixtures::Encode256(fixtures::QuantizedPicture(sprite.sheet)))},
  };
  for (fixtures::ArchiveItem& item : ScenePictures()) pictures.push_back(std::move(item));
  return fixtures::WriteFolder(folder / "QVGRP", pictures) &&
         fixtures::WriteBytes(folder / "DATA" / "RULE.BMP", fixtures::RuleImage(640, 480, RuleValue)) &&
         fixtures::WriteBytes(folder / "DATA" / "C00.CUR",
                              fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x30C050, 4, 4))) &&
         CopyMedia(media, folder);
}

}  // namespace sorbe_demo
