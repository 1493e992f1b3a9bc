/*
 * Runs the system settings page: message mode, message speed, and the voice, effect and music
 * switches with their volumes. Init copies the engine settings into fields; DoDataExchange matches
 * controls to fields and disables what the settings or the sound devices rule out. Clicks and
 * slider moves change the fields and act on the sound channels at once, but the player's choices
 * reach the settings only in OnOK. OnCancel can therefore still read the old values there and put
 * the sound back. OnDestroy gives up the channel that Init filled.
 */
#include "screens/system_settings_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"
#include "platform/ui/control.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "script/script_core.h"
#include "sound/sound_manager.h"

namespace engine {

namespace ui = plat::ui;

namespace {

using P = CSystemSettingsPage;

// Channels 0 to 31 are swept as effects; the effect test, voice and music channels are addressed
// by their own constants.
constexpr int32_t kEffectChannels = 32;
constexpr uint8_t kStateFree = 0;
constexpr uint8_t kStateStarted = 2;

// Dialog 191, or with `voice_mode` dialog 109: the mode "音声" first in the
// message-mode row.
ui::DialogTemplate SystemSettingsTemplate(int32_t id, bool voice_mode = false) {
  ui::DialogTemplate t;
  t.id = id;
  t.caption = Sjis("   ｼｽﾃﾑ設定   ");
  t.font_face = Sjis("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 235;
  t.cy = 176;
  t.controls = {
      ui::GroupBox(ui::kIdStatic, "Message Mode", 7, 6, 221, 27),
      ui::AutoRadioButton(P::kIdText, Sjis("テキスト"), 18, 17, 46, 10, ui::kGroup),
      ui::AutoRadioButton(P::kIdTextVoice, Sjis("テキスト＋音声"), 106, 17, 68, 10),
      ui::GroupBox(ui::kIdStatic, "Message Speed", 7, 34, 221, 45),
      ui::LText(ui::kIdStatic, "MIN", 75, 45, 13, 8),
      ui::LText(ui::kIdStatic, "MAX", 208, 45, 16, 8),
      ui::TrackBar(P::kIdSpeed, 73, 54, 150, 19, ui::kAutoTicks | ui::kGroup),
      ui::GroupBox(ui::kIdStatic, "Sound Setting", 7, 81, 221, 89),
      ui::LText(ui::kIdStatic, "MIN", 75, 89, 13, 8),
      ui::LText(ui::kIdStatic, "MAX", 208, 89, 16, 8),
      ui::AutoCheckBox(P::kIdVoice, Sjis("音声"), 15, 102, 31, 10, ui::kGroup),
      ui::PushButton(P::kIdVoiceTest, "Test", 52, 101, 21, 12),
      ui::TrackBar(P::kIdVoiceVolume, 73, 97, 150, 19),
      ui::AutoCheckBox(P::kIdEffects, Sjis("効果音"), 15, 123, 35, 10),
      ui::PushButton(P::kIdEffectTest, "Test", 52, 122, 21, 12),
      ui::TrackBar(P::kIdEffectVolume, 73, 118, 150, 19),
      ui::AutoCheckBox(P::kIdMusic, Sjis("ＢＧＭ"), 15, 144, 38, 10),
      ui::TrackBar(P::kIdMusicVolume, 73, 139, 150, 19),
  };
  if (voice_mode) {
    // The indices count from the group box at 0: entries 1 and 2 are overwritten and the third
    // button goes in at 3, before the speed box. A control added ahead of them would shift all
    // three. The group flag moves to the voice button because it now starts the row.
    t.controls[1] = ui::AutoRadioButton(P::kIdVoiceOnly, Sjis("音声"), 18, 17, 31, 10, ui::kGroup);
    t.controls[2] = ui::AutoRadioButton(P::kIdText, Sjis("テキスト"), 80, 17, 46, 10);
    t.controls.insert(t.controls.begin() + 3,
                      ui::AutoRadioButton(P::kIdTextVoice, Sjis("テキスト＋音声"), 150, 17, 68, 10));
  }
  return t;
}

void ShowFailure(const char* utf8) { ShowEngineMessage(Sjis(utf8), plat::kBoxIconStop); }

std::string ChannelName(const ScriptCore& s, int32_t ch) {
  // The length is bounded by the field size, so a name that fills the field without a terminator
  // is still read correctly.
  const char* field = s.m_channelFile[ch];
  return std::string(field, ::strnlen(field, ScriptCore::kNameSize));
}

}  // namespace

ui::DialogTemplate CSystemSettingsPage::ModesTemplate() { return SystemSettingsTemplate(kModesTemplateId, true); }

CSystemSettingsPage::CSystemSettingsPage(const SheetObjects& objects, int32_t template_id)
    : PropertyPage(SystemSettingsTemplate(template_id)), objects_(objects) {
  Init();
}

CSystemSettingsPage::CSystemSettingsPage(const SheetObjects& objects, ui::DialogTemplate dialog)
    : PropertyPage(std::move(dialog)), objects_(objects) {
  Init();
}

void CSystemSettingsPage::Init() {
  EngineSettings& s = settings();
  m_textShown = static_cast<uint8_t>(s.m_textShown);
  m_textModeAllowed = s.m_textModeAllowed;
  m_voiceModeAllowed = s.m_voiceModeAllowed;
  m_textVoiceModeAllowed = s.m_textVoiceModeAllowed;
  m_speedAdjustable = s.m_speedAdjustable;
  m_effectTestEnabled = s.m_effectTestEnabled;
  m_voiceTestEnabled = s.m_voiceTestEnabled;
  // The slider runs opposite to the stored speed: a stored 1 gives position 2, and OnOK turns
  // position 2 back into 1.
  m_speedPosition = 3 - static_cast<int32_t>(s.m_messageSpeed);
  m_musicVolume = s.m_musicVolume;
  m_effectVolume = s.m_effectVolume;
  m_voiceVolume = s.m_voiceVolume;
  m_musicOn = s.m_musicOn != 0;
  m_effectsOn = s.m_effectsOn != 0;
  m_voiceOn = s.m_voiceOn != 0;
  // The effect test's sample stays in channel 34 for the page's life.
  if (!channels()) {
    s.m_effectTestEnabled = 0;
    return;
  }
  IDataSet* entry = objects_.host ? objects_.host->FindSeFile("SETEST", true) : nullptr;
  if (!entry) {
    m_effectTestEnabled = 0;
    // The setting is cleared along with the field, so a page built later copies the cleared flag
    // and starts with the test button disabled.
    s.m_effectTestEnabled = 0;
    return;
  }
  // The size is signed, and a negative one has to be caught before the cast below would turn it
  // into a huge unsigned length.
  const int32_t size = entry->GetFileSize();
  if (size < 0 || !objects_.sound_system ||
      !objects_.sound_system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), kEffectTestChannel)) {
    ShowFailure("効果音ファイルの読み込みに失敗しました。");
    m_effectTestEnabled = 0;
    s.m_effectTestEnabled = 0;
  }
  // Reached after a good load and after a failed one, so an entry that was found is closed either
  // way.
  entry->CloseFile();
}

