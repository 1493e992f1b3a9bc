// The third layer of the second branch's message window, where the window
// hands what it has shown to the backlog. Until the backlog's ring is
// built here, this layer records each hand-off as it arrives (the pieces of
// text with their font height, italic flag, face, speaker and voice name,
// the line breaks as a piece "\n", and the message ends), so what the
// window hands on can be read; the backlog's questions answer "nothing
// recorded", and the log area and spacing of the script are only kept.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "branch2/windows/message_frame_layer.h"

namespace branch2 {

// One hand-off to the log.
struct CLogHandOff {
  enum Kind : uint8_t { kPiece, kMessageEnd };
  Kind kind = kPiece;
  std::string text;  // "\n" for a line break
  int32_t fontHeight = 0;
  uint8_t italic = 0;
  int32_t face = 0;
  uint8_t speaker = 0;
  std::string voiceName;  // at most 13 characters
};

// What the backlog screen reads of a page's first entry.
struct CLogPageEntry {
  int32_t face = 0;
  uint8_t speaker = 0;
  std::string text;
  std::string voiceName;
};

class CMessageLogLayer : public CMessageFrameLayer {
 public:
  static constexpr size_t kVoiceNameLength = 13;
  // A line break as the window hands it on.
  static constexpr const char* kLineBreak = "\n";

  explicit CMessageLogLayer(IPanelSurfaces* surfaces = nullptr);
  ~CMessageLogLayer() override;

  // A piece of shown text (or kLineBreak) with what it was shown in; the
  // voice name is kept to 13 characters (null: none).
  void Append(std::string_view text, int32_t font_height, uint8_t italic, int32_t face, uint8_t speaker,
              const char* voice_name);
  // The message ends: the next piece starts a new one.
  void EndMessage();

  // --- The backlog's questions (nothing is recorded for pages yet) -----------------
  bool HasLogHistory() const { return false; }
  // Op 160: everything recorded goes.
  void ClearLog();
  void Relayout() {}
  int32_t GetPageCount() const { return 0; }
  bool GetPageVoiceName(int32_t page, std::string& out) const { return false; }
  bool GetPageEntry(int32_t page, CLogPageEntry& out) const { return false; }
  bool DrawPage(int32_t page, int32_t x, int32_t y, CAlphaSurface* target) { return false; }

  // Op 174: the log area and its set flag; the frame images fill the area
  // with their defaults only while the flag is off.
  void SetLogArea(const plat::Rect& area, uint8_t set);
  void SetDefaultLogArea(const plat::Rect& area);
  // Op 166: two spacing values, only kept.
  void SetLogSpacing(int32_t a, int32_t b);

  const std::vector<CLogHandOff>& HandOffs() const { return m_handOffs; }
  const plat::Rect& LogArea() const { return m_logArea; }
  bool LogAreaSet() const { return m_logAreaSet != 0; }
  int32_t LogSpacingA() const { return m_logSpacingA; }
  int32_t LogSpacingB() const { return m_logSpacingB; }

 protected:
  std::vector<CLogHandOff> m_handOffs;
  plat::Rect m_logArea;
  uint8_t m_logAreaSet = 0;
  int32_t m_logSpacingA = 0;
  int32_t m_logSpacingB = 0;
};

}  // namespace branch2
