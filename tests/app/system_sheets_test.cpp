// The menu commands' two property sheets in KOLVEN on the headless runner,
// driven by control id over the real main window, script, save file and
// sound system: the save/load sheet saves through the script's writer and
// loads through its reader; the settings page acts live on the channels,
// undoes that on Cancel and stores the settings on OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_factory.h"
#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/wave_writer.h"
#include "graphics/layer_manager.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "screens/save_load_sheet.h"
#include "screens/system_property_sheet.h"
#include "script/script_context.h"
#include "sound/sound_manager.h"
#include "windows/message_window.h"
#include "windows/message_window_set.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CPPSaveLoadImg;
using Settings = CSystemSettingsPage;

// Samples per second for the generated sounds. Tone multiplies it by a length in milliseconds.
constexpr uint32_t kRate = 22050;
// Waiting compares the script's wait state with kOpWaitTimer itself, so this value serves both as
// an instruction to write and as a state to recognise.
constexpr uint8_t kOpStartTimer = 241, kOpWaitTimer = 242, kOpSetVariable = 65;

// A stereo wave holding one constant level. The length is worked out in frames and then doubled
// for the two channels: 500 ms is 22050 * 500 / 1000 = 11025 frames, so 22050 samples.
std::vector<uint8_t> Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// The handlers given to When do the work inside a sheet. Each test starts the script, registers a
// handler, runs the sheet through Sheets, and then checks what the handler recorded along with the
// settings, the script or the save file.
class SystemSheetsTest : public AppFixture {
 protected:
  // The option and the sound folders have to be in place before Start makes the application, so
  // the tests call Start only after this.
  void SetUp() override {
    AppFixture::SetUp();
    options_.audio_capture = true;
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.OGG", Tone(3000)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"VTEST.OGG", Tone(300)}}));
    WriteEffects(true);
  }
  void WriteEffects(bool with_test_sample) {
    // The folder is emptied first because a test can call this twice. Otherwise a SETEST.OGG from
    // an earlier call would still be there after a call with false.
    fs::remove_all(folder_ / "SE");
    std::vector<fixtures::ArchiveItem> files = {{"LOOP.OGG", Tone(500)}};
    if (with_test_sample) files.push_back({"SETEST.OGG", Tone(200)});
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", files));
  }
  // START is `w` and a long timer wait; "LOAD" sets variable 9 to 77 and
  // waits the same way. Runs KOLVEN until the script waits.
  bool Start(ScenarioWriter w = {}) {
    // The caller's instructions in `w` come first and the wait is appended, so whatever they start
    // is running by the time Start returns.
    w.Op(kOpStartTimer, Operands().Val(1000000)).Op(kOpWaitTimer).Op(0);
    ScenarioWriter load;
    load.Op(kOpSetVariable, Operands().U16(9).Val(77))
        .Op(kOpStartTimer, Operands().Val(1000000))
        .Op(kOpWaitTimer)
        .Op(0);
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}, {"LOAD", load.Build()}})) return false;
    if (!fixtures::WriteBytes(folder_ / "KOLVEN.SUF", fixtures::BytesOf("[StartUpInfo]\r\nTITLE=sheets\r\n")))
      return false;
    CEngineApp& app = MakeApp();
    if (app.InitInstance() != 1) return false;
    return Waiting();
  }
  // Runs idle turns until the script sits in the long wait. The limit of 100000 tells the wait of
  // 1000000 from a short one. The check comes before the turn, so a script already waiting returns
  // true without running. False means that the program ended or that 200000 turns were not enough.
  bool Waiting() {
    for (int i = 0; i < 200000; ++i) {
      if (Script() && Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > Now() + 100000) return true;
      if (!app_->RunOnce()) return false;
    }
    return false;
  }
  CMainWnd& Window() { return *app_->mainWindow(); }
  // Null while there is no application, no main window or no script of this type, so Waiting can
  // call it on every turn. Manager goes through Window and needs a live main window.
  CScriptContext* Script() {
    CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  CSoundManager* Manager() { return dynamic_cast<CSoundManager*>(Window().sound()); }
  uint32_t Now() { return platform_->clock().Now(); }
  // The factory lives only for this call and the caller owns the result. The tests use it as a
  // temporary, which lasts until the Run call has returned.
  std::unique_ptr<ISystemSheets> Sheets() {
    KolvenFactory factory(*ctx_);
    return factory.CreateSystemSheets(Window());
  }
  // `h` runs once the sheet `id` is up.
  void When(int32_t id, std::function<void(Driver&)> h) {
    // Register before the Run call, which returns only when the sheet has ended. The handlers
    // capture the test's locals by reference and have to end the sheet themselves, by a click on
    // OK or Cancel or by a load.
    Window().uiHost()->automation().On(Modal::Kind::kSheet, id, std::move(h));
  }
  // The texts are in code page 932, so expected values go through Sjis. An empty list means that
  // no message box was shown.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
  // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  std::vector<uint8_t> Bytes(uint64_t at, uint64_t n) {
    std::vector<uint8_t> b(static_cast<size_t>(n));
    ISaveFile& f = *Window().saveFile();
    EXPECT_TRUE(f.Seek(at) && f.Read(b.data(), b.size()));
    return b;
  }
  fs::path SavePath() { return folder_ / "KOLVEN.SAV"; }
  EngineSettings& Set() { return ctx_->settings; }
};