// destroyed_ tells whether OnDestroy has run and already released the channel; the check keeps it
// from being released twice.
CSystemSettingsPage::~CSystemSettingsPage() {
  // A page never shown still gives its channel back.
  if (ISoundManager* m = channels(); !destroyed_ && m) m->ReleaseChannel(kEffectTestChannel);
}

EngineSettings& CSystemSettingsPage::settings() { return objects_.ctx->settings; }

// A sound system's manager takes precedence, and the plain sound object is used only when there is
// no sound system. The result can be null, which callers treat as having no sound.
ISoundManager* CSystemSettingsPage::channels() const {
  return objects_.sound_system ? objects_.sound_system->manager() : objects_.sound;
}

// The looping, pause and resume calls are made through the concrete class. With another
// implementation, or none, this is null and the sweeps over the effect channels do nothing.
CSoundManager* CSystemSettingsPage::manager() const { return dynamic_cast<CSoundManager*>(channels()); }

void CSystemSettingsPage::SetChannelState(int32_t ch, uint8_t state) {
  if (objects_.script) objects_.script->SetChannelState(ch, state);
}

bool CSystemSettingsPage::OnInitDialog() {
  if (plat::Font* f = SheetPageFont(objects_, *host())) SetFont(f);
  DoDataExchange(false);
  return true;
}

// The check boxes are read into the fields when the page loses focus, which also runs the rules of
// DoDataExchange again.
bool CSystemSettingsPage::OnKillActive() {
  DoDataExchange(true);
  return PropertyPage::OnKillActive();
}

