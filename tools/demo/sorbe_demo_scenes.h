// The story scenes of SORBE's demo between the shake and the numbered wave:
// a timed scroll view over a background larger than the screen; text popup 1
// placed and skinned by the script with a framed skin, typing text coded
// with the one-byte table, whose first code starts a sprite animation (the
// opaque definition of "SCENE.GAD") while a looping effect plays; the
// sprite's bound variable tested by the scenario (a marker drawn green when
// it ended on its last frame); a choice in text popup 1's selection mode
// that picks the next background; text popup 0 typing four short messages
// (1 to 4 squares), the backlog read over them. The scenes take kScenesMs
// from their start, whatever the player does within them: the moments after
// them stay where they were, moved by that much.
#pragma once
#include <cstdint>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/scenario_writer.h"

namespace sorbe_demo {

constexpr int32_t kScenesMs = 7000;

// The wide background: each pixel's colour tells its place (red the low
// byte of x, green the low byte of y, blue the high parts), so a view of it
// tells its offset. The timed scroll view goes from (0, 0) to its end over
// kScrollMs.
constexpr int32_t kWideWidth = 960, kWideHeight = 720, kScrollEndX = 320, kScrollEndY = 240, kScrollMs = 1200;
uint32_t WideColour(int32_t x, int32_t y);
fixtures::Picture WideBackground();

// Text popup 1: framed (corners, edges and inside flat colours of the frame
// picture), its place and size; its text colour; the one-byte coded squares
// at the start of its first line (16 x 16 cells from the text margin).
constexpr int32_t kFrameX = 40, kFrameY = 40, kFrameW = 320, kFrameH = 100;
constexpr int32_t kFrameTextLeft = 16, kFrameTextTop = 10, kFrameSquares = 3;
constexpr uint32_t kFrameCorner = 0xC0A040, kFrameEdge = 0x806020, kFrameInside = 0x302818, kFrameText = 0xFFE040;
fixtures::Picture FrameSkin();
// The framed skin's colour at (x, y) in text popup 1.
uint32_t FramedColour(int32_t x, int32_t y);

// The sprite the text starts: opaque, 3 frames of 32 x 32 at its place, each
// kSceneFrameMs, not looping; its bound variable; the marker the scenario
// draws after testing it.
constexpr int32_t kSceneSpriteX = 500, kSceneSpriteY = 200, kSceneSpriteSize = 32, kSceneFrames = 3,
                  kSceneFrameMs = 150;
constexpr uint16_t kSceneSpriteVariable = 13;
uint32_t SceneSpriteColour(int32_t frame);
constexpr int32_t kMarkerX = 600, kMarkerY = 440, kMarkerSize = 24;
constexpr uint32_t kMarkerEnded = 0x20E040, kMarkerNotEnded = 0xE02020;

// The choice in text popup 1: two text items (popup coordinates), the
// highlighted item's background; the variable; the backgrounds it picks.
constexpr int32_t kChoiceItems = 2, kChoiceLeft = 16, kChoiceTop = 14, kChoicePitch = 40, kChoiceW = 288,
                  kChoiceH = 32;
constexpr uint32_t kChoiceText = 0xFFFFFF, kChoiceHighlight = 0x2040C0;
constexpr uint16_t kChoiceVariable = 12;
constexpr int32_t kChoiceBackground0 = 6, kChoiceBackground1 = 7;

// The backlog's text colour; the messages text popup 0 types for it.
constexpr uint32_t kLogText = 0xFFC040;
constexpr int32_t kLogMessages = 4;

// The scenes' instructions, put into TITLE where they play.
void Scenes(fixtures::ScenarioWriter& w);
// Their pictures for "QVGRP" (the looping effect "SE03.WAV", a tone of
// kLoopHz, is made by sox with the other sounds).
std::vector<fixtures::ArchiveItem> ScenePictures();
constexpr int32_t kLoopHz = 660;

}  // namespace sorbe_demo