// Slots 0 to 4 are filled first, which makes 5 the first free one. The sheet saves to slot 5 and
// the script to slot 6 from the same state, and the two records are compared as raw bytes.
TEST_F(SystemSheetsTest, TheSaveSheetChoosesTheFirstFreeSlotAndWritesTheScriptsRecord) {
  ASSERT_TRUE(Start());
  CScriptContext& s = *Script();
  for (int32_t slot = 0; slot < 5; ++slot) ASSERT_TRUE(s.SaveToSlot(slot, -1));
  s.SetVariable(5, 1234);
  s.SetSaveTitle(Sjis("第一章"));
  ISaveFile& f = *Window().saveFile();
  // The starting values differ from the expected ones, so a handler that never ran fails the
  // checks below.
  bool checked = false;
  std::string info;
  std::vector<uint8_t> sheet_record, script_record;
  int32_t apply_after_ok = -1;
  When(CVNQPSData::kSheetId, [&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    EXPECT_EQ(sheet.GetPageCount(), 5);
    EXPECT_EQ(sheet.GetActivePage(), sheet.SavePage(0));
    EXPECT_EQ(sheet.SavePage(0)->m_selection, 5);
    checked = sheet.IsButtonChecked(Page::kIdFirstSlot + 5);
    EXPECT_TRUE(sheet.GetControl(Page::kIdFirstMarker + 5)->IsVisible());
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstMarker)->IsVisible());
    EXPECT_EQ(sheet.SavePage(0)->ThumbnailText(), Sjis("セーブデータがありません。"));
    // An offset of 0 marks a slot without a record. After the save the same call has to give
    // another value.
    EXPECT_EQ(f.EntryOffset(5), 0u);
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    EXPECT_FALSE(drv.Ended()) << "a save leaves the sheet open";
    apply_after_ok = sheet.ApplyEnabled();
    info = sheet.GetItemText(Page::kIdInfoLine);
    // The same state saved by the script, right after.
    const uint64_t at5 = f.EntryOffset(5);
    ASSERT_NE(at5, 0u);
    ASSERT_TRUE(s.SaveToSlot(6, -1));
    const uint64_t at6 = f.EntryOffset(6);
    ASSERT_GT(at6, at5);
    // Records are appended, so slot 5's runs up to the start of slot 6's, and slot 6's runs to the
    // end of the file.
    sheet_record = Bytes(at5, at6 - at5);
    script_record = Bytes(at6, f.Length() - at6);
    EXPECT_NE(sheet.SavePage(0)->ThumbnailText(), Sjis("セーブデータがありません。"));
    drv.Click(plat::ui::kIdCancel);
  });
  // The result is Cancel although a save was made, because the save did not end the sheet and the
  // handler's last click did.
  EXPECT_EQ(Sheets()->RunLoadSaveSheet(true, false, 0), plat::ui::kIdCancel);
  EXPECT_TRUE(checked);
  EXPECT_EQ(info, " " + Sjis("第一章") + " ");
  EXPECT_EQ(apply_after_ok, 0);
  // A failed ASSERT in the handler leaves only the handler. Without this check two empty records
  // would compare equal and pass.
  ASSERT_FALSE(sheet_record.empty());
  EXPECT_EQ(sheet_record, script_record) << "the sheet's record is the script's, byte for byte";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SystemSheetsTest, ALoadSheetOverASaveFileWithoutSlotsShowsNoDataAndLoadsNothing) {
  ASSERT_TRUE(Start());
  // Starting the program has already made the save file, so this covers a file with no saved slots
  // and not a missing file.
  ASSERT_TRUE(fs::exists(SavePath()));
  Script()->SetVariable(5, 3);
  std::vector<bool> enabled;
  When(CVNQPSData::kSheetId, [&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    EXPECT_EQ(sheet.GetPageCount(), 5);
    Page& page = *sheet.LoadPage(0);
    EXPECT_EQ(sheet.GetActivePage(), &page);
    // -1 stands for no slot chosen. OK then has nothing to load.
    EXPECT_EQ(page.m_selection, -1);
    EXPECT_EQ(page.ThumbnailText(), Sjis("セーブデータがありません。"));
    EXPECT_EQ(sheet.GetItemText(Page::kIdInfoLine), " --- No Data --- ");
    for (int32_t i = 0; i < 10; ++i) enabled.push_back(sheet.GetControl(Page::kIdFirstSlot + i)->IsEnabled());
    // Labels count from 1 while slots count from 0, so slot 9 reads as 10.
    EXPECT_EQ(sheet.GetItemText(Page::kIdFirstSlot + 9), Sjis("データ10"));
    drv.Click(plat::ui::kIdOk);
  });
  // OK with nothing chosen returns the plain OK id. A completed load returns 10, as the next test
  // shows, and the caller can tell the two apart.
  EXPECT_EQ(Sheets()->RunLoadSaveSheet(false, true, 0), plat::ui::kIdOk);
  EXPECT_EQ(enabled, std::vector<bool>(10, false));
  EXPECT_EQ(Script()->m_variables->Get(5), 3);
  EXPECT_TRUE(Boxes().empty());
}

