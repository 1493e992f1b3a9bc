// Standard MIDI Files over any bytes (divisions in ticks a quarter and in
// SMPTE frames and ticks a frame): loaded into a song slot and played for a
// fraction of a virtual second on the recording MIDI output, with a loop;
// then opened on the platform's sequencer device, timed and played to its
// end or for a virtual second, whichever comes first.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/midi_sequencer.h"
#include "sound/midi_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy: a read past the entry is a read past this block.
  std::vector<uint8_t> file(data, data + size);
  // One platform for the whole run (its frame is large to make); a fresh
  // player, with empty song slots, for each input.
  static plat::HeadlessPlatform platform;
  platform.midi_log().Clear();
  {
    engine::CMidiPlayer player(platform);
    engine::MemoryReadStream s(file);
    if (player.LoadSong(&s, static_cast<uint32_t>(file.size()), "SONG01", 0)) {
      player.Play(nullptr, 1, 0);
      platform.vclock().Sleep(240);
      player.FadeOut(20);
      platform.vclock().Sleep(60);
      player.Stop();
    }
  }
  plat::MidiSequencerDevice seq(platform, 0x3B9);
  if (const uint32_t id = seq.Open(file.data(), file.size())) {
    uint32_t length = 0;
    uint32_t position = 0;
    seq.SetTimeFormat(id, plat::CdTimeFormat::kMsf);
    seq.Length(id, &length);
    seq.SetTimeFormat(id, plat::CdTimeFormat::kMilliseconds);
    seq.SeekToStart(id);
    seq.Play(id, true);
    for (int i = 0; i < 10 && seq.IsPlaying(); ++i) platform.vclock().Sleep(100);
    seq.Position(id, &position);
    seq.Pause(id);
    seq.Close(id);
  }
  plat::Message m;
  while (platform.queue().Take(m)) {
  }
  return 0;
}
