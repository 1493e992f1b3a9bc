// VANTIS's demo game: its pictures (drawn here by code), its scenarios and
// the folder they are written into. The end-to-end checker computes the
// screens it expects from the same functions, so the pictures and the
// checks cannot drift apart.
//
// The game: START reserves the persistent sections, reads flags 0-15 back,
// names the popup menu's two script items and goes on to TITLE. TITLE
// cross-fades its picture in over black, writes its buttons' names on it
// and waits on its two click areas (op 133): START GAME, or CONTINUE, which opens the load sheet (op 229).
// The story: text popup 0 types a speaker's name (code 0x04) and a line,
// waits for a click; a voice waited for (op 119 mode 0), one played on
// (mode 1) and waited for later (op 122); text popup 1 types a line coded
// with the one-byte table at its own place, then anchored to popup 0 (op
// 47) is shown again on its anchor (op 46); the item popup asks for a choice that picks the
// route; the streamed music loops under a page, is faded out (op 114), the
// MIDI song follows; a waited effect and a looping one; the ".GAD" animation with its
// frame bound to a variable; a rule transition; op 85's colour fade to a
// colour and back by SORBE's cross-fade; the flag a later play sees stored;
// the last page waits for a click while the player uses the menu (the
// script's items, SAVE, LOAD, the settings). Then a movie a click cuts, a
// movie played to its end, the music started again, the page that says
// the demo ends and what the menu offers (kEndLines), and back to the
// title at a click.
// LOAD, after a load, shows the loaded route again with a page that waits
// for a click, then goes on to the movies.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "platform/types.h"

namespace vantis_demo {

// The title's two click areas: START GAME and CONTINUE, their colours.
constexpr int32_t kButtonX = 220, kButtonW = 200, kButtonH = 40, kStartY = 300, kContinueY = 360;
constexpr uint32_t kStartColour = 0x40A0E0, kContinueColour = 0xE0A040;
// Their names, written on them by the scenario (op 91) in this colour.
constexpr int32_t kButtonTextLeft = 60, kButtonTextTop = 12;
constexpr uint32_t kButtonText = 0x102030;

// Text popup 0: its place, its skin's size and colour; the wait icon's
// place in the popup (frames of 16 x 16, delay in ticks).
constexpr int32_t kTextX = 120, kTextY = 330, kTextW = 400, kTextH = 120;
constexpr uint32_t kTextSkin = 0x283850;
constexpr int32_t kIconX = 370, kIconY = 90, kIconDelay = 5, kIconFrames = 4;
// Where the typed text starts in the popup; the speaker's colour.
constexpr int32_t kNameLeft = 16, kFirstLine = 18, kLinePitch = 20;
constexpr uint32_t kSpeakerColour = 0xFF6060;
// Text popup 1: its skin (popup 0's size, so that it covers popup 0 on its
// anchor), its colour and its text's colour; its wait icon as popup 0's.
constexpr int32_t kSecondW = kTextW, kSecondH = kTextH;
constexpr uint32_t kSecondSkin = 0x503828, kSecondText = 0xFFE040;
// Where text popup 1 is placed before its anchor moves it.
constexpr int32_t kSecondX = 20, kSecondY = 20;

// The item popup: its place, its cells' size and item count; the variable
// its pick goes into; the item that takes the second route.
constexpr int32_t kItemX = 260, kItemY = 180, kItemW = 120, kItemH = 60, kCell = 16, kItems = 4,
                  kSecondRouteItem = 2;
constexpr uint16_t kPickVariable = 10, kRouteVariable = 31;
plat::Point ItemCell(int32_t i);  // item i's cell, popup coordinates
uint32_t ItemIconColour(int32_t column, int32_t row);

// The animation: 3 frames of 48 x 48 at its place, each kAnimFrameMs,
// looping; its bound variable.
constexpr int32_t kAnimX = 560, kAnimY = 40, kAnimSize = 48, kAnimFrames = 3, kAnimFrameMs = 200;
constexpr uint16_t kAnimVariable = 50;
uint32_t AnimColour(int32_t frame);

// Op 85's colour.
constexpr uint32_t kFadeColour = 0x6040A0;
// The flag the first play sets and stores; a later play sees it.
constexpr uint16_t kSeenFlag = 5;
// The variables the popup menu's script items set.
constexpr uint16_t kMenuItemVariable = 40;
// The variable the option page's check box is bound to.
constexpr uint16_t kOptionVariable = 60;

// The backgrounds: -1 black, 0 the title (its buttons drawn), 1 the
// story's, 2 the first route's, 3 the second route's, 4 the rule
// transition's last, 5 the loaded game's page.
fixtures::Picture Background(int32_t n);
uint32_t IconColour(int32_t frame);
uint8_t RuleValue(int32_t x, int32_t y);

// The demo's end, line by line in text popup 0 (UTF-8; the popup's lines
// hold 23 characters): a click goes back to the title, the right button's
// popup menu offers the rest (its script items among them).
constexpr const char* kEndLines[3] = {"デモはここまで。クリックでタイトルに戻ります。",
                                      "右クリックのメニュー：ＳＡＶＥ、ＬＯＡＤ、",
                                      "プロパティ、チャイム、ゲーム終了など。"};

// The save title the scenario sets (op 247), in UTF-8 (CP932 in the game).
constexpr const char* kSaveTitle = "ヴァンティス デモ";

// What the first play holds when it is saved at its last page, and what it
// leaves in the persistent sections: the flags set (all others clear) and
// the variables other than 0. Whoever adds a scene that sets a flag or a
// variable before that page adds it here.
struct PlayState {
  std::vector<uint16_t> flags;
  std::map<uint16_t, int32_t> variables;
};
PlayState SavedState();
// Op 133's variables: the area clicked (START GAME is area 0), the button
// (1 the left); the variable that switches the areas on.
constexpr uint16_t kAreaVariable = 20, kButtonVariable = 21, kAreasOn = 22;
// The persistent sections: op 72's reserved counts, op 56's stored range
// (flags 0-15).
constexpr uint32_t kPersistentFlags = 2048, kPersistentVariables = 2048, kStoredFlagCount = 16;

// "START", "TITLE", "LOAD", "PPMENU1" and "PPMENU2" as scenario files
// ("START" enciphered with VANTIS's tables).
std::map<std::string, fixtures::Bytes> Scenarios();

// The MIDI song: keys 60, 64 and 67 half a second apart, looping.
fixtures::Bytes Song();

// Writes the whole folder into `folder`, the sounds and the movie from
// `media` (what make_vantis_sounds.sh and make_movie.sh made). False on any
// failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace vantis_demo