// Steps 3 to 8 run in both directions, and the rules only ever disable controls. Enabling them
// again is left to the click handlers, so a rule that stops applying does not bring its control
// back here.
void CSystemSettingsPage::DoDataExchange(bool save) {
  const EngineSettings& s = settings();
  // 1. The check boxes and their values.
  if (save) {
    m_voiceOn = IsButtonChecked(kIdVoice);
    m_effectsOn = IsButtonChecked(kIdEffects);
    m_musicOn = IsButtonChecked(kIdMusic);
  }
  // 2. The sliders (set from the fields; only their own moves change the fields).
  if (!save) SetUpSliders({kIdVoiceVolume, kIdEffectVolume, kIdMusicVolume});
  // 3. The message modes and the speed.
  const bool sound = channels() != nullptr;
  if (!sound || !m_voiceModeAllowed) EnableControl(kIdVoiceOnly, false);
  if (!m_textModeAllowed) EnableControl(kIdText, false);
  if (!sound || !m_textVoiceModeAllowed) EnableControl(kIdTextVoice, false);
  // With scheme 1, voice on and text shown cannot both hold, so the text flag gives way; step 7
  // then checks the voice-only button.
  if (s.m_messageModeScheme == 1 && m_voiceOn && m_textShown) m_textShown = 0;
  if (!m_speedAdjustable) EnableControl(kIdSpeed, false);
  // 4. The music, by the kind the script plays.
  const uint8_t kind = objects_.script ? objects_.script->GetMusicKind() : 0;
  // Kind 1 needs a MIDI device and kind 2 the sound manager; for other kinds the device counts as
  // present.
  bool device = true;
  if (kind == 1) device = objects_.midi && objects_.midi->IsDeviceAvailable();
  if (kind == 2) device = sound;
  if (!(m_musicOn && s.m_musicControlsEnabled && device)) {
    EnableControl(kIdMusicVolume, false);
    // Music that is merely switched off loses its slider but keeps its check box, so the player
    // can switch it on again. The box is disabled only when the controls are not allowed or the
    // device is missing.
    if (!s.m_musicControlsEnabled || !device) EnableControl(kIdMusic, false);
    if (!device) m_musicOn = false;
  }
  // 5. The effects.
  ApplyEffectRules();
  // 6. The voice.
  if (m_voiceOn && s.m_voiceControlsEnabled) {
    if (!m_voiceTestEnabled) EnableControl(kIdVoiceTest, false);
  } else {
    EnableControl(kIdVoiceVolume, false);
    EnableControl(kIdVoiceTest, false);
    if (!(sound && s.m_voiceControlsEnabled)) EnableControl(kIdVoice, false);
    // Without sound only plain text is left. Both fields are forced, so step 7 checks the text
    // button and OnOK would store the same state.
    if (!sound) {
      m_voiceOn = false;
      m_textShown = 1;
    }
  }
  // The check boxes show the values as the rules left them.
  CheckButton(kIdVoice, m_voiceOn);
  CheckButton(kIdEffects, m_effectsOn);
  CheckButton(kIdMusic, m_musicOn);
  // 7. One message mode checked.
  if (s.m_messageModeScheme != 2) {
    for (int32_t id : {kIdText, kIdVoiceOnly, kIdTextVoice})
      if (ui::Control* c = GetControl(id)) c->SetStyle(ui::kTabStop, false);
    // The two flags pick one of three buttons: text hidden gives voice only, text shown with a
    // working voice gives text with voice, and text shown without voice stays plain text.
    int32_t checked = kIdText;
    if (!m_textShown) checked = kIdVoiceOnly;
    else if (sound && m_voiceOn) checked = kIdTextVoice;
    for (int32_t id : {kIdText, kIdVoiceOnly, kIdTextVoice}) CheckButton(id, id == checked);
  }
  // 8. Scheme 1 has no text-with-voice mode: its place is taken.
  if (s.m_messageModeScheme == 1 && !m_radiosMoved) {
    // This function runs again whenever the page loses focus; without the flag the buttons would
    // move by another 100 and 60 each time.
    m_radiosMoved = 1;
    ShowControl(kIdTextVoice, false);
    const std::pair<int32_t, int32_t> moves[] = {{kIdText, 100}, {kIdVoiceOnly, 60}};
    for (const auto& [id, dx] : moves) {
      if (ui::Control* c = GetControl(id)) {
        plat::Rect r = c->rect();
        MoveControl(id, plat::Rect{r.left + dx, r.top, r.right + dx, r.bottom});
      }
    }
  }
}

