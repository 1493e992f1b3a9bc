// VANTIS's application and main frame on the headless platform with the
// real factory (VANTIS's sound manager, script context and menu, KOLVEN's
// sequencer, SORBE's layers and popups) over fixture games written by
// fixtures/vantis_game_writer.h: the message map, the creation on a
// faulted platform, the popups' keys, the middle button, the activation's
// mixer step and the sound-restore step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "engine/private_messages.h"
#include "engine/text_helpers.h"
#include "fixtures/sorbe_text_game.h"
#include "fixtures/tools.h"
#include "fixtures/vantis_game_writer.h"
#include "script/script_core.h"
#include "games/sorbe/popups/vnq_wnd.h"
#include "games/sorbe/sound/mci_midi_player.h"
#include "games/vantis/app/engine_app.h"
#include "games/vantis/app/main_window.h"
#include "games/vantis/app/movie_wnd.h"
#include "games/vantis/app/vantis_popup_menu.h"
#include "platform/ui/menu.h"
#include "games/vantis/script/script_context.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"

namespace vantis::testing {
namespace {

namespace fs = std::filesystem;
using R = CMainWnd::Route;

class VantisAppTest : public engine::testing::HeadlessAppFixture<CEngineApp> {
 protected:
  VantisAppTest() : HeadlessAppFixture("vn_vantis_app_", "VANTIS.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteVantisGame("text", folder_));
  }
  void ResetApp() override {
    if (app_) app_->ExitInstance();
    app_.reset();
  }
  int32_t Start() {
    NewPlatform(engine::ProgramProfile::Vantis());
    app_ = std::make_unique<CEngineApp>(*ctx_, folder_);
    return app_->InitInstance();
  }
  CMainWnd& Window() { return *app_->vantisWindow(); }
  // Idle calls 17 ms apart until `done` (messages handed to the window).
  bool IdleUntil(const std::function<bool()>& done, int calls = 400) {
    for (int i = 0; i < calls; ++i) {
      if (done()) return true;
      Pump();
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    return done();
  }
  // The text game's popup 0 waits for its first click.
  bool AtFirstClickWait() {
    return IdleUntil([this] { return Window().child(0) && Window().child(0)->Mode() == 2; });
  }

  // The movie over the music streamed by `kind`, whose record the movie
  // leaves at `record`.
  void MovieOverStreamedMusic(const std::string& kind, uint8_t record);
  // The game of another kind in the folder.
  void Rewrite(const std::string& kind) {
    fs::remove_all(folder_ / "ISF");
    ASSERT_TRUE(fixtures::WriteVantisGame(kind, folder_));
  }
  engine::CMainWndBase* MessageTarget() override { return app_->vantisWindow(); }
  engine::ScriptCore& Core() { return *dynamic_cast<engine::ScriptCore*>(Window().script()); }
  bool VoicePlays() { return Window().sound() && Window().sound()->IsChannelPlaying(32); }
  void Send(plat::MsgKind kind, uint32_t code, plat::Point p) {
    plat::Message m{kind, code};
    m.x = p.x;
    m.y = p.y;
    Window().HandleMessage(m);
  }
};

TEST(VantisMessageMap, FiftyOneRoutesWithoutSorbesLogAndCdEntries) {
  const auto& map = CMainWnd::VantisMessageMap();
  EXPECT_EQ(map.size(), 51u);
  for (uint32_t absent : {32811u, 32812u, 0x411u, 0x510u, 0x713u})
    EXPECT_TRUE(std::none_of(map.begin(), map.end(), [absent](const auto& r) { return r.code == absent; })) << absent;
  for (const char* absent : {"WM_MOUSEWHEEL", "registered wheel message"})
    EXPECT_TRUE(std::none_of(map.begin(), map.end(), [absent](const auto& r) { return std::string(r.message) == absent; }))
        << absent;
  struct Case {
    uint32_t code;
    R route;
  };
  const Case cases[] = {{2005, R::kShared},           {2006, R::kShared},
                        {engine::kMsgMciNotify, R::kNothing}, {kMsgMciWndNotifyMode, R::kOwn},
                        {32802, R::kOwn},             {2002, R::kOwn},
                        {32775, R::kOwn},             {32773, R::kShared}};
  for (const Case& c : cases) {
    auto it = std::find_if(map.begin(), map.end(), [&c](const auto& r) { return r.code == c.code; });
    ASSERT_NE(it, map.end()) << c.code;
    EXPECT_EQ(it->route, c.route) << c.code;
  }
  // The window messages VANTIS has no handler of its own for go to the
  // shared ones (its forms come through their steps).
  for (const char* shared : {"WM_ACTIVATE", "WM_SETCURSOR", "WM_LBUTTONDBLCLK"}) {
    auto it = std::find_if(map.begin(), map.end(), [shared](const auto& r) { return std::string(r.message) == shared; });
    ASSERT_NE(it, map.end()) << shared;
    EXPECT_EQ(it->route, R::kShared) << shared;
  }
}

TEST_F(VantisAppTest, StartsWithKolvensSequencerNoCdPlayerAndPopupsKeepingTheirKeys) {
  ASSERT_EQ(Start(), 1);
  CMainWnd& w = Window();
  EXPECT_EQ(w.cdAudio(), nullptr);
  ASSERT_NE(w.midi(), nullptr);
  EXPECT_EQ(dynamic_cast<sorbe::CMciMidiPlayer*>(w.midi()), nullptr);
  EXPECT_NE(w.vantisScript(), nullptr);
  EXPECT_NE(w.anchors(), nullptr);
  EXPECT_EQ(w.vantisScript()->m_anchors, w.anchors());
  ASSERT_TRUE(AtFirstClickWait());
  for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) {
    auto* p = dynamic_cast<sorbe::CVNQWnd*>(w.child(i));
    ASSERT_NE(p, nullptr) << i;
    EXPECT_FALSE(p->KeysForwarded()) << i;
  }
  // A key on the popup does not reach the main window's key handling.
  auto* popup = dynamic_cast<sorbe::CVNQWnd*>(w.child(0));
  popup->OnKeyDown('A', 0, 0);
  EXPECT_FALSE(ctx_->keyboard->IsDown('A'));
  // F1 without a help file does nothing.
  popup->OnKeyDown(plat::kVkF1, 0, 0);
  EXPECT_FALSE(ctx_->keyboard->IsDown(plat::kVkF1));
  EXPECT_TRUE(platform_->processes().opened.empty());
  popup->SetKeysForwarded(true);
  popup->OnKeyDown('A', 0, 0);
  EXPECT_TRUE(ctx_->keyboard->IsDown('A'));
}

// The sound system's warning without a device: No ends the start before a
// window is shown; Yes runs with voices and effects off, the music too
// without a MIDI output.
TEST_F(VantisAppTest, WithoutASoundDeviceTheWarningDecides) {
  struct Case {
    int32_t answer;
    bool midi;
    int32_t started;
    uint8_t music_on;
  };
  const Case cases[] = {{plat::kAnswerNo, true, 0, 1}, {plat::kAnswerYes, true, 1, 1}, {plat::kAnswerYes, false, 1, 0}};
  for (const Case& c : cases) {
    if (app_) app_->ExitInstance();
    app_.reset();
    options_.audio_available = false;
    options_.midi_available = c.midi;
    // Without a MIDI output the start asks first whether to go on without music.
    options_.answers = c.midi ? std::vector<int32_t>{c.answer} : std::vector<int32_t>{plat::kAnswerYes, c.answer};
    ASSERT_EQ(Start(), c.started) << c.answer << c.midi;
    ASSERT_FALSE(platform_->boxes().empty());
    const plat::BoxRecord& box = platform_->boxes().back();
    ASSERT_NE(box.text_cp932.find(" ( CODE = "), std::string::npos) << box.text_cp932;
    EXPECT_EQ(box.text_cp932, engine::Sjis("この環境ではDirectSoundの使用ができないため、音声、効果音が再生できません。"
                                           "続行しますか？") +
                                  box.text_cp932.substr(box.text_cp932.find(" ( CODE = ")));
    EXPECT_EQ(box.caption_cp932, engine::Sjis("警告"));
    if (!c.started) {
      EXPECT_FALSE(platform_->window().IsVisible());
      app_.reset();
      continue;
    }
    EXPECT_EQ(ctx_->settings.m_voiceOn, 0);
    EXPECT_EQ(ctx_->settings.m_effectsOn, 0);
    EXPECT_EQ(ctx_->settings.m_musicOn, c.music_on);
    EXPECT_TRUE(AtFirstClickWait());
  }
}

// The middle button hides the shown windows, the next shows them again.
TEST_F(VantisAppTest, MiddleButtonHidesThenShowsTheWindows) {
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(AtFirstClickWait());
  EXPECT_EQ(Window().GetChildWindowsState(), 1);
  Window().OnMButtonUp(0, {320, 100});
  ASSERT_TRUE(IdleUntil([this] { return Window().GetChildWindowsState() == 2; }, 10));
  Window().OnMButtonUp(0, {320, 100});
  ASSERT_TRUE(IdleUntil([this] { return Window().GetChildWindowsState() == 1; }, 10));
}

// A box keeps the child windows disabled while it is up and gives each its
// state back: a box over a sheet leaves them disabled.
TEST_F(VantisAppTest, BoxGivesTheChildWindowsTheirStateBack) {
  std::vector<bool> during;
  options_.on_box = [this, &during](const plat::BoxRecord&) {
    during.push_back(Window().child(0)->IsEnabled() || Window().m_updatesEnabled != 0);
  };
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(AtFirstClickWait());
  for (bool before : {true, false}) {
    Window().EnableChildWindows(before);
    Window().ShowMessageWithCaption(engine::Sjis("箱"), engine::Sjis("題"), plat::kBoxOk);
    EXPECT_EQ(Window().child(0)->IsEnabled(), before);
    EXPECT_EQ(Window().m_updatesEnabled, 1);
  }
  EXPECT_EQ(during, (std::vector<bool>{false, false}));
}

// The log window's openers open nothing.
TEST_F(VantisAppTest, WheelUpAndHomeOpenNothing) {
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(AtFirstClickWait());
  Window().OnWheelOpenHistory(120);
  for (uint32_t key : {plat::kVkUp, plat::kVkPrior, plat::kVkHome}) Window().OnKeyOpenHistory(key);
  EXPECT_FALSE(Window().IsLogWindowOpen());
  EXPECT_EQ(Window().textLog(), nullptr) << "no log window is made";
  EXPECT_EQ(Window().child(0)->Mode(), 2);
}

// Regained, line 0 is at full level and line 1 at the music volume, its
// level before kept as the one given back; lost, the lines get theirs back.
TEST_F(VantisAppTest, ActivationKeepsLineOneAndSetsTheMusicVolume) {
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(AtFirstClickWait());
  engine::IMixerVolume* mixer = Window().mixer();
  ASSERT_NE(mixer, nullptr);
  ASSERT_TRUE(mixer->HasLine(1));
  Window().SuspendOnDeactivate(0);
  platform_->mixer().Set(1, 40 * 257);
  Window().SuspendOnDeactivate(1);
  // The next change of channel 32 or 33 waits once.
  EXPECT_TRUE(Window().IsReactivated());
  EXPECT_EQ(mixer->PeekVolume(0), 255);
  EXPECT_EQ(mixer->PeekVolume(1), ctx_->settings.m_musicVolume);
  EXPECT_EQ(mixer->GetSavedVolume(1), 40);
  Window().SuspendOnDeactivate(0);
  EXPECT_EQ(mixer->PeekVolume(1), 40);
}

// The script's sound-restore byte makes the sound system start again, line
// 0 at full level, and is cleared.
TEST_F(VantisAppTest, SoundRestoreByteStartsTheSoundSystemAgain) {
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(AtFirstClickWait());
  Window().mixer()->SetVolume(0, 10);
  Window().vantisScript()->SetSoundRestorePending(true);
  Window().SlowTick(platform_->clock().Now());
  EXPECT_FALSE(Window().vantisScript()->IsSoundRestorePending());
  EXPECT_EQ(Window().mixer()->PeekVolume(0), 255);
  EXPECT_NE(Window().sound(), nullptr);
}

// A movie takes the sound device: the streamed music stopped (its record
// kept at 2 when it looped, 4 when it played once), the sound manager gone
// and the script keeping no link to it; of the mode notices only the stop
// from the open window's id ends it; afterwards the slow step makes the
// manager again, the script is linked to the new one, the music is not
// started again and the effect the script plays next is.
TEST_F(VantisAppTest, AMovieDropsTheSoundManagerAndOnlyItsOwnStopEndsIt) { MovieOverStreamedMusic("movie-sound", 2); }

TEST_F(VantisAppTest, AMovieOverMusicPlayedOnceKeepsItsRecordAt4) { MovieOverStreamedMusic("movie-sound-once", 4); }

void VantisAppTest::MovieOverStreamedMusic(const std::string& kind, uint8_t record) {
  SCOPED_TRACE(kind);
  Rewrite(kind);
  ASSERT_TRUE(fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ar",
                                 "22050", (folder_ / "CLIP.AVI").string()}))
      << "ffmpeg";
  ASSERT_EQ(Start(), 1);
  auto* movie = dynamic_cast<CMovieWnd*>(Window().movie());
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return movie->State() == 1; }));
  EXPECT_EQ(Window().sound(), nullptr) << "dropped for the movie";
  EXPECT_TRUE(Window().vantisScript()->IsSoundRestorePending());
  EXPECT_EQ(Core().links().sound, nullptr);
  EXPECT_EQ(Core().links().sound_manager, nullptr);
  EXPECT_EQ(Core().GetChannelState(33), record);
  const uintptr_t id = movie->id();
  struct Notice {
    uintptr_t id;
    intptr_t mode;
  };
  for (const Notice& n : {Notice{id, CMovieWnd::kModePlay}, Notice{id, CMovieWnd::kModePause},
                          Notice{id + 1, CMovieWnd::kModeStop}, Notice{id - 1, CMovieWnd::kModeStop},
                          Notice{0, CMovieWnd::kModeStop}}) {
    SCOPED_TRACE(std::to_string(n.id) + " " + std::to_string(n.mode));
    EXPECT_EQ(Window().OnMciWndNotifyMode(n.id, n.mode), 0);
    EXPECT_EQ(movie->State(), 1);
    EXPECT_EQ(Core().GetWaitState(), 243) << "the script still waits";
  }
  EXPECT_EQ(Window().OnMciWndNotifyMode(id, CMovieWnd::kModeStop), 0);
  EXPECT_EQ(movie->State(), 255);
  EXPECT_NE(Core().GetWaitState(), 243) << "the wait ended";
  ASSERT_TRUE(IdleUntil([&] { return Window().sound() != nullptr; }));
  EXPECT_FALSE(Window().vantisScript()->IsSoundRestorePending());
  EXPECT_EQ(Core().links().sound, Window().sound());
  EXPECT_EQ(Core().links().sound_manager, Window().sound());
  EXPECT_EQ(Window().mixer()->PeekVolume(0), 255);
  ASSERT_TRUE(IdleUntil([&] { return Window().sound()->IsChannelPlaying(3); })) << "the effect after the movie";
  EXPECT_FALSE(Window().sound()->IsChannelPlaying(33));
}