// Variable 5 shows which state is live: 1 was saved in slot 2, 1234 in slot 7, and 2 is set after
// both saves. Reading 1234 at the end means slot 7 was loaded.
TEST_F(SystemSheetsTest, LoadingSlotSevenEndsTheSheetWithTenAndLoadRunsOnTheSlotsState) {
  ASSERT_TRUE(Start());
  CScriptContext& s = *Script();
  s.SetVariable(5, 1);
  ASSERT_TRUE(s.SaveToSlot(2, -1));
  // More than a minute, so the two saves differ even in a time shown to the minute and slot 7 is
  // clearly the newer.
  platform_->vclock().Advance(61000);
  s.SetVariable(5, 1234);
  // Taken before the save with no clock advance in between, so it is the time the record should
  // show.
  const plat::SystemTime saved = platform_->LocalTime();
  ASSERT_TRUE(s.SaveToSlot(7, -1));
  s.SetVariable(5, 2);
  std::string tab;
  When(CVNQPSData::kSheetId, [&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    Page& page = *sheet.LoadPage(0);
    EXPECT_EQ(page.m_selection, 7) << "the newest save is chosen";
    EXPECT_TRUE(sheet.IsButtonChecked(Page::kIdFirstSlot + 7));
    EXPECT_TRUE(sheet.GetControl(Page::kIdFirstSlot + 2)->IsEnabled());
    EXPECT_FALSE(sheet.GetControl(Page::kIdFirstSlot + 3)->IsEnabled());
    char expected[64];
    // The hour is not padded but the minute has two digits, so five past nine reads 9:05. The
    // trailing space is part of the text.
    std::snprintf(expected, sizeof expected, "%u%s%u%s%u%s %u:%02u ", saved.year, Sjis("年").c_str(), saved.month,
                  Sjis("月").c_str(), saved.day, Sjis("日").c_str(), saved.hour, saved.minute);
    EXPECT_EQ(page.ThumbnailText(), expected);
    EXPECT_EQ(saved.year, 2000);
    tab = sheet.GetTabControl()->TabText(0);
    // A double click on the thumbnail loads the chosen slot and ends the sheet without a click on
    // OK.
    drv.DoubleClick(Page::kIdThumbnail);
  });
  EXPECT_EQ(Sheets()->RunLoadSaveSheet(false, true, 0), 10);
  EXPECT_EQ(tab, "   Load   ");
  EXPECT_EQ(s.m_variables->Get(5), 1234) << "the slot's variables are back";
  // The main window's part after a 10: "LOAD" runs.
  ASSERT_TRUE(s.StartScenario("LOAD"));
  ASSERT_TRUE(Waiting());
  // Only "LOAD" sets this variable, so 77 shows that it ran and that Waiting did not return on
  // START's wait.
  EXPECT_EQ(s.m_variables->Get(9), 77);
  EXPECT_TRUE(Boxes().empty());
}