void CSystemSettingsPage::SetUpSliders(std::initializer_list<int32_t> volume_ids) {
  if (ui::TrackBarControl* t = TrackBar(kIdSpeed)) {
    t->SetRange(0, 3);
    t->SetTicFreq(1);
    t->SetPageSize(1);
    t->SetPos(m_speedPosition);
  }
  for (int32_t id : volume_ids) {
    ui::TrackBarControl* t = TrackBar(id);
    if (!t) continue;
    // The range of 256 with ticks every 16 gives 16 even steps. OnHScroll limits the value to 255,
    // because 256 cast to a byte would become 0 and the loudest position would be silent.
    t->SetRange(0, 256);
    t->SetTicFreq(16);
    t->SetPageSize(16);
    t->SetPos(id == kIdVoiceVolume ? m_voiceVolume : id == kIdEffectVolume ? m_effectVolume : m_musicVolume);
  }
}

// Follows the same pattern as the music: switched off, the effects lose their slider and test
// button, but the check box stays usable unless sound or permission is missing.
void CSystemSettingsPage::ApplyEffectRules() {
  const EngineSettings& s = settings();
  const bool sound = channels() != nullptr;
  if (sound && m_effectsOn && s.m_effectControlsEnabled) {
    if (!m_effectTestEnabled) EnableControl(kIdEffectTest, false);
  } else {
    EnableControl(kIdEffectVolume, false);
    EnableControl(kIdEffectTest, false);
    if (!(sound && s.m_effectControlsEnabled)) EnableControl(kIdEffects, false);
    if (!sound) m_effectsOn = false;
  }
}

void CSystemSettingsPage::EnableVoiceControls(bool enable) {
  EnableControl(kIdVoiceVolume, enable);
  EnableControl(kIdVoiceTest, enable && m_voiceTestEnabled);
}

// The channel and the script's record of it change together, so the script does not go on counting
// the voice as started.
void CSystemSettingsPage::StopVoice() {
  if (ISoundManager* m = channels()) m->StopChannel(kVoiceChannel, true);
  SetChannelState(kVoiceChannel, kStateFree);
}

// Plain text means no voice, so the voice check box follows the radio button. A voice that is
// sounding stops now, without waiting for OnOK.
void CSystemSettingsPage::OnText() {
  m_textShown = 1;
  m_voiceOn = false;
  if (IsButtonChecked(kIdVoice)) CheckButton(kIdVoice, false);
  if (settings().m_voiceControlsEnabled) {
    EnableControl(kIdVoiceVolume, false);
    EnableControl(kIdVoiceTest, false);
  }
  if (ISoundManager* m = channels(); m && m->IsChannelPlaying(kVoiceChannel)) StopVoice();
  SetModified(true);
}

// Both voice modes switch the voice on and differ only in the text flag.
void CSystemSettingsPage::ChooseVoiceMode(uint8_t text_shown) {
  m_textShown = text_shown;
  m_voiceOn = true;
  if (!IsButtonChecked(kIdVoice)) CheckButton(kIdVoice, true);
  if (settings().m_voiceControlsEnabled) EnableVoiceControls(true);
  SetModified(true);
}

void CSystemSettingsPage::OnTextVoice() { ChooseVoiceMode(1); }

void CSystemSettingsPage::OnVoiceOnly() { ChooseVoiceMode(0); }

// Here the check box drives the radio buttons, the reverse of OnText and ChooseVoiceMode. The
// scheme decides which button stands for voice: text with voice in scheme 0, voice only in scheme
// 1. Scheme 2 leaves the voice buttons alone.
void CSystemSettingsPage::OnVoice() {
  const uint8_t scheme = settings().m_messageModeScheme;
  m_voiceOn = IsButtonChecked(kIdVoice);
  if (m_voiceOn) {
    EnableVoiceControls(true);
    CheckButton(kIdText, false);
    if (scheme == 0) CheckButton(kIdTextVoice, true);
    if (scheme == 1) CheckButton(kIdVoiceOnly, true);
  } else {
    EnableControl(kIdVoiceVolume, false);
    EnableControl(kIdVoiceTest, false);
    StopVoice();
    if (scheme == 1) CheckButton(kIdVoiceOnly, false);
    // m_textShown still tells which voice button was checked, so it must be read before it is set
    // to 1 below. With 0 in scheme 0, the voice-only button is cleared and the text button
    // checked.
    if (scheme == 0) CheckButton(m_textShown ? kIdTextVoice : kIdVoiceOnly, false);
    if (scheme != 2) CheckButton(kIdText, true);
    m_textShown = 1;
  }
  SetModified(true);
}

