// SORBE's system settings page, the first page of its settings sheet: the
// text speed, the sound effects (with their Test button) and the music,
// each switched on and off with a volume slider; no voice and no message
// mode. The shared page's check and test handlers do the switching; this
// page has its own dialog, exchange, scrolling, OK and Cancel. The volume
// sliders act at once; OK stores the settings, Cancel restores what was in
// force.
#pragma once
#include <cstdint>

#include "platform/ui/dialog_template.h"
#include "screens/sheet_objects.h"
#include "screens/system_settings_page.h"

namespace engine {
class CCdAudioPlayer;
}

namespace sorbe {

// The text popups' typing delay, set from the settings' text speed (0-3).
class ITextPopupSpeeds {
 public:
  virtual ~ITextPopupSpeeds() = default;
  // Every text popup that exists takes the delay of `text_speed`.
  virtual void SetTypingDelay(uint8_t text_speed) = 0;
};

struct SettingsPageObjects {
  engine::SheetObjects base;
  engine::CCdAudioPlayer* cd = nullptr;  // the compact-disc music (kind 4)
  ITextPopupSpeeds* popups = nullptr;
};

class CSystemSettingsPage final : public engine::CSystemSettingsPage {
 public:
  enum : int32_t { kTemplateId = 108 };
  // The mixer's synthesizer line and its compact-disc line.
  static constexpr int32_t kMidiLine = 1, kCdLine = 2;

  explicit CSystemSettingsPage(const SettingsPageObjects& objects);

  // Dialog 108.
  static plat::ui::DialogTemplate Template();

  void DoDataExchange(bool save) override;
  bool OnInitDialog() override;
  // 1038, 1035 and 1046 go to the shared handlers; the larger dialog's
  // 1041, 1043, 1047 and 1034 to none.
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnHScroll(int32_t id, int32_t code, int32_t pos) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The script's music kind (0 without a script).
  uint8_t MusicKind() const;
  // The music volume on the synthesizer line, channel 33 and the CD line.
  void ApplyMusicVolume(uint8_t volume);
  // The effect volume on channels 0-31 that are not fading out and on 34.
  void ApplyEffectVolume(uint8_t volume);

  engine::CCdAudioPlayer* cd_;
  ITextPopupSpeeds* popups_;
};

}  // namespace sorbe
