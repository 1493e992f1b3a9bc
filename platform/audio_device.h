// The sound output device: buffers of PCM data that play, loop, stop, report
// their cursors and status, signal events at positions and take a volume in
// hundredths of a decibel, mixed by our own mixer into the output stream.
// The primary buffer's format sets the output. At 0 dB and the output's own
// rate a buffer's samples reach the output unchanged; other rates go through
// libsoxr. The buffers at one of the usual rates (a ratio to the output of
// n/1, n/2 or n/4) are mixed at that rate and share one converter; each
// starts on a converter of its own for the few milliseconds the shared one
// has already taken in, so it is heard from its first sample at once.
//
// Backends (SDL audio, the headless memory output) derive from AudioDevice
// and pull mixed frames with Render().
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_format.h"
#include "platform/sync.h"

namespace plat {

// Result codes of the audio layer: 0 is success; failures have the top bit
// set and a small number in the low 16 bits.
constexpr int32_t kAudioOk = 0;
constexpr int32_t kAudioFailed = static_cast<int32_t>(0x88A20001u);
constexpr int32_t kAudioInvalidParam = static_cast<int32_t>(0x88A20002u);
constexpr int32_t kAudioOutOfMemory = static_cast<int32_t>(0x88A20003u);
constexpr int32_t kAudioBadFormat = static_cast<int32_t>(0x88A20004u);
constexpr int32_t kAudioNotAllowed = static_cast<int32_t>(0x88A20005u);
constexpr int32_t kAudioNoDevice = static_cast<int32_t>(0x88A20006u);
// The buffer's memory was taken from it (see AudioDevice::LoseBuffer): it
// must be restored before it locks or plays again.
constexpr int32_t kAudioBufferLost = static_cast<int32_t>(0x88A20007u);
inline bool AudioFailed(int32_t r) { return r < 0; }

// Buffer flags (the values the sound code passes).
constexpr uint32_t kBufPrimary = 0x1;
constexpr uint32_t kBufStatic = 0x2;
constexpr uint32_t kBufLocSoftware = 0x8;
constexpr uint32_t kBufCtrlFrequency = 0x20;
constexpr uint32_t kBufCtrlPan = 0x40;
constexpr uint32_t kBufCtrlVolume = 0x80;
constexpr uint32_t kBufCtrlPositionNotify = 0x100;
constexpr uint32_t kBufStickyFocus = 0x4000;
constexpr uint32_t kBufGlobalFocus = 0x8000;
constexpr uint32_t kBufGetCurrentPosition2 = 0x10000;

// Status bits.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusBufferLost = 0x2;
constexpr uint32_t kStatusLooping = 0x4;

// Lock flags.
constexpr uint32_t kLockFromWriteCursor = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;

// A notification offset that fires when the buffer stops.
constexpr uint32_t kNotifyAtStop = 0xFFFFFFFFu;

// Volume range in hundredths of a decibel.
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;

// Cooperative levels (accepted, and only a test fault refuses them).
constexpr uint32_t kLevelNormal = 1;
constexpr uint32_t kLevelPriority = 2;

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;   // 0 for the primary buffer
  WaveFormat format;    // PCM; ignored for the primary buffer
};

struct LockedRegions {
  uint8_t* first = nullptr;
  uint32_t first_bytes = 0;
  uint8_t* second = nullptr;
  uint32_t second_bytes = 0;
};

struct PositionNotify {
  uint32_t offset = 0;  // byte offset in the buffer, or kNotifyAtStop
  ClockEvent* event = nullptr;
};

// Fixed-point gain of a volume in hundredths of a decibel: 65536 is 0 dB,
// -10000 and below is silence.
int32_t GainQ16(int32_t hundredths_db);

class AudioDevice;

