// DORVA's sound pieces in a running program: TRENK2's application and main
// window (whose interpreter, music routine and effect commands DORVA runs)
// over a fixture game, with DORVA's sound system and song slot rule handed
// in as DORVA's factory and profile hand them in. Each scenario ends in a
// long timer wait, where the test looks at the boxes shown, the script's
// records, the captured output and the recorded MIDI out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "../trenk2/trenk2_sound_fixture.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/trenk2_game_writer.h"
#include "fixtures/wave_writer.h"
#include "games/dorva/sound/song_slot.h"
#include "games/dorva/sound/sound_manager.h"
#include "games/trenk2/app/engine_app.h"
#include "games/trenk2/app/main_window.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/script/script_context.h"
#include "platform/headless/headless_platform.h"

namespace dorva::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpStartTimer = 241, kOpWaitTimer = 242;
// Far longer than any RunFor here, so the scenario stays parked in its last wait while the test
// looks at the results.
constexpr int32_t kLongWait = 1000000;

// TRENK2's objects with DORVA's sound system, as DORVA's factory makes it.
class DorvaSoundFactory : public trenk2::Trenk2Factory {
 public:
  using Trenk2Factory::Trenk2Factory;
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    return trenk2::MakeSoundSystem(ctx_, host, &MakeSoundManager);
  }
};

// Each sample is 6000, not a wave, so whatever part is heard gives non-zero output. 600 ms makes
// 26460 frames, or 52920 samples for the two channels.
fixtures::Bytes Tone(uint32_t ms) {
  std::vector<int16_t> s(44100u * ms / 1000 * 2, 6000);
  return fixtures::PcmWave(2, 44100, s);
}

class DorvaSoundProgram : public engine::testing::HeadlessAppFixture<trenk2::CEngineApp> {
 public:
  DorvaSoundProgram() : HeadlessAppFixture("vn_dorva_sound_", "TRENK2.SUF") {}
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteTrenk2Game("timer", folder_));
    std::ifstream in(folder_ / "TRENK2.SUF", std::ios::binary);
    // The setup file is kept in memory because RunScenario writes it back before each start; the
    // cases of a loop thus begin from the same settings.
    setup_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    options_.audio_capture = true;
    const trenk2::testing::AdpcmMusic adpcm = trenk2::testing::SoxAdpcm(44100, 2, 44100 * 2);
    ASSERT_FALSE(adpcm.file.empty());
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGMPCM.WAV", Tone(600)}, {"BGMIMA.WAV", adpcm.file}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"HIT.WAV", Tone(300)}}));
    // One song under three names: only the slot read from the name can make their results differ.
    const fixtures::Bytes song = fixtures::SongWithoutTempo(60).Bytes();
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"ABCDE05.MID", song}, {"A05.MID", song},
                                                         {"ABCDE31.MID", song}}));
  }
  // START: `w`, then a long timer wait; the program started over the folder
  // (`before` once the window is there) and run until that wait.
  bool RunScenario(ScenarioWriter& w, const std::function<void(trenk2::CMainWnd&)>& before = {}) {
    // The ending is appended to the caller's own writer, so a writer serves for one run only.
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}) ||
        !fixtures::WriteBytes(folder_ / "TRENK2.SUF", setup_))
      return false;
    engine::ProgramProfile profile = trenk2::MakeProfile("TRENK2");
    // The rule has to be in the profile before NewPlatform takes it, since the program is then
    // built on that context.
    profile.midi_song_slot = &MidiSlotFromSixthSeventh;
    NewPlatform(profile);
    app_ = std::make_unique<trenk2::CEngineApp>(
        *ctx_, folder_, engine::StartOptions{},
        [](engine::EngineContext& c) { return std::make_unique<DorvaSoundFactory>(c); });
    if (app_->InitInstance() != 1 || !Script()) return false;
    // Runs once the window and script exist but before the loop below is turned, so a caller can
    // change the sound settings ahead of the scenario's effect.
    if (before) before(*app_->trenk2Window());
    return LoopUntil([this] { return AtTheEnd(); });
  }
  // The wait opcode alone would also match a short timer wait; a due time beyond 500000 can only
  // come from the long one.
  bool AtTheEnd() { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; }
  void RunFor(uint32_t ms) {
    const uint32_t end = platform_->clock().Now() + ms;
    // The signed difference keeps the comparison right when the 32-bit clock wraps: with an end of
    // 0x10 and a clock of 0xFFFFFFF8 it is -24, still before the end. The loop also stops once the
    // program ends.
    while (static_cast<int32_t>(platform_->clock().Now() - end) < 0 && app_->RunOnce()) {
    }
  }
  // Null until the program has a window with a TRENK2 script; RunScenario takes that as a failed
  // start.
  trenk2::CScriptContext* Script() {
    trenk2::CMainWnd* w = app_ ? app_->trenk2Window() : nullptr;
    return w ? dynamic_cast<trenk2::CScriptContext*>(w->script()) : nullptr;
  }
  size_t NotesOn() {
    size_t n = 0;
    // The low half of the status byte is the MIDI channel, so 0x93 counts as well as 0x90. A
    // note-on with velocity 0 is a note-off by the MIDI standard and is left out.
    for (const plat::MidiEvent& e : platform_->midi_log().Events())
      if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) ++n;
    return n;
  }
  bool HeardSince(size_t from) {
    const std::vector<int16_t> c = platform_->haudio().Capture();
    // `from` is clamped to the capture's length, so a position past its end gives an empty range
    // and false instead of an invalid iterator.
    return std::any_of(c.begin() + static_cast<std::ptrdiff_t>(std::min(from, c.size())), c.end(),
                       [](int16_t v) { return v != 0; });
  }

  fixtures::Bytes setup_;
};

