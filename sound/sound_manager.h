// The sound channel manager: the output device, its primary buffer, a
// looping silent buffer that keeps the output running, the stream player of
// channel 33 and 41 numbered channels. A channel holds one sound in up to
// four buffers over the same data (so up to four plays of it overlap), plays
// it, loops, stops and fades it, and gives it a volume 0..255 that becomes an
// attenuation through the volume table, the group's master percentage and
// the group's mute.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/idle_services.h"
#include "platform/audio_device.h"
#include "sound/read_stream.h"
#include "sound/stream_driver.h"
#include "sound/volume_table.h"

namespace plat {
class Platform;
}

namespace engine {

class EngineContext;
class ISoundHost;

constexpr int32_t kSoundChannels = 41;
constexpr int32_t kVoiceChannel = 32;
constexpr int32_t kMusicChannel = 33;
constexpr int32_t kEffectTestChannel = 34;

// Longest decoded sound a channel takes (a larger length from a stream's
// header is taken as damage).
constexpr uint64_t kMaxDecodedSoundBytes = 256ull << 20;

// Buffer flags of a channel loaded from an archive entry, and of one made
// from samples already in memory.
constexpr uint32_t kChannelBufferFlags =
    plat::kBufCtrlVolume | plat::kBufCtrlPan | plat::kBufCtrlFrequency | plat::kBufLocSoftware;
constexpr uint32_t kMemoryChannelBufferFlags = kChannelBufferFlags | plat::kBufGetCurrentPosition2;

// One looping buffer of silence.
class CSilenceBuffer {
 public:
  virtual ~CSilenceBuffer();
  bool Create(plat::AudioDevice* device, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms);
  void Release();
  void FillSilence();

 private:
  plat::AudioDevice* device_ = nullptr;
  std::shared_ptr<plat::SoundBuffer> buffer_;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint16_t bits_ = 0;
  uint32_t ms_ = 0;
};

// How a program's manager differs from KOLVEN's, given by its factory.
struct SoundManagerOptions {
  // The output's rate in Hz whatever the rate kind asks (0: by the rate
  // kind, 22050 or 44100).
  uint32_t fixed_rate = 0;
  // Init answers 1 when the IMA ADPCM codec is not there.
  bool codec_probe = true;
  // The effect, voice and music mutes silence their channels.
  bool honour_mutes = true;
  // Channel 33 fades out as every other channel does, its volume stepped by
  // UpdateChannelFades through the stream player's music volume until it
  // stops, instead of in the stream player's own fade.
  bool music_fades_as_channel = false;

  // SORBE's: 44100 Hz always, the codec left to the sound system's status,
  // no mutes.
  static SoundManagerOptions Sorbe() { return {44100, false, false}; }
  // PELIM's: 22050 Hz always, the codec probed, no mutes.
  static SoundManagerOptions Pelim() { return {22050, true, false}; }
  // DORVA's: 44100 Hz always and the codec left to the sound system's
  // status, as SORBE's, but with the mutes honoured and the music fading as
  // a channel.
  static SoundManagerOptions Dorva() { return {44100, false, true, true}; }
};

// The operations a later program gives its own form of are virtual; a
// derived manager reaches the channel table and the device's objects.
class CSoundManager : public ISoundManager, public IStreamFileOpener {
 public:
  CSoundManager(EngineContext& ctx, ISoundHost* host, SoundManagerOptions options = {});
  ~CSoundManager() override;
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // 0 ready; 1 no output device, or no IMA ADPCM codec (when the options
  // probe it); 2 no cooperative level; 3 no primary or silence buffer. `result` gets the last device result.
  uint8_t Init(int32_t* result, uint8_t rate_kind) override;
  void Shutdown() override;

