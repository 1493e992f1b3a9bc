// VANTIS's music, voice and sound-effect commands on SORBE's frame (the
// frame VANTIS's own builds on) with VANTIS's script context, VANTIS's
// timer-streamed sound manager over the headless mixer and KOLVEN's MIDI
// sequencer on the recording MIDI output, over a fixture game folder whose
// data sets are folders. The effect set is opened with "WAV" as its default
// extension, as VANTIS's setup gives it. Each scenario ends in a long timer
// wait, where the test looks at the records, the captured output and the
// MIDI messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../app/headless_app_fixture.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/smf_writer.h"
#include "fixtures/sorbe_game_writer.h"
#include "fixtures/sound_files.h"
#include "fixtures/wave_writer.h"
#include "games/sorbe/app/engine_app.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/app/sorbe_factory.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/sound/sound_manager.h"
#include "graphics/archive_set_on.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "sound/sound_system.h"
#include "vantis_sound_fixture.h"

namespace vantis::testing {
namespace {

namespace fs = std::filesystem;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
constexpr int32_t kLongWait = 1000000;
// The fixture's lengths in ms.
constexpr uint32_t kMusicMs = 600, kEffectMs = 300, kVoiceMs = 400;
constexpr const char* kMusicLoadFailed = "音楽ファイルの読み込みに失敗しました。";
constexpr const char* kMidiOpenFailed = "MIDI デバイスのオープンに失敗しました。";
constexpr const char* kVoiceLoadFailed = "音声ファイルの読み込みに失敗しました。";

// `ms` of a steady stereo level at 44100 Hz.
fixtures::Bytes Tone(uint32_t ms, int16_t level = 6000) {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000 * 2, level);
  return fixtures::PcmWave(2, kRate, s);
}

// Notes 250 ms apart for two seconds (VANTIS's sequencer counts a quarter
// as a second before the first tempo event; this one sets half a second).
fixtures::Bytes Song() {
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Tempo(0, 500000);
  for (int i = 0; i < 8; ++i) t.NoteOn(i ? 240 : 0, 0, static_cast<uint8_t>(60 + i), 100);
  t.End(240);
  return smf.Bytes();
}

void WaitMs(ScenarioWriter& w, int32_t ms) { w.Op(kOpStartTimer, Operands().Val(ms)).Op(kOpWaitTimer); }

// A set opened with the default extension VANTIS's setup gives it.
class SetWithExtension final : public engine::ArchiveSetOn<engine::IArchiveSet> {
 public:
  SetWithExtension(fs::path folder, std::string ext) : ArchiveSetOn(std::move(folder)), ext_(std::move(ext)) {}
  bool Open(const std::string& folder, const std::string& base, const std::string&) override {
    return ArchiveSetOn::Open(folder, base, ext_);
  }

 private:
  std::string ext_;
};

// SORBE's frame with VANTIS's context, its sound manager and KOLVEN's
// sequencer.
class VantisSoundFactory final : public sorbe::SorbeFactory {
 public:
  using SorbeFactory::SorbeFactory;
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override { return std::make_unique<CScriptContext>(); }
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override {
    return std::make_unique<engine::CSoundSystem>(ctx_, host, &MakeSoundManager);
  }
  std::unique_ptr<engine::IMidiPlayer> CreateMidiPlayer() override { return KolvenFactory::CreateMidiPlayer(); }
  std::unique_ptr<engine::IArchiveSet> CreateArchiveSet(engine::ArchiveKind kind) override {
    if (kind == engine::kArchiveEffect) return std::make_unique<SetWithExtension>(ctx_.app.m_programFolder, "WAV");
    return SorbeFactory::CreateArchiveSet(kind);
  }
};

// The frame answers whether a text window skips as the test says.
class SkippingWindow final : public sorbe::CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  bool IsAnyTextWindowSkipping() override { return skipping; }
  bool skipping = false;
};

class VantisApp final : public sorbe::CEngineApp {
 public:
  VantisApp(engine::EngineContext& ctx, fs::path folder)
      : sorbe::CEngineApp(ctx, std::move(folder), engine::StartOptions{},
                          [](engine::EngineContext& c) { return std::make_unique<VantisSoundFactory>(c); }) {}
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    return std::make_unique<SkippingWindow>(*this, make_factory_(ctx_));
  }
};

