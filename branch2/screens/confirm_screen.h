// MASTOV's confirmation screen (screen 3): a yes/no question drawn from
// images over whatever is on the canvas, or, in mode 3, a notice without
// buttons that answers yes by itself after two seconds. The picture set is
// the row of the screen's mode (0-4), set by the caller right before it
// opens; the caller's routine is called once, when the screen finishes.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "branch2/windows/panel.h"
#include "engine/engine_objects.h"

namespace plat {
class PeriodicTimer;
}

namespace branch2 {

// The private message the notice's timer posts to the main window; its
// wparam is the notice's token.
constexpr uint32_t kMsgNoticeExpired = 0x521;

class CConfirmScreen : public CPanel {
 public:
  enum Mode : int32_t { kModeQuit = 1, kModeTitle = 2, kModeNotice = 3, kModeQuickLoad = 4, kModes = 5 };
  static constexpr uint32_t kNoticeMs = 2000;
  static constexpr uint32_t kQuitPauseMs = 300;
  static constexpr size_t kTextLimit = 255;

  explicit CConfirmScreen(IPanelSurfaces* surfaces);
  ~CConfirmScreen() override;

  // Opens with the images of the current mode: false (the surfaces let go)
  // when the mode has no row or an image or surface cannot be made. The
  // text is kept when shorter than 255 bytes.
  virtual bool OpenQuestion(const char* text, engine::ConfirmCallback callback, uintptr_t argument);
  // The notice's time is up (on the main thread): yes, when `token` is the
  // notice still open.
  void OnNoticeExpired(uintptr_t token);

  bool OnOpening() override;
  void OnFinish() override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEnterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;
  void ReleaseSurfaces() override;

  std::string m_text;
  std::array<CPanelButtonRecord, 2> m_buttons{};
  engine::ConfirmCallback m_callback = nullptr;
  uintptr_t m_argument = 0;
  int32_t m_answer = 0;
  // The notice now open (0: none); each notice has a token of its own.
  uintptr_t m_noticeToken = 0;

 private:
  bool IsNotice() const { return m_mode == kModeNotice; }
  bool OpenImages();
  bool BuildPicture();
  void DrawState(int32_t item, int32_t state, int32_t sound);
  void StopTimer();

  std::unique_ptr<plat::PeriodicTimer> m_timer;
  uintptr_t m_lastToken = 0;
};

}  // namespace branch2
