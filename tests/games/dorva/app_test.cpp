// DORVA's program in process: the window's creation over TRENK2's fakes
// (its steps without the CD player and the save file, the sound questions),
// then the real application and window on the fixture games: the right
// click and Tab's menu, the auto-mode command, the click-area result, the
// load and save commands and sheet, the settings sheet's option page (its
// apply, a slider disabled while its enable box is clear), the close box
// and the read marks it writes, read back by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "dorva_app_fixture.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/cursor_writer.h"
#include "fixtures/read_marks_runs.h"
#include "fixtures/shift_auto_mode.h"
#include "fixtures/slider_box_probe.h"
#include "games/dorva/popups/item_popup_wnd.h"
#include "games/dorva/screens/slot_page.h"
#include "games/dorva/sound/sound_manager.h"
#include "games/dorva/windows/message_window.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/sound/mixer_volume.h"
#include "app/click_areas.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "popups/popup_set.h"
#include "platform/ui/menu.h"
#include "platform/ui/list_controls.h"
#include "screens/popup_menu.h"
#include "screens/scenario_option_page.h"
#include "screens/system_property_sheet.h"
#include "screens/system_settings_page.h"
#include "script/variable_set.h"
#include "windows/cursor_set.h"

namespace dorva::testing {
namespace {

using engine::Sjis;
using fixtures::kDorvaCheckVariable;
using fixtures::kDorvaRadioVariable;
using fixtures::kDorvaSliderVariable;
using plat::ui::Driver;
using plat::ui::Modal;

// The tests pass these ids to OnCommand directly, without choosing the item in a menu.
// kCmdAutoMode also names the menu item whose check mark the menu tests read.
constexpr uint32_t kCmdLoad = 32773, kCmdSave = 32774, kCmdAutoMode = 32803, kCmdBackToTitle = 32800;

class DorvaAppTest : public DorvaAppFixture {};

// The window's step list is compared whole, so an added, dropped or moved step fails. The log
// lines are searched for substrings instead, which also catches a CD player or save file made
// under some other step, and the two accessors must give null.
TEST_F(DorvaAppTest, TheCreationMakesNoCdPlayerAndNoSaveFile) {
  ASSERT_TRUE(StartFake());
  CMainWnd& w = W();
  EXPECT_EQ(w.m_createLog, (std::vector<std::string>{"window", "objects", "sound system", "mixer", "layer manager",
                                                     "image set", "data sets", "shown", "script context",
                                                     "cursor set", "popup menu", "created"}));
  for (const std::string& l : log_.lines) {
    EXPECT_EQ(l.find("cd"), std::string::npos) << l;
    EXPECT_EQ(l.find("save file"), std::string::npos) << l;
  }
  EXPECT_EQ(w.cdAudio(), nullptr);
  EXPECT_EQ(w.saveFile(), nullptr);
  fake_app_->ExitInstance();
}

// As in TRENK2's creation, the popups hand their keys to the window: Tab on
// an item popup opens the menu from the keyboard.
TEST_F(DorvaAppTest, TheCreationLinksThePopupsToTheWindow) {
  ASSERT_TRUE(StartFake());
  auto* popups = dynamic_cast<engine::CPopupSet*>(fake_app_->fakes->Popups());
  ASSERT_TRUE(popups);
  std::unique_ptr<CItemPopupWnd> popup = popups->MakeItemPopup<CItemPopupWnd>();
  ASSERT_TRUE(popup->CreatePopupWindow());
  // The result is dropped on purpose: messages left from the creation are taken out first, so the
  // one counted below comes from the key.
  Posted();
  // Tab doesn't open the menu by itself. It posts a right button press at the fixed keyboard
  // position, and the window then treats that like a mouse click.
  popup->OnKeyDown(plat::kVkTab, 0, 0);
  std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kButtonDown);
  EXPECT_EQ(posted[0].code, plat::kVkRButton);
  EXPECT_EQ(posted[0].x, CMainWnd::kKeyboardMenuAt.x);
  EXPECT_EQ(posted[0].y, CMainWnd::kKeyboardMenuAt.y);
  // The popup is destroyed before ExitInstance, so it doesn't outlive the program objects it was
  // linked to.
  popup.reset();
  fake_app_->ExitInstance();
}

// Each case starts the program with one sound status and one answer waiting for the box. Answering
// No must stop the start, answering Yes without a device turns voice and effects off, and
// answering Yes without ADPCM leaves both on.
TEST_F(DorvaAppTest, TheSoundQuestionsAreTrenk2s) {
  const char* kNoDevice = "この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。続行しますか？";
  const char* kNoAdpcm =
      "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
  struct Case {
    const char* what;
    uint8_t status;
    uint32_t result;
    int32_t answer;
    const char* text;
    bool runs;
    std::array<uint8_t, 2> voice_effects;
  } cases[] = {
      {"no device, No: no window", 0x22, 0x12345, plat::kAnswerNo, kNoDevice, false, {0, 0}},
      {"no device, Yes: voice and effects off", 0x22, 0x12345, plat::kAnswerYes, kNoDevice, true, {0, 0}},
      {"no ADPCM, Yes: nothing off", 0x11, 0x7, plat::kAnswerYes, kNoAdpcm, true, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cfg_ = FakeConfig{};
    cfg_.sound_status = c.status;
    cfg_.sound_result = c.result;
    options_.answers = {c.answer};
    EXPECT_EQ(StartFake(), c.runs);
    char code[48];
    // The box ends with the high four bits of the status and the low 16 bits of the result in hex:
    // 0x22 with 0x12345 gives "2:2345", and 0x11 with 0x7 gives "1:7".
    std::snprintf(code, sizeof code, " ( CODE = %d:%x )", c.status >> 4, c.result & 0xFFFFu);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], Sjis(c.text) + code);
    EXPECT_EQ(platform_->boxes().back().caption_cp932, Sjis("警告"));
    const engine::EngineSettings& s = ctx_->settings;
    EXPECT_EQ((std::array<uint8_t, 2>{static_cast<uint8_t>(s.m_voiceOn), static_cast<uint8_t>(s.m_effectsOn)}),
              c.voice_effects);
    if (!c.runs) EXPECT_EQ(platform_->hwindow().present_count_, 0) << "no frame presented";
    fake_app_->ExitInstance();
  }
}

