// MASTOV's channel manager: KOLVEN's 41 channels with the second branch's
// forms of the operations that differ. Start-up takes the output rate and
// builds the music side (the one-second silence buffer and the two-thread
// stream player) only when the IMA ADPCM codec is installed; Ogg Vorbis
// sounds are decoded straight into the channel's buffer; a fade-in rises
// from silence to the channel's own volume; the music volume lives in the
// stream player alone; the voice channel's first change after the window
// came back waits 400 ms.
#pragma once
#include <cstdint>
#include <memory>

#include "sound/sound_manager.h"

namespace branch2 {

class CSoundManager : public engine::CSoundManager {
 public:
  CSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);
  ~CSoundManager() override;

  // Rate kind 0 runs the output at 22050 Hz, 1 at 44100 Hz. 0 ready (also
  // without the codec: channels, but no silence buffer and no music);
  // 1 no output device; 2 no cooperative level; 3 no primary or silence
  // buffer. `result` gets the last device result.
  uint8_t Init(int32_t* result, uint8_t rate_kind) override;

  // Releases the channel's four buffers and makes one buffer of `bytes`
  // bytes in `format` in the first place; null when it cannot be made.
  plat::SoundBuffer* CreateChannelBuffer(int32_t ch, const plat::WaveFormat& format, uint32_t bytes);
  // The other three places get copies of the first (a copy that cannot be
  // made leaves its place empty).
  void DuplicateChannelBuffers(int32_t ch);
  // The stream's PCM length from its header (refused above
  // engine::kMaxDecodedSoundBytes) becomes the buffer, decoded into it as
  // far as the buffer reaches; a stream shorter than its header leaves
  // silence at the end. False when it is not one (the channel left as it
  // was) or fails to decode (the channel left empty).
  bool LoadOggChannel(int32_t ch, const uint8_t* data, uint32_t size) override;

  // Milliseconds played on the channel's current buffer; 0 for channel 33,
  // which has none of its own.
  uint32_t GetPlayPosition(int32_t ch);
  uint32_t GetChannelPositionMs(int32_t ch) override { return GetPlayPosition(ch); }

  // Channel 33: the music volume of the stream player (applied unless a
  // music fade runs), nothing kept in the channel. The others: the volume
  // byte kept, scaled by the group's master (effects 0-31, voice 32; 34-40
  // unscaled), silent while the group is muted.
  void SetChannelVolume(int32_t ch, uint8_t volume) override;
  // Channel 33 keeps `ms` for its next play or stop. Otherwise 0 ms clears
  // both fade flags; a playing channel is refused; else the channel goes
  // silent and the next play rises to its volume byte over `ms`.
  bool FadeInChannel(int32_t ch, uint32_t ms);
  using engine::CSoundManager::FadeInChannel;
  bool PrepareFadeIn(int32_t ch, uint32_t ms) override { return FadeInChannel(ch, ms); }
  // As KOLVEN's, except that a fade-in FadeInChannel prepared goes on: the
  // channel rises from silence as it plays.
  void Play(int32_t ch, uint8_t loop, uint8_t wait) override;
  // Tells the stream player and keeps the mute byte; nothing is applied again here.
  void SetBgmMute(uint8_t mute) override;

 protected:
  std::unique_ptr<engine::IStreamPlayer> MakeStreamPlayer() override;
};

// The maker the program's factory gives engine::CSoundSystem.
std::unique_ptr<engine::CSoundManager> MakeSoundManager(engine::EngineContext& ctx, engine::ISoundHost* host);

}  // namespace branch2
