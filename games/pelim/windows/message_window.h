// PELIM's message window: DORVA's (TRENK2's chain with DORVA's leave-mode
// and click items) with PELIM's differences. A text sent to a
// closed window is dropped and the script's wait ends at once. The update
// runs the typing step only; a click wait waits in it for the click byte
// the release sets. The release takes effect only with the capture held
// and the point on the 640 x 480 screen (anywhere while the main window
// holds a full-screen capture). A choice is answered only by a
// release on the very choice the press was on. The backslash rule is the
// program profile's (PELIM's has no escape).
#pragma once
#include <cstdint>
#include <memory>

#include "games/dorva/windows/message_window.h"

namespace pelim {

class CMessageWindow : public dorva::CMessageWindow {
 public:
  CMessageWindow() = default;
  ~CMessageWindow() override = default;

  void BeginRun(const uint8_t* stream, int32_t length) override;
  bool Update() override;
  // Its update's work: the typing, and a click byte waiting for it (a skip
  // does not pass its click wait).
  uint32_t IdleDue() const override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  bool OnChoiceButtonUp(int32_t x, int32_t y) override;

  // Set by a release on an open, shown window; the next update takes it.
  uint8_t m_clickByte = 0;
  // The choice under the press in the choice's pick step, -1 none.
  int32_t m_pressedChoice = -1;

 private:
  void ReleaseCapture();
  // The choice under the screen point, -1 none.
  int32_t ChoiceAt(int32_t x, int32_t y) const;
};

// PELIM's window set: TRENK2's eight of PELIM's window; op 218's value goes
// to window 0 alone.
class CMessageWindowSet : public dorva::CMessageWindowSet {
 public:
  void SetLogSpeakerDefault(uint8_t speaker) override;

 protected:
  std::unique_ptr<trenk2::CMessageWindow> MakeWindow() override { return std::make_unique<CMessageWindow>(); }
};

// What PELIM's factory gives TRENK2's layer manager: the maker of PELIM's set.
engine::CLayerManager::WindowSetMaker WindowSetMaker();

}  // namespace pelim
