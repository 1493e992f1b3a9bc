#include "branch2/windows/message_window.h"

namespace branch2 {

std::unique_ptr<IMessageWindowLinks> MakeEngineMessageWindowLinks(CScriptContext*) { return nullptr; }

CMessageWindow::CMessageWindow(IPanelSurfaces* surfaces) : CMessageLogLayer(surfaces) {}
CMessageWindow::~CMessageWindow() = default;
void CMessageWindow::SetScript(CScriptContext* script) {
  m_ownLinks = MakeEngineMessageWindowLinks(script);
  m_links = m_ownLinks.get();
}
bool CMessageWindow::LoadFrameImages(const char*, const char*, const char*, const char*, const char*) { return false; }
bool CMessageWindow::OpenWindow() { return true; }
void CMessageWindow::OpenWithSlide(int32_t) {}
void CMessageWindow::CloseWithSlide(int32_t) {}
void CMessageWindow::Close() {}
void CMessageWindow::EndChoice() {}
int32_t CMessageWindow::ShowText(const uint8_t*, int32_t) { return 0; }
void CMessageWindow::Update() {}
void CMessageWindow::SetTextArea(int32_t, int32_t, int32_t, int32_t) {}
void CMessageWindow::AddSpeakerWord(int32_t, const char*) {}
void CMessageWindow::CancelWait() {}
void CMessageWindow::StartSlide(int32_t) {}
void CMessageWindow::OnLButtonDown(uint32_t, int32_t, int32_t) {}
void CMessageWindow::OnLButtonUp(uint32_t, int32_t, int32_t) {}
void CMessageWindow::OnMouseMove(uint32_t, int32_t, int32_t) {}
int32_t CMessageWindow::IsActive() const { return 0; }
void CMessageWindow::DrawOnto(CAlphaSurface&, plat::Point, const plat::Rect&) const {}

}  // namespace branch2
