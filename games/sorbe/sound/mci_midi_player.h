// SORBE's MIDI music: one song at a time on the platform's sequencer device.
// The song's bytes go to the device from memory. Looping is done by playing
// the song again when the device reports that it reached its end; a
// fade-out lowers the mixer's synthesizer line step by step from the main
// window's slow update and stops the song at the end, the line given its
// level back. Without a MIDI output every operation does nothing and reports
// success where it reports anything.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/engine_objects.h"
#include "sound/read_stream.h"

namespace plat {
class Clock;
class MidiSequencerDevice;
class Platform;
}  // namespace plat

namespace sorbe {

class CMciMidiPlayer final : public engine::IMidiPlayer {
 public:
  // The mixer the fades go through, as the main window holds it (null: none).
  using MixerLookup = std::function<engine::IMixerVolume*()>;
  // `notify_code` is the private message the device's notices come as.
  CMciMidiPlayer(plat::Platform& platform, uint32_t notify_code, MixerLookup mixer);
  ~CMciMidiPlayer() override;
  CMciMidiPlayer(const CMciMidiPlayer&) = delete;
  CMciMidiPlayer& operator=(const CMciMidiPlayer&) = delete;

  // Whether the sequencer can play (a MIDI output is there).
  uint32_t CanPlay();
  // Reads `size` bytes of the open entry and opens them as the song, the
  // song before closed; false when the bytes are no song the device takes.
  bool Open(engine::IReadStream* entry, uint32_t size);
  // Not usable: 1. No song: 0. Already playing: 1. Else from the start, with
  // the end reported to the main window; 0 when the device refuses.
  uint32_t Play(void* window, uint8_t loop);
  // The device's answer when a song played (0 otherwise).
  uint32_t StopSong();
  void Close();
  // 1 pauses; 0 plays again from the start. Only while playing.
  void Pause(uint8_t pause);
  // The device reported a successful end: a looping song at (or past) its
  // end is played again from the start; a notice short of the end changes
  // nothing.
  void OnPlayEnd() override;
  bool IsLooping() const { return m_loop != 0; }
  // 0 when not playing; else 1: the fade starts, or without a synthesizer
  // line the song is stopped and closed at once.
  uint32_t BeginFadeOut(int32_t length);
  // One fade step at `now`: 1 when no fade ran, 0 after a step.
  uint32_t FadeStep(uint32_t now) override;
  // Mode 0: the position in ms in `elapsed`; mode 1: seconds and frames of
  // the minutes-seconds-frames position. Every out value 0 first; true when
  // the device answered (only while playing).
  bool GetPosition(uint32_t mode, uint32_t* elapsed, uint32_t* seconds, uint32_t* frames);
  uint32_t device() const { return m_device; }
  uint32_t length() const { return m_length; }

  // What the callers of a MIDI player ask.
  bool IsPlaying() override { return m_playing != 0; }
  void Stop() override { StopSong(); }
  bool IsDeviceAvailable() const override { return m_usable != 0; }
  void ClearCurrentSong() override { Close(); }
  void SetPaused(uint8_t paused) override { Pause(paused); }
  bool IsFading() override { return m_usable && m_fading == 1; }
  bool LoadSongFrom(engine::IDataSet& set, uint32_t size, const char*) override {
    engine::DataSetReadStream in(set);
    return Open(&in, size);
  }
  bool Play(void* window, uint8_t loop, uint8_t) override { return Play(window, loop) != 0; }
  // The length in ms.
  void FadeOut(int32_t length) override { BeginFadeOut(length); }
  // The position in ms (GetPosition's mode 0).
  bool GetPlayPosition(uint32_t, uint32_t* ms, uint32_t*, uint32_t*) override {
    return GetPosition(0, ms, nullptr, nullptr);
  }

  uint32_t m_usable = 0;
  uint32_t m_device = 0;
  uint32_t m_length = 0;
  uint32_t m_playing = 0;
  uint32_t m_loop = 1;
  // Subtracted from the position in mode 0 when the flag is set; nothing sets them.
  uint8_t m_positionOffsetSet = 0;
  uint32_t m_positionOffset = 0;
  void* m_notifyWindow = nullptr;
  uint8_t m_fadeStartVolume = 0;
  uint32_t m_fadeStart = 0;
  uint32_t m_fadeLength = 0;
  uint32_t m_fading = 0;
  uint32_t m_fadeDone = 0;

 private:
  engine::IMixerVolume* Mixer() const { return mixer_ ? mixer_() : nullptr; }

  plat::Clock& clock_;
  std::unique_ptr<plat::MidiSequencerDevice> seq_;
  MixerLookup mixer_;
};

}  // namespace sorbe
