// MASTOV's demo game: its pictures (drawn here by code), its scenarios and
// the folder they are written into. The end-to-end checker computes the
// screens it expects from the same functions, so the pictures and the
// checks cannot drift apart.
//
// The game: the title fades in (op 233); its start item leads to the first
// scene: the background, the wait cursor from "DATA/C00.CUR", the message
// window with the speaker's line, a voice and click waits; the music; a
// two-way choice that branches; an effect; a transition of each family
// (cross-fade, bands, strips, a pattern, a rule and the colour fade with
// the music); a shake; the movie "XMOVIE.AVI"; the streamed music started
// afresh by op 94 beside a cross-fade; a message wait where the right
// button opens the system menu (save, load, options), the wheel the
// backlog and F3 quick-saves, on the page that says the demo ends and what
// the menu offers (kEndLines); then the colour fade and back to the title,
// whose quit item asks the quit question. The transitions play to the
// CD's track 2 ("CDDA/TRACK02.OGG"). A load runs LOAD: the route's
// background, a page, the demo's end in a message wait with the menu, then
// the title.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/bytes.h"
#include "fixtures/image_writer.h"
#include "platform/types.h"

namespace mastov_demo {

// The message window's frame, where op 32 puts it.
constexpr int32_t kFrameX = 20, kFrameY = 340, kFrameW = 600, kFrameH = 120;
constexpr uint32_t kFrameColour = 0xFF283C64;
// The speaker's name (string slot kSpeakerSlot of the window) and face
// "FW001" (a round face on a plain square; "FW000" the plain square the
// window shows without a face), where op 173 puts it in the window; the
// choice's first row in the window.
constexpr const char* kSpeaker = "ユキ";
constexpr int32_t kSpeakerSlot = 1, kFace = 1, kFaceSize = 96, kFaceX = 496, kFaceY = 12;
constexpr uint32_t kFaceBack = 0x304050, kFaceSkin = 0xF0D0B0;
constexpr int32_t kChoiceTop = 40;
// The wait cursor, cursor file 0 "DATA/C00.CUR": a framed square of
// kCursorColour, its hot spot at kCursorHotX, kCursorHotY.
constexpr const char* kCursorFile = "C00.CUR";
constexpr uint32_t kCursorColour = 0x30C050;
constexpr int32_t kCursorHotX = 4, kCursorHotY = 4;
// The demo's end, line by line (UTF-8): the message window's last page,
// in a message wait with the system menu open to the right button; a click
// goes back to the title. LOAD ends on it too.
constexpr int32_t kEndLineCount = 3;
constexpr const char* kEndLines[kEndLineCount] = {"デモはここまでです。クリックでタイトルに戻ります。",
                                                  "右ボタンのメニュー：セーブ、ロード、設定、バックログ。",
                                                  "ホイールでもバックログ、Ｆ３でクイックセーブできます。"};
// The variables: the title's choice, the route (0 or 1, the choice's
// answer), the route mark the branch sets (10 + route), the scene count.
constexpr int32_t kTitleVariable = 30, kRouteVariable = 50, kRouteMarkVariable = 51, kSceneVariable = 52;

// The pixels (0xRRGGBB) of the two backgrounds: the first scene's and the
// one the transitions bring in.
uint32_t FirstBackground(int32_t x, int32_t y);
uint32_t SecondBackground(int32_t x, int32_t y);
fixtures::Picture Background(int32_t n);  // n 0 or 1
fixtures::Picture Face();
// The rule image "DATA/RULE.BMP": a diagonal from the top left.
uint8_t RuleValue(int32_t x, int32_t y);

// The screen at the demo's still moments:
//   "title"     the title after its fade (the screens' art)
//   "first"     the first background alone
//   "second"    the second background alone
//   "black"     the colour fade's end
// False for another name.
bool Screen(const std::string& moment, fixtures::Picture& out);

// The screens' art (the shared art of tests/fixtures/system_screen_art.h,
// its names, part tables and layouts) with the demo's labels: the title's
// name and items, the menu's entries, the questions, yes and no, the load
// and save screens' names, tabs and back; the hovered slot tile a frame.
std::vector<fixtures::ArchiveItem> ScreenArt();
// Draws the labels on one picture of that art (fixtures::ArtPainter).
void PaintScreenArt(const char* image, int32_t part, fixtures::Picture& picture, const plat::Rect& area);
// A point of system menu entry `entry` clear of its label.
plat::Point MenuProbe(int32_t entry);

// "START", "TITLE", "LOAD", "LOADSYS" and "SAVESYS", as scenario files
// ("START" enciphered with MASTOV's tables).
std::map<std::string, fixtures::Bytes> Scenarios();

// Writes the whole folder into `folder`, the sounds and the movie from
// `media` (what make_mastov_sounds.sh and make_movie.sh made). False on
// any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace mastov_demo