// Menu 131: VANTIS's items and separators in order, the script's two items
// above them (placement 4), the states from the enable bytes and the state
// around them.
TEST_F(VantisAppTest, MenuHasVantisItemsAndTheScriptItemsUnderSorbesRules) {
  ASSERT_EQ(Start(), 1);
  auto* menu = dynamic_cast<VantisPopupMenu*>(Window().popupMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->SetItemText(0, "ONE"));
  ASSERT_TRUE(menu->SetItemEnabled(0, 1));
  ASSERT_TRUE(menu->SetItemText(1, "TWO"));
  ASSERT_TRUE(menu->SetItemEnabled(1, 0));
  menu->SetPlacement(4);
  auto items = [&] {
    EXPECT_NE(menu->Load(engine::CPopupMenu::kMenuId), nullptr);
    Window().UpdatePopupMenuItems();
    std::vector<std::pair<int32_t, bool>> out;  // id (0 a separator), grayed
    for (size_t i = 0; i < menu->popup()->count(); ++i)
      out.emplace_back(menu->popup()->item(i).separator ? 0 : menu->popup()->item(i).id, menu->popup()->item(i).grayed);
    return out;
  };
  const std::vector<std::pair<int32_t, bool>> first = items();
  std::vector<int32_t> ids;
  for (const auto& [id, grayed] : first) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2005, 0, 2006, 0, 32804, 2002, 0, 32775, 32773, 32774, 0, 32802, 0, 32803, 0,
                                       32776, 0, 32800, 32801}));
  auto grayed = [](const std::vector<std::pair<int32_t, bool>>& v, int32_t id) {
    for (const auto& [i, g] : v)
      if (i == id) return g;
    return true;
  };
  // Script item 2 greyed by op 209; no save file, no help file; saving off
  // at the start; no child window shown yet.
  struct Case {
    int32_t id;
    bool grayed;
  };
  for (const Case& c : {Case{2005, false}, Case{2006, true}, Case{32775, false}, Case{32773, true}, Case{32774, true},
                        Case{32776, true}, Case{32802, false}, Case{32803, false}, Case{32800, false},
                        Case{32801, false}, Case{2002, true}})
    EXPECT_EQ(grayed(first, c.id), c.grayed) << c.id;
  EXPECT_EQ(menu->popup()->item(static_cast<size_t>(menu->popup()->Find(32803))).text,
            engine::Sjis("ハンズフリーモード(&A)"));
  // The enable bytes turn items off; the auto mode checks its item.
  Window().m_menuEnables[sorbe::kMenuProperties] = 0;
  Window().m_menuEnables[sorbe::kMenuQuit] = 0;
  Window().script()->SetAutoMode(1);
  const std::vector<std::pair<int32_t, bool>> second = items();
  EXPECT_TRUE(grayed(second, 32775));
  EXPECT_TRUE(grayed(second, 32801));
  EXPECT_TRUE(menu->popup()->IsChecked(32803));
}

