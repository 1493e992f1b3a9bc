#include "tools/demo/sorbe_demo_scenes.h"

#include <map>
#include <string>

#include "engine/expansion_table.h"
#include "engine/text_helpers.h"
#include "fixtures/gad_writer.h"
#include "tools/demo/sorbe_demo.h"

namespace sorbe_demo {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::Picture;
using fixtures::ScenarioWriter;

namespace {

constexpr uint8_t kOpOnGoto = 7, kOpChoiceColours = 19, kOpChoiceItem = 21, kOpBeginChoice = 22,
                  kOpEndChoice = 23, kOpRunChoice = 24, kOpPlace = 32, kOpSkin = 33, kOpOpen = 41, kOpClose = 42,
                  kOpText = 43, kOpJumpIfClear = 59, kOpIf = 71, kOpShowLayer = 81, kOpLoadImage = 86,
                  kOpFillRect = 88, kOpScrollView = 98, kOpSpriteLoop = 100, kOpLoadSprites = 101,
                  kOpAssignSprite = 102, kOpCloseSprites = 104, kOpFreeSprites = 105, kOpLoadEffect = 116,
                  kOpEffect = 117, kOpStopEffect = 123, kOpLogColours = 161, kOpStartTimer = 241,
                  kOpWaitTimer = 242;
constexpr uint8_t kFramed = 1, kFramePopup = 1, kStoryPopup = 0;
// Text codes.
constexpr uint8_t kCodeColour = 0x01, kCodeClickWait = 0x02, kCodeClearPage = 0x03, kCodePlaySprites = 0x0B,
                  kCodeRun = 0xFF;
// Op 32's flags: placed at (x, y) and sized w x h.
constexpr uint8_t kPlaceAndSize = 2 | 4;
// Op 117: channel + 64 loops without a wait.
constexpr int32_t kLoopChannel = 1, kEffectLoops = 64;
constexpr int32_t kSpriteLayer = 11, kSpriteSlot = 1, kWideLayer = 4;
// Flag 2047 is never set: a jump on it being clear always jumps.
constexpr uint16_t kNeverSet = 2047;
constexpr const char* kSquare = "■";

void Show(ScenarioWriter& w, const std::string& name) {
  w.Op(kOpLoadImage, Operands().Val(0).Name(name)).Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0));
}

void Jump(ScenarioWriter& w, int label) { w.Op(kOpJumpIfClear, Operands().U16(kNeverSet).Label(label)); }

void Rgb(Bytes& b, uint32_t rgb) {
  b.insert(b.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
}

// A text run whose characters are one-byte codes wherever the table has
// them, the others two bytes.
void OneByteRun(Bytes& b, const char* utf8) {
  static const std::map<uint16_t, uint8_t> codes = [] {
    std::map<uint16_t, uint8_t> m;
    const engine::OneByteTable& t = engine::SecondBranchOneByteTable();
    // Code 0 ends a run and 0x20 is a dropped space: neither stands for a
    // character; the first code of a character the table has twice.
    for (uint16_t c = 1; c < t.size(); ++c)
      if (c != 0x20) m.emplace(t.Code(static_cast<uint8_t>(c)), static_cast<uint8_t>(c));
    return m;
  }();
  const std::string s = engine::Sjis(utf8);
  b.push_back(kCodeRun);
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
    if (auto it = codes.find(code); it != codes.end()) b.push_back(it->second);
    else b.insert(b.end(), {static_cast<uint8_t>(s[i]), static_cast<uint8_t>(s[i + 1])});
  }
  b.push_back(0);
}

std::string Squares(int32_t n) {
  std::string s;
  for (int32_t i = 0; i < n; ++i) s += kSquare;
  return s;
}

// The timed scroll view over the wide background, from its top left to
// its end; the script waits for it.
void ScrollScene(ScenarioWriter& w) {
  w.Op(kOpLoadImage, Operands().Val(kWideLayer).Name("WIDE"));
  w.Op(kOpScrollView, Operands()
                          .U8(0)
                          .Val(kWideLayer)
                          .Val(0)
                          .Val(0)
                          .Val(kWideWidth)
                          .Val(kWideHeight)
                          .Val(0)
                          .Val(0)
                          .Val(640)
                          .Val(480)
                          .Val(0)
                          .Val(0)
                          .Val(kScrollEndX)
                          .Val(kScrollEndY)
                          .Val(kScrollMs));
}