// Looping effects are paused, not stopped, so that ResumeLoopingEffects can continue them;
// one-shot effects are simply ended.
void CSystemSettingsPage::SilenceEffects() {
  CSoundManager* m = manager();
  if (!m) return;
  for (int32_t ch = 0; ch < kEffectChannels; ++ch) {
    if (m->IsChannelLooping(ch))
      m->PauseChannel(ch);
    else
      m->StopChannel(ch, false);
    SetChannelState(ch, kStateFree);
  }
}

void CSystemSettingsPage::ResumeLoopingEffects(int32_t volume) {
  CSoundManager* m = manager();
  if (!m) return;
  for (int32_t ch = 0; ch < kEffectChannels; ++ch) {
    // Channels that are fading out are left to finish, and those already playing are not started
    // twice.
    if (!m->IsChannelLooping(ch) || m->IsFadingOut(ch) || m->IsChannelPlaying(ch)) continue;
    m->SetChannelVolume(ch, static_cast<uint8_t>(volume));
    m->ResumeChannel(ch);
    SetChannelState(ch, kStateStarted);
  }
}

void CSystemSettingsPage::OnEffects() {
  m_effectsOn = IsButtonChecked(kIdEffects);
  if (m_effectsOn) {
    EnableControl(kIdEffectVolume, true);
    EnableControl(kIdEffectTest, m_effectTestEnabled != 0);
    ResumeLoopingEffects(m_effectVolume);
  } else {
    EnableControl(kIdEffectVolume, false);
    EnableControl(kIdEffectTest, false);
    SilenceEffects();
    if (ISoundManager* m = channels()) m->StopChannel(kEffectTestChannel, false);
  }
  SetModified(true);
}

// Brings streamed music (kind 2) back after its channel was stopped: the track is found again by
// the name the script keeps for the channel, loaded, set to the volume and played. It does nothing
// while the channel is playing or when the script has no music running, so callers need not check
// first.
void CSystemSettingsPage::RestartStreamedMusic(int32_t volume) {
  ScriptCore* s = objects_.script;
  ISoundManager* m = channels();
  if (!s || !m || s->GetMusicKind() != 2 || m->IsChannelPlaying(kMusicChannel) || !s->IsMusicPlaying()) return;
  if (IDataSet* set = objects_.host ? objects_.host->ArchiveSetOf(kArchiveMusic) : nullptr) set->CloseFile();
  const std::string name = ChannelName(*s, kMusicChannel);
  if (!objects_.host || !objects_.host->FindBgmFile(name, false)) return;
  if (!m->LoadStreamTrack(name.c_str())) return;
  m->SetChannelVolume(kMusicChannel, static_cast<uint8_t>(volume));
  m->Play(kMusicChannel, s->GetMusicLoop(), 0);
}

// Only the streamed channel reacts at once; MIDI music is started and stopped in OnOK.
void CSystemSettingsPage::OnMusic() {
  m_musicOn = IsButtonChecked(kIdMusic);
  EnableControl(kIdMusicVolume, m_musicOn);
  if (m_musicOn) {
    RestartStreamedMusic(m_musicVolume);
  } else if (ISoundManager* m = channels(); m && m->IsChannelPlaying(kMusicChannel)) {
    m->StopChannel(kMusicChannel, false);
  }
  SetModified(true);
}

