// The first page of the settings sheet: the message mode, the text speed,
// and the voice, the sound effects and the music each switched on and off
// with a volume slider; two Test buttons play a sample voice ("VTEST") and a
// sample effect ("SETEST", loaded into channel 34 when the page is made).
// The sliders and switches act at once on what plays; OK stores the choices
// in the settings block, Cancel undoes what the page did live.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/ui/dialog_template.h"
#include "platform/ui/property_sheet.h"
#include "screens/sheet_objects.h"

namespace engine {

class CSoundManager;
struct EngineSettings;

// Other programs derive their own page from it (their dialog, exchange,
// scroll, OK and Cancel) and reuse its check and test handlers.
class CSystemSettingsPage : public plat::ui::PropertyPage {
 public:
  enum : int32_t {
    kTemplateId = 191,
    // The larger dialog of the programs with three message modes.
    kModesTemplateId = 109,
    kIdVoice = 1034,
    kIdEffects = 1035,
    kIdVoiceVolume = 1036,
    kIdEffectVolume = 1037,
    kIdMusic = 1038,
    kIdMusicVolume = 1039,
    kIdSpeed = 1040,
    kIdVoiceOnly = 1041,
    kIdText = 1043,
    kIdVoiceTest = 1045,
    kIdEffectTest = 1046,
    kIdTextVoice = 1047,
  };
  static constexpr int32_t kEffectTestChannel = 34;

  CSystemSettingsPage(const SheetObjects& objects, int32_t template_id = kTemplateId);
  // On a program's own dialog.
  CSystemSettingsPage(const SheetObjects& objects, plat::ui::DialogTemplate dialog);
  ~CSystemSettingsPage() override;

  // Dialog 109: dialog 191's controls with the third message mode "音声"
  // (1041) beside "テキスト" and "テキスト＋音声".
  static plat::ui::DialogTemplate ModesTemplate();

  bool OnInitDialog() override;
  bool OnKillActive() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnHScroll(int32_t id, int32_t code, int32_t pos) override;

  // Controls from the fields (save false), or the check boxes into the
  // fields (save true); then the enabling rules.
  virtual void DoDataExchange(bool save);

  void OnText();
  void OnVoiceOnly();
  void OnTextVoice();
  void OnMusic();
  void OnEffects();
  void OnVoice();
  void OnVoiceTest();
  void OnEffectTest();

  uint8_t m_textShown;
  uint32_t m_textModeAllowed, m_voiceModeAllowed, m_textVoiceModeAllowed;
  uint32_t m_speedAdjustable;
  uint32_t m_effectTestEnabled, m_voiceTestEnabled;
  // 3 - the settings' text speed; only the slider changes it.
  int32_t m_speedPosition;
  int32_t m_musicVolume, m_effectVolume, m_voiceVolume;
  bool m_musicOn, m_effectsOn, m_voiceOn;
  uint8_t m_effectTestPlayed = 0;
  uint8_t m_voiceTestPlayed = 0;
  uint8_t m_radiosMoved = 0;

 protected:
  EngineSettings& settings();
  // The sound manager as the sound system has it now: none while a movie
  // has the device (the manager deleted), the new one after it is made
  // again; the page keeps no address of its own.
  ISoundManager* channels() const;
  CSoundManager* manager() const;
  void SetChannelState(int32_t ch, uint8_t state);
  // Effect channels 0..31: the looping ones paused, the others stopped, all free in the record.
  void SilenceEffects();
  // The looping effects that are silent (and not fading out) resume at `volume`.
  void ResumeLoopingEffects(int32_t volume);
  // The streamed music the script plays, loaded and started again on channel
  // 33 when it is silent.
  void RestartStreamedMusic(int32_t volume);
  // The speed slider (0-3) and the volume sliders given (0-256) set up and
  // placed at the page's values.
  void SetUpSliders(std::initializer_list<int32_t> volume_ids);
  // The effect controls enabled by the sound manager, the switch and the
  // test's permission (effects off without a sound manager).
  void ApplyEffectRules();
  // Whether a move of the effect slider gives effect channel `ch` (0..31)
  // the new volume: here every channel but one fading out, so a fade keeps
  // its course.
  virtual bool EffectFollowsSlider(ISoundManager& m, int32_t ch);

  SheetObjects objects_;

 private:
  // The fields from the settings and the effect test's sample.
  void Init();
  // Channel 32 stopped and released, free in the record.
  void StopVoice();
  void EnableVoiceControls(bool enable);
  // A mode with the voice (text shown or not): the voice's controls come on.
  void ChooseVoiceMode(uint8_t text_shown);

  bool destroyed_ = false;
};

}  // namespace engine
