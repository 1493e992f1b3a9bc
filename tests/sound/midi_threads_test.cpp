// The sequencer on the real clock's timer thread: stopping it, also while a
// tick runs or while the song restarts its loop, stops the music for good.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/engine_context.h"
#include "fixtures/smf_writer.h"
#include "platform/headless/headless_platform.h"
#include "platform/midi_sequencer.h"
#include "sound/midi_player.h"

namespace engine::testing {
namespace {

// Counts the messages it gets.
class CountingOut final : public plat::MidiOut {
 public:
  explicit CountingOut(std::atomic<int>& n) : n_(n) {}
  void ShortMessage(uint32_t) override { ++n_; }
  void LongMessage(const uint8_t*, size_t) override { ++n_; }
  void Reset() override { ++n_; }

 private:
  std::atomic<int>& n_;
};

// A platform on the real clock whose MIDI output counts.
class RealTimePlatform final : public plat::Platform {
 public:
  bool IsHeadless() const override { return true; }
  plat::Clock& clock() override { return clock_; }
  plat::Window& window() override { return window_; }
  plat::DisplayInfo Display() override { return plat::HeadlessOptions::DefaultDisplay(); }
  std::unique_ptr<plat::MidiOut> OpenMidiOut() override { return std::make_unique<CountingOut>(sent); }
  plat::AudioDevice* OpenAudio() override { return nullptr; }
  void PumpEvents() override {}
  void WaitForEvents(uint32_t ms) override {}
  bool ShowSystemMessageBox(std::string_view, std::string_view, uint32_t, int32_t& answer) override {
    answer = 0;
    return true;
  }
  std::atomic<int> sent{0};

 private:
  plat::RealClock clock_;
  plat::HeadlessWindow window_;
};

std::vector<uint8_t> BusySong(uint32_t length_ticks) {
  fixtures::Smf smf;
  smf.format = 0;
  smf.division = 96;
  auto& t = smf.Add();
  t.Tempo(0, 100000);  // about one tick of the song per millisecond
  for (uint32_t i = 0; i < length_ticks; ++i) t.NoteOn(1, 0, 60, 1).NoteOff(0, 0, 60);
  t.End(0);
  return smf.Bytes();
}

void StopTest(uint32_t length_ticks, int rounds) {
  RealTimePlatform p;
  EngineContext ctx(&p, ProgramProfile::Kolven());
  CMidiPlayer player(p);
  std::vector<uint8_t> song = BusySong(length_ticks);
  MemoryReadStream s(song);
  ASSERT_TRUE(player.LoadSong(&s, static_cast<uint32_t>(song.size()), "BGM02", 0));
  for (int r = 0; r < rounds; ++r) {
    player.Play(nullptr, 1, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 300 * (r % 7)));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    int after = p.sent.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    EXPECT_EQ(p.sent.load(), after) << "a message after Stop returned, round " << r;
  }
}

TEST(MidiThreads, StopDuringATickStopsTheMusic) { StopTest(2000, 40); }

TEST(MidiThreads, StopDuringALoopRestartStopsTheMusic) {
  // A song shorter than a tick restarts its loop on nearly every tick.
  StopTest(0, 60);
}

TEST(MidiThreads, PauseAndFadeFromTheMainThread) {
  RealTimePlatform p;
  EngineContext ctx(&p, ProgramProfile::Kolven());
  CMidiPlayer player(p);
  std::vector<uint8_t> song = BusySong(400);
  MemoryReadStream s(song);
  ASSERT_TRUE(player.LoadSong(&s, static_cast<uint32_t>(song.size()), "BGM03", 0));
  player.Play(nullptr, 1, 0);
  for (int i = 0; i < 20; ++i) {
    player.SetPaused(1);
    int after = p.sent.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(p.sent.load(), after);
    player.SetPaused(0);
    player.Play(nullptr, 1, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  player.FadeOut(10);
  for (int i = 0; i < 200 && player.IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(player.IsPlaying());
}

// The sequencer device on the timer thread: a stop (also one that meets
// the song's end) sends nothing after it returns; songs that end at once
// while the main thread plays them again post their notices and nothing else.
TEST(MidiThreads, SequencerDeviceStopsForGood) {
  RealTimePlatform p;
  plat::MidiSequencerDevice seq(p, 0x3B9);
  for (uint32_t length : {2000u, 0u}) {
    std::vector<uint8_t> song = BusySong(length);
    const uint32_t id = seq.Open(song.data(), song.size());
    ASSERT_NE(id, 0u);
    for (int r = 0; r < 40; ++r) {
      ASSERT_TRUE(seq.SeekToStart(id));
      ASSERT_TRUE(seq.Play(id, true));
      std::this_thread::sleep_for(std::chrono::microseconds(500 + 300 * (r % 7)));
      ASSERT_TRUE(seq.Stop(id));
      EXPECT_FALSE(seq.IsPlaying());
      int after = p.sent.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(p.sent.load(), after) << "a message after Stop returned, song " << length << " round " << r;
    }
    plat::Message m;
    int notices = 0;
    while (p.queue().Take(m)) notices += m.code == 0x3B9;
    EXPECT_EQ(notices, 40) << "one notice a play";
  }
}

}  // namespace
}  // namespace engine::testing
