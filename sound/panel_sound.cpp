/*
 * Passes the panels' sound requests on to the sound system's manager and finds their files in one
 * of two data sets. The manager is fetched anew for each request and may be absent: commands then
 * do nothing and queries answer false. Loading goes through the data set's single open entry, so
 * each successful open here is paired with a close before returning.
 */
#include "sound/panel_sound.h"

#include "engine/text_helpers.h"
#include "sound/read_stream.h"
#include "sound/sound_system.h"

namespace engine {

CPanelSound::CPanelSound(CSoundSystem& sound, IDataSet* effects, IDataSet* voices, bool wav_names_as_ogg)
    : sound_(sound), effects_(effects), voices_(voices), wav_names_as_ogg_(wav_names_as_ogg) {}

std::string CPanelSound::LookupName(std::string_view name) const {
  std::string n(name);
  if (wav_names_as_ogg_ && n.size() >= 4) {
    std::string ext = n.substr(n.size() - 4);
    // Only ASCII letters are raised, and only in this copy, so the rest of the name keeps its
    // case: with the rule on, "Door.wav" becomes "Door.OGG".
    for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (ext == ".WAV") n.replace(n.size() - 4, 4, ".OGG");
  }
  return n;
}

bool CPanelSound::IsEffectMuted() {
  CSoundManager* m = sound_.m_manager.get();
  return m && m->IsEffectMuted();
}

bool CPanelSound::SoundFileExists(SoundArchive archive, std::string_view name) {
  IDataSet* set = Set(archive);
  if (!set || !set->OpenFile(LookupName(name), true)) return false;
  set->CloseFile();
  return true;
}

// Gives -1 when there is no data set or entry, 0 when the entry is empty or doesn't load, and 1 on
// success. The stream reads from the set's open entry, so CloseFile has to wait until LoadSound is
// done.
int32_t CPanelSound::LoadSoundFile(SoundArchive archive, std::string_view name, int32_t channel) {
  IDataSet* set = Set(archive);
  if (!set || !set->OpenFile(LookupName(name), true)) return -1;
  const int32_t size = set->GetFileSize();
  DataSetReadStream stream(*set);
  const bool loaded = size > 0 && sound_.LoadSound(&stream, static_cast<uint32_t>(size), channel);
  set->CloseFile();
  return loaded ? 1 : 0;
}

void CPanelSound::SetChannelVolume(int32_t channel, uint8_t volume) {
  if (CSoundManager* m = sound_.m_manager.get()) m->SetChannelVolume(channel, volume);
}

void CPanelSound::PlayChannel(int32_t channel) {
  if (CSoundManager* m = sound_.m_manager.get()) m->Play(channel, 0, 0);
}

void CPanelSound::ReleaseChannel(int32_t channel) {
  if (CSoundManager* m = sound_.m_manager.get()) m->ReleaseChannel(channel);
}

bool CPanelSound::HasSoundManager() { return sound_.m_manager != nullptr; }

void CPanelSound::SetEffectMute(bool mute) {
  if (CSoundManager* m = sound_.m_manager.get()) m->SetEffectMute(mute);
}

void CPanelSound::SetBgmMute(bool mute) {
  if (CSoundManager* m = sound_.m_manager.get()) m->SetBgmMute(mute ? 1 : 0);
}

void CPanelSound::SetVoiceMute(bool mute) {
  if (CSoundManager* m = sound_.m_manager.get()) m->SetVoiceMute(mute ? 1 : 0);
}

bool CPanelSound::IsChannelPlaying(int32_t channel) {
  CSoundManager* m = sound_.m_manager.get();
  return m && m->IsChannelPlaying(channel);
}

bool CPanelSound::IsChannelLooping(int32_t channel) {
  CSoundManager* m = sound_.m_manager.get();
  return m && m->IsChannelLooping(channel) == 1;
}

void CPanelSound::PauseChannel(int32_t channel) {
  if (CSoundManager* m = sound_.m_manager.get()) m->PauseChannel(channel);
}

void CPanelSound::ResumeChannel(int32_t channel) {
  if (CSoundManager* m = sound_.m_manager.get()) m->ResumeChannel(channel);
}

void CPanelSound::StopChannel(int32_t channel) {
  // The false keeps the channel's buffers, so the sound can be played again without loading;
  // ReleaseChannel gives them up.
  if (CSoundManager* m = sound_.m_manager.get()) m->StopChannel(channel, false);
}

}  // namespace engine