// Open to the cases' own steps.
class VantisSoundTest : public engine::testing::HeadlessAppFixture<VantisApp> {
 public:
  VantisSoundTest() : HeadlessAppFixture("vn_vantis_sound_", "VANTIS.SUF") {}
  // The cases' own steps reach the platform and the context.
  using HeadlessAppFixture::ctx_;
  using HeadlessAppFixture::platform_;
  void SetUp() override {
    HeadlessAppFixture::SetUp();
    ASSERT_TRUE(fixtures::WriteSorbeGame("wait", folder_));
    ASSERT_TRUE(fixtures::WriteBytes(folder_ / "VANTIS.SUF", fixtures::BytesOf(fixtures::SorbeSetupText("vantis"))));
    for (const char* f : {"ISF", "GGD", "DATA"}) fs::create_directories(folder_ / f);
    options_.audio_capture = true;
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "WMSC", {{"BGM01.WAV", RampWave(kMusicMs)},
                                                         {"TONE.WAV", Tone(kMusicMs)},
                                                         {"JUNK.WAV", fixtures::BytesOf("RIFF but no sound")}}));
    // Outside the sets: a name that climbs out finds nothing.
    for (const char* f : {"TONE.WAV", "SE01.WAV", "V001.WAV"})
      ASSERT_TRUE(fixtures::WriteBytes(folder_ / f, Tone(kMusicMs)));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "SE", {{"SE01.WAV", Tone(kEffectMs)},
                                                       {"SE02.OGG", Tone(kEffectMs)},
                                                       {"LOOP.WAV", Tone(400)}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "VOICE", {{"V001.WAV", Tone(kVoiceMs)},
                                                          {"BAD.WAV", fixtures::BytesOf("RIFF no sound")}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "MIDI", {{"SONG01.MID", Song()},
                                                         {"SONG01.ogg", Song()},
                                                         {"BAD.MID", fixtures::BytesOf("MThd junk")}}));
  }

  // Writes START: `w`, then a long timer wait; starts VANTIS's context
  // (`before` runs once the window is there) and runs the loop until the
  // script reaches that wait.
  bool RunScenario(ScenarioWriter& w, const std::function<void()>& before = {}) {
    w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
    if (!Start(w)) return false;
    if (before) before();
    return LoopUntil([this] { return AtTheEnd(); });
  }
  bool Start(const ScenarioWriter& w) {
    if (!fixtures::WriteBytes(folder_ / "ISF" / "START.ISF", w.Build())) return false;
    NewPlatform(engine::ProgramProfile::Vantis());
    app_ = std::make_unique<VantisApp>(*ctx_, folder_);
    if (app_->InitInstance() != 1 || !Script()) return false;
    engine::EngineSettings& s = ctx_->settings;
    s.m_musicOn = s.m_effectsOn = s.m_voiceOn = s.m_textShown = 1;
    s.m_musicVolume = s.m_effectVolume = s.m_voiceVolume = 255;
    return true;
  }
  bool AtTheEnd() { return Script()->GetWaitState() == kOpWaitTimer && Script()->m_waitUntil > kLongWait / 2; }
  bool RunTo(uint32_t ms) {
    return LoopUntil([&] { return Now() >= ms; });
  }
  SkippingWindow& Window() { return *static_cast<SkippingWindow*>(app_->mainWindow()); }
  CScriptContext* Script() {
    sorbe::CMainWnd* w = app_ ? app_->mainWindow() : nullptr;
    return w ? dynamic_cast<CScriptContext*>(w->script()) : nullptr;
  }
  CSoundManager& Manager() { return *dynamic_cast<CSoundManager*>(Window().sound()); }
  engine::IMidiPlayer& Sequencer() { return *Window().midi(); }
  uint32_t Now() { return platform_->clock().Now(); }
  size_t BoxCount(const char* utf8) {
    const std::vector<std::string> b = BoxTexts();
    return static_cast<size_t>(std::count(b.begin(), b.end(), Sjis(utf8)));
  }
  // Note-ons recorded so far.
  size_t NoteOns() {
    size_t n = 0;
    for (const plat::MidiEvent& e : platform_->midi_log().Events())
      n += !e.bytes.empty() && (e.bytes[0] & 0xF0) == 0x90 && e.bytes.size() > 2 && e.bytes[2] != 0;
    return n;
  }
  // The capture as mean levels over 10 ms slices.
  std::vector<double> Levels() {
    const std::vector<int16_t> got = platform_->haudio().Capture();
    const uint32_t channels = platform_->haudio().CaptureChannels();
    const size_t slice = platform_->haudio().CaptureRate() / 100 * channels;
    std::vector<double> out;
    for (size_t at = 0; at + slice <= got.size(); at += slice) {
      double sum = 0;
      for (size_t i = at; i < at + slice; ++i) sum += std::abs(static_cast<double>(got[i]));
      out.push_back(sum / static_cast<double>(slice));
    }
    return out;
  }
  // The ms of the capture from its first to its last slice with sound.
  uint32_t HeardMs() {
    const std::vector<double> l = Levels();
    auto loud = [](double v) { return v > 1.0; };
    auto first = std::find_if(l.begin(), l.end(), loud);
    if (first == l.end()) return 0;
    auto last = std::find_if(l.rbegin(), l.rend(), loud);
    return static_cast<uint32_t>((l.rend() - last) - (first - l.begin())) * 10;
  }

};