// The objects DORVA's factory gives the real window: DORVA's channel
// manager (its output at 44100 Hz), the mixer form VANTIS sets its lines
// with, TRENK2's layer manager making DORVA's message windows.
TEST_F(DorvaAppTest, TheRealWindowGetsDorvasSoundMixerAndMessageWindows) {
  // The start runs on until the script reports wait state 242, so the objects are looked at in a
  // program that is already playing its scenario. The casts below check the concrete types behind
  // the window's general accessors.
  CMainWnd& w = StartReal("quit", [this] { return Script() && Script()->GetWaitState() == 242; });
  EXPECT_NE(dynamic_cast<CSoundManager*>(w.sound()), nullptr);
  EXPECT_EQ(platform_->haudio().OutputRate(), 44100u);
  EXPECT_NE(dynamic_cast<sorbe::CMixerVolume*>(w.mixer()), nullptr);
  auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
  ASSERT_NE(layers, nullptr);
  EXPECT_NE(dynamic_cast<CMessageWindowSet*>(layers->message_windows()), nullptr);
  app_->ExitInstance();
}

// With the codec registry emptied the real program asks TRENK2's ADPCM
// question (DORVA's status 1, the manager's 0 above it), switches nothing
// off and its effect is heard.
TEST_F(DorvaAppTest, WithoutTheCodecTheProgramAsksAndItsEffectPlays) {
  const char* kNoAdpcm =
      "この環境ではADPCM形式のファイルが使用できないため、音声、効果音が再生できない場合があります。続行しますか？";
  // The program is started step by step here instead of through StartReal, because the codec list
  // has to be emptied after the platform is made and before InitInstance puts the question. The
  // answer and the capture option are set before the platform is made.
  ASSERT_TRUE(fixtures::WriteDorvaGame("effect", folder_));
  options_.answers = {plat::kAnswerYes};
  options_.audio_capture = true;
  NewPlatform();
  platform_->codecs().drivers.clear();
  app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
  ASSERT_EQ(app_->InitInstance(), 1);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Sjis(kNoAdpcm) + " ( CODE = 0:0 )");
  EXPECT_EQ(ctx_->settings.m_voiceOn, 1);
  EXPECT_EQ(ctx_->settings.m_effectsOn, 1);
  RunUntil([this] { return Script() && Script()->GetWaitState() == 242; });
  EXPECT_EQ(Script()->GetChannelState(3), 4) << "played";
  const uint32_t end = platform_->clock().Now() + 300;
  // The signed difference keeps working when the 32-bit clock wraps: from 0xFFFFFFF0 the end is
  // 0x11C, and the difference still starts at -300. The loop also stops if RunOnce reports that
  // the program has ended.
  while (static_cast<int32_t>(platform_->clock().Now() - end) < 0 && app_->RunOnce()) {
  }
  const std::vector<int16_t> heard = platform_->haudio().Capture();
  // One sample other than zero is enough, as silence would be captured as zeros throughout.
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; }));
  app_->ExitInstance();
}

