// TRENK2's streamed music on channel 33: VANTIS's timer-refilled ring with
// two output rates and IMA ADPCM music.
//
// The rate mode comes from the output rate the manager starts the player
// with: 22050 Hz is mode 0, 44100 Hz mode 1. It sets the ring (the data, at
// most nSamplesPerSec x 20 bytes in mode 0, x 40 in mode 1) and, for PCM,
// the refill rule: mode 0 writes only once half the ring is free (fewer,
// larger refills), mode 1 at every tick.
//
// A file whose format tag is not PCM is taken as ADPCM: the ring holds the
// PCM the codec makes of it (the file's channels and rate, 16 bits), and the
// tick converts half a ring into the conversion buffer whenever less than
// half a ring of PCM lies ahead of the play cursor, then copies it into the
// ring. Looping music reads on from data start inside one refill; music
// that does not loop is followed by silence and, once its last PCM has been
// played, by the same end notice as PCM music. ADPCM has its own busy word;
// a stop takes it in 10 ms steps. The kept ADPCM format stays with the
// loaded music until it is released or replaced, so a stopped one plays
// again from its start.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "games/vantis/sound/timer_stream_player.h"
#include "platform/audio_codec.h"

namespace trenk2 {

class CTimerStreamPlayer : public vantis::CTimerStreamPlayer {
 public:
  // The ring's bytes per sample per second in rate mode 0 (mode 1 keeps
  // VANTIS's 40).
  static constexpr uint64_t kRingBytesPerRateMode0 = 20;
  // The conversion buffer's size by rate mode.
  static constexpr uint32_t kConversionBytesMode0 = 1764000;
  static constexpr uint32_t kConversionBytesMode1 = 3840000;
  // Stopping ADPCM music waits for a running refill in steps of this.
  static constexpr uint32_t kAdpcmStopStepMs = 10;
  // The highest rate an ADPCM file may give (its PCM's bytes per second
  // must fit 32 bits).
  static constexpr uint32_t kMaxAdpcmRate = 1000000;

  CTimerStreamPlayer(plat::Clock& clock, plat::MessageQueue& queue, const plat::CodecRegistry& codecs);
  ~CTimerStreamPlayer() override;

  // VANTIS's, and the rate mode from `rate` (44100: mode 1, else mode 0)
  // with its zeroed conversion buffer.
  bool Start(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits,
             engine::IStreamFileOpener* opener, uint8_t sticky_focus, uint32_t buffer_seconds) override;
  // PCM as VANTIS's; ADPCM from its data start through a new codec stream
  // (none made: the error kept in last_error(), the music stays loaded; no
  // timer made: the music is stopped).
  void Play(uint32_t fade_ms, uint8_t loop) override;
  // The music mute: the ring silent while it is set.
  void SetMute(uint8_t mute) override;
  // The bytes played in ms at the ring's bytes per second, up to the play
  // cursor of now: the count of the last tick and, while the ring plays,
  // how far the cursor has gone since (less than a ring between two
  // ticks). The count moves only with the ticks, which would keep a
  // position read between them up to 500 ms behind.
  uint32_t GetPositionMs() override;
  void SetMasterAttenuation(int32_t attenuation) override;

  // Tag 1 as VANTIS's; any other tag as the IMA ADPCM codec needs it: one
  // or two channels, a rate, a block that holds its header.
  bool FormatAccepted(const plat::WaveFormat& format) const override;
  // The data (ADPCM: its compressed length), at most rate x 20 or x 40
  // bytes, at least two seconds of the ring's PCM for a short clip (ADPCM:
  // always), in whole frames of the ring's PCM.
  uint32_t RingSize(const vantis::StreamHeader& header) const override;
  // PCM as VANTIS's; ADPCM makes the ring in the PCM format and keeps the
  // file's format.
  bool LoadStream(std::unique_ptr<engine::IEntryStream> file) override;
  void Stop() override;
  void Release() override;
  // The PCM tick, or OnAdpcmRefillTimer for ADPCM music.
  void OnRefillTimer() override;
  // One tick for ADPCM music.
  void OnAdpcmRefillTimer();

  uint8_t rate_mode() const { return rate_mode_; }
  bool adpcm() const { return adpcm_; }
  int32_t last_error() const { return last_error_; }
  // The conversion buffer's room in bytes.
  size_t conversion_capacity() const { return conversion_.capacity(); }
  // ADPCM refills made (ticks that converted or wrote silence).
  uint32_t adpcm_refills() const { return adpcm_refills_.load(std::memory_order_acquire); }
  // Test hook: each ADPCM refill sleeps this long on the clock while it
  // holds its busy word.
  uint32_t refill_hold_ms = 0;

 protected:
  bool RefillDue(uint32_t free_span) const override;
  // VANTIS's count, and the music the refill that met the end wrote: in
  // mode 0 one refill writes up to half a ring, which the end notice must
  // not cut off.
  uint32_t DrainCount(uint32_t play) const override;

 private:
  // Converts the data from the read position into the conversion buffer,
  // up to `want` bytes of PCM, whole blocks only; looping music reads on
  // from data start as often as needed. `ended` is set when music that
  // does not loop has no data left.
  uint32_t ConvertMusic(uint32_t want, bool looping, bool* ended);
  void StopAdpcmTimer();
  // Copies the first `n` converted bytes into the locked parts and fills
  // the rest of them with silence when `silence_rest`.
  void CopyConverted(const plat::LockedRegions& r, uint32_t n, bool silence_rest);

  const plat::CodecRegistry& codecs_;
  uint8_t rate_mode_ = 0;
  uint8_t mute_ = 0;
  int32_t last_error_ = 0;
  // Main thread while the timer is stopped; the tick's while it runs.
  std::vector<uint8_t> conversion_;
  bool adpcm_ = false;
  plat::WaveFormat adpcm_format_;
  plat::WaveFormat pcm_format_;
  std::unique_ptr<plat::CodecStream> codec_;
  uint32_t ring_source_ = 0;
  uint64_t refill_read_from_ = 0;  // the PCM tick's read position at its start
  uint32_t last_cursor_ = 0;
  uint32_t pcm_ahead_ = 0;
  std::atomic<uint32_t> adpcm_busy_{0};
  std::atomic<uint32_t> adpcm_refills_{0};
};

}  // namespace trenk2