// Long enough for the ring of a track played once to drain and tell its end.
constexpr uint32_t kRunMs = 3000;

// What a scenario leaves: the records, the bytes, the sound heard.
struct Expect {
  uint8_t kind = 0;
  int32_t channel = 33;  // the channel whose record and play are checked
  // The record at the end: the frame's slow step clears channel 33's while
  // the channel is silent (a song, a track only loaded), and an effect's
  // played once when it has ended.
  uint8_t state = 0;
  bool playing = false;  // the channel, or the sequencer for kind 1, still plays at the end
  uint8_t music_playing = 0;
  uint32_t heard_min = 0, heard_max = 0;  // ms of sound in the capture
  bool notes = false;                     // note-ons were sent
  std::vector<const char*> boxes;         // the messages shown, each once
  uint32_t reached_min = 0, reached_max = 100;  // when the script came to its end wait
  uint8_t voice_state = 0;
};

struct Case {
  const char* name;
  std::function<void(ScenarioWriter&)> scenario;
  Expect expect;
  std::function<void(VantisSoundTest&)> before = {};
};

class VantisCommandTest : public VantisSoundTest {
 protected:
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ScenarioWriter w;
      c.scenario(w);
      ASSERT_TRUE(RunScenario(w, [&] {
        if (c.before) c.before(*this);
      }));
      const uint32_t reached = Now();
      ASSERT_TRUE(RunTo(kRunMs));
      CScriptContext& s = *Script();
      const Expect& e = c.expect;
      EXPECT_GE(reached, e.reached_min);
      EXPECT_LE(reached, e.reached_max);
      EXPECT_EQ(s.GetMusicKind(), e.kind);
      EXPECT_EQ(s.GetChannelState(e.channel), e.state);
      const bool playing = e.kind == CScriptContext::kMusicMidi && e.channel == 33 ? Sequencer().IsPlaying()
                                                                                   : Manager().IsChannelPlaying(e.channel);
      EXPECT_EQ(playing, e.playing);
      EXPECT_EQ(s.m_musicPlaying, e.music_playing);
      EXPECT_EQ(s.GetVoiceState(), e.voice_state);
      const uint32_t heard = HeardMs();
      EXPECT_GE(heard, e.heard_min);
      EXPECT_LE(heard, e.heard_max);
      EXPECT_EQ(NoteOns() > 0, e.notes);
      if (e.kind == CScriptContext::kMusicStreamed) EXPECT_FALSE(Sequencer().IsPlaying());
      for (const char* box : e.boxes) EXPECT_EQ(BoxCount(box), 1u) << box;
      EXPECT_EQ(BoxTexts().size(), e.boxes.size());
      app_.reset();
    }
  }
};