// The menu game: message window 0 shown with "ONE" at a click wait, right
// clicks allowed, the hiding switch (op 55 sub-command 21) on.
class DorvaMenuTest : public DorvaAppFixture {
 protected:
  // Waits until the message windows are shown and the script has left its ready state, then lets
  // 60 more turns pass so the tests begin on a settled screen. Pass false for write when the test
  // has already put the game in the folder.
  CMainWnd& StartMenu(bool write = true) {
    CMainWnd& w = StartReal("menu", write, [this] { return W().GetMessageWindowsState() == 1 && Script() &&
                                                    Script()->GetWaitState() != engine::kStateReady; });
    Turns(60);
    return w;
  }
  // The menu's next showings: its place and its auto-mode check noted, then Esc.
  void OnMenus() {
    // The final argument keeps the handler in place after its first menu: one OnMenus call serves
    // both clicks of the right-click test and all four of the auto-mode test. Escape closes the
    // menu without choosing a command.
    Automation().On(
        Modal::Kind::kMenu, engine::CPopupMenu::kMenuId,
        [this](Driver& d) {
          auto* view = dynamic_cast<plat::ui::MenuView*>(&d.modal());
          if (view) places.push_back(view->Bounds());
          if (view) auto_checks.push_back(view->menu().IsChecked(kCmdAutoMode));
          // Read while the menu is still up, which the state after the click could not show.
          windows_state.push_back(W().GetMessageWindowsState());
          d.Key(plat::kVkEscape);
        },
        true);
  }
  std::vector<plat::Rect> places;
  std::vector<bool> auto_checks;
  std::vector<int32_t> windows_state;
};

TEST_F(DorvaMenuTest, ARightClickOnTheShownWindowOpensTheMenuTwiceAndHidesNothing) {
  CMainWnd& w = StartMenu();
  // That the windows stay proves something only while the hiding switch is on, so this is made
  // sure of first.
  ASSERT_TRUE(ctx_->settings.m_rightClickEnabled) << "the game's hiding switch";
  OnMenus();
  // The second pass shows that closing the menu leaves the window ready to open it again.
  for (int i = 0; i < 2; ++i) {
    Click(plat::kVkRButton, {200, 400});
    Pump();
  }
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(windows_state, (std::vector<int32_t>{1, 1})) << "the windows stay while the menu is up";
  EXPECT_EQ(w.GetMessageWindowsState(), 1) << "and after it";
  EXPECT_FALSE(w.IsPopupMenuOpen());
  app_->ExitInstance();
}

