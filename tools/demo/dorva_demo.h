// DORVA's demo game: its pictures (drawn here by code), its scenarios and
// the folder they are written into. The end-to-end checker computes the
// screens it expects from the same functions, so the pictures and the
// checks cannot drift apart.
//
// The game: START reserves the persistent blocks (op 72) and the read marks
// (op 165), takes back what earlier runs kept (ops 57 and 74), allows the
// history, the popup menu and its two scenario items, defines the option
// page and goes on to TITLE. TITLE cross-fades its picture in (a returning
// player's has a greeting written on it), writes its two items and waits on
// their click areas, which the arrow keys move between (op 136). STORY
// starts the looping music, asks the hero's name (op 176), copies it (op
// 177) as the preset of a second entry; STORY1 (scene 0): message window 0
// shows a speaker, click waits and pages (a returning player gets one more,
// in the greeting's colour, which no first run shows), a choice that
// branches under its heading (a click item, op 28); STORY2 (scene 1): the
// route, the cue played once and its end read back (op 124), the MIDI
// song, the effects and the voice; the flags and variables kept for later
// runs are set and stored (ops 50, 56, 73); ENDING (scene 2): the last
// picture and window 0's page that says the demo ends there and what the
// menu offers (save, load, settings, its scenario items, the title, quit),
// a click going back to the title. LOAD takes a loaded slot back to the
// scene it was saved in (kSceneVariable) and turns on the scenario's own
// load and save (LOADSYS, SAVESYS: op 239 on kSysSlot, SAVESYS reading its
// time and going back to the title).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "tools/demo/trenk2_demo_script.h"

namespace dorva_demo {

// The title's items: click areas 0 (start) and 1 (end), stacked; the
// greeting a returning player sees above them.
constexpr int32_t kItemX = 220, kItemY = 270, kItemW = 200, kItemH = 40, kItemGap = 64;
constexpr uint32_t kItemHighlight = 0x604830, kItemTextColour = 0xFFFFFF, kGreetingColour = 0xFFE060;
constexpr int32_t kGreetingX = 220, kGreetingY = 200;
// Message window 0: its place, its frame's size and colour.
constexpr int32_t kWindowX = 0, kWindowY = 330, kWindowW = 640, kWindowH = 150;
constexpr uint32_t kFrameColour = 0x302418;
// The name entries: the first into window 0's line 2, copied to line 3,
// the preset of the second; op 36's count of the lines, twice that in bytes:
// twelve full-width characters, as the dialog's caption says.
constexpr uint8_t kNameWindow = 0, kNameLine = 2, kPresetLine = 3, kNameChars = 12;
// Variables: the title's area and button, its areas' switch, the route the
// choice picked, the music position read after the cue, the popup items'
// (kMenuItemVariable and the next), the option page's, the scene a slot is
// saved in, the one kept across runs (read back into kReturnVariable), the
// slot time's six (op 239 sub 4), the read state of the message about to
// be shown (op 167).
constexpr uint16_t kAreaVariable = 30, kButtonVariable = 31, kSeenVariable = 32, kRouteVariable = 20,
                   kCueVariable = 22, kMenuItemVariable = 23, kReadVariable = 25, kRadioVariable = 40,
                   kCheckVariable = 41, kSceneVariable = 45, kKeptVariable = 50, kReturnVariable = 51,
                   kTimeVariable = 100;
constexpr int32_t kKeptValue = 7, kCueUnread = 99;
// The scenes kSceneVariable names: the story before the choice, the route
// after it, the end.
constexpr int32_t kSceneStory = 0, kSceneRoute = 1, kSceneEnd = 2;
// The persistent blocks' counts (op 72), the flag range op 56 keeps and
// the flags set in it, the variables op 73 keeps (kKeptVariable at
// position 0, the slot time at 1 to 6).
constexpr int32_t kPersistentFlags = 256, kPersistentVariables = 128;
constexpr int32_t kKeptFirstFlag = 10, kKeptLastFlag = 17, kSetFlagA = 10, kSetFlagB = 12;
// The messages a first run shows and marks read (0 to kMessages - 1), the
// one only a returning player is shown, the end's page (never marked read)
// and the read flags' count (op 165's operand + 1).
constexpr int32_t kMessages = 5, kReturnMessage = 5, kEndMessage = 6, kReadFlagCount = 16;
// The end's page, line by line (UTF-8).
constexpr const char* kEndLines[3] = {"デモはここまでです。クリックでタイトルに戻ります。",
                                      "右クリックのメニューには、ＳＡＶＥ、ＬＯＡＤ、プロパティ、",
                                      "「ひとこと」「ひとやすみ」、タイトル、ゲーム終了があります。"};
// The demo's end, which PELIM's demo plays too: `scene` into
// `scene_variable`, the picture "LAST" cross-faded in, message window
// `window` set up (its frame "FRAME" at (x, y), `speaker` in item slot
// `speaker_slot`) with the page of kEndLines, where the menu's save and
// load are offered; the page's read state (op 167) is `message`'s, which is
// never marked read, so the read-text skip stops there; a click goes on to
// "TITLE".
struct EndingPage {
  uint8_t window;
  int32_t x, y;
  uint8_t speaker_slot;
  const char* speaker;
  uint16_t scene_variable, read_variable;
  int32_t scene, message;
};
void AddEnding(trenk2_demo::Script& s, const EndingPage& e);
// The slot the scenario saves with op 239 (SAVESYS too) and loads (LOADSYS).
constexpr int32_t kSysSlot = 29;

// The backgrounds: -1 black, 0 the title, 1 the story's, 2 and 3 the
// routes', 4 the sound scene's, 5 the end's.
fixtures::Picture Background(int32_t n);

// "START", "TITLE", "STORY", "STORY1", "STORY2", "ENDING", "LOAD",
// "LOADSYS", "SAVESYS", "PPMENU1" and "PPMENU2", enciphered with DORVA's
// tables.
std::map<std::string, fixtures::Bytes> Scenarios();

// Writes the whole folder with the setup file "DORVA.SUF", the sounds
// from `media` (make_dorva_sounds.sh). False on any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace dorva_demo