TEST_F(VantisCommandTest, MusicByItsNameAndItsMode) {
  RunCases({
      {"op 112 streams BGM01.WAV looping", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BGM01.WAV").U8(0));
       }, {2, 33, 2, true, 1, kRunMs - 100, kRunMs + 50}},
      {"op 112 streams bgm01.wav as well", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("bgm01.wav").U8(0));
       }, {2, 33, 2, true, 1, kRunMs - 100, kRunMs + 50}},
      {"op 112 with mode 2 plays it once", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(2));
       }, {2, 33, 0, false, 1, kMusicMs - 30, kMusicMs + 60}},
      {"op 112 with mode 1 only loads", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(1));
       }, {2, 33, 0, false, 0}},
      {"op 112 plays SONG01.MID on the sequencer", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
       }, {1, 33, 0, true, 1, 0, 0, true}},
      {"op 112 takes SONG01.ogg as a song", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.ogg").U8(0));
       }, {1, 33, 0, true, 1, 0, 0, true}},
      {"op 112 finds SONG01 as the set's MIDI file", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01").U8(0));
       }, {1, 33, 0, true, 1, 0, 0, true}},
      {"op 112 of a missing wave file", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("NONE.WAV").U8(0));
       }, {2, 33, 0, false, 0, 0, 0, false, {"NONE.WAV がオープンできません。", kMusicLoadFailed}}},
      {"op 112 of a wave file the manager refuses", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("JUNK.WAV").U8(0));
       }, {2, 33, 0, false, 0, 0, 0, false, {kMusicLoadFailed}}},
      {"op 112 with a folder in the name", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("..\\TONE.WAV").U8(0));
       }, {2, 33, 0, false, 0, 0, 0, false, {"..\\TONE.WAV がオープンできません。", kMusicLoadFailed}}},
      {"op 112 of a damaged song", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("BAD.MID").U8(0));
       }, {1, 33, 0, false, 0, 0, 0, false, {kMidiOpenFailed}}},
      {"a second op 112 stops the streamed music", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(0));
         WaitMs(w, 200);
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
       }, {1, 33, 0, true, 1, 170, 260, true, {}, 200, 320}},
      {"a second op 112 stops the song", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
         WaitMs(w, 200);
         w.Op(112, Operands().Name("TONE.WAV").U8(2));
       }, {2, 33, 0, false, 1, kMusicMs - 30, kMusicMs + 60, true, {}, 200, 320}},
      {"op 113 with b 0 loops what mode 1 loaded", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(1)).Op(113, Operands().U8(0));
       }, {2, 33, 0, true, 1, kRunMs - 100, kRunMs + 50}},
      {"op 113 with b 1 plays it once", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(1)).Op(113, Operands().U8(1));
       }, {2, 33, 0, false, 1, kMusicMs - 30, kMusicMs + 60}},
      {"op 113 with music off sounds nothing", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(1)).Op(113, Operands().U8(0));
       }, {2, 33, 0, false, 1}, [](VantisSoundTest& t) { t.ctx_->settings.m_musicOn = 0; }},
      {"op 114 with 500 ms fades the stream", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(500));
       }, {2, 33, 0, false, 0, 600, 760, false, {}, 200, 320}},
      {"op 114 with 0 ms stops the stream", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(0));
       }, {2, 33, 0, false, 0, 170, 260, false, {}, 200, 320}},
      {"op 115 stops the stream", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("TONE.WAV").U8(0));
         WaitMs(w, 200);
         w.Op(115);
       }, {2, 33, 0, false, 0, 170, 260, false, {}, 200, 320}},
      {"op 114 with 0 ms stops the song", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(0));
       }, {1, 33, 0, false, 0, 0, 0, true, {}, 200, 320}},
      {"op 115 stops the song", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
         WaitMs(w, 200);
         w.Op(115);
       }, {1, 33, 0, false, 0, 0, 0, true, {}, 200, 320}},
      {"op 114 with 500 ms fades the song while the script waits", [](ScenarioWriter& w) {
         w.Op(112, Operands().Name("SONG01.MID").U8(0));
         WaitMs(w, 200);
         w.Op(114, Operands().Val(500));
       }, {1, 33, 0, false, 0, 0, 0, true, {}, 700, 1400}},
  });
}