TEST_F(DorvaMenuTest, TabShowsTheMenuAt320By200WhereverTheCursorIs) {
  std::string error;
  // The pointer is parked far from (320, 200) before the start, so a menu placed at the cursor
  // would fail the checks below.
  ASSERT_TRUE(plat::ParseInputScript("0 move 600 50\n", options_.events, &error)) << error;
  CMainWnd& w = StartMenu();
  OnMenus();
  w.OnKeyDown(plat::kVkTab, 0, 0);
  std::vector<plat::Message> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].kind, plat::MsgKind::kButtonDown);
  EXPECT_EQ(posted[0].code, plat::kVkRButton);
  // OnKeyDown has only queued the press, so the test delivers it by hand; the menu opens and is
  // closed by the handler within this call.
  w.HandleMessage(posted[0]);
  ASSERT_EQ(places.size(), 1u);
  // The menu starts at (320, 200) unless its height takes it past the
  // screen's foot, as any menu tracked there.
  EXPECT_EQ(places[0].left, 320);
  const int32_t h = places[0].Height();
  // A menu that doesn't fit below the point is put above it, with its foot at 200, and one taller
  // than 200 is held at the top of the screen. When flipped, a height of 150 would give 50 and a
  // height of 250 would give 0.
  EXPECT_EQ(places[0].top, 200 + h > plat::kScreenHeight ? std::max(0, 200 - h) : 200);
  // The remembered place is the point asked for, and stays at 200 even when the menu itself was
  // moved up to fit.
  EXPECT_EQ(w.m_lastMenuAt.x, 320);
  EXPECT_EQ(w.m_lastMenuAt.y, 200);
  app_->ExitInstance();
}

// Each accepted command flips auto mode and changes the default cursor with it: 4 while on, 3
// while off. The third step sends the command during a transition, where it must change nothing,
// so the four menus show the check as on, off, off, on.
TEST_F(DorvaMenuTest, TheAutoModeCommandSetsTheCursorAndTheCheckAndWaitsOutATransition) {
  // Cursors 3 and 4 as files of the game's data set.
  ASSERT_TRUE(fixtures::WriteDorvaGame("menu", folder_));
  // The colour is multiplied by the cursor number, so the two files differ in content.
  for (int n : {3, 4})
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "DATA" / ("C0" + std::to_string(n) + ".CUR"),
                                     fixtures::CursorFile(fixtures::FramedCursor(32, 32, 0x102030u * n, 1, 1))));
  // The game with its added cursor files is already in the folder, so the start must not write it
  // again.
  CMainWnd& w = StartMenu(false);
  for (int n : {3, 4}) ASSERT_TRUE(w.cursors()->LoadCursorFile(n, "C0" + std::to_string(n) + ".CUR"));
  OnMenus();
  engine::CCursorSet& cursors = *w.cursors();
  struct Step {
    bool transition;
    bool auto_after;
    int32_t cursor;
  } steps[] = {{false, true, 4}, {false, false, 3}, {true, false, 3}, {false, true, 4}};
  auto* layers = dynamic_cast<engine::CLayerManager*>(w.layers());
  ASSERT_NE(layers, nullptr);
  for (const Step& s : steps) {
    // The flag is forced for the command alone and cleared right after, so that the menu opened
    // below is not affected by it.
    layers->m_transitionRunning = s.transition ? 1 : 0;
    w.OnCommand(kCmdAutoMode);
    layers->m_transitionRunning = 0;
    EXPECT_EQ(Script()->IsAutoMode(), s.auto_after);
    EXPECT_EQ(cursors.m_defaultSlot, engine::CCursorSet::SlotOf(s.cursor));
    Click(plat::kVkRButton, {100, 100});
    Pump();
  }
  EXPECT_EQ(auto_checks, (std::vector<bool>{true, false, false, true}));
  app_->ExitInstance();
}

// The cases and the ways of using Shift come from a shared fixture, which is handed a callback for
// opening this game's menu. Every case starts a new program, sets the mode it begins with and ends
// the program again, so no mode carries over.
TEST_F(DorvaMenuTest, ShiftDrivesAutoModeThroughTheSheetTheMenuAndTheActivation) {
  for (const fixtures::ShiftAutoCase& c : fixtures::kShiftAutoCases) {
    SCOPED_TRACE(c.what);
    CMainWnd& w = StartMenu();
    Script()->SetAutoMode(c.auto_before ? 1 : 0);
    fixtures::TakeShiftPath(c, w, *platform_, [this] {
      Click(plat::kVkRButton, {100, 100});
      Pump();
    });
    EXPECT_EQ(Script()->IsAutoMode(), c.auto_after);
    app_->ExitInstance();
  }
}

