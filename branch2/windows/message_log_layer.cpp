#include "branch2/windows/message_log_layer.h"

#include <cstring>

namespace branch2 {

CMessageLogLayer::CMessageLogLayer(IPanelSurfaces* surfaces) : CMessageFrameLayer(surfaces) {}

CMessageLogLayer::~CMessageLogLayer() = default;

void CMessageLogLayer::Append(std::string_view text, int32_t font_height, uint8_t italic, int32_t face,
                              uint8_t speaker, const char* voice_name) {
  CLogHandOff h;
  h.kind = CLogHandOff::kPiece;
  h.text.assign(text);
  h.fontHeight = font_height;
  h.italic = italic;
  h.face = face;
  h.speaker = speaker;
  if (voice_name) h.voiceName.assign(voice_name, strnlen(voice_name, kVoiceNameLength));
  m_handOffs.push_back(std::move(h));
}

void CMessageLogLayer::EndMessage() {
  CLogHandOff h;
  h.kind = CLogHandOff::kMessageEnd;
  m_handOffs.push_back(std::move(h));
}

void CMessageLogLayer::ClearLog() { m_handOffs.clear(); }

void CMessageLogLayer::SetLogArea(const plat::Rect& area, uint8_t set) {
  m_logArea = area;
  m_logAreaSet = set;
}

void CMessageLogLayer::SetDefaultLogArea(const plat::Rect& area) {
  if (!m_logAreaSet) m_logArea = area;
}

void CMessageLogLayer::SetLogSpacing(int32_t a, int32_t b) {
  m_logSpacingA = a;
  m_logSpacingB = b;
}

}  // namespace branch2
