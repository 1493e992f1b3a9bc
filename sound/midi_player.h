// The MIDI sequencer: Standard MIDI Files (format 0 and 1) in 32 song slots,
// one song at a time sent to the MIDI output from a periodic 2 ms timer of
// the platform; looping, fades by the channels' volume controllers, pause
// and the play position.
//
// Each 2 ms period sends what has come due and moves the song's clock on.
// Between a song's events most periods only move the clock, so the timer
// lets them pass and is called for the period of the next event (or the
// song's end, or a fade's step): the periods it let pass are counted from
// the timer's period numbers, so the song's clock and every message's
// period are those of a tick in each period.
//
// The operations of the main thread and the timer's ticks exclude each other
// through one lock, and stopping the timer waits for a tick that runs, so no
// message is sent after Stop returns and a song cannot restart itself after it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/idle_services.h"
#include "engine/program_profile.h"
#include "platform/audio_devices.h"
#include "platform/clock.h"
#include "platform/smf_song.h"
#include "sound/read_stream.h"

namespace plat {
class Platform;
}

namespace engine {

// The engine's periodic-timer base: OnTick on each period.
class CMmTimer {
 public:
  explicit CMmTimer(plat::Clock& clock);
  virtual ~CMmTimer();
  CMmTimer(const CMmTimer&) = delete;
  CMmTimer& operator=(const CMmTimer&) = delete;

  virtual void OnTick() {}
  // Kills a running timer, then calls `callback(user)` (or, without one,
  // OnTick) every `period_ms`.
  bool Start(uint32_t period_ms, void (*callback)(void*) = nullptr, void* user = nullptr);
  // As Start, for a timer that lets the periods without work pass: OnPeriod
  // instead of OnTick (see plat::SkippingTick).
  bool StartSkipping(uint32_t period_ms);
  virtual uint64_t OnPeriod(uint64_t period) {
    OnTick();
    return period + 1;
  }
  // The running timer's periods that have come (0 without one), and its
  // next tick brought to the next period.
  uint64_t PeriodsPassed() const;
  void Poke();
  // From another thread: stops the timer and waits for a tick that runs.
  // From inside a tick: stops the ticks after this one.
  void Kill();
  bool IsRunning() const;

  // The timer's range of periods.
  uint32_t m_minPeriod = 1;
  uint32_t m_maxPeriod = 1000000;

 protected:
  plat::Clock& clock_;

 private:
  mutable std::mutex timer_mu_;
  std::unique_ptr<plat::PeriodicTimer> timer_;
  bool killed_in_tick_ = false;
};

constexpr int32_t kMidiSongSlots = 32;
constexpr uint32_t kMidiTickMs = 2;

// The slot of a song file: the last two adjacent decimal digits of the name
// plus one (0 without such digits). 32 or more is refused by LoadSong.
int32_t MidiSlotFromName(const char* name);

class CMidiPlayer : public CMmTimer, public IMidiPlayer {
 public:
  // `slot_rule` gives a song's slot from its name (null: MidiSlotFromName).
  explicit CMidiPlayer(plat::Platform& platform, MidiSongSlotRule slot_rule = nullptr);
  ~CMidiPlayer() override;

  bool LoadSong(IReadStream* file, uint32_t size, const char* name, uint8_t reserved);
  bool LoadSongFrom(IDataSet& set, uint32_t size, const char* name) override {
    DataSetReadStream in(set);
    return LoadSong(&in, size, name, 0);
  }
  bool Play(void* window, uint8_t loop, uint8_t restart) override;
  bool PlayFromSilence(void* window, uint8_t loop, uint8_t restart) override;
  void Stop() override;
  void ClearCurrentSong() override;
  void FreeSong(int32_t slot);
  void SetPaused(uint8_t paused) override;
  // Lengths in 2 ms timer ticks.
  void FadeOut(int32_t length) override;
  void FadeIn(int32_t length) override;
  bool GetPlayPosition(uint32_t reserved, uint32_t* ms, uint32_t* sixtieths, uint32_t* ms2) override;
  bool IsDeviceAvailable() const override { return m_deviceAvailable != 0; }
  bool IsPlaying() override { return m_playing.load() != 0; }
  bool IsFadeOutPending() const override { return m_fadeOutPending.load() != 0; }
  bool IsFadeInPending() const override { return m_fadeInPending.load() != 0; }
  bool IsFading() override { return IsFadeOutPending() || IsFadeInPending(); }

  void OnTick() override;
  uint64_t OnPeriod(uint64_t period) override;

  // A MIDI output could be opened at construction.
  uint8_t m_deviceAvailable = 0;
  std::atomic<uint8_t> m_playing{0};
  std::atomic<uint8_t> m_fadeOutPending{0};
  std::atomic<uint8_t> m_fadeInPending{0};
  std::atomic<uint8_t> m_inTick{0};
  int32_t m_loadedSong = 0;
  int32_t m_currentSong = 0;

 private:
  struct Song {
    int32_t track_count = 0;
    // Before their first tempo event the songs play at 60 beats a minute.
    plat::SmfSong smf{plat::kEngineSequencerTempo};
    std::string name;
  };
  // The song's messages to the output, the volume controller through the fade.
  class Sink : public plat::SmfSink {
   public:
    explicit Sink(CMidiPlayer& player) : player_(player) {}
    void Short(uint32_t message) override;
    void Long(const uint8_t* data, size_t size) override;

   private:
    CMidiPlayer& player_;
  };

  void OpenOutput();
  void CloseOutput();
  void SendCloseSequence();
  void Send(uint32_t message);
  void ResendVolumes(int32_t delta);
  void StopLocked();
  // One period's work (OnTick's).
  void TickLocked();
  // A period without work: the song's clock moves on as the tick moves it.
  void PassIdlePeriodLocked();
  // How many periods from the one after the last tick until the next with
  // work (1: that very one), at most kMostIdlePeriods.
  uint64_t PeriodsToWorkLocked();
  // Brings the song's clock up to the periods that have come (those
  // without work) before the main thread looks at it or changes it.
  void CatchUpLocked();
  // The main thread changed what the next periods do: the next one works.
  void WorkChangedLocked();
  void StartTicksLocked();

  plat::Platform& platform_;
  MidiSongSlotRule slot_rule_;
  std::mutex mu_;  // between the main thread's operations and the ticks
  std::unique_ptr<plat::MidiOut> out_;
  std::array<Song, kMidiSongSlots> songs_;
  uint8_t loop_ = 1;
  std::array<uint8_t, 16> channel_volume_{};
  Sink sink_{*this};
  float attenuation_ = 0;
  int32_t fade_length_ = 0;
  int32_t fade_elapsed_ = 0;
  // The timer's periods done (worked or passed) and the next with work.
  uint64_t periods_done_ = 0;
  uint64_t next_work_ = 1;
};

}  // namespace engine