TEST_F(DorvaAppTest, AClickAreaWaitEndsWithButtonOneAndStoresTheArea) {
  // The click must not come before the script waits for an area, so the start runs until the wait
  // mode is set.
  CMainWnd& w = StartReal("areas", [this] {
    return W().clickAreas() && W().clickAreas()->m_areaWaitMode != 0;
  });
  Click(plat::kVkLButton, {140, 125});
  // The run stops when variable 11 becomes 1 or the limit of 200 is reached. The variable is
  // therefore checked again below: 10 holds the area's index and 11 the button.
  RunUntil([this] { return Script()->m_variables->Get(11) == 1; }, 200);
  EXPECT_EQ(Script()->m_variables->Get(10), 0);
  EXPECT_EQ(Script()->m_variables->Get(11), 1);
  (void)w;
  app_->ExitInstance();
}

// The press latch decides the answer, not the key being down. Enter held with its latch already
// cleared gives 0, while Enter pressed and let go before the poll still gives 2.
TEST_F(DorvaAppTest, TheAreaPollsClickFormCountsAPressHeldAcrossThePollAsTwo) {
  CMainWnd& w = StartReal("quit", [this] { return Script() && Script()->GetWaitState() == 242; });
  engine::CKeyboardState& keys = *ctx_->keyboard;
  struct Case {
    const char* what;
    std::function<void()> input;
    int32_t button;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"Enter pressed and held", [&] { keys.KeyDown(plat::kVkReturn); }, 2},
      {"Enter held, its press taken before", [&] {
         keys.KeyDown(plat::kVkReturn);
         keys.ClearKeyDownLatch(plat::kVkReturn);
       }, 0},
      {"Enter pressed and let go", [&] {
         keys.KeyDown(plat::kVkReturn);
         keys.KeyUp(plat::kVkReturn);
       }, 2},
      {"the left button pressed and held", [&] { keys.KeyDown(plat::kVkLButton); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both calls are needed between cases: one clears the held and released bits, the other the
    // click latches. Without them a press from the previous case would still be counted.
    keys.ClearDownAndUp();
    keys.ResetClickLatches();
    c.input();
    // 99 is none of the expected answers, so a 0 afterwards proves that the poll wrote the
    // variable.
    Script()->m_variables->Set(11, 99);
    w.clickAreas()->PollClickAreas(10, 11, 3, false, true);
    EXPECT_EQ(Script()->m_variables->Get(11), c.button);
  }
  app_->ExitInstance();
}

// The command doesn't cut the script's wait short. State and deadline are the same right after it,
// and the system scenario, LOADSYS or SAVESYS, is entered once the deadline noted beforehand has
// passed.
TEST_F(DorvaAppTest, TheScriptedLoadAndSaveLeaveTheWaitAndRunTheirEntries) {
  struct Case {
    uint32_t command;
    const char* entry;
  } cases[] = {{kCmdLoad, "LOADSYS"}, {kCmdSave, "SAVESYS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    CMainWnd& w = StartReal("loadsys", [this] { return Script() && Script()->GetWaitState() == 242; });
    const uint32_t until = Script()->m_waitUntil;
    w.OnCommand(c.command);
    EXPECT_EQ(Script()->GetWaitState(), 242) << "the wait goes on";
    EXPECT_EQ(Script()->m_waitUntil, until);
    RunUntil([this, &c] { return std::string(Script()->m_scenarioName) == c.entry; });
    EXPECT_GE(platform_->clock().Now(), until) << "after the wait";
    app_->ExitInstance();
  }
}

// What a save/load sheet showed: its tabs (L or S each).
TEST_F(DorvaAppTest, TheSheetsPagesAndASaveAndLoadThroughThem) {
  // One program serves the whole test. The first part looks at which pages the sheet offers for
  // each set of flags, the second saves and loads through it.
  CMainWnd& w = StartReal("sheet", [this] { return Script() && Script()->GetWaitState() == 242; });
  const fs::path sav = folder_ / "DORVA.SAV";
  struct Case {
    const char* what;
    int32_t flags;
    bool file;
    const char* tabs;
  } cases[] = {
      {"load without a container: no sheet", 1, false, ""},
      {"save: the save pages only", 2, false, "SSS"},
      {"load: the load pages only", 1, true, "LLL"},
      {"both", 3, true, "LLLSSS"},
  };
  // The save item is enabled by hand, as the later save goes through the window's command.
  w.m_menuEnables[engine::kMenuEnableSave] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file) fixtures::WriteBytes(sav, fixtures::ContainerFile({}));
    // Handlers from the previous pass hold references to its local variables, so they are removed
    // before a new one is set.
    Automation().Clear();
    std::string tabs;
    Automation().On(Modal::Kind::kSheet, sorbe::CVNQPSData::kSheetId, [&](Driver& d) {
      auto& sheet = static_cast<sorbe::CVNQPSData&>(*d.dialog());
      // Tabs are told apart by their text, with its padding spaces: an exact "   Save   " counts
      // as S and anything else as L.
      for (int32_t i = 0; i < sheet.GetPageCount(); ++i)
        tabs += sheet.GetTabControl()->TabText(i) == "   Save   " ? "S" : "L";
      d.Click(plat::ui::kIdCancel);
    });
    w.OpenLoadSaveSheet(c.flags, 1, 0);
    EXPECT_EQ(tabs, c.tabs);
    std::error_code ec;
    // Removing the container lets each case decide by its own flag whether one exists. After the
    // last case it also leaves the save below an empty start, where slot 0 is the first free one.
    fs::remove(sav, ec);
  }
  // Slot 1 saved from the first save page; variable 5 then changes; slot 1
  // loaded ends the sheet with 10, the windows closed and "LOAD" run.
  Automation().Clear();
  // Each sheet starts on its first slot: the first free one to save into,
  // the newest save to load.
  auto first_slot = [](Driver& d) {
    auto* page = dynamic_cast<CContainerSlotPage*>(static_cast<sorbe::CVNQPSData&>(*d.dialog()).GetActivePage());
    // Slots are numbered across pages, ten to a page: selection 4 on page index 1 is 14. The -9
    // for an unexpected page differs from the -1 that means no handler ran.
    return page ? page->m_pageIndex * 10 + page->m_selection : -9;
  };
  int32_t save_first = -1, load_first = -1;
  Automation().On(Modal::Kind::kSheet, sorbe::CVNQPSData::kSheetId, [&](Driver& d) {
    save_first = first_slot(d);
    d.Click(CContainerSlotPage::kIdFirstSlot + 1);
    d.Click(plat::ui::kIdOk);
    d.Click(plat::ui::kIdCancel);
  });
  w.OnCommand(kCmdSave);
  ASSERT_TRUE(fs::is_regular_file(sav));
  // The value is changed after the save, so the 1234 expected at the end can only have come back
  // through the load.
  Script()->m_variables->Set(5, 3);
  Automation().Clear();
  int32_t result = -1;
  Automation().On(Modal::Kind::kSheet, sorbe::CVNQPSData::kSheetId, [&](Driver& d) {
    load_first = first_slot(d);
    d.Click(CContainerSlotPage::kIdFirstSlot + 1);
    d.Click(plat::ui::kIdOk);
    // No Cancel follows here: the result becomes 10 only if OK has ended the sheet by itself.
    result = d.Ended() ? 10 : -1;
  });
  w.OnCommand(kCmdLoad);
  EXPECT_EQ(save_first, 0) << "the first free slot";
  // Slot 1 was just saved while slot 0 stayed empty, so a start on slot 1 shows that the newest
  // save is chosen and not simply the first slot.
  EXPECT_EQ(load_first, 1) << "the newest save";
  EXPECT_EQ(result, 10);
  EXPECT_EQ(std::string(Script()->m_scenarioName), "LOAD");
  EXPECT_EQ(Script()->m_variables->Get(5), 1234);
  app_->ExitInstance();
}