// Text popup 1, framed, types its one-byte coded line in its own colour;
// its first code starts the sprite, a looping effect plays under it until
// the click; then the sprite's variable is tested.
void FramedTextScene(ScenarioWriter& w) {
  w.Op(kOpLoadEffect, Operands().Name("SE03").Val(kLoopChannel));
  w.Op(kOpEffect, Operands().Val(kEffectLoops + kLoopChannel));
  w.Op(kOpSkin, Operands().U8(kFramePopup).U8(kFramed).Name("FSKIN"));
  w.Op(kOpPlace, Operands().U8(kFramePopup).Val(kFrameX).Val(kFrameY).Val(kFrameW).Val(kFrameH).U8(kPlaceAndSize));
  w.Op(kOpLoadSprites, Operands().Val(kSpriteLayer).Name("SCENE.GAD"));
  w.Op(kOpAssignSprite, Operands().Val(kSpriteSlot).Val(0).Val(0).Val(kSceneSpriteVariable));
  w.Op(kOpCloseSprites);
  w.Op(kOpSpriteLoop, Operands().Val(kSpriteSlot).U8(0));
  Bytes text;
  text.insert(text.end(), {kCodeColour, 0});
  Rgb(text, kFrameText);
  text.insert(text.end(), {kCodePlaySprites, kSpriteSlot, kSpriteSlot});
  OneByteRun(text, (Squares(kFrameSquares) + "「ＳＯＲＢＥ」").c_str());
  text.push_back(kCodeClickWait);
  w.Op(kOpOpen, Operands().U8(kFramePopup));
  w.Op(kOpText, Operands().U8(kFramePopup).Raw(text).U8(0));
  w.Op(kOpStopEffect, Operands().Val(kLoopChannel).Val(0));
  // The sprite ended on its last frame: the marker green, else red.
  const int ended = w.NewLabel(), marked = w.NewLabel();
  auto marker = [&](uint32_t rgb) {
    w.Op(kOpFillRect, Operands()
                          .Val(0)
                          .U8(rgb >> 16)
                          .U8((rgb >> 8) & 0xFF)
                          .U8(rgb & 0xFF)
                          .U8(0)
                          .Val(kMarkerX)
                          .Val(kMarkerY)
                          .Val(kMarkerSize)
                          .Val(kMarkerSize));
  };
  w.Op(kOpIf, Operands().Var(kSceneSpriteVariable).U8(0).Val(kSceneFrames - 1).U8(0).Label(ended));
  marker(kMarkerNotEnded);
  Jump(w, marked);
  w.Bind(ended);
  marker(kMarkerEnded);
  w.Bind(marked);
}

// The choice in text popup 1's selection mode: two text items; the pick
// chooses the background that follows.
void ChoiceScene(ScenarioWriter& w) {
  Bytes colours;
  for (uint32_t c : {kChoiceText, 0u, 0u, kChoiceText, kChoiceHighlight, 0u}) Rgb(colours, c);
  w.Op(kOpChoiceColours, Operands().U8(kFramePopup).Raw(colours));
  const char* answers[kChoiceItems] = {"まえ", "つぎ"};
  for (int32_t i = 0; i < kChoiceItems; ++i)
    w.Op(kOpChoiceItem, Operands()
                            .U8(kFramePopup)
                            .U8(static_cast<uint32_t>(i))
                            .Val(kChoiceLeft)
                            .Val(kChoiceTop + kChoicePitch * i)
                            .Val(kChoiceW)
                            .Val(kChoiceH)
                            .Text(engine::Sjis(answers[i])));
  w.Op(kOpBeginChoice, Operands().U8(kFramePopup).Val(kChoiceItems).U8(2));
  w.Op(kOpRunChoice, Operands().U8(kFramePopup).U16(kChoiceVariable).U8(0));
  w.Op(kOpEndChoice, Operands().U8(kFramePopup));
  w.Op(kOpClose, Operands().U8(kFramePopup));
  w.Op(kOpFreeSprites, Operands().Val(kSpriteLayer));
  const int first = w.NewLabel(), second = w.NewLabel(), shown = w.NewLabel();
  w.Op(kOpOnGoto, Operands().Var(kChoiceVariable).U8(2).Label(first).Label(second));
  w.Bind(first);
  Show(w, "SCENE" + std::to_string(kChoiceBackground0));
  Jump(w, shown);
  w.Bind(second);
  Show(w, "SCENE" + std::to_string(kChoiceBackground1));
  w.Bind(shown);
}

