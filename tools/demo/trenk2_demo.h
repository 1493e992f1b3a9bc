// TRENK2's demo game (TRENK plays the same folder under its own names):
// its pictures (drawn here by code), its scenarios and the folder they are
// written into. The end-to-end checker computes the screens it expects from
// the same functions, so the pictures and the checks cannot drift apart.
//
// The game: START reserves the persistent records and the read marks,
// allows the history and the popup menu, defines the option page and goes
// on to TITLE. TITLE cross-fades its picture in, writes its two items on
// it (layer text) and waits on their click areas, which the arrow keys move
// between. STORY plays the MIDI song, brings its background in by mosaic,
// and message window 0 (its frame) types the speaker's name with its
// hanging lines, a coloured word, a number and a voice, waits for clicks,
// fills a page; a choice picks the route (stripes bring its picture); a
// message box's answer picks the next line; the wrapped caption of a slot
// the scenario saved; a frame animation; streamed PCM music, ADPCM music,
// a CD track faded in and out, a rule transition with another CD track
// rising (op 94), a cross-fade; an effect before and after the effect set
// is changed (op 240); a page that ends at the game's message wait (op 141),
// which automatic reading passes by itself; then ENDING: window 0's page
// that says the demo ends there and what the menu offers (it saves, loads,
// opens the settings), a click going back to the title. LOAD goes back to
// the scene a slot was saved in and turns on the scenario's own load and
// save
// (LOADSYS, SAVESYS); LOADSYS opens the load sheet itself (op 229),
// SAVESYS saves into kSysSlot and goes back to TITLE.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"

namespace trenk2_demo {

// The title's items: click areas 0 (start) and 1 (end), stacked.
constexpr int32_t kItemX = 240, kItemY = 300, kItemW = 160, kItemH = 40, kItemGap = 60;
constexpr uint32_t kItemHighlight = 0x405060, kItemTextColour = 0xFFFFFF;
// Message window 0: its place, its frame's size and colour; a face picture
// in the image set (the window shows none).
constexpr int32_t kWindowX = 0, kWindowY = 340, kWindowW = 640, kWindowH = 140;
constexpr uint32_t kFrameColour = 0x203040, kFaceColour = 0xC08040;
constexpr uint32_t kWordColour = 0xFF6060;
// Variables: the title's area and button, the number typed, the route
// picked, the message box's answer, the option page's, the title's areas
// switch, the scene a slot is saved in, a message's read state.
constexpr uint16_t kAreaVariable = 30, kButtonVariable = 31, kNumberVariable = 7, kRouteVariable = 20,
                   kAnswerVariable = 21, kRadioVariable = 40, kCheckVariable = 41, kSliderVariable = 42,
                   kSliderOnVariable = 43, kSeenVariable = 44, kSceneVariable = 45, kReadVariable = 46;
constexpr int32_t kNumberValue = 42, kSliderStart = 50;
// The messages marked read (ops 163 and 164), the automatic reading's page
// and the end's (never marked read) and the read flags' count.
constexpr int32_t kMarkedMessages = 4, kAutoMessage = 4, kEndMessage = 5, kReadFlagCount = 16;
// The scene kSceneVariable names for the end.
constexpr int32_t kSceneEnd = 2;
// The automatic reading's page and the end's, line by line (UTF-8).
constexpr const char* kAutoLines[2] = {"このページはメッセージ待ちで止まります。",
                                       "Ｓｈｉｆｔかオートクリックなら、クリックなしで進みます。"};
constexpr const char* kEndLines[3] = {"デモはここまでです。クリックでタイトルに戻ります。",
                                      "右クリックのメニュー：ＳＡＶＥ、ＬＯＡＤ、プロパティ、",
                                      "既読スキップ、オートクリック、タイトル、ゲーム終了など。"};
// The slot the scenario saves for its wrapped caption; SAVESYS's slot.
constexpr int32_t kCaptionSlot = 28, kSysSlot = 29;
constexpr const char* kCaption = "トレンク２のデモ、ふたつめの道の終わりで保存した記録です。";
// Where the caption is drawn, its wrap width in bytes.
constexpr int32_t kCaptionX = 40, kCaptionY = 60, kCaptionWrap = 24;

// The backgrounds: -1 black, 0 the title, 1 the story's, 2 and 3 the routes', 4 the
// animation's ground, 5 the rule transition's, 6 the cross-fade's and the
// last wait's.
fixtures::Picture Background(int32_t n);
// The frame animation's frame n (1 to kAnimFrames): its ground with a
// block at AnimBlockX(n).
constexpr int32_t kAnimFrames = 3, kAnimBlockY = 200, kAnimBlock = 60;
int32_t AnimBlockX(int32_t n);
fixtures::Picture AnimFrame(int32_t n);
uint32_t AnimBlockColour(int32_t n);
uint8_t RuleValue(int32_t x, int32_t y);

// "START" (enciphered with TRENK2's tables), "TITLE", "STORY" (to the
// choice), "STORY2" (from the choice's route; kSceneVariable tells LOAD
// where a slot was saved: 0 before the choice, 1 after, kSceneEnd at the
// end), "ENDING", "LOAD",
// "LOADSYS" and "SAVESYS" as scenario files.
std::map<std::string, fixtures::Bytes> Scenarios();

// Writes the whole folder for the program of setup file "<base>.SUF"
// (TRENK2 or TRENK), the sounds from `media` (make_sounds.sh and
// make_trenk2_sounds.sh). False on any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media, const std::string& base);

}  // namespace trenk2_demo
