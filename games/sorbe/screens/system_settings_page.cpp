/*
 * Shows the text speed, effect and music settings, lets volume changes be heard at once, and
 * settles them on OK or Cancel. The page's own members hold the choices being made, while the
 * shared settings keep the values in force until OnOK writes them. OnOK and OnCancel both compare
 * the two, so OnOK must act on a difference before it stores the new value. DoDataExchange decides
 * which music controls can be used, from the kind of music and the device it needs.
 */
#include "games/sorbe/screens/system_settings_page.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/text_helpers.h"
#include "platform/ui/control.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "script/script_core.h"
#include "sound/cd_audio_player.h"
#include "sound/sound_manager.h"

namespace sorbe {

namespace ui = plat::ui;

namespace {

using Base = engine::CSystemSettingsPage;

constexpr int32_t kEffectChannels = 32;
constexpr uint8_t kStateStarted = 2;
// The kinds are separate values with a gap at 3; DoDataExchange disables the music controls for a
// kind not named here.
constexpr uint8_t kKindNone = 0, kKindMidi = 1, kKindStreamed = 2, kKindCd = 4;

}  // namespace

ui::DialogTemplate CSystemSettingsPage::Template() {
  using engine::Sjis;
  ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = Sjis("   ｼｽﾃﾑ設定   ");
  t.font_face = Sjis("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 235;
  t.cy = 128;
  // Only the speed slider has ticks, as it has just four positions, 0 to 3, while the volumes run
  // from 0 to 255.
  t.controls = {
      ui::GroupBox(ui::kIdStatic, "Message Speed", 7, 6, 221, 45),
      ui::LText(ui::kIdStatic, "MIN", 75, 17, 13, 8),
      ui::LText(ui::kIdStatic, "MAX", 208, 17, 16, 8),
      ui::TrackBar(kIdSpeed, 73, 26, 150, 19, ui::kAutoTicks | ui::kGroup),
      ui::GroupBox(ui::kIdStatic, "Sound Setting", 7, 53, 221, 68),
      ui::LText(ui::kIdStatic, "MIN", 75, 61, 13, 8),
      ui::LText(ui::kIdStatic, "MAX", 208, 61, 16, 8),
      ui::AutoCheckBox(kIdEffects, Sjis("効果音"), 15, 75, 35, 10, ui::kGroup),
      ui::PushButton(kIdEffectTest, "Test", 52, 74, 21, 12),
      ui::TrackBar(kIdEffectVolume, 73, 70, 150, 19),
      ui::AutoCheckBox(kIdMusic, Sjis("ＢＧＭ"), 15, 96, 38, 10),
      ui::TrackBar(kIdMusicVolume, 73, 91, 150, 19),
  };
  return t;
}

CSystemSettingsPage::CSystemSettingsPage(const SettingsPageObjects& objects)
    : Base(objects.base, Template()), cd_(objects.cd), popups_(objects.popups) {}

uint8_t CSystemSettingsPage::MusicKind() const {
  // Without a script the kind is 0, which DoDataExchange treats as needing no device, so the music
  // switch can still be offered.
  return objects_.script ? objects_.script->GetMusicKind() : kKindNone;
}

void CSystemSettingsPage::DoDataExchange(bool save) {
  const engine::EngineSettings& s = settings();
  if (save) {
    m_musicOn = IsButtonChecked(kIdMusic);
    m_effectsOn = IsButtonChecked(kIdEffects);
  } else {
    // Needed only when filling the dialog. On the way back there is nothing to fetch, since
    // OnHScroll has kept each slider's value as it moved.
    SetUpSliders({kIdMusicVolume, kIdEffectVolume});
  }
  if (!m_speedAdjustable) EnableControl(kIdSpeed, false);
  // The music, by the device its kind plays on.
  const bool sound = channels() != nullptr;
  const uint8_t kind = MusicKind();
  if (kind == kKindNone || kind == kKindMidi || kind == kKindStreamed || kind == kKindCd) {
    // Stays true for kind 0; each other kind replaces it with a test of its own device.
    bool device = true;
    if (kind == kKindMidi) device = objects_.midi && objects_.midi->IsDeviceAvailable();
    if (kind == kKindStreamed) device = sound;
    if (kind == kKindCd) device = cd_ != nullptr;
    const bool allowed = s.m_musicControlsEnabled != 0;
    // Without a device the music counts as off. With kind 4 and no CD player, both controls are
    // disabled, the box is unchecked and a later OK stores 0.
    if (!device) m_musicOn = false;
    // The slider also needs the music to be on, but the check box below does not: otherwise music
    // once switched off could not be switched on again here.
    if (!(device && m_musicOn && allowed)) EnableControl(kIdMusicVolume, false);
    if (!(device && allowed)) EnableControl(kIdMusic, false);
  } else {
    EnableControl(kIdMusicVolume, false);
    EnableControl(kIdMusic, false);
  }
  ApplyEffectRules();
  // The boxes are set last, so they show an m_musicOn that was cleared above.
  CheckButton(kIdMusic, m_musicOn);
  CheckButton(kIdEffects, m_effectsOn);
}

bool CSystemSettingsPage::OnInitDialog() {
  if (plat::Font* f = host() ? engine::SheetPageFont(objects_, *host()) : nullptr) SetFont(f);
  DoDataExchange(false);
  // The voice test of the larger dialog, should a template carry it.
  if (GetControl(kIdVoiceTest)) ShowControl(kIdVoiceTest, false);
  return true;
}

bool CSystemSettingsPage::OnCommand(int32_t id, uint32_t code) {
  if (code == ui::kBnClicked) {
    switch (id) {
      case kIdMusic: OnMusic(); return true;
      case kIdEffects: OnEffects(); return true;
      case kIdEffectTest: OnEffectTest(); return true;
      // These belong to the larger dialog. Answering true ends their clicks here without any
      // effect.
      case kIdVoiceOnly:
      case kIdText:
      case kIdTextVoice:
      case kIdVoice: return true;
      default: break;
    }
  }
  // Calls PropertyPage directly, so the shared settings page's own command routing is passed over.
  return ui::PropertyPage::OnCommand(id, code);
}

// Sets all the outputs whatever the kind, so the volume is right on whichever one plays now or
// next.
void CSystemSettingsPage::ApplyMusicVolume(uint8_t volume) {
  if (objects_.mixer) objects_.mixer->SetVolume(kMidiLine, volume);
  if (engine::ISoundManager* m = channels()) m->SetChannelVolume(engine::kMusicChannel, volume);
  if (objects_.mixer) objects_.mixer->SetVolume(kCdLine, volume);
}

void CSystemSettingsPage::ApplyEffectVolume(uint8_t volume) {
  engine::ISoundManager* m = channels();
  if (!m) return;
  // A channel that is fading out is left alone, since setting its volume would break into the
  // fade.
  for (int32_t ch = 0; ch < kEffectChannels; ++ch)
    if (!m->IsFadingOut(ch)) m->SetChannelVolume(ch, volume);
  m->SetChannelVolume(kEffectTestChannel, volume);
}

void CSystemSettingsPage::OnHScroll(int32_t id, int32_t, int32_t) {
  ui::TrackBarControl* t = TrackBar(id);
  if (!t) return;
  // The position is read from the control itself; the code and position passed in are not used.
  const int32_t v = t->pos();
  switch (id) {
    case kIdSpeed:
      // Kept only, with no effect before OnOK. The clamp also keeps 3 - m_speedPosition within 0
      // to 3 there.
      m_speedPosition = std::clamp(v, 0, 3);
      break;
    case kIdMusicVolume:
      // Clamped before it is narrowed to a byte, where 256 would turn into 0.
      m_musicVolume = std::clamp(v, 0, 255);
      ApplyMusicVolume(static_cast<uint8_t>(m_musicVolume));
      break;
    case kIdEffectVolume:
      m_effectVolume = std::clamp(v, 0, 255);
      ApplyEffectVolume(static_cast<uint8_t>(m_effectVolume));
      break;
    default:
      // An unknown slider leaves before SetModified, so it does not mark the page as changed.
      return;
  }
  SetModified(true);
}

void CSystemSettingsPage::OnOK() {
  engine::EngineSettings& s = settings();
  engine::ISoundManager* m = channels();
  engine::ScriptCore* script = objects_.script;
  // 1. The effects.
  if (m_effectsOn && !s.m_effectsOn) {
    if (engine::CSoundManager* cm = manager()) {
      for (int32_t ch = 0; ch < kEffectChannels; ++ch) {
        // Only looping channels that stand still are resumed. An effect that plays once is not
        // brought back, and a loop already running is not disturbed.
        if (!cm->IsChannelLooping(ch) || cm->IsChannelPlaying(ch)) continue;
        cm->ResumeChannel(ch);
        SetChannelState(ch, kStateStarted);
      }
      cm->StopChannel(kEffectTestChannel, false);
    }
  } else if (!m_effectsOn && s.m_effectsOn) {
    SilenceEffects();
    if (manager()) m->StopChannel(kEffectTestChannel, false);
  }
  // Stored only now, because the branches above compare it with the new choice.
  s.m_effectsOn = m_effectsOn ? 1 : 0;
  // 2. The music, by its kind.
  const uint8_t kind = MusicKind();
  // Music is started only when the switch goes from off to on and the script reports music
  // playing. Kind 0 matches none of the branches, so nothing starts.
  if (m_musicOn && !s.m_musicOn && script && script->IsMusicPlaying()) {
    const uint8_t loop = script->GetMusicLoop();
    const auto volume = static_cast<uint8_t>(m_musicVolume);
    if (kind == kKindMidi) {
      if (objects_.mixer) objects_.mixer->SetVolume(kMidiLine, volume);
      if (objects_.midi) objects_.midi->Play(nullptr, loop, 0);
    } else if (kind == kKindStreamed && m) {
      m->SetChannelVolume(engine::kMusicChannel, volume);
      m->Play(engine::kMusicChannel, loop, 0);
    } else if (kind == kKindCd) {
      if (objects_.mixer) objects_.mixer->SetVolume(kCdLine, volume);
      if (cd_) cd_->Play();
    }
  } else if (!m_musicOn && s.m_musicOn) {
    // Stops all three devices without asking the kind, so none is left sounding.
    if (objects_.midi) objects_.midi->Stop();
    if (m) m->StopChannel(engine::kMusicChannel, false);
    if (cd_) cd_->Close();
  }
  s.m_musicOn = m_musicOn ? 1 : 0;
  // 3. The volumes, the text speed for every text popup, the message mode.
  s.m_musicVolume = static_cast<uint8_t>(m_musicVolume);
  s.m_effectVolume = static_cast<uint8_t>(m_effectVolume);
  s.m_voiceVolume = static_cast<uint8_t>(m_voiceVolume);
  // Turns the slider into a delay: position 3, at MAX, gives 0 and position 0 gives 3.
  s.m_messageSpeed = static_cast<uint8_t>(3 - m_speedPosition);
  if (popups_) popups_->SetTypingDelay(s.m_messageSpeed);
  s.m_textShown = m_textShown;
  ui::PropertyPage::OnOK();
}

void CSystemSettingsPage::OnCancel() {
  // The settings are only read here. They still hold the values from before the page, as the
  // sliders change the sound and the page's members but not the settings.
  const engine::EngineSettings& s = settings();
  engine::ISoundManager* m = channels();
  // 1. The music as it was.
  if (!s.m_musicOn) {
    if (m) m->StopChannel(engine::kMusicChannel, false);
  } else {
    // Restarts at the slider's volume, and the next step corrects it. With 200 stored and the
    // slider at 120, the music restarts at 120 and is then set to 200.
    RestartStreamedMusic(m_musicVolume);
  }
  // 2. and 3. The volumes in force.
  if (s.m_musicVolume != m_musicVolume) ApplyMusicVolume(s.m_musicVolume);
  if (s.m_effectVolume != m_effectVolume && manager()) ApplyEffectVolume(s.m_effectVolume);
  // 4. The effects as they were.
  if (manager()) {
    // Follows the stored switch, not the check box, so a change made on the page is undone.
    if (!s.m_effectsOn)
      SilenceEffects();
    else
      ResumeLoopingEffects(s.m_effectVolume);
    // Done in either case, so a test sound does not play on after the page is left.
    m->StopChannel(kEffectTestChannel, false);
  }
  ui::PropertyPage::OnCancel();
}

}  // namespace sorbe
