// MIDI through FluidSynth into the headless mixer: audible at the times the
// song says, the soundfont loaded once however often the output is opened.
#include <gtest/gtest.h>

#include "fixtures/smf_writer.h"
#include "platform/midi_synth.h"
#include "sound/midi_player.h"
#include "sound/mixer_volume.h"
#include "sound_fixture.h"

namespace engine::testing {
namespace {

class MidiSynthesis : public SoundFixture {
 protected:
  void SetUp() override {
    options_.midi_synth = true;
    SoundFixture::SetUp();
    if (plat::MidiSynth::FontPath().empty()) GTEST_SKIP() << "the timgm6mb-soundfont package is not installed";
  }
};

// Mean square of the left samples of frames [from, to).
double Energy(const std::vector<int16_t>& cap, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to && 2 * i < cap.size(); ++i) e += static_cast<double>(cap[2 * i]) * cap[2 * i];
  return to > from ? e / static_cast<double>(to - from) : 0;
}

TEST_F(MidiSynthesis, ASongIsHeardWhenItsNotesPlay) {
  fixtures::Smf smf;
  smf.format = 0;
  smf.division = 480;
  auto& t = smf.Add();
  t.Tempo(0, 500000).Program(0, 0, 0).Control(0, 0, 7, 127);
  t.NoteOn(480, 0, 60, 120).NoteOff(480, 0, 60).End(960);  // a note from 500 ms to 1000 ms
  std::vector<uint8_t> bytes = smf.Bytes();
  CMidiPlayer first(*platform_);
  CMidiPlayer second(*platform_);
  CMidiPlayer player(*platform_);
  ASSERT_TRUE(player.IsDeviceAvailable());
  EXPECT_LE(plat::MidiSynth::Loads(), 1) << "asking for the output three times loads at most once";
  MemoryReadStream s(bytes);
  ASSERT_TRUE(player.LoadSong(&s, static_cast<uint32_t>(bytes.size()), "BGM01", 0));
  size_t start = audio().Capture().size() / 2;
  player.Play(nullptr, 0, 0);
  clock().Sleep(2500);
  std::vector<int16_t> cap = audio().Capture();
  const size_t ms = 22050 / 1000;
  EXPECT_EQ(Energy(cap, start, start + 450 * ms), 0.0) << "silent before the note";
  double during = Energy(cap, start + 550 * ms, start + 950 * ms);
  EXPECT_GT(during, 1000.0) << "audible while it plays";
  EXPECT_LT(Energy(cap, start + 2200 * ms, start + 2400 * ms), during / 100) << "quiet after";
  EXPECT_EQ(plat::MidiSynth::Loads(), 1);
}

// On an output that plays in real time, a synthesizer silent for a second
// rests (it is not rendered) and the next note wakes it: the note after the
// rest is heard as the one before it. The headless capture keeps every
// frame as rendered: there it never rests.
TEST_F(MidiSynthesis, ASilentSynthesizerRestsOnARealTimeOutputAndTheNextNoteWakesIt) {
  CMidiPlayer player(*platform_);  // loads the soundfont
  ASSERT_TRUE(player.IsDeviceAvailable());
  plat::MidiSynth* synth = plat::MidiSynth::Existing();
  ASSERT_NE(synth, nullptr);
  std::unique_ptr<plat::MidiOut> out = synth->Open();
  auto silence = [&](plat::AudioDevice& device, int ms) {
    std::vector<int16_t> block(2 * 441);
    bool heard = false;
    for (int i = 0; i < ms / 20; ++i) {
      device.Render(block.data(), 441);
      for (int16_t v : block) heard = heard || v != 0;
    }
    return heard;
  };
  auto note = [&](plat::AudioDevice& device) {
    out->ShortMessage(0x7F4090);  // note on 64, velocity 127
    std::vector<int16_t> block(2 * 4410);
    device.Render(block.data(), 4410);
    out->ShortMessage(0x004080);
    double e = 0;
    for (size_t i = 0; i < block.size(); i += 2) e += static_cast<double>(block[i]) * block[i];
    return e / 4410;
  };
  plat::AudioDevice live;
  synth->Attach(&live);
  const double first = note(live);
  EXPECT_GT(first, 1000.0);
  EXPECT_FALSE(synth->IsResting());
  silence(live, 8000);
  EXPECT_TRUE(synth->IsResting()) << "silent since the note and its echo ended";
  EXPECT_FALSE(silence(live, 200)) << "a rest is silence";
  EXPECT_NEAR(note(live), first, first * 0.05) << "the note after the rest";
  EXPECT_FALSE(synth->IsResting());

  synth->Attach(platform_->OpenAudio());
  out->ShortMessage(0x7F4090);
  clock().Sleep(200);
  out->ShortMessage(0x004080);
  clock().Sleep(8000);
  EXPECT_FALSE(synth->IsResting()) << "the capture renders every frame";
}

TEST_F(MidiSynthesis, TheSynthesizerLineDrivesItsGain) {
  fixtures::Smf smf;
  smf.format = 0;
  auto& t = smf.Add();
  t.Control(0, 0, 7, 127).NoteOn(0, 0, 64, 127).NoteOff(960, 0, 64).End();
  std::vector<uint8_t> bytes = smf.Bytes();
  CMidiPlayer player(*platform_);
  CMixerVolume mixer(platform_->mixer(), ctx_.get());
  auto play_energy = [&](uint8_t volume) {
    mixer.SetVolume(1, volume);
    MemoryReadStream s(bytes);
    player.LoadSong(&s, static_cast<uint32_t>(bytes.size()), "BGM09", 0);
    size_t start = audio().Capture().size() / 2;
    player.Play(nullptr, 0, 0);
    clock().Sleep(600);
    player.Stop();
    clock().Sleep(400);
    return Energy(audio().Capture(), start + 2205, start + 11025);
  };
  double full = play_energy(255);
  double quarter = play_energy(64);
  EXPECT_GT(full, 0);
  EXPECT_LT(quarter, full / 8) << "a quarter of the line is about a sixteenth of the power";
  mixer.Close();
}

}  // namespace
}  // namespace engine::testing