TEST_F(VantisCommandTest, EffectsAndVoices) {
  RunCases({
      {"op 117 with 64 loops channel 0 without a wait", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("LOOP").Val(0)).Op(117, Operands().Val(64));
       }, {0, 0, 2, true, 0, kRunMs - 100, kRunMs + 50}},
      {"op 117 with 31 plays channel 31 once and waits", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(31)).Op(117, Operands().Val(31));
       }, {0, 31, 0, false, 0, kEffectMs - 30, kEffectMs + 60, false, {}, kEffectMs, kEffectMs + 80}},
      {"op 117 with 96 does nothing", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(0)).Op(117, Operands().Val(96));
       }, {0, 0, 1, false, 0}},
      {"op 117 with 5 while skipping plays nothing", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(5)).Op(117, Operands().Val(5));
       }, {0, 5, 0, false, 0}, [](VantisSoundTest& t) { t.Script()->SetSkipping(1); }},
      {"op 117 with 5 plays while the message might be skipped", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(5)).Op(117, Operands().Val(5));
       }, {0, 5, 0, false, 0, kEffectMs - 30, kEffectMs + 60, false, {}, kEffectMs, kEffectMs + 80},
       [](VantisSoundTest& t) { t.Script()->m_readSkipBits = 3; }},
      {"op 116 with 37 loads channel 5", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(37)).Op(117, Operands().Val(37));
       }, {0, 5, 0, false, 0, kEffectMs - 30, kEffectMs + 60}},
      {"op 116 does not find SE02 as its Ogg file", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE02").Val(6)).Op(117, Operands().Val(38));
       }, {0, 6, 0, false, 0, 0, 0, false, {"SE02 がオープンできません。"}}},
      {"op 116 with a folder in the name", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("..\\SE01").Val(7)).Op(117, Operands().Val(39));
       }, {0, 7, 0, false, 0, 0, 0, false, {"..\\SE01 がオープンできません。"}}},
      {"op 116 with -3 loads nothing", [](ScenarioWriter& w) {
         w.Op(116, Operands().Name("SE01").Val(-3)).Op(117, Operands().Val(61)).Op(117, Operands().Val(35));
       }, {0, 29, 0, false, 0}},
      {"op 120 and op 119 with mode 0 wait for the voice", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0, kVoiceMs - 30, kVoiceMs + 60, false, {}, kVoiceMs, kVoiceMs + 80}},
      {"op 119 with mode 0 plays with Ctrl held", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0, kVoiceMs - 30, kVoiceMs + 60, false, {}, kVoiceMs, kVoiceMs + 80},
       [](VantisSoundTest& t) { t.platform_->input().SetLive(plat::kVkControl, true); }},
      {"op 119 with mode 1 goes on", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(1));
       }, {0, 32, 0, false, 0, kVoiceMs - 30, kVoiceMs + 60}},
      {"op 119 with voices off plays nothing", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0}, [](VantisSoundTest& t) { t.ctx_->settings.m_voiceOn = 0; }},
      {"op 119 while skipping plays nothing", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0}, [](VantisSoundTest& t) { t.Script()->SetSkipping(1); }},
      {"op 120 of a missing voice", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V009.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0, 0, 0, false, {kVoiceLoadFailed}, 0, 100}},
      {"op 120 of a voice that is no sound", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("BAD.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0, 0, 0, false, {kVoiceLoadFailed}, 0, 100}},
      {"op 120 with a folder in the name", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("..\\V001.WAV")).Op(119, Operands().U8(0));
       }, {0, 32, 0, false, 0, 0, 0, false, {kVoiceLoadFailed}, 0, 100}},
      {"op 122 after mode 1 waits for the voice", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(1)).Op(122);
       }, {0, 32, 0, false, 0, kVoiceMs - 30, kVoiceMs + 60, false, {}, kVoiceMs, kVoiceMs + 80}},
      {"op 122 with skipping stops the voice and goes on", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(1));
         WaitMs(w, 100);
         w.Op(122);
       }, {0, 32, 0, false, 0, 70, 160, false, {}, 100, 200},
       [](VantisSoundTest& t) { t.Window().skipping = true; }},
      {"op 122 with the text hidden waits even while skipping", [](ScenarioWriter& w) {
         w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(1));
         WaitMs(w, 100);
         w.Op(122);
       }, {0, 32, 0, false, 0, kVoiceMs - 30, kVoiceMs + 60, false, {}, kVoiceMs, kVoiceMs + 80},
       [](VantisSoundTest& t) {
         t.Window().skipping = true;
         t.ctx_->settings.m_textShown = 0;
       }},
      {"op 122 without a voice goes on", [](ScenarioWriter& w) { w.Op(122); }, {0, 32, 0, false, 0}},
  });
}