void CSystemSettingsPage::OnHScroll(int32_t id, int32_t code, int32_t pos) {
  ui::TrackBarControl* t = TrackBar(id);
  if (!t) return;
  // The position is read from the control itself, not from the message's argument.
  const int32_t v = t->pos();
  ISoundManager* m = channels();
  switch (id) {
    case kIdSpeed:
      m_speedPosition = std::clamp(v, 0, 3);
      break;
    case kIdMusicVolume:
      m_musicVolume = std::clamp(v, 0, 255);
      if (objects_.mixer) objects_.mixer->SetVolume(1, static_cast<uint8_t>(m_musicVolume));
      if (m) m->SetChannelVolume(kMusicChannel, static_cast<uint8_t>(m_musicVolume));
      break;
    case kIdEffectVolume:
      m_effectVolume = std::clamp(v, 0, 255);
      if (m) {
        for (int32_t ch = 0; ch < kEffectChannels; ++ch)
          if (EffectFollowsSlider(*m, ch)) m->SetChannelVolume(ch, static_cast<uint8_t>(m_effectVolume));
        m->SetChannelVolume(kEffectTestChannel, static_cast<uint8_t>(m_effectVolume));
      }
      break;
    case kIdVoiceVolume:
      m_voiceVolume = std::clamp(v, 0, 255);
      // An idle voice channel needs no update, since OnVoiceTest sets the volume itself before
      // playing.
      if (m && m->IsChannelPlaying(kVoiceChannel)) m->SetChannelVolume(kVoiceChannel, static_cast<uint8_t>(m_voiceVolume));
      break;
    default:
      // An unknown slider leaves the page unmodified.
      return;
  }
  SetModified(true);
}

bool CSystemSettingsPage::EffectFollowsSlider(ISoundManager& m, int32_t ch) { return !m.IsFadingOut(ch); }

// The sample has been in its channel since Init, so only the volume and the start are needed. The
// played flag makes OnDestroy stop it.
void CSystemSettingsPage::OnEffectTest() {
  GotoControl(kIdEffectVolume);
  ISoundManager* m = channels();
  if (!m) return;
  m_effectTestPlayed = 1;
  m->SetChannelVolume(kEffectTestChannel, static_cast<uint8_t>(m_effectVolume));
  m->Play(kEffectTestChannel, 0, 0);
}

// Unlike the effect test, this loads its sample on each click, because it uses the ordinary voice
// channel rather than one reserved for the page.
void CSystemSettingsPage::OnVoiceTest() {
  GotoControl(kIdVoiceVolume);
  IDataSet* entry = objects_.host ? objects_.host->FindVoiceFile("VTEST", true) : nullptr;
  if (!entry) return;
  if (ISoundManager* m = channels()) {
    m_voiceTestPlayed = 1;
    const int32_t size = entry->GetFileSize();
    if (size < 0 || !objects_.sound_system ||
        !objects_.sound_system->LoadSoundFrom(*entry, static_cast<uint32_t>(size), kVoiceChannel)) {
      ShowFailure("音声ファイルの読み込みに失敗しました。");
    } else {
      m->SetChannelVolume(kVoiceChannel, static_cast<uint8_t>(m_voiceVolume));
      m->Play(kVoiceChannel, 0, 0);
    }
  }
  entry->CloseFile();
}

bool CSystemSettingsPage::OnCommand(int32_t id, uint32_t code) {
  if (code != ui::kBnClicked) return PropertyPage::OnCommand(id, code);
  switch (id) {
    case kIdText: OnText(); return true;
    case kIdVoiceOnly: OnVoiceOnly(); return true;
    case kIdTextVoice: OnTextVoice(); return true;
    case kIdMusic: OnMusic(); return true;
    case kIdEffects: OnEffects(); return true;
    case kIdVoice: OnVoice(); return true;
    case kIdVoiceTest: OnVoiceTest(); return true;
    case kIdEffectTest: OnEffectTest(); return true;
    default: return PropertyPage::OnCommand(id, code);
  }
}

