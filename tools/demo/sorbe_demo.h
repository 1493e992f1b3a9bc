// SORBE's demo game: its pictures (drawn here by code), its scenarios and
// the folder they are written into. The end-to-end checker computes the
// screens it expects from the same functions, so the pictures and the
// checks cannot drift apart.
//
// The game: START reserves the persistent sections, reads flags 0-15 back and
// goes on to TITLE. TITLE cross-fades its picture in (the second one once flag
// kSeenFlag was stored by an earlier run), then the story: text popup 0 with
// its skin, wait icon and item table types a speaker's name (code 0x04), a
// coloured character and a number and waits for clicks; the item popup's icon
// grid asks for a choice that picks the route's background, with an effect; a
// sprite animation plays over it; a rule transition brings the last
// background, a shake follows; the story scenes (sorbe_demo_scenes.h); the
// numbered wave "M01.WAV" plays (op 145), then the music streams (op 112);
// flag kSeenFlag is set and stored (ops 49, 56); an option page is defined
// for the settings sheet and the save title set (op 247), which the data
// sheet shows for a slot saved then; a looping effect and a voice start,
// and text popup 0 shows the demo's end (kEndLines), waiting for a click
// while the popup menu is open (SAVE and LOAD among its items); the click
// stores the option's variables into the persistent section and goes back
// to the title.
// LOAD, after a load, shows the loaded route's background again with the
// music and pages that wait for clicks, a pause apart (for message skip),
// or for a while in automatic mode, then the same end.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "platform/types.h"

namespace sorbe_demo {

// Text popup 0: its place, its skin's size and colour, the wait icon's
// place in the popup (frames of 16 x 16, delay in ticks) and the colour
// of the speaker's line.
constexpr int32_t kTextX = 170, kTextY = 330, kTextW = 300, kTextH = 100;
constexpr uint32_t kTextSkin = 0x203858;
constexpr int32_t kIconX = 270, kIconY = 70, kIconDelay = 5, kIconFrames = 4;
// Where the typed text starts in the popup: the name at the left margin,
// the story hanging after it; the lines' pitch.
constexpr int32_t kNameLeft = 16, kHangLeft = 48, kFirstLine = 18, kLinePitch = 20;
constexpr uint32_t kSpeakerColour = 0xFF4040;
// The item popup: its place, its cells' size and item count; the variable
// its pick goes into; the item that takes the second route.
constexpr int32_t kItemX = 240, kItemY = 200, kCell = 16, kItems = 4, kSecondRouteItem = 2;
constexpr uint16_t kPickVariable = 10, kRouteVariable = 31, kNumberVariable = 7;
constexpr int32_t kNumberValue = 42;
// The variable the sprite of op 102 is bound to.
constexpr uint16_t kSpriteVariable = 50;
// The flag the first play sets and stores; a later play sees it.
constexpr uint16_t kSeenFlag = 5;

// The option page the scenario defines for the settings sheet: a check
// box bound to kOptionVariable and, in a group whose title names automatic
// advance (shown under the program's own title), a slider from 0 to 100 in
// kSliderSteps steps bound to kSliderVariable, at kSliderStart when
// defined. The last wait keeps storing both into the persistent variable
// section's first two places.
constexpr uint16_t kOptionVariable = 60, kSliderVariable = 61;
constexpr int32_t kSliderSteps = 4, kSliderStart = 50;
// The pages LOAD shows after a load, one at a time with a pause between
// them, each in a colour of its own (PageColour) at the text's first line.
// In automatic mode a page stays kAutoPageMs and goes on by itself.
constexpr int32_t kSkipPages = 6, kSkipPauseMs = 300, kAutoPageMs = 1000;
uint32_t PageColour(int32_t page);  // page 1 to kSkipPages

// The demo's end, line by line in text popup 0 (UTF-8; the popup holds
// three lines of 16 characters): a click goes back to the title, the right
// button's popup menu offers the rest.
constexpr int32_t kEndLineCount = 3;
constexpr const char* kEndLines[kEndLineCount] = {"デモはここまで。クリックで", "タイトルへ。右クリックのメニュー",
                                                  "でＳＡＶＥ・ＬＯＡＤ・終了など。"};

// The save title the scenario sets (op 247) before its last wait: the
// data sheet's line for a slot saved there, in UTF-8 (CP932 in the game).
constexpr const char* kSaveTitle = "ソルベ デモ　最後の場面";

// The virtual times (ms from the start) of the demo's fixed moments.
constexpr int32_t kTitleFadeMs = 1000, kTitleHoldMs = 1500, kRuleMs = 600;

// The backgrounds: 0 the title, 1 the title after a first play, 2 the
// story's, 3 the first route's, 4 the second route's, 5 the rule
// transition's last.
fixtures::Picture Background(int32_t n);
fixtures::Picture TextSkin();
fixtures::Picture ItemSkin();
fixtures::Picture ItemIcons();
uint32_t ItemIconColour(int32_t column, int32_t row);
plat::Point ItemCell(int32_t i);  // item i's cell, popup coordinates
uint32_t IconColour(int32_t frame);
uint8_t RuleValue(int32_t x, int32_t y);

// What the first play holds when it is saved into page 2's slot 4 during
// its last wait, and what it leaves in the persistent sections: the flags
// set (all others clear) and the variables other than 0. Whoever adds a
// scene that sets a flag or a variable before that wait adds it here.
struct PlayState {
  std::vector<uint16_t> flags;
  std::map<uint16_t, int32_t> variables;
};
PlayState SavedState();
// The persistent sections after the first play: op 56's stored range
// (flags 0-15) and op 73's (the option's variable at the first place).
constexpr uint32_t kStoredFlagCount = 16, kPersistentFlags = 2048, kPersistentVariables = 2048;
constexpr int32_t kOptionChecked = 1, kSliderValue = 75;  // the slider at position 3

// "START", "TITLE" and "LOAD" as scenario files ("START" enciphered with
// SORBE's tables).
std::map<std::string, fixtures::Bytes> Scenarios();

// Writes the whole folder into `folder`, the sounds and the movie from
// `media` (what make_sounds.sh and make_movie.sh made). False on any
// failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace sorbe_demo