class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Gives one or two regions covering `bytes` from `offset` (wrapping at the
  // end). kLockEntireBuffer locks everything from 0.
  int32_t Lock(uint32_t offset, uint32_t bytes, LockedRegions& out, uint32_t flags = 0);
  int32_t Unlock(const LockedRegions& regions);
  // Starts playing from the current position; on a playing buffer only the
  // looping flag changes. A lost buffer refuses (and so does Lock).
  int32_t Play(bool looping);
  // Stops and keeps the position.
  int32_t Stop();
  int32_t SetCurrentPosition(uint32_t offset);
  int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
  uint32_t GetStatus();
  // Makes a lost buffer usable again (its bytes as they were); fails while
  // the device's restore_fails fault is on.
  int32_t Restore();
  int32_t SetVolume(int32_t hundredths_db);
  int32_t GetVolume(int32_t* out);
  // Positive pan attenuates the left side by that much, negative the right.
  int32_t SetPan(int32_t hundredths_db);
  // Playback rate in Hz; 0 is the format's own rate.
  int32_t SetFrequency(uint32_t hz);
  // The primary buffer only: sets the output format.
  int32_t SetFormat(const WaveFormat& format);
  int32_t GetFormat(WaveFormat* out);
  int32_t SetNotificationPositions(const std::vector<PositionNotify>& notes);

  uint32_t size() const { return size_; }
  uint32_t flags() const { return flags_; }
  bool is_primary() const { return (flags_ & kBufPrimary) != 0; }

 private:
  friend class AudioDevice;
  struct Resampler;
  SoundBuffer(AudioDevice& device, uint32_t flags, uint32_t bytes, const WaveFormat& format,
              std::shared_ptr<std::vector<uint8_t>> data);

  AudioDevice& device_;
  const uint32_t flags_;
  const uint32_t size_;
  WaveFormat format_;
  std::shared_ptr<std::vector<uint8_t>> data_;  // shared with the duplicates
  // Mixer state, guarded by the device's lock.
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  uint32_t pos_ = 0;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_ = 0;
  std::vector<PositionNotify> notes_;
  // Converting on its own (a rate the shared converters do not take).
  std::unique_ptr<Resampler> resampler_;
  // Converted through a shared converter: the one of `mix_rate_` and
  // `mix_origin_`, with the first samples converted on their own into `head_`
  // (its own channels) and mixed from the start. After its last sample went
  // into the shared converter it plays on until that sample has come out
  // (`drain_end_`, the converter's output frame); one that ended within its
  // head plays until the head is mixed.
  bool joined_ = false;
  bool draining_ = false;
  bool ends_with_head_ = false;
  uint32_t mix_rate_ = 0;
  uint64_t mix_origin_ = 0;
  uint64_t drain_end_ = 0;
  std::vector<float> head_;
  size_t head_pos_ = 0;
};

// Something besides the buffers that the mixer adds to the output (the
// synthesizer of the MIDI music). MixInto runs on the output's thread with
// the device's lock held: it must not call back into the device.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds `frames` frames of `channels` interleaved samples at `rate` Hz, in
  // 16-bit scale, to `mix`.
  virtual void MixInto(int32_t* mix, size_t frames, uint32_t rate, uint16_t channels) = 0;
  // The device it was added to is going away.
  virtual void Detached(AudioDevice* device) {}
};

class AudioDevice {
 public:
  AudioDevice();
  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int32_t SetCooperativeLevel(uint32_t level);
  // Refuses formats other than PCM of 8 or 16 bits and 1 or 2 channels, and
  // sizes outside 4..0x0FFFFFFF bytes.
  int32_t CreateBuffer(const BufferDesc& desc, std::shared_ptr<SoundBuffer>& out);
  // A second buffer over the same data, with its own cursor, volume and state.
  int32_t DuplicateBuffer(const std::shared_ptr<SoundBuffer>& source, std::shared_ptr<SoundBuffer>& out);

