#include "games/trenk2/app/settings_page.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/system_sheets.h"
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "games/trenk2/app/main_window.h"
#include "platform/ui/track_bar.h"
#include "script/script_core.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace trenk2 {

namespace {

using Base = engine::CSystemSettingsPage;

constexpr uint8_t kKindNone = 0, kKindCd = 4;

}  // namespace

CSystemSettingsPage::CSystemSettingsPage(const engine::SheetObjects& objects, engine::CCdAudioPlayer* cd)
    : Base(objects, ModesTemplate()), cd_(cd) {}

uint8_t CSystemSettingsPage::MusicKind() const {
  return objects_.script ? objects_.script->GetMusicKind() : kKindNone;
}

void CSystemSettingsPage::ApplyMusicVolume(uint8_t volume) {
  if (objects_.mixer) objects_.mixer->SetVolume(kMidiLine, volume);
  if (engine::ISoundManager* m = objects_.sound) m->SetChannelVolume(engine::kMusicChannel, volume);
  if (objects_.mixer) objects_.mixer->SetVolume(kCdLine, volume);
}

void CSystemSettingsPage::OnHScroll(int32_t id, int32_t code, int32_t pos) {
  if (id != kIdMusicVolume) {
    // Speed, effects (the channels of 0-31 EffectFollowsSlider takes, and
    // 34) and voice (while it plays) as the shared page has them.
    Base::OnHScroll(id, code, pos);
    return;
  }
  plat::ui::TrackBarControl* t = TrackBar(id);
  if (!t) return;
  // The slider runs to 256; a byte of 256 would be silence at its end.
  m_musicVolume = std::clamp(t->pos(), 0, 255);
  ApplyMusicVolume(static_cast<uint8_t>(m_musicVolume));
  SetModified(true);
}

bool CSystemSettingsPage::EffectFollowsSlider(engine::ISoundManager& m, int32_t ch) { return !m.IsChannelPlaying(ch); }

void CSystemSettingsPage::OnOK() {
  engine::EngineSettings& s = settings();
  engine::ScriptCore* script = objects_.script;
  const bool was_on = s.m_musicOn != 0;
  const bool playing = script && script->IsMusicPlaying();
  const uint8_t kind = MusicKind();
  // The CD, which the shared steps know nothing of: started again or
  // stopped before them, so that they find the setting as it was.
  if (m_musicOn && !was_on && playing && kind == kKindCd) {
    if (objects_.mixer) objects_.mixer->SetVolume(kCdLine, static_cast<uint8_t>(m_musicVolume));
    if (cd_) cd_->Play();
  } else if (!m_musicOn && was_on && cd_) {
    cd_->Close();
  }
  // Voice, effects, MIDI and streamed music, the volumes, the text speed
  // (window 0 while it follows the player's speed) and the message mode.
  Base::OnOK();
}

void CSystemSettingsPage::OnCancel() {
  const engine::EngineSettings& s = settings();
  const int32_t dragged = m_musicVolume;
  Base::OnCancel();
  // The CD line goes back with the synthesizer line and channel 33.
  if (s.m_musicVolume != dragged && objects_.mixer) objects_.mixer->SetVolume(kCdLine, s.m_musicVolume);
}

engine::CVNQPropertySheetSystem::SystemPageMaker MakeSystemPageMaker(std::function<engine::CCdAudioPlayer*()> cd) {
  return [cd](const engine::SheetObjects& base) -> std::unique_ptr<engine::CSystemSettingsPage> {
    return std::make_unique<CSystemSettingsPage>(base, cd ? cd() : nullptr);
  };
}

int32_t CMainWnd::ShowSettingsSheet(int32_t page) {
  // A sheet lives for one run only.
  engine::CSystemSheets sheets(*this);
  sheets.SetSystemPageMaker(MakeSystemPageMaker([this] { return cdAudio(); }));
  const uint8_t blocked = m_scriptBlocked;
  m_scriptBlocked = 1;
  const int32_t result = RunAsSheet(true, [&] { return sheets.RunSettingsSheet(page); });
  m_scriptBlocked = blocked;
  return result;
}

}  // namespace trenk2
