// What the application object carries for the whole program: names and
// folders set at start-up, the title, the font records by language, the idle
// clock and the switches the rest of the engine reads.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/engine_settings.h"
#include "engine/text_helpers.h"

namespace engine {

struct FontRecord {
  char face[30] = {};
  char face2[30] = {};
  uint32_t charset = 0;
};

// Index of the archive base names.
enum ArchiveKind : int {
  kArchiveScenario = 0,  // "ISF"
  kArchiveImage,         // "GGD"
  kArchiveMidi,          // "MIDI"
  kArchiveMusic,         // "WMSC"
  kArchiveEffect,        // "SE"
  kArchiveVoice,         // "VOICE"
  kArchiveData,          // "DATA"
  kArchiveKinds
};

struct AppState {
  AppState();

  // The game folder: data, setup file and save file live here.
  std::filesystem::path m_programFolder;
  CStringBuffer m_registryKeyPath;
  std::string m_startScenarioName;
  std::string m_helpFileName;
  std::string m_iconFileName;
  // Four data folders, each relative to the program folder (".\").
  std::array<std::string, 4> m_dataFolders;
  std::array<std::string, kArchiveKinds> m_archiveNames;
  int32_t m_windowX = 0;
  int32_t m_windowY = 0;
  uint8_t m_displayCaps = 0;
  std::string m_titleText;
  std::string m_rorodoZadaz;
  uint8_t m_textLogEnabled = 1;
  // The first line of each text becomes the save title too.
  uint8_t m_lineToSaveTitle = 0;
  // English text measured as half the font size a character.
  uint8_t m_fixedPitchMetrics = 0;
  uint32_t m_pausedTime = 0;
  uint32_t m_idleClock = 0;
  std::array<FontRecord, 4> m_fontRecords;
  int32_t m_voiceTestCount = 1;
  // The game has voice data (the second branch clears it at start-up when
  // there is none).
  uint8_t m_voiceAvailable = 1;

  // The clock of the message windows, screens and panels: stands still while
  // the program is inactive.
  uint32_t GameClock() const { return m_idleClock - m_pausedTime; }

  // The font record of a language (0..3), null otherwise.
  const FontRecord* FontSlot(uint32_t n) const { return n < 4 ? &m_fontRecords[n] : nullptr; }
  void InitFontSlot(uint32_t n);
};

}  // namespace engine