// The answer is queued before the start because the question is asked and answered inside
// OnCommand. Unlike the load and save commands, this one changes the scenario at once, so the name
// is checked without running further turns.
TEST_F(DorvaAppTest, TheTitleCommandRunsTitle) {
  options_.answers = {plat::kAnswerYes};
  CMainWnd& w = StartReal("loadsys", [this] { return Script() && Script()->GetWaitState() == 242; });
  w.OnCommand(kCmdBackToTitle);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], Sjis("タイトルに戻ります。よろしいですか？"));
  EXPECT_EQ(std::string(Script()->m_scenarioName), "TITLE");
  app_->ExitInstance();
}

// The options game's page: a slider of 0 to 100 in 4 steps, two
// radios on a variable at 77 and a check box.
class DorvaSettingsTest : public DorvaAppFixture {
 protected:
  // The sheet on the option page: `drive` on it, then OK.
  void RunOptionPage(const std::function<void(engine::CScenarioOptionPage&, Driver&)>& drive) {
    // The handler set below refers to this call's drive, so one left from an earlier call must not
    // answer the new sheet.
    Automation().Clear();
    Automation().On(Modal::Kind::kSheet, engine::CVNQPropertySheetSystem::kSheetId, [&](Driver& d) {
      auto& sheet = static_cast<engine::CVNQPropertySheetSystem&>(*d.dialog());
      plat::ui::Control* test = sheet.systemPage()->GetControl(engine::CSystemSettingsPage::kIdEffectTest);
      // Noted while the system page is still in front; a missing button counts as disabled.
      test_enabled = test && test->IsEnabled();
      d.SelectTab(1);
      auto* page = dynamic_cast<engine::CScenarioOptionPage*>(sheet.optionPage(0));
      ASSERT_NE(page, nullptr);
      drive(*page, d);
      d.Click(plat::ui::kIdOk);
    });
    // The sheet is modal: when this returns, the handler has driven the page and clicked OK, so
    // callers can check the variables at once.
    W().ShowSettingsSheet(0);
  }
  // Starts true, so that a first sheet whose handler never ran would fail the check for a disabled
  // button.
  bool test_enabled = true;
  // Finds the nth control of a role, counted from 0. The count goes down only on a control of that
  // role, because && skips the decrement otherwise: for nth 1 among slider, radio, radio, the
  // second radio is returned. Too few of them give -1.
  static int32_t IdOf(const engine::CScenarioOptionPage& p, engine::OptionControlPlan::Role role, int32_t nth = 0) {
    for (const engine::OptionControlPlan& c : p.plan())
      if (c.role == role && nth-- == 0) return c.id;
    return -1;
  }
};

