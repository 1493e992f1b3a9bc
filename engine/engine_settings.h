// The one block of user settings, read from the setup file at start-up,
// changed by the settings pages, the options screen and the script, and
// (nine of its values) written back at exit.
#pragma once
#include <cstdint>

namespace engine {

struct EngineSettings {
  uint8_t m_mmxAvailable = 0;
  uint8_t m_fullScreen = 0;
  uint8_t m_voiceVolume = 0;
  uint8_t m_musicVolume = 0;
  uint8_t m_effectVolume = 0;
  uint8_t m_voiceMasterPercent = 100;
  uint8_t m_musicMasterPercent = 100;
  uint8_t m_effectMasterPercent = 100;
  uint8_t m_messageModeScheme = 0;
  uint8_t m_bgmType = 1;
  uint32_t m_musicOn = 0;
  uint32_t m_effectsOn = 0;
  uint32_t m_voiceOn = 0;
  uint32_t m_textModeAllowed = 0;
  uint32_t m_voiceModeAllowed = 0;
  uint32_t m_textVoiceModeAllowed = 0;
  uint32_t m_speedAdjustable = 0;
  uint32_t m_voiceTestEnabled = 0;
  uint32_t m_effectTestEnabled = 0;
  uint32_t m_textShown = 0;
  uint32_t m_voiceControlsEnabled = 0;
  uint32_t m_effectControlsEnabled = 0;
  uint32_t m_musicControlsEnabled = 0;
  uint32_t m_spareSwitch = 0;
  uint32_t m_clickCancelsSkip = 0;
  uint8_t m_scriptedLoadSave = 0;
  uint8_t m_rightClickEnabled = 1;
  uint8_t m_frameImageVariant = 0;
  uint8_t m_messageSpeed = 0;
};

}  // namespace engine
