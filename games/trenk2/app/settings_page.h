// TRENK2's system settings page, the first page of its settings sheet
// "プロパティ": the shared page on the larger dialog 109 (three message modes,
// the speed, the voice, the effects and the music). Construction, exchange,
// the checks and the tests are the shared page's; TRENK2 adds the CD as a
// third music kind: OK starts the music again by its kind or stops all
// three players, the music slider also drives the CD line, and Cancel puts
// the CD line back with the others. The effect slider sets only the effect
// channels that are silent.
#pragma once
#include <cstdint>
#include <functional>

#include "screens/sheet_objects.h"
#include "screens/system_property_sheet.h"
#include "screens/system_settings_page.h"

namespace engine {
class CCdAudioPlayer;
}

namespace trenk2 {

class CSystemSettingsPage final : public engine::CSystemSettingsPage {
 public:
  // The mixer's synthesizer line and its compact-disc line.
  static constexpr int32_t kMidiLine = 1, kCdLine = 2;

  CSystemSettingsPage(const engine::SheetObjects& objects, engine::CCdAudioPlayer* cd);

  void OnHScroll(int32_t id, int32_t code, int32_t pos) override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  // The effect slider leaves a playing effect at its own volume; the
  // silent channels (stopped, paused or only loaded) take the new one.
  bool EffectFollowsSlider(engine::ISoundManager& m, int32_t ch) override;

 private:
  uint8_t MusicKind() const;
  // The music volume on the synthesizer line, channel 33 and the CD line.
  void ApplyMusicVolume(uint8_t volume);

  engine::CCdAudioPlayer* cd_;
};

// The page maker of the shared settings sheet for TRENK2's system page; `cd`
// gives the window's CD player when the sheet opens.
engine::CVNQPropertySheetSystem::SystemPageMaker MakeSystemPageMaker(std::function<engine::CCdAudioPlayer*()> cd);

}  // namespace trenk2
