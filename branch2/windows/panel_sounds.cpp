// The screens' sounds and mutes.
#include <algorithm>
#include <string>

#include "branch2/windows/panel.h"
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace branch2 {

using engine::Ctx;
using engine::IPanelSound;
using engine::SoundArchive;

namespace {

constexpr const char* kEffectLoadFailed = "効果音ファイルの読み込みに失敗しました。";
constexpr const char* kTestLoadFailed = "効果音テスト用ファイルの読み込みに失敗しました。";
// Equals kScreenSoundChannel + 4, as 40 equals + 5, so StopScreenChannel(4) and (5) reach the two
// test channels.
constexpr int32_t kEffectTestChannel = 39;
constexpr int32_t kVoiceTestChannel = 40;

// The sound side when there is a sound manager to play on.
IPanelSound* PlayingSound() {
  // Folds "no sound object" and "no manager" into one null, so callers test a single pointer.
  IPanelSound* sound = Ctx().windows.sound;
  return sound && sound->HasSoundManager() ? sound : nullptr;
}

// Any negative volume takes the setting, not just -1. Larger values are capped before the cast:
// 300 gives 255 instead of wrapping to 44.
uint8_t VolumeOr(int32_t volume, uint8_t setting) {
  return volume < 0 ? setting : static_cast<uint8_t>(std::min(volume, 255));
}

void ShowFailure(const char* utf8) {
  // The message constants are UTF-8 and are converted to Shift-JIS for the host; without a host
  // the failure stays silent.
  if (engine::IHostWindow* host = Ctx().host) host->ShowMessage(engine::Sjis(utf8), plat::kBoxOk);
}

// Loads `name` into `channel`, sets its volume and plays it once; a file
// that cannot be opened or loaded shows `failure`.
bool LoadAndPlay(IPanelSound& sound, SoundArchive archive, std::string_view name, int32_t channel, uint8_t volume,
                 const char* failure) {
  // Only a result of 1 counts as loaded.
  if (sound.LoadSoundFile(archive, name, channel) != 1) {
    ShowFailure(failure);
    return false;
  }
  sound.SetChannelVolume(channel, volume);
  sound.PlayChannel(channel);
  return true;
}

bool PlayOn(SoundArchive archive, std::string_view name, bool skip_if_busy, int32_t volume, int32_t channel,
            uint8_t setting, const char* failure) {
  IPanelSound* sound = PlayingSound();
  if (!sound) return false;
  // Tested before loading, because the load would replace what the channel is playing. True here
  // means nothing new was started.
  if (skip_if_busy && sound->IsChannelPlaying(channel)) return true;
  return LoadAndPlay(*sound, archive, name, channel, VolumeOr(volume, setting), failure);
}

}  // namespace

// Unlike PlayOn, this remembers the name per index to spare a reload. False covers a replay as
// well as a failure, so it alone does not tell the caller that nothing plays.
bool CPanel::PlayScreenSound(int32_t index, std::string_view name, bool skip_if_busy, int32_t volume) {
  IPanelSound* sound = PlayingSound();
  if (index < 0 || index > 5 || !sound) return false;
  const int32_t channel = kScreenSoundChannel + index;
  // The name is not compared here: a different sound is also dropped while the channel is busy.
  if (skip_if_busy && sound->IsChannelPlaying(channel)) return true;
  const uint8_t v = VolumeOr(volume, engine::Settings().m_effectVolume);
  std::string& remembered = m_soundNames[static_cast<size_t>(index)];
  if (!remembered.empty() && remembered == name) {
    // Still loaded: only its volume and a new start.
    sound->SetChannelVolume(channel, v);
    sound->PlayChannel(channel);
    return false;
  }
  // Remembered only once loaded, so a failed name never stands for what
  // the channel held before.
  remembered.clear();
  if (!LoadAndPlay(*sound, SoundArchive::kEffect, name, channel, v, kEffectLoadFailed)) return false;
  // A name over 259 characters is stored cut, never equals the full name again and so is loaded on
  // each call.
  remembered.assign(name.substr(0, 259));
  return true;
}

// Shares its channel with PlayScreenSound index 0, so skip_if_busy also yields to a sound started
// there.
bool PlaySystemSound(std::string_view name, bool skip_if_busy, int32_t volume) {
  return PlayOn(SoundArchive::kEffect, name, skip_if_busy, volume, kScreenSoundChannel,
                engine::Settings().m_effectVolume, kEffectLoadFailed);
}

bool PlayEffectTest(std::string_view name, bool skip_if_busy, int32_t volume) {
  return PlayOn(SoundArchive::kEffect, name, skip_if_busy, volume, kEffectTestChannel,
                engine::Settings().m_effectVolume, kTestLoadFailed);
}

bool PlayVoiceTest(std::string_view name, bool skip_if_busy, int32_t volume) {
  return PlayOn(SoundArchive::kVoice, name, skip_if_busy, volume, kVoiceTestChannel, engine::Settings().m_voiceVolume,
                kTestLoadFailed);
}

bool PlayRandomVoiceTest(std::string_view base, bool skip_if_busy, int32_t volume) {
  IPanelSound* sound = PlayingSound();
  if (!sound) return false;
  const int32_t n = engine::App().m_voiceTestCount;
  std::string found;
  if (n >= 1) {
    const uint32_t now = Ctx().platform->clock().Now();
    // r lies in 1 to n and only picks where the search starts. With n = 3 and now = 6, r is 2 and
    // the loop tries 3, 1, 2: each number once, ending at the first file that exists.
    const int32_t r = static_cast<int32_t>((now + 1u) % static_cast<uint32_t>(n)) + 1;
    for (int32_t i = 0; i < n && found.empty(); ++i) {
      std::string name = std::string(base) + std::to_string((i + r) % n + 1);
      if (sound->SoundFileExists(SoundArchive::kVoice, name)) found = std::move(name);
    }
  }
  if (found.empty()) {
    // Checked first so that a missing base file returns quietly; PlayVoiceTest would show the
    // failure message.
    if (!sound->SoundFileExists(SoundArchive::kVoice, base)) return false;
    found = base;
  }
  // The busy test happens only in this call, so a missing file gives false even while the channel
  // plays.
  return PlayVoiceTest(found, skip_if_busy, volume);
}

void StopScreenChannel(int32_t index) {
  if (IPanelSound* sound = Ctx().windows.sound) sound->ReleaseChannel(kScreenSoundChannel + index);
}

void MuteEffects(bool on) {
  if (IPanelSound* sound = Ctx().windows.sound) sound->SetEffectMute(on);
}

void MuteMusic(bool on) {
  if (IPanelSound* sound = Ctx().windows.sound) sound->SetBgmMute(on);
  engine::IPanelHost* host = Ctx().windows.host;
  // Independent of the sound object: the CD mute is still set when there is none, provided the
  // host has a mixer.
  if (engine::IMixerVolume* mixer = host ? host->Mixer() : nullptr) mixer->SetCdMute(on ? 1 : 0);
}

void MuteVoices(bool on) {
  if (IPanelSound* sound = Ctx().windows.sound) sound->SetVoiceMute(on);
}

}  // namespace branch2