// Text popup 0 types messages of 1 to kLogMessages squares, each on a page
// of its own and waiting for a click: the backlog has pages to show.
void BacklogScene(ScenarioWriter& w) {
  Bytes colours;
  Rgb(colours, kLogText);
  Rgb(colours, 0);
  w.Op(kOpLogColours, Operands().Raw(colours));
  Bytes text;
  for (int32_t k = 1; k <= kLogMessages; ++k) {
    text.push_back(kCodeClearPage);
    OneByteRun(text, Squares(k).c_str());
    text.push_back(kCodeClickWait);
  }
  w.Op(kOpOpen, Operands().U8(kStoryPopup));
  w.Op(kOpText, Operands().U8(kStoryPopup).Raw(text).U8(0));
  w.Op(kOpClose, Operands().U8(kStoryPopup));
}

}  // namespace

uint32_t WideColour(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>(0x40 + (x >> 8) * 0x30 + (y >> 8) * 0x0C);
}

Picture WideBackground() {
  Picture p = fixtures::FlatPicture(kWideWidth, kWideHeight, 0);
  for (int32_t y = 0; y < kWideHeight; ++y)
    for (int32_t x = 0; x < kWideWidth; ++x) p.At(x, y) = 0xFF000000u | WideColour(x, y);
  return p;
}

// The frame picture: three columns of 16 (left edge, middle, right edge)
// and rows of 10, 20 and 10 (top edge, middle, bottom edge).
Picture FrameSkin() {
  Picture p = fixtures::FlatPicture(48, 40, 0);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      const bool side = x < 16 || x >= 32, cap = y < 10 || y >= 30;
      p.At(x, y) = 0xFF000000u | (side && cap ? kFrameCorner : side || cap ? kFrameEdge : kFrameInside);
    }
  return p;
}

uint32_t FramedColour(int32_t x, int32_t y) {
  const bool side = x < 16 || x >= kFrameW - 16, cap = y < 10 || y >= kFrameH - 10;
  return side && cap ? kFrameCorner : side || cap ? kFrameEdge : kFrameInside;
}

uint32_t SceneSpriteColour(int32_t frame) {
  const uint32_t colours[kSceneFrames] = {0xF08030, 0x30F0C0, 0xB040F0};
  return colours[frame % kSceneFrames];
}

void Scenes(ScenarioWriter& w) {
  // The scenes end together at kScenesMs from here.
  w.Op(kOpStartTimer, Operands().Val(kScenesMs));
  ScrollScene(w);
  FramedTextScene(w);
  ChoiceScene(w);
  BacklogScene(w);
  // The shake's picture again for what follows.
  Show(w, "LAST");
  w.Op(kOpWaitTimer);
}

std::vector<fixtures::ArchiveItem> ScenePictures() {
  Picture sheet = fixtures::FlatPicture(kSceneSpriteSize * kSceneFrames, kSceneSpriteSize, 0);
  for (int32_t y = 0; y < sheet.height; ++y)
    for (int32_t x = 0; x < sheet.width; ++x) sheet.At(x, y) = 0xFF000000u | SceneSpriteColour(x / kSceneSpriteSize);
  fixtures::GadDefinition opaque;
  opaque.x = kSceneSpriteX;
  opaque.y = kSceneSpriteY;
  opaque.width = opaque.height = kSceneSpriteSize;
  for (int32_t f = 0; f < kSceneFrames; ++f)
    opaque.frames.push_back({static_cast<uint16_t>(f * kSceneSpriteSize), 0, kSceneFrameMs, 0});
  return {
      {"WIDE.GGD", fixtures::EncodeFull(WideBackground())},
      {"FSKIN.GGD", fixtures::EncodeFull(FrameSkin())},
      {"SCENE.GAD", fixtures::GadFile({opaque}, fixtures::EncodeFull(sheet))},
      {"SCENE" + std::to_string(kChoiceBackground0) + ".GGD", fixtures::EncodeFull(Background(kChoiceBackground0))},
      {"SCENE" + std::to_string(kChoiceBackground1) + ".GGD", fixtures::EncodeFull(Background(kChoiceBackground1))},
  };
}

}  // namespace sorbe_demo