// Each slider step is worth 100 / 4 = 25, so position 3 stores 75. A radio stores its index, and
// with none chosen the variable keeps its 77, which matches neither radio. The container written
// beforehand must stay the same byte for byte.
TEST_F(DorvaSettingsTest, TheSliderRadiosAndCheckWriteTheirVariablesOnly) {
  using Role = engine::OptionControlPlan::Role;
  StartReal("options", [this] { return Script() && Script()->GetWaitState() == 242; });
  const fs::path sav = folder_ / "DORVA.SAV";
  const fixtures::Bytes container = fixtures::ContainerFile({});
  ASSERT_TRUE(fixtures::WriteBytes(sav, container));
  EXPECT_EQ(Script()->m_variables->Get(kDorvaRadioVariable), 77) << "no radio checked leaves the variable";

  struct Case {
    int32_t position;
    int32_t radio;  // -1 none
    bool check;
    int32_t slider_value, radio_value, check_value;
  } cases[] = {
      {0, -1, false, 0, 77, 0}, {1, 0, true, 25, 0, 1}, {2, 1, false, 50, 1, 0},
      {3, -1, true, 75, 1, 1},  {4, 0, false, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // An earlier case may have left 0 or 1 here, which would check a radio; 77 brings back the
    // state with none checked.
    if (c.radio < 0) Script()->m_variables->Set(kDorvaRadioVariable, 77);
    RunOptionPage([&](engine::CScenarioOptionPage& page, Driver& d) {
      EXPECT_TRUE(d.SetPos(IdOf(page, Role::kSlider), c.position));
      if (c.radio >= 0) EXPECT_TRUE(d.Click(IdOf(page, Role::kRadio, c.radio)));
      // A click toggles the box, so it is clicked only when its state differs from the one wanted.
      if (page.IsButtonChecked(IdOf(page, Role::kCheck)) != c.check) EXPECT_TRUE(d.Click(IdOf(page, Role::kCheck)));
    });
    EXPECT_EQ(Script()->m_variables->Get(kDorvaSliderVariable), c.slider_value);
    EXPECT_EQ(Script()->m_variables->Get(kDorvaRadioVariable), c.radio < 0 ? 77 : c.radio_value);
    EXPECT_EQ(Script()->m_variables->Get(kDorvaCheckVariable), c.check_value);
    EXPECT_FALSE(test_enabled) << "without SETEST";
  }
  EXPECT_EQ(File(sav), container) << "the container keeps no option values";
  EXPECT_TRUE(BoxTexts().empty()) << "a missing SETEST shows nothing";
  app_->ExitInstance();
}

// DORVA's pages are laid out as TRENK2's.
TEST_F(DorvaSettingsTest, AnOptionPagesGroupBoxesAreLaidOutAsTrenk2s) {
  StartReal("options", [this] { return Script() && Script()->GetWaitState() == 242; });
  // The groups are put into the running script's option pages before the sheet is opened, since
  // the page is built from them.
  fixtures::DefineSixGroups(*Script()->OptionPages());
  // The layout checks sit inside the handler and would be skipped without a word if no sheet came
  // up; this flag makes that a failure.
  bool seen = false;
  RunOptionPage([&](engine::CScenarioOptionPage& page, Driver&) {
    fixtures::ExpectTrenk2GroupBoxes(page);
    seen = true;
  });
  EXPECT_TRUE(seen);
  app_->ExitInstance();
}

TEST_F(DorvaSettingsTest, ASliderWithItsEnableBoxClearIsDisabledAndLooksIt) {
  StartReal("options", [this] { return Script() && Script()->GetWaitState() == 242; });
  fixtures::DefineSliderWithClearBox(*Script()->OptionPages(), 30, 31);
  fixtures::SliderBoxSeen seen;
  RunOptionPage([&](engine::CScenarioOptionPage& page, Driver& d) {
    // Drawing still pending is flushed before the frame is read, so the picture shows the slider
    // as it is now and not as it was before the last click.
    seen = fixtures::ProbeSliderAndItsBox(d, page, [this] {
      W().uiHost()->Flush();
      return platform_->window().Frame();
    });
  });
  // Judged after the sheet has closed, from the states and pictures gathered while it was open.
  fixtures::ExpectDisabledWhileTheBoxIsClear(seen);
  app_->ExitInstance();
}

TEST_F(DorvaAppTest, TheCloseBoxEndsAtOnceAndTheReadMarksAreWritten) {
  CMainWnd& w = StartReal("quit", [this] { return Script() && Script()->GetWaitState() == 242; });
  w.OnClose();
  EXPECT_FALSE(w.HasWindow());
  EXPECT_EQ(w.popupMenu(), nullptr) << "the menu's pointer is cleared";
  EXPECT_TRUE(BoxTexts().empty()) << "nothing asked";
  // The program is ended and destroyed before the file is read, so that everything written on the
  // way out is in it. The container must then equal the game's expected one in every byte.
  app_->ExitInstance();
  app_.reset();
  EXPECT_EQ(File(folder_ / "DORVA.SAV"), File(folder_ / "expected.SAV"));
}

// The read marks from one run to the next: the text's code 8 marks its
// messages in the container's marks, the end writes entry 32, and op 167
// of the next run gives bit 0 for exactly those.
TEST_F(DorvaAppTest, MessagesTheTextMarkedReadAsReadInTheNextRun) {
  fixtures::CheckReadMarksAcrossRuns({
      [this](bool first) {
        // The first run writes the game; the second is told not to, so it finds the container the
        // first one left.
        StartReal("marks", first, [this] { return Script() && Script()->GetWaitState() == 242; });
        return Script() && Script()->GetWaitState() == 242;
      },
      [this](uint16_t v) { return Script()->m_variables->Get(v); },
      [this] {
        // Each run ends the way a user would end it, through the close box, and the program is
        // destroyed so that the next run can learn of the marks only from the file.
        W().OnClose();
        app_->ExitInstance();
        app_.reset();
      },
      folder_ / "DORVA.SAV",
  });
}

}  // namespace
}  // namespace dorva::testing