// A click on text popup 0 while the script waits for a voice stops the
// voice, and the script goes on.
TEST_F(VantisAppTest, ClickOnTheTextPopupDuringAWaitedVoiceStopsIt) {
  Rewrite("voice");
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(IdleUntil([this] { return VoicePlays() && Window().script()->GetVoiceState() == 2; }));
  IdleUntil([] { return false; }, 5);
  EXPECT_EQ(Core().m_variables->Get(10), 0);
  const plat::Point on_popup{fixtures::kSorbeWindowX + 50, fixtures::kSorbeWindowY + 50};
  platform_->input().SetLive(plat::kVkLButton, true);
  Send(plat::MsgKind::kButtonDown, plat::kVkLButton, on_popup);
  platform_->input().LetGo(plat::kVkLButton);
  Send(plat::MsgKind::kButtonUp, plat::kVkLButton, on_popup);
  EXPECT_TRUE(IdleUntil([this] { return Core().m_variables->Get(10) == 1; }, 20));
  EXPECT_FALSE(VoicePlays());
}

// Command 32802 switching skipping on silences the voice that plays.
TEST_F(VantisAppTest, MessageSkipSwitchedOnStopsThePlayingVoice) {
  Rewrite("voice-nowait");
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(IdleUntil([this] { return Core().m_variables->Get(10) == 1 && VoicePlays(); }));
  Window().OnCommand(32802);
  EXPECT_TRUE(Window().script()->IsSkipping(true));
  EXPECT_FALSE(VoicePlays());
}

}  // namespace
}  // namespace vantis::testing