// Slot 7 is the only record, so cutting the end of the file damages that record. Variable 5 is
// changed to 2 after the save, so a partly applied load would show as 1234.
TEST_F(SystemSheetsTest, ARecordCutShortShowsTheFailureAndTheSheetStaysOpen) {
  ASSERT_TRUE(Start());
  CScriptContext& s = *Script();
  s.SetVariable(5, 1234);
  ASSERT_TRUE(s.SaveToSlot(7, -1));
  s.SetVariable(5, 2);
  // The record's picture and information are there, its variables are not.
  fs::resize_file(SavePath(), fs::file_size(SavePath()) - 100);
  bool open_after = false;
  int32_t selection = -1;
  When(CVNQPSData::kSheetId, [&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    selection = sheet.LoadPage(0)->m_selection;
    drv.Click(plat::ui::kIdOk);
    // Read between the two clicks: the failed load must not have ended the sheet, and Cancel then
    // does.
    open_after = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(Sheets()->RunLoadSaveSheet(false, true, 0), plat::ui::kIdCancel);
  EXPECT_EQ(selection, 7);
  EXPECT_TRUE(open_after);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("セーブデータの読み込みに失敗しました。")});
  EXPECT_EQ(s.m_variables->Get(5), 2) << "nothing of the slot was applied";
}

// The settings page over streamed music and a looping effect on channel 0.
class SettingsPageTest : public SystemSheetsTest {
 protected:
  // Gives the settings tests a known start: music on channel 33, an effect on channel 0, every
  // switch and control on, all volumes at 100 and message speed 2. The script names bgm01.wav
  // while the folder holds BGM01.OGG, and the last line requires that the music really plays.
  bool StartPlaying() {
    ScenarioWriter w;
    w.Op(112, Operands().Name("bgm01.wav").U8(0))
        .Op(116, Operands().Name("LOOP").Val(0))
        .Op(117, Operands().Val(64).Val(0));
    if (!Start(w)) return false;
    // Set after Start, because the settings belong to the context the running application uses,
    // and before the sheet opens.
    EngineSettings& st = Set();
    st.m_musicOn = st.m_effectsOn = st.m_voiceOn = 1;
    st.m_musicControlsEnabled = st.m_effectControlsEnabled = st.m_voiceControlsEnabled = 1;
    st.m_effectTestEnabled = st.m_voiceTestEnabled = 1;
    st.m_textModeAllowed = st.m_textVoiceModeAllowed = st.m_speedAdjustable = 1;
    st.m_textShown = 1;
    st.m_musicVolume = st.m_effectVolume = st.m_voiceVolume = 100;
    st.m_messageSpeed = 2;
    return Manager() && Manager()->IsChannelPlaying(0) && Manager()->IsChannelPlaying(33);
  }
  // -1 if any step to the window fails, a value that cannot be taken for the delays of 55 and 0
  // the test expects.
  int32_t Window0Delay() {
    auto* layers = dynamic_cast<CLayerManager*>(Window().layers());
    auto* set = layers ? dynamic_cast<CMessageWindowSet*>(layers->message_windows()) : nullptr;
    CMessageWindow* w0 = set ? set->GetWindow0() : nullptr;
    return w0 ? w0->m_charDelay : -1;
  }
};

TEST_F(SettingsPageTest, TheMusicSliderAtItsTopGives255AndOkStoresTheSettings) {
  ASSERT_TRUE(StartPlaying());
  // A delay that differs from the final one, so the 0 at the end must come from OK.
  Window().layers()->SetMessageWindowTextSpeed(0, 55);
  ASSERT_EQ(Window0Delay(), 55);
  int32_t live = -1, page_volume = -1;
  bool voice_radio = false;
  When(CVNQPropertySheetSystem::kSheetId, [&](Driver& drv) {
    auto& sheet = static_cast<CVNQPropertySheetSystem&>(*drv.dialog());
    EXPECT_EQ(sheet.GetPageCount(), 1) << "no scenario option page";
    EXPECT_EQ(sheet.caption(), Sjis("プロパティ"));
    // The slider runs opposite to the stored speed, position = 3 - speed. Speed 2 shows as 1, and
    // position 3 below is stored as 0.
    EXPECT_EQ(drv.dialog()->TrackBar(Settings::kIdSpeed)->pos(), 1);
    voice_radio = sheet.IsButtonChecked(Settings::kIdTextVoice);
    // Position 256 is one more than the highest volume, so the page holds it to 255.
    ASSERT_TRUE(drv.SetPos(Settings::kIdMusicVolume, 256));
    page_volume = sheet.systemPage()->m_musicVolume;
    // Read while the sheet is still open, so the new volume has reached the channel before OK
    // stores anything.
    live = Manager()->ChannelVolume(33);
    ASSERT_TRUE(drv.SetPos(Settings::kIdSpeed, 3));
    ASSERT_TRUE(drv.SetPos(Settings::kIdEffectVolume, 40));
    // Choosing text alone turns the voice off and leaves the text shown, which the checks on
    // m_voiceOn and m_textShown confirm.
    ASSERT_TRUE(drv.Click(Settings::kIdText));
    drv.Click(plat::ui::kIdOk);
  });
  EXPECT_EQ(Sheets()->RunSettingsSheet(0), plat::ui::kIdOk);
  EXPECT_TRUE(voice_radio);
  EXPECT_EQ(page_volume, 255);
  EXPECT_EQ(live, 255) << "the music's volume changes while the slider moves";
  EXPECT_EQ(Set().m_musicVolume, 255);
  EXPECT_EQ(Set().m_effectVolume, 40);
  EXPECT_EQ(Set().m_messageSpeed, 0);
  EXPECT_EQ(Set().m_voiceOn, 0u);
  EXPECT_EQ(Set().m_textShown, 1u);
  EXPECT_EQ(Window0Delay(), 0) << "window 0 types at the new speed";
  EXPECT_EQ(Manager()->ChannelVolume(0), 40);
}

