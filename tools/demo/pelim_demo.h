// PELIM's demo game: its pictures (drawn here by code), its scenarios and
// the folder they are written into. The end-to-end checker computes the
// screens it expects from the same functions, so the pictures and the
// checks cannot drift apart.
//
// The game: START reserves the persistent blocks (op 72) and the read marks
// (op 165), takes back what earlier runs kept (ops 57 and 74), allows the
// history, the popup menu and its two scenario items, names the CD tracks
// (op 144), defines the option page and goes on to TITLE. TITLE
// cross-fades its picture in (a returning player's has a greeting written
// on it), writes its two items and waits on their click areas, which the
// arrow keys move between (op 136). STORY streams its music (named ".wav",
// played from the Ogg file), brings the market in by mosaic with a price
// board written on it by op 91 (a price with a backslash above the same
// price in full-width characters), asks the hero's name (op 176), copies it
// (op 177) as the preset of a second entry; STORY1 (scene 0) sends a text to
// the closed window 1 (dropped), then message window 0 shows a speaker,
// click waits, the same two prices, a pause, a choice under a heading
// written by op 91 and answered by a release on it; STORY2 (scene 1): each
// route's own message over CD track 2 (op 145); the sound scene: track 3
// (op 145), faded out by op 146, track 2 again faded out by op 114, the
// MIDI song, two effects and a voice; the flags and variables kept for
// later runs (ops 50, 56, 73); ENDING (scene 2): the last picture and window
// 0's page that says the demo ends there and what the menu offers (save,
// load, settings, its scenario items, the title, quit), a click going back
// to the title. LOAD takes a loaded slot back to the scene it was saved in
// (kSceneVariable) and turns on the scenario's own load and save: LOADSYS
// and SAVESYS open the sheet themselves (op 229), SAVESYS going back to the
// title.
// Each message is marked read in the container's read marks (text code 8),
// and op 167 reads them back, so the menu's read-text skip passes the
// messages an earlier run read.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"

namespace pelim_demo {

// The title's items: click areas 0 (start) and 1 (end), stacked; the
// greeting a returning player sees above them.
constexpr int32_t kItemX = 240, kItemY = 280, kItemW = 160, kItemH = 40, kItemGap = 60;
constexpr uint32_t kItemBoxColour = 0x203848, kItemHighlight = 0x405870, kItemTextColour = 0xFFFFFF,
                   kGreetingColour = 0xFFE060;
constexpr int32_t kGreetingX = 240, kGreetingY = 210;
// Message window 0: its place, its frame's size and colour.
constexpr int32_t kWindowX = 0, kWindowY = 330, kWindowW = 640, kWindowH = 150;
constexpr uint32_t kFrameColour = 0x283020;
// The price board on the market's picture (background 1): a flat box with
// two lines of layer text at kBoardTextX, their prices kPriceOffset right
// of it (four full-width characters of 24 pixels).
constexpr int32_t kBoardX = 360, kBoardY = 30, kBoardW = 250, kBoardH = 90;
constexpr uint32_t kBoardColour = 0x403020, kBoardTextColour = 0xFFFFFF;
constexpr int32_t kBoardTextX = 372, kBoardLineY[2] = {42, 78}, kTextHeight = 24, kPriceOffset = 96,
                  kPriceWidth = 96;
// The choice's heading, written by op 91 above the window.
constexpr int32_t kHeadingX = 40, kHeadingY = 290;
constexpr uint32_t kHeadingColour = 0xFFFFFF;
// The choice's two items in window 0 (their top, below the window's top).
constexpr int32_t kChoiceTop = 56;
// The name entries: the first into window 0's line 2, copied to line 3,
// the preset of the second; op 36's count of the lines, twice that in bytes:
// twelve full-width characters, as the dialog's caption says.
constexpr uint8_t kNameWindow = 0, kNameLine = 2, kPresetLine = 3, kNameChars = 12;
// Variables: the title's area and button, its areas' switch, the route the
// choice picked, the popup items' (kMenuItemVariable and the next), the
// option page's, the scene a slot is saved in, the one kept across runs
// (read back into kReturnVariable), the read state of the message in hand
// (op 167).
constexpr uint16_t kAreaVariable = 30, kButtonVariable = 31, kSeenVariable = 32, kRouteVariable = 20,
                   kMenuItemVariable = 23, kRadioVariable = 40, kCheckVariable = 41, kSliderVariable = 42,
                   kSliderOnVariable = 43, kSceneVariable = 45, kKeptVariable = 50, kReturnVariable = 51,
                   kReadVariable = 60;
constexpr int32_t kKeptValue = 7, kSliderStart = 30;
// The scenes kSceneVariable names: the market before the choice, the route
// after it, the end.
constexpr int32_t kSceneStory = 0, kSceneRoute = 1, kSceneEnd = 2;
// The persistent blocks' counts (op 72), the flag range op 56 keeps and
// the flags set in it, the variables op 73 keeps (kKeptVariable at
// position 0).
constexpr int32_t kPersistentFlags = 256, kPersistentVariables = 128;
constexpr int32_t kKeptFirstFlag = 10, kKeptLastFlag = 17, kSetFlagA = 10, kSetFlagB = 12;
// The messages: 0 the greeting, 1 the prices, 2 before the choice, 3 and 4
// the routes' (one each), 5 the voice's, 6 the last of the story; the
// end's page (DORVA's demo's, never marked read); the read flags' count
// (op 165's operand + 1).
constexpr int32_t kMessages = 7, kEndMessage = 7, kReadFlagCount = 16;

// The backgrounds: -1 black, 0 the title, 1 the market (with the price
// board), 2 and 3 the routes', 4 the sound scene's, 5 the end's.
fixtures::Picture Background(int32_t n);

// "START", "TITLE", "STORY", "STORY1", "STORY2", "ENDING", "LOAD",
// "LOADSYS", "SAVESYS", "PPMENU1" and "PPMENU2", enciphered with PELIM's
// tables.
std::map<std::string, fixtures::Bytes> Scenarios();

// Writes the whole folder with the setup file "PELIM.SUF", the sounds and
// CD tracks from `media` (make_pelim_sounds.sh). False on any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace pelim_demo
