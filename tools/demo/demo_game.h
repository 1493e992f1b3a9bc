// KOLVEN's demo game: its pictures (drawn here by code), its two scenarios
// (written as a script in demo_script.cpp) and the folder they are packed
// into. The end-to-end test computes the screens it expects from the same
// functions, so the pictures and the checks cannot drift apart.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"

#include "fixtures/bytes.h"
#include "fixtures/confirm_art.h"
#include "fixtures/image_writer.h"

namespace demo {

// Where the pictures stand on the 640x480 screen.
constexpr int32_t kCharaX = 400, kCharaY = 40, kCharaW = 200, kCharaH = 440;
constexpr int32_t kWindowY = 340, kWindowH = 140;

// Script variables the demo sets, and the save slot it uses (21 and 22 are
// the engine's: the options screen writes them, also after a load).
constexpr int32_t kRouteVariable = 20;    // the choice: 0 the sea, 1 the town
constexpr int32_t kChapterVariable = 24;  // 3 once the route's scene was shown
constexpr int32_t kSavedMark = 25;        // 77 in the save; cleared before the load
constexpr int32_t kChapterAtSave = 3, kSavedMarkValue = 77;
constexpr int32_t kSaveSlot = 0;

fixtures::Picture Background();
// The character: full alpha inside her outline, none around it.
fixtures::Picture Character();
fixtures::Picture WindowFrame();
// The wait cursor shown while a page waits for a click: an animated cursor
// file (cursor 0 of the "DATA" archive's "WAIT.ANI").
fixtures::Bytes WaitCursor();
// The last picture, one per route of the choice; the message window's
// page over it that ends the demo, line by line (UTF-8): what the right
// button does there (the popup menu opens only where the story calls it)
// and what the title offers after the click.
fixtures::Picture EndCard(int32_t route);
constexpr const char* kEndLines[3] = {"デモはここまでです。クリックでタイトルに戻ります。",
                                      "右クリックでウィンドウを消すと、絵だけが見られます。",
                                      "タイトルの「つづきから」で、セーブした場面に戻れます。"};

// The screen at the demo's still moments:
//   "background" the background after its transition, before the character
//   "character"  the background with the character (the message window's rows
//                show it too until the window opens)
//   "end-sea", "end-town" the end card of that route
//   "title"      the title picture (without its labels and name)
// False for another name.
bool Screen(const std::string& moment, fixtures::Picture& out);

// The confirmation screen's pictures (demo_confirm_art.cpp): the quit and
// back-to-the-title questions, each in its picture's box over the buttons,
// and the buttons' words (yes the left button, no the right one, in the
// pictures and in the message box), drawn at these sizes (UTF-8).
constexpr const char* kQuitQuestion = "ゲームを終了しますか？";
constexpr const char* kTitleQuestion = "タイトルに戻りますか？";
constexpr const char* kYesWord = "はい";
constexpr const char* kNoWord = "いいえ";
constexpr int32_t kQuestionSize = 24, kPictureWordSize = 20, kBoxWordSize = 14;
fixtures::ConfirmPictures ConfirmScreenPictures();
// The same pictures encoded, with the screen's masks, as the "GGD" archive's items.
std::vector<fixtures::ArchiveItem> ConfirmScreenArt();

// The options screen's pictures (demo_options_art.cpp): each button's word
// (UTF-8; none for a slider's track) on every state of it, at the largest
// size from kOptionsWordSize down to kOptionsSmallestWordSize that fits its
// rectangle (a word with a '|' in two lines at kOptionsTwoLineSize), and
// each slider's name on the background just above its track.
const char* OptionsButtonWord(int32_t button);
constexpr int32_t kOptionsWordSize = 12, kOptionsSmallestWordSize = 9, kOptionsTwoLineSize = 11;
constexpr int32_t kOptionsHeadingSize = 16;
struct OptionsHeading {
  int32_t bar;  // the slider's bar item
  const char* word;
};
constexpr OptionsHeading kOptionsHeadings[6] = {{6, "文字速度"},  {11, "効果音量"},       {15, "音楽音量"},
                                                {20, "音声音量"}, {32, "自動送りの待ち時間"}, {35, "演出速度"}};
// The shared options art (fixtures::OptionsArt) with these words.
std::vector<fixtures::ArchiveItem> OptionsScreenArt();

// "START", "TITLE", "STORY" and "LOAD", as scenario files.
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
constexpr int32_t kCallNameVariable = 40, kStarsVariable = 41, kWavesVariable = 42;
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

// --- The title, the story's screens and the whole play ------------------------
// The title picture (drawn by code, with a box for each item); its labels and
// its name are drawn on it by the title scenario, at these places.
fixtures::Picture Title();
constexpr int32_t kTitleLayer = 5;
constexpr int32_t kTitleLabelDX = 24, kTitleLabelDY = 8, kTitleLabelSize = 20;
constexpr int32_t kTitleNameX = 40, kTitleNameY = 70, kTitleNameSize = 32;
// Where the name's text may stand (the rest of the picture shows as drawn).
constexpr int32_t kTitleNameW = 400, kTitleNameH = 48;
// The colour a highlighted item is inverted with (0xRRGGBB).
constexpr uint32_t kTitleHighlight = 0x506070;
// The title's variables: the item clicked, the button, the areas' switch
// and the confirmation's answer.
constexpr int32_t kTitleChoiceVariable = 30, kTitleButtonVariable = 31, kTitleAreasOn = 32, kAnswerVariable = 33;
// 1 in the slot the save screen writes (the second save, after the load).
constexpr int32_t kResumedVariable = 23;
constexpr int32_t kScreenSaveSlot = 1;
// The first 79 bytes of the text shown last before the save screen's save.
std::string ScreenSavedText();
// --- (end of the title's block) ----------------------------------------------

// No two of the demo's variables share a number (the title's click-area
// answers would otherwise overwrite the option page's settings).
constexpr bool AllDifferent(std::initializer_list<int32_t> numbers) {
  for (const int32_t* a = numbers.begin(); a != numbers.end(); ++a)
    for (const int32_t* b = a + 1; b != numbers.end(); ++b)
      if (*a == *b) return false;
  return true;
}
static_assert(AllDifferent({kRouteVariable, kChapterVariable, kSavedMark, kCallNameVariable, kStarsVariable,
                            kWavesVariable, kTitleChoiceVariable, kTitleButtonVariable, kTitleAreasOn,
                            kAnswerVariable, kResumedVariable}));

// Writes the game folder: the archives of ArchiveSets (the sound archives
// from the files of `media`, made by make_sounds.sh) and the setup file
// "KOLVEN.SUF" (the writer puts a player's lines back, player_files.h).
// False on any failure.
bool WriteGame(const std::filesystem::path& folder, const std::filesystem::path& media);

}  // namespace demo