  uint32_t OutputRate() const { return rate_.load(std::memory_order_acquire); }
  uint16_t OutputChannels() const { return channels_.load(std::memory_order_acquire); }
  // The program's activation: while it is inactive, buffers made without a
  // focus flag play on silently.
  void SetActive(bool active) { active_.store(active, std::memory_order_release); }
  bool active() const { return active_.load(std::memory_order_acquire); }
  // While paused the output is silent and no buffer moves on (a companion
  // program has the speakers meanwhile); resuming plays on where it stood.
  void SetPaused(bool paused) { paused_.store(paused, std::memory_order_release); }
  bool paused() const { return paused_.load(std::memory_order_acquire); }
  // Gain 0..65536 (65536 = unity) applied to every buffer: the mixer's wave line.
  void SetBufferGain(int32_t q16) { buffer_gain_.store(q16, std::memory_order_release); }

  void AddSource(AudioSource* source);
  void RemoveSource(AudioSource* source);
  // The output plays as the time goes (a sound card): a source may skip
  // work whose result it knows is silence. A capture that keeps every frame
  // for the record (the headless output) answers false, so what it keeps
  // does not depend on such shortcuts.
  virtual bool PlaysInRealTime() const { return true; }

  // Mixes `frames` output frames into `out` (16-bit, OutputChannels() per
  // frame). `fired`, when given, receives the events signalled meanwhile.
  void Render(int16_t* out, size_t frames, std::vector<ClockEvent*>* fired = nullptr);

  // Faults a test can switch on.
  struct Faults {
    bool refuse_cooperative = false;
    bool refuse_primary = false;
    bool restore_fails = false;
  };
  Faults faults;
  // A test fault: `buffer` is lost, as when another program took the
  // device's memory. It stops, its cursor goes to 0 and its bytes stay; it
  // reports kStatusBufferLost until Restore.
  void LoseBuffer(SoundBuffer& buffer);

 protected:
  // The output format changed (the primary buffer's SetFormat): the backend
  // reopens its stream. Called without the lock.
  virtual void OnOutputFormat(uint32_t rate, uint16_t channels) {}

 private:
  friend class SoundBuffer;
  void Unregister(SoundBuffer* b);
  int32_t ApplyOutputFormat(const WaveFormat& format);
  struct RateMix;
  uint32_t PlayRate(const SoundBuffer& b) const;
  void Gains(const SoundBuffer& b, int32_t* gl, int32_t* gr) const;
  void MixSameRate(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired);
  void MixResampled(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired);
  void MixConverted(int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired);
  void Join(SoundBuffer& b, std::vector<ClockEvent*>* fired);
  size_t ReadFrames(SoundBuffer& b, float* to, size_t frames, uint16_t to_ch, float gl, float gr,
                    std::vector<ClockEvent*>* fired);
  void FeedConverter(RateMix& mix, size_t frames, std::vector<ClockEvent*>* fired);
  void MixHead(SoundBuffer& b, int32_t* acc, size_t frames, std::vector<ClockEvent*>* fired);
  static void Unjoin(SoundBuffer& b);
  void Advance(SoundBuffer& b, uint32_t from, uint32_t to, std::vector<ClockEvent*>* fired);
  void Finish(SoundBuffer& b, std::vector<ClockEvent*>* fired);

  std::mutex mu_;
  std::atomic<bool> paused_{false};
  std::vector<SoundBuffer*> buffers_;  // every secondary buffer alive
  std::vector<AudioSource*> sources_;
  std::vector<int32_t> acc_;
  std::vector<std::unique_ptr<RateMix>> rate_mixes_;  // the shared converters in use
  uint64_t rendered_ = 0;                              // output frames mixed at this format
  std::vector<float> head_mix_;
  std::atomic<uint32_t> rate_{22050};
  std::atomic<uint16_t> channels_{2};
  std::atomic<bool> active_{true};
  std::atomic<int32_t> buffer_gain_{65536};
};

}  // namespace plat