// Each section compares the field with the old setting to see what has changed, so the setting may
// be overwritten only after its sound has been dealt with.
void CSystemSettingsPage::OnOK() {
  EngineSettings& s = settings();
  ISoundManager* m = channels();
  ScriptCore* script = objects_.script;
  // 1. The voice.
  if (!m_voiceOn && s.m_voiceOn) StopVoice();
  s.m_voiceOn = m_voiceOn ? 1 : 0;
  // 2. The effects.
  if (!m_effectsOn && s.m_effectsOn) {
    SilenceEffects();
    if (m) m->StopChannel(kEffectTestChannel, false);
  } else if (m_effectsOn && !s.m_effectsOn) {
    if (CSoundManager* cm = manager()) {
      for (int32_t ch = 0; ch < kEffectChannels; ++ch) {
        // Loops that OnEffects has already resumed are playing by now and are skipped.
        if (!cm->IsChannelLooping(ch) || cm->IsChannelPlaying(ch)) continue;
        cm->ResumeChannel(ch);
        SetChannelState(ch, kStateStarted);
      }
    }
    if (m) m->StopChannel(kEffectTestChannel, false);
  }
  s.m_effectsOn = m_effectsOn ? 1 : 0;
  // 3. The music.
  const bool playing = script && script->IsMusicPlaying();
  if (m_musicOn && !s.m_musicOn && playing) {
    const uint8_t loop = script->GetMusicLoop();
    // Switching on MIDI music takes effect here, since RestartStreamedMusic handles only kind 2.
    if (script->GetMusicKind() == 1) {
      if (objects_.mixer) objects_.mixer->SetVolume(1, static_cast<uint8_t>(m_musicVolume));
      if (objects_.midi) objects_.midi->Play(nullptr, loop, 0);
    } else if (script->GetMusicKind() == 2 && m) {
      m->SetChannelVolume(kMusicChannel, static_cast<uint8_t>(m_musicVolume));
      m->Play(kMusicChannel, loop, 0);
    }
  } else if (!m_musicOn && s.m_musicOn) {
    if (objects_.midi) objects_.midi->Stop();
    if (m) m->StopChannel(kMusicChannel, false);
  }
  s.m_musicOn = m_musicOn ? 1 : 0;
  // 4. The volumes and the text speed.
  s.m_musicVolume = static_cast<uint8_t>(m_musicVolume);
  s.m_effectVolume = static_cast<uint8_t>(m_effectVolume);
  s.m_voiceVolume = static_cast<uint8_t>(m_voiceVolume);
  s.m_messageSpeed = static_cast<uint8_t>(3 - m_speedPosition);
  if (script && script->UsesUserTextSpeed() && objects_.layers)
    objects_.layers->SetMessageWindowTextSpeed(0, s.m_messageSpeed);
  // 5. The message mode.
  s.m_textShown = m_textShown;
}

// The settings still hold the values from before the page's changes, so they serve as the state to
// return to. The fields tell only whether a volume was moved and has to be set back.
void CSystemSettingsPage::OnCancel() {
  const EngineSettings& s = settings();
  ISoundManager* m = channels();
  // 1. The music as it was.
  if (!s.m_musicOn) {
    if (m) m->StopChannel(kMusicChannel, false);
  } else {
    // Does nothing if the music never stopped; otherwise it restarts at the stored volume, not the
    // slider's.
    RestartStreamedMusic(s.m_musicVolume);
  }
  // 2. and 3. The volumes.
  if (s.m_musicVolume != m_musicVolume) {
    if (objects_.mixer) objects_.mixer->SetVolume(1, s.m_musicVolume);
    if (m) m->SetChannelVolume(kMusicChannel, s.m_musicVolume);
  }
  if (s.m_effectVolume != m_effectVolume && m) {
    for (int32_t ch = 0; ch < kEffectChannels; ++ch)
      if (!m->IsFadingOut(ch)) m->SetChannelVolume(ch, s.m_effectVolume);
    m->SetChannelVolume(kEffectTestChannel, s.m_effectVolume);
  }
  // 4. The effects as they were.
  if (!s.m_effectsOn)
    SilenceEffects();
  else
    ResumeLoopingEffects(s.m_effectVolume);
  if (m) m->StopChannel(kEffectTestChannel, false);
  // 5. The voice's volume.
  if (s.m_voiceVolume != m_voiceVolume && m && m->IsChannelPlaying(kVoiceChannel))
    m->SetChannelVolume(kVoiceChannel, s.m_voiceVolume);
}

void CSystemSettingsPage::OnDestroy() {
  // Set before the release below, so the destructor leaves the channel alone.
  destroyed_ = true;
  if (ISoundManager* m = channels()) {
    if (m_effectTestPlayed) m->StopChannel(kEffectTestChannel, false);
    m->ReleaseChannel(kEffectTestChannel);
    // The voice is stopped only if the test was used, so a game voice is not cut off merely by
    // closing the page.
    if (m_voiceTestPlayed) StopVoice();
  }
  PropertyPage::OnDestroy();
}

}  // namespace engine