TEST_F(DorvaSoundProgram, MusicByKindAndSongSlot) {
  const std::string no_music = engine::Sjis("音楽ファイルの読み込みに失敗しました。");
  const std::string no_midi = engine::Sjis("MIDI デバイスのオープンに失敗しました。");
  struct Case {
    const char* name;
    std::vector<std::string> boxes;
    uint8_t state;  // channel 33's record
    bool notes;
    bool heard;
  };
  // ABCDE05 gives slot 5 + 1 = 6 and plays. A05 has no sixth and seventh character, so it goes to
  // slot 0: no box, no notes. ABCDE31 gives 32, which is refused with the MIDI box. Only the PCM
  // music leaves a record on channel 33.
  const Case cases[] = {
      {"BGMPCM", {}, 2, false, true},       {"BGMIMA", {no_music}, 0, false, false},
      {"ABCDE05", {}, 0, true, false},      {"A05", {}, 0, false, false},
      {"ABCDE31", {no_midi}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(112, Operands().Name(c.name).U8(0));
    ASSERT_TRUE(RunScenario(w));
    const size_t from = platform_->haudio().Capture().size();
    RunFor(1500);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(Script()->GetChannelState(33), c.state);
    EXPECT_EQ(NotesOn() > 0, c.notes);
    EXPECT_EQ(HeardSince(from), c.heard);
    // Closes this program before the next round replaces app_ and the platform.
    app_->ExitInstance();
  }
}

TEST_F(DorvaSoundProgram, AnEffectPlayedWithEffectsOffIsSilent) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "effects on" : "effects off");
    ScenarioWriter w;
    w.Op(116, Operands().Name("HIT").Val(3));
    w.Op(117, Operands().Val(32 + 3).Val(0));
    size_t from = 0;
    // The capture position is taken before the script runs, because the effect may already sound
    // by the time the final wait is reached.
    ASSERT_TRUE(RunScenario(w, [&](trenk2::CMainWnd& win) {
      ctx_->settings.m_effectsOn = on;
      // The setting and the manager's mute are changed together, the mute being the inverse of the
      // setting.
      win.sound()->SetEffectMute(!on);
      from = platform_->haudio().Capture().size();
    }));
    // Expected with effects on and off alike: the mute silences the output but the effect is still
    // played, so the silence below does not come from a failed load.
    EXPECT_EQ(Script()->GetChannelState(3), 4) << "played";
    RunFor(200);
    EXPECT_EQ(HeardSince(from), on);
    app_->ExitInstance();
  }
}

}  // namespace
}  // namespace dorva::testing