// Cancel has to undo two live changes, the lowered volume and the stopped loop, and leave the
// stored settings as they were.
TEST_F(SettingsPageTest, EffectsOffThenCancelResumesTheLoopingEffects) {
  ASSERT_TRUE(StartPlaying());
  bool paused = false;
  uint8_t state_off = 255;
  When(CVNQPropertySheetSystem::kSheetId, [&](Driver& drv) {
    // The volume moves before the effects go off, because switching them off disables this slider.
    ASSERT_TRUE(drv.SetPos(Settings::kIdEffectVolume, 30));
    ASSERT_TRUE(drv.Click(Settings::kIdEffects));
    paused = !Manager()->IsChannelPlaying(0);
    state_off = Script()->GetChannelState(0);
    EXPECT_FALSE(drv.control(Settings::kIdEffectVolume)->IsEnabled());
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(Sheets()->RunSettingsSheet(0), plat::ui::kIdCancel);
  EXPECT_TRUE(paused);
  EXPECT_EQ(state_off, 0);
  EXPECT_TRUE(Manager()->IsChannelPlaying(0)) << "the loop plays again";
  EXPECT_EQ(Script()->GetChannelState(0), 2);
  EXPECT_EQ(Manager()->ChannelVolume(0), 100) << "at the settings' effect volume";
  EXPECT_EQ(Set().m_effectsOn, 1u);
  EXPECT_EQ(Set().m_effectVolume, 100);
}

TEST_F(SettingsPageTest, TheEffectTestNeedsItsSample) {
  // One round with the sample and one without. Each writes the folder before it starts a new
  // application over it.
  for (bool sample : {true, false}) {
    SCOPED_TRACE(sample);
    WriteEffects(sample);
    ASSERT_TRUE(StartPlaying());
    // Starts as the opposite of the expected value, so a handler that never ran fails the check.
    bool enabled = !sample;
    When(CVNQPropertySheetSystem::kSheetId, [&](Driver& drv) {
      enabled = drv.control(Settings::kIdEffectTest)->IsEnabled();
      if (enabled) {
        drv.Click(Settings::kIdEffectTest);
        EXPECT_TRUE(Manager()->IsChannelPlaying(34));
      }
      drv.Click(plat::ui::kIdCancel);
    });
    Sheets()->RunSettingsSheet(0);
    EXPECT_EQ(enabled, sample);
    // In the round with the sample this shows that the test sound does not outlast the sheet.
    EXPECT_FALSE(Manager()->IsChannelPlaying(34));
    EXPECT_TRUE(Boxes().empty());
    // Ends this round's application before the next round replaces the effect folder.
    app_.reset();
  }
}

// A text speed the options screen set (outside the page's 0..3) survives an
// OK that did not touch the slider.
TEST_F(SettingsPageTest, AnOptionsScreenSpeedSurvivesOk) {
  ASSERT_TRUE(StartPlaying());
  // Set after StartPlaying, which would put it back to 2.
  Set().m_messageSpeed = 100;
  When(CVNQPropertySheetSystem::kSheetId, [&](Driver& drv) { drv.Click(plat::ui::kIdOk); });
  EXPECT_EQ(Sheets()->RunSettingsSheet(0), plat::ui::kIdOk);
  EXPECT_EQ(Set().m_messageSpeed, 100);
}

}  // namespace
}  // namespace engine::testing