// Op 112 streams the file's own samples; the play modes give channel 33's
// record and the music-playing byte as VANTIS counts it.
TEST_F(VantisSoundTest, TheStreamHoldsTheFilesSamplesAndTheModesTheirRecords) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("BGM01.WAV").U8(2));
  ASSERT_TRUE(RunScenario(w));
  ASSERT_TRUE(RunTo(kMusicMs + 300));
  const std::vector<int16_t> heard = platform_->haudio().Capture();
  ASSERT_EQ(platform_->haudio().CaptureChannels(), 2u);
  ASSERT_EQ(platform_->haudio().CaptureRate(), kRate);
  const int64_t onset = FirstSound(heard, 0);
  ASSERT_GE(onset, 0);
  const uint64_t frames = uint64_t{kRate} * kMusicMs / 1000;
  // The ramp's first sample may be silent itself: the match starts where it does.
  const uint64_t from = RampSample(0, 0) == 0 && RampSample(0, 1) == 0 ? 1 : 0;
  EXPECT_EQ(FirstMismatch(heard, static_cast<uint64_t>(onset), frames - from - 1, from), -1);

  CScriptContext& s = *Script();
  struct ModeCase {
    uint8_t mode, state, playing_after;
  };
  for (const ModeCase& c : {ModeCase{0, 2, 1}, ModeCase{1, 1, 0}, ModeCase{2, 4, 1}, ModeCase{3, 0, 0}}) {
    SCOPED_TRACE(int(c.mode));
    s.StopMusic();
    s.PlayMusic("TONE.WAV", c.mode);
    EXPECT_EQ(s.GetChannelState(33), c.state);
    EXPECT_EQ(s.m_musicPlaying, c.playing_after);
    EXPECT_EQ(s.m_musicEntryOpen, 1);
  }
  // Mode 1 keeps the byte as it was.
  s.m_musicPlaying = 1;
  s.PlayMusic("TONE.WAV", 1);
  EXPECT_EQ(s.m_musicPlaying, 1);
  // The play modes count it as playing with the music off, and with no
  // sequencer for a song.
  for (const char* name : {"TONE.WAV", "SONG01.MID"}) {
    SCOPED_TRACE(name);
    s.StopMusic();
    ctx_->settings.m_musicOn = 0;
    s.PlayMusic(name, 0);
    EXPECT_EQ(s.m_musicPlaying, 1);
    EXPECT_FALSE(Manager().IsChannelPlaying(33));
    EXPECT_FALSE(Sequencer().IsPlaying());
  }
  ctx_->settings.m_musicOn = 1;
  // A missing file and a failed load leave the byte; a missing song leaves
  // channel 33's record as the mode set it.
  for (uint8_t before : {0, 1}) {
    s.m_musicPlaying = before;
    s.PlayMusic("NONE.WAV", 0);
    EXPECT_EQ(s.m_musicPlaying, before);
    EXPECT_EQ(s.m_musicEntryOpen, 0);
    s.PlayMusic("BAD.MID", 0);
    EXPECT_EQ(s.m_musicPlaying, before);
    EXPECT_EQ(s.GetChannelState(33), 0);
    s.PlayMusic("NONE.MID", 2);
    EXPECT_EQ(s.m_musicPlaying, before);
    EXPECT_EQ(s.GetChannelState(33), 4);
  }
}

// With the music off a restart sounds nothing and counts it as playing; a
// later one with the music on plays it.
TEST_F(VantisSoundTest, ARestartWithMusicOnPlaysWhatOneWithMusicOffKeptSilent) {
  ScenarioWriter w;
  w.Op(112, Operands().Name("TONE.WAV").U8(1)).Op(113, Operands().U8(0));
  w.Op(kOpSetVariable, Operands().U16(7).Val(1));
  WaitMs(w, 300);
  w.Op(113, Operands().U8(0));
  w.Op(kOpStartTimer, Operands().Val(kLongWait)).Op(kOpWaitTimer).Op(0);
  ASSERT_TRUE(Start(w));
  ctx_->settings.m_musicOn = 0;
  ASSERT_TRUE(LoopUntil([this] { return Script()->m_variables->Get(7) == 1; }));
  EXPECT_EQ(Script()->m_musicPlaying, 1);
  ASSERT_TRUE(RunTo(200));
  EXPECT_EQ(HeardMs(), 0u);
  EXPECT_FALSE(Manager().IsChannelPlaying(33));
  ctx_->settings.m_musicOn = 1;
  ASSERT_TRUE(LoopUntil([this] { return AtTheEnd(); }));
  ASSERT_TRUE(RunTo(1500));
  EXPECT_TRUE(Manager().IsChannelPlaying(33));
  EXPECT_GE(HeardMs(), 1100u);
  EXPECT_LE(HeardMs(), 1250u);
  EXPECT_TRUE(BoxTexts().empty());
}

