// The program's one window and the owner of the engine objects. This first
// form opens the window, records input in the keyboard state, follows the
// activation and runs the idle loop's ticks over whatever engine objects
// exist.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/host_window.h"
#include "engine/idle_services.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace engine {

class CEngineApp;
class EngineContext;

class CMainWnd : public IHostWindow {
 public:
  explicit CMainWnd(CEngineApp& app);
  ~CMainWnd() override;
  CMainWnd(const CMainWnd&) = delete;
  CMainWnd& operator=(const CMainWnd&) = delete;

  // 1 on success, 0 when the window could not be created.
  virtual int32_t Create();
  // The window-creation handler: builds the engine objects. False fails the creation.
  virtual bool OnCreate();
  // The destruction handler runs, the window goes away and the message loop is told to end.
  void DestroyWindow();
  // The player confirmed the quit: the window goes.
  virtual void QuitConfirmed();
  bool HasWindow() const;
  bool IsShownNotMinimized() const;

  virtual void HandleMessage(const plat::Message& m);

  // Idle ticks.
  virtual void FrameTick(uint32_t now);
  virtual bool StepAnimation(uint32_t now);
  virtual void SlowTick(uint32_t now);
  bool CheckVoiceEnd();
  void UpdateWaitCursor();
  void FinishScriptInstruction();
  bool IsActive() const { return m_active != 0; }

  // IHostWindow
  int32_t ShowMessage(std::string_view text, uint32_t flags) override;
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override;
  void RepaintRect(const plat::Rect& area) override;
  bool IsModal() const override { return m_modal != 0; }

  // The engine objects the idle loop drives (null while they do not exist).
  IScriptIdle* script() { return script_; }
  ILayerIdle* layers() { return layers_; }
  ISoundIdle* sound() { return sound_; }
  IScreenIdle* screens() { return screens_; }
  IMidiIdle* midi() { return midi_; }
  ICursorIdle* cursors() { return cursors_; }
  void SetIdleObjects(IScriptIdle* s, ILayerIdle* l, ISoundIdle* snd, IScreenIdle* scr, IMidiIdle* m,
                      ICursorIdle* c) {
    script_ = s;
    layers_ = l;
    sound_ = snd;
    screens_ = scr;
    midi_ = m;
    cursors_ = c;
  }

  uint8_t m_created = 0;
  uint8_t m_destroying = 0;
  uint8_t m_displayMode = 255;
  std::array<uint8_t, 3> m_buttonDown{};
  uint8_t m_quitting = 0;
  uint8_t m_modal = 0;
  uint8_t m_rightButtonActive = 0;
  uint8_t m_fadeThreadRunning = 0;
  uint8_t m_savedRightButton = 0;
  uint8_t m_musicStopPending = 0;
  uint8_t m_active = 1;
  uint8_t m_screenCursorDone = 1;
  uint8_t m_activationPending = 1;
  uint8_t m_windowActive = 0;

 protected:
  CEngineApp& app_;
  EngineContext& ctx_;
  // The picture shown until the layer manager composes the screen.
  std::vector<uint32_t> m_screen;

 private:
  IScriptIdle* script_ = nullptr;
  ILayerIdle* layers_ = nullptr;
  ISoundIdle* sound_ = nullptr;
  IScreenIdle* screens_ = nullptr;
  IMidiIdle* midi_ = nullptr;
  ICursorIdle* cursors_ = nullptr;
};

}  // namespace engine
