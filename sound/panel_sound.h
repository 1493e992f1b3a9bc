// The panels' sound side (engine/window_services.h) on the sound system:
// sound files looked up in the sound-effect and voice archives as the main
// window looks them up (a ".WAV" name is read as ".OGG" where the program's
// rule says so) and loaded whole into a channel.
#pragma once
#include <string>
#include <string_view>

#include "engine/data_sets.h"
#include "engine/window_services.h"

namespace engine {

class CSoundSystem;

class CPanelSound final : public IPanelSound {
 public:
  // `effects` and `voices` may be null (nothing is found in them).
  CPanelSound(CSoundSystem& sound, IDataSet* effects, IDataSet* voices, bool wav_names_as_ogg);

  bool IsEffectMuted() override;
  bool SoundFileExists(SoundArchive archive, std::string_view name) override;
  int32_t LoadSoundFile(SoundArchive archive, std::string_view name, int32_t channel) override;
  void SetChannelVolume(int32_t channel, uint8_t volume) override;
  void PlayChannel(int32_t channel) override;
  void ReleaseChannel(int32_t channel) override;
  bool HasSoundManager() override;
  void SetEffectMute(bool mute) override;
  void SetBgmMute(bool mute) override;
  void SetVoiceMute(bool mute) override;
  bool IsChannelPlaying(int32_t channel) override;
  bool IsChannelLooping(int32_t channel) override;
  void PauseChannel(int32_t channel) override;
  void ResumeChannel(int32_t channel) override;
  void StopChannel(int32_t channel) override;

  // The entry name a sound name is looked up by.
  std::string LookupName(std::string_view name) const;

 private:
  IDataSet* Set(SoundArchive archive) const { return archive == SoundArchive::kVoice ? voices_ : effects_; }

  CSoundSystem& sound_;
  IDataSet* effects_;
  IDataSet* voices_;
  bool wav_names_as_ogg_;
};

}  // namespace engine