  bool LoadChannel(IReadStream* file, uint32_t size, int32_t ch, const char* name);
  bool CreateChannelBuffers(int32_t ch, const plat::WaveFormat* format, const void* data, uint32_t size);
  // Loads the Ogg Vorbis file `data` (`size` bytes, kept by the caller) into
  // channel `ch`, decoded whole; false when it is not one or cannot be
  // decoded (the channel is left as it was).
  virtual bool LoadOggChannel(int32_t ch, const uint8_t* data, uint32_t size);
  // Channel 33: LoadChannel without a file.
  bool LoadStreamTrack(const char* name) override { return LoadChannel(nullptr, 0, kMusicChannel, name); }
  void Play(int32_t ch, uint8_t loop, uint8_t wait) override;
  void StopChannel(int32_t ch, bool release) override;
  void ReleaseChannel(int32_t ch) override;
  void StopAllChannels(uint8_t release);
  void PauseChannel(int32_t ch);
  void ResumeChannel(int32_t ch);
  void SetChannelLooping(int32_t ch, uint8_t loop) override;
  uint8_t IsChannelLooping(int32_t ch) const override;
  void SetChannelVolume(int32_t ch, uint8_t volume) override;
  bool FadeOutChannel(int32_t ch, uint32_t ms) override;
  void FadeInChannel(int32_t ch, uint8_t target, uint32_t ms) override;
  bool PrepareFadeIn(int32_t ch, uint32_t ms) override;
  bool IsFadingOut(int32_t ch) const override;
  bool IsFadingIn(int32_t ch) const override;
  void UpdateFades(uint32_t now) override { UpdateChannelFades(now); }
  // One step of every channel's fade at `now`; true when a fade ended.
  virtual bool UpdateChannelFades(uint32_t now);
  void SetEffectMute(bool mute) override;
  bool IsEffectMuted() const { return effect_mute_ != 0; }
  void SetOutputPaused(bool paused) override;
  void SetBgmMute(uint8_t mute) override;
  // The current track back at the music volume (silence while muted),
  // unless a fade of the music runs.
  void ReapplyStreamVolume() override;
  void SetVoiceMute(uint8_t mute);
  bool IsChannelPlaying(int32_t ch) override;
  // Every call while a channel fades or plays a sound that ends by itself
  // (not looping; the music when its track ends or it fades), else nothing.
  uint32_t IdleDue() override;
  bool IsAnyChannelPlaying() override;
  bool IsWaitSoundPlaying() override;
  uint32_t GetChannelPositionMs(int32_t ch) override;
  // The stream player's file opener: each named part through the main
  // window's music lookup, the whole entry as the part.
  bool OpenStreamFiles(StreamPartFile& intro, StreamPartFile& loop) override;

  // The attenuation last given to the channel's buffers (tests, the movie player).
  int32_t ChannelAttenuation(int32_t ch) const;
  uint8_t ChannelVolume(int32_t ch) const;
  // How many of the channel's four buffers exist.
  int ChannelBufferCount(int32_t ch) const;
  // The buffer the channel played last (null when absent).
  plat::SoundBuffer* CurrentBuffer(int32_t ch) const;
  plat::AudioDevice* device() const { return device_; }
  IStreamPlayer* stream() const { return stream_.get(); }
  uint32_t OutputRate() const;
  uint8_t RateKind() const override { return rate_kind_; }
  // The identifier of the IMA ADPCM codec found at start (0 none).
  uint32_t m_imaDriver = 0;

 protected:
  // The driver of channel 33's music (KOLVEN's three-thread player).
  virtual std::unique_ptr<IStreamPlayer> MakeStreamPlayer();
  // The identifier of the IMA ADPCM codec (manufacturer 1, product 34)
  // among the enabled codecs, 0 when there is none; false when the codecs
  // cannot be listed.
  bool FindImaAdpcmDriver(uint32_t* id) const;

  struct Channel {
    uint8_t loop = 0;
    uint8_t wait = 0;
    uint8_t volume = 0;
    uint8_t fade_level = 0;
    int32_t rotation = 0;
    std::array<std::shared_ptr<plat::SoundBuffer>, 4> buffers;
    uint32_t fade_start = 0;
    uint32_t fade_length = 0;
    uint8_t fading_out = 0;
    uint8_t fading_in = 0;
    int32_t attenuation = plat::kVolumeMin;
  };
  static bool Valid(int32_t ch) { return ch >= 0 && ch < kSoundChannels; }
  bool MakeBuffers(Channel& c, uint32_t flags, const plat::WaveFormat& format, const uint8_t* data, uint32_t size);
  void ReleaseBuffers(Channel& c);
  uint8_t RestoreVolume(int32_t ch) const;
  void SetScriptChannelState(int32_t ch, uint8_t state);
  void SleepAfterReactivation();

  EngineContext& ctx_;
  plat::Platform& platform_;
  ISoundHost* host_;
  SoundManagerOptions options_;
  plat::AudioDevice* device_ = nullptr;
  std::shared_ptr<plat::SoundBuffer> primary_;
  uint8_t rate_kind_ = 0;
  uint8_t effect_mute_ = 0;
  uint8_t music_mute_ = 0;
  uint8_t voice_mute_ = 0;
  std::unique_ptr<IStreamPlayer> stream_;
  uint32_t stream_fade_ms_ = 0;
  std::unique_ptr<CSilenceBuffer> silence_;
  CVolumeTable volumes_;
  std::array<Channel, kSoundChannels> channels_;
};

}  // namespace engine
