// KOLVEN's demo game: its pictures (drawn here by code), its two scenarios
// (written as a script in demo_script.cpp) and the folder they are packed
// into. The end-to-end test computes the screens it expects from the same
// functions, so the pictures and the checks cannot drift apart.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"

#include "fixtures/bytes.h"
#include "fixtures/image_writer.h"

namespace demo {

// Where the pictures stand on the 640x480 screen.
constexpr int32_t kCharaX = 400, kCharaY = 40, kCharaW = 200, kCharaH = 440;
constexpr int32_t kWindowY = 340, kWindowH = 140;

// Script variables the demo sets, and the save slot it uses.
constexpr int32_t kRouteVariable = 20;    // the choice: 0 the sea, 1 the town
constexpr int32_t kChapterVariable = 21;  // 3 once the route's scene was shown
constexpr int32_t kSavedMark = 22;        // 77 in the save; cleared before the load
constexpr int32_t kChapterAtSave = 3, kSavedMarkValue = 77;
constexpr int32_t kSaveSlot = 0;

fixtures::Picture Background();
// The character: full alpha inside her outline, none around it.
fixtures::Picture Character();
fixtures::Picture WindowFrame();
// The last picture, one per route of the choice.
fixtures::Picture EndCard(int32_t route);

// The screen at the demo's still moments:
//   "background" the background after its transition, before the character
//   "character"  the background with the character (the message window's rows
//                show it too until the window opens)
//   "end-sea", "end-town" the end card of that route
// False for another name.
bool Screen(const std::string& moment, fixtures::Picture& out);

// "START" and "LOAD", as scenario files.
std::map<std::string, fixtures::Bytes> Scenarios();
// The first 79 bytes of the text shown last before the save, as the save
// information keeps them (CP932), for each route.
std::string SavedText(int32_t route);

// The game folder's archives by name ("ISF", "GGD", "WMSC", "SE", "VOICE"
// and any the extras add), each the items it packs.
using ArchiveSets = std::map<std::string, std::vector<fixtures::ArchiveItem>>;

// The extras (demo_extra.cpp): the scenario "EXTRA" and what it plays,
// added to `sets`; a file that stands beside the archives is written into
// `folder`, from what the build made in `media`. False on any failure.
bool AddExtras(ArchiveSets& sets, const std::filesystem::path& folder, const std::filesystem::path& media);

// The menus (demo_menu.cpp): the scenario "OPTDEF" that START calls to
// define the scenario's option page, "PMENU" that the story calls to open
// the popup menu, and "PPMENU1"/"PPMENU2" behind its two scenario items.
bool AddMenus(ArchiveSets& sets);
// The option page (page 0 of the scenario's pages) and the variables its
// controls are bound to: a radio group (the index of the chosen radio), a
// check box (0 or 1) and a slider of kWavesPositions steps from 0 to
// kWavesMaximum; OPTDEF gives them their start values.
constexpr uint8_t kOptionPage = 0;
constexpr int32_t kCallNameVariable = 30, kStarsVariable = 31, kWavesVariable = 32;
constexpr int32_t kCallNameStart = 0, kStarsStart = 0, kWavesStart = 50;
constexpr uint8_t kWavesPositions = 10;
constexpr int32_t kWavesMaximum = 100;
// The popup menu's scenario items (the first runs PPMENU1, the second
// PPMENU2; each has its mnemonic letter) and their placement mode: the
// first above the screen-mode item, the second at the end.
constexpr const char* kMenuItemTexts[2] = {"あらすじ(&Y)", "ひとやすみ(&Z)"};
constexpr uint8_t kMenuPlacement = 1;
// The page PPMENU1 shows, and the page the isolated play shows after each
// return from the menu (UTF-8).
constexpr const char* kSummaryText = "あらすじ：夕暮れの浜辺で、ミナと出会った。";
constexpr const char* kAfterMenuText = "メニューを閉じました。";
// START for playing the menus on their own: a screen and the message window,
// OPTDEF, a page, then kMenuPartCalls times PMENU each followed by a page,
// and a save into kMenuPartSlot.
constexpr int kMenuPartCalls = 5;
constexpr int32_t kMenuPartSlot = 1;
fixtures::Bytes MenuPartStart();

// The title's click areas, top to bottom, each kTitleItemW x kTitleItemH
// at (kTitleItemX, kTitleItemY + i * kTitleItemGap).
enum TitleItem { kTitleStart, kTitleContinue, kTitleExtra, kTitleSettings, kTitleQuit, kTitleItems };
constexpr int32_t kTitleItemX = 420, kTitleItemY = 230, kTitleItemW = 180, kTitleItemH = 36, kTitleItemGap = 46;

// Writes the game folder: the archives of ArchiveSets (the sound archives
// from the files of `media`, made by make_sounds.sh) and the setup file
// "KOLVEN.SUF" unless it is there already (a player's settings survive a
// rebuild). False on any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace demo