// Op 124 by the kind: a looping 3 s track after one loop is past 3000 ms
// (the ring counts what it played at each refill, every 500 ms);
// the song's position comes from the sequencer; target 0 sets the flag.
TEST_F(VantisSoundTest, TheMusicPositionFollowsTheKind) {
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "WMSC" / "LONG.WAV", Tone(3000)));
  struct PositionCase {
    const char* name;
    const char* music;
    int32_t wait;
    int32_t min, max;
  };
  for (const PositionCase& c : {PositionCase{"streamed", "LONG.WAV", 3700, 3001, 4000},
                                PositionCase{"MIDI", "SONG01.MID", 500, 420, 650},
                                PositionCase{"nothing", "NONE.MID", 500, 0, 0}}) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(112, Operands().Name(c.music).U8(0));
    WaitMs(w, c.wait);
    w.Op(124, Operands().U8(1).U16(40)).Op(124, Operands().U8(0).U16(41));
    ASSERT_TRUE(RunScenario(w));
    CScriptContext& s = *Script();
    EXPECT_GE(s.m_variables->Get(40), c.min);
    EXPECT_LE(s.m_variables->Get(40), c.max);
    EXPECT_EQ(s.m_flags->TestBit(41), c.max > 0);
  }
}

// Op 119 with mode 1 leaves the voice playing, nobody waiting; op 127
// copies the name op 120 loaded; a voice that is missing clears it.
TEST_F(VantisSoundTest, TheVoiceRecordsAndNamesOfOps119To127) {
  ScenarioWriter w;
  w.Op(120, Operands().Name("V001.WAV")).Op(119, Operands().U8(1)).Op(127);
  ASSERT_TRUE(RunScenario(w));
  CScriptContext& s = *Script();
  EXPECT_LT(Now(), kVoiceMs / 2);
  EXPECT_TRUE(Manager().IsChannelPlaying(32));
  EXPECT_EQ(s.GetVoiceState(), 1);
  EXPECT_EQ(s.GetChannelState(32), 2);
  EXPECT_STREQ(s.m_voiceName, "V001.WAV");
  EXPECT_STREQ(s.m_savedVoiceName, "V001.WAV");
  ScenarioWriter missing;
  missing.Op(120, Operands().Name("V001.WAV")).Op(120, Operands().Name("V009.WAV"));
  ASSERT_TRUE(RunScenario(missing));
  EXPECT_STREQ(Script()->m_voiceName, "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Sjis(kVoiceLoadFailed)});
}

// Before a movie the streamed music stops with its record telling how it
// played, its entry closed, every channel released; a song plays on.
TEST_F(VantisSoundTest, StoppingForAMovieKeepsHowTheStreamPlayedAndLeavesTheSong) {
  for (uint8_t mode : {0, 2}) {
    SCOPED_TRACE(int(mode));
    ScenarioWriter w;
    w.Op(116, Operands().Name("LOOP").Val(3)).Op(112, Operands().Name("TONE.WAV").U8(mode));
    ASSERT_TRUE(RunScenario(w));
    CScriptContext& s = *Script();
    ASSERT_TRUE(Manager().IsChannelPlaying(33));
    s.StopMusicForMovie();
    EXPECT_FALSE(Manager().IsChannelPlaying(33));
    EXPECT_EQ(s.GetChannelState(33), mode == 0 ? 2 : 4);
    EXPECT_EQ(s.m_musicEntryOpen, 0);
    // Released: a play finds nothing to play.
    for (int32_t ch : {3, 33}) {
      Manager().Play(ch, 0, 0);
      EXPECT_FALSE(Manager().IsChannelPlaying(ch)) << ch;
    }
  }
  ScenarioWriter song;
  song.Op(112, Operands().Name("SONG01.MID").U8(0));
  ASSERT_TRUE(RunScenario(song));
  const uint8_t record = Script()->GetChannelState(33);
  Script()->StopMusicForMovie();
  EXPECT_TRUE(Sequencer().IsPlaying());
  EXPECT_EQ(Script()->GetChannelState(33), record);
}

}  // namespace
}  // namespace vantis::testing
