// SORBE's settings sheet from the main frame (command 32775 and op 230):
// KOLVEN's sheet and runner with SORBE's system page first, run modally
// over the disabled child windows. The page gives the text popups their
// typing delay through the frame's child windows.
#include <memory>

#include "app/system_sheets.h"
#include "games/sorbe/app/main_window.h"
#include "games/sorbe/screens/system_settings_page.h"

namespace sorbe {

namespace {

// Every text popup 0-4, shown or not, types with the new speed.
class FramePopupSpeeds final : public ITextPopupSpeeds {
 public:
  explicit FramePopupSpeeds(const CMainWnd& w) : w_(w) {}
  void SetTypingDelay(uint8_t text_speed) override {
    for (int32_t i = 0; i < CMainWnd::kItemWindow; ++i)
      if (IChildWindow* c = w_.child(i)) c->SetTypingDelay(text_speed);
  }

 private:
  const CMainWnd& w_;
};

}  // namespace

std::unique_ptr<engine::CSystemSettingsPage> CMainWnd::MakeSettingsPage(const engine::SheetObjects& base) {
  if (!m_popupSpeeds) m_popupSpeeds = std::make_unique<FramePopupSpeeds>(*this);
  SettingsPageObjects o;
  o.base = base;
  o.cd = cdAudio();
  o.popups = m_popupSpeeds.get();
  return std::make_unique<CSystemSettingsPage>(o);
}

int32_t CMainWnd::ShowSettingsSheet() {
  // A sheet lives for one run only: the one before is gone already.
  engine::CSystemSheets sheets(*this);
  sheets.SetSystemPageMaker([this](const engine::SheetObjects& base) { return MakeSettingsPage(base); });
  EnableChildWindows(false);
  const int32_t result = RunAsSheet(true, [&] { return sheets.RunSettingsSheet(0); });
  EnableChildWindows(true);
  return result;
}

}  // namespace sorbe
