#include "games/vantis/sheets/settings_page.h"

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "games/vantis/script/script_context.h"
#include "script/script_core.h"
#include "sound/sound_manager.h"

namespace vantis {

namespace {

constexpr uint8_t kKindMidi = 1, kKindStreamed = 2;

}  // namespace

CSystemSettingsPage::CSystemSettingsPage(const SettingsPageObjects& objects)
    : engine::CSystemSettingsPage(objects.base, ModesTemplate()),
      script_(objects.script),
      text_window_(objects.text_window) {}

void CSystemSettingsPage::OnOK() {
  engine::EngineSettings& s = settings();
  engine::ISoundManager* m = channels();
  engine::ScriptCore* script = objects_.script;
  // 1. Voices turned off fall silent: channel 32 stopped and released.
  if (!m_voiceOn && s.m_voiceOn && m) {
    m->StopChannel(engine::kVoiceChannel, true);
    SetChannelState(engine::kVoiceChannel, 0);
  }
  s.m_voiceOn = m_voiceOn ? 1 : 0;
  // 2. Effects turned off: the looping ones paused, the others stopped;
  // turned on: the paused loops resume. The test effect stops either way.
  if (s.m_effectsOn && !m_effectsOn && m) {
    SilenceEffects();
    m->StopChannel(kEffectTestChannel, false);
  } else if (!s.m_effectsOn && m_effectsOn && m) {
    ResumeLoopingEffects(m_effectVolume);
    m->StopChannel(kEffectTestChannel, false);
  }
  s.m_effectsOn = m_effectsOn ? 1 : 0;
  // 3. Music turned on while the script's music plays starts it again by
  // its kind; turned off, both players stop.
  if (m_musicOn && !s.m_musicOn && script && script->IsMusicPlaying()) {
    const uint8_t loop = script->GetMusicLoop();
    const auto volume = static_cast<uint8_t>(m_musicVolume);
    if (script->GetMusicKind() == kKindStreamed && m) {
      m->SetChannelVolume(engine::kMusicChannel, volume);
      m->Play(engine::kMusicChannel, loop, 0);
    } else if (script->GetMusicKind() == kKindMidi) {
      if (objects_.mixer) objects_.mixer->SetVolume(kMidiLine, volume);
      if (objects_.midi) objects_.midi->Play(nullptr, loop, 0);
    }
  } else if (!m_musicOn && s.m_musicOn) {
    if (objects_.midi) objects_.midi->Stop();
    if (m) m->StopChannel(engine::kMusicChannel, false);
  }
  s.m_musicOn = m_musicOn ? 1 : 0;
  // 4. The volumes, the text speed (for each text window that follows the
  // player's speed) and the text switch of the message mode.
  s.m_musicVolume = static_cast<uint8_t>(m_musicVolume);
  s.m_effectVolume = static_cast<uint8_t>(m_effectVolume);
  s.m_voiceVolume = static_cast<uint8_t>(m_voiceVolume);
  s.m_messageSpeed = static_cast<uint8_t>(3 - m_speedPosition);
  if (script_ && text_window_)
    for (int32_t n = 0; n < kTextWindows; ++n)
      if (script_->UsesUserTextSpeed(n))
        if (sorbe::IChildWindow* w = text_window_(n)) w->SetTypingDelay(s.m_messageSpeed);
  s.m_textShown = m_textShown;
  // 5. The base OK.
  plat::ui::PropertyPage::OnOK();
}

engine::CVNQPropertySheetSystem::SystemPageMaker MakeSystemPageMaker(
    CScriptContext* script, std::function<sorbe::IChildWindow*(int32_t)> text_window) {
  return [script, text_window](const engine::SheetObjects& base) -> std::unique_ptr<engine::CSystemSettingsPage> {
    SettingsPageObjects o;
    o.base = base;
    o.script = script;
    o.text_window = text_window;
    return std::make_unique<CSystemSettingsPage>(o);
  };
}

}  // namespace vantis
