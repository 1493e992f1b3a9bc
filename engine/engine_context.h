// The one context of a running engine: the platform, the keyboard state, the
// random generator and the program's profile, and the services through which
// the shared code reaches the program's main window. Tests make and drop
// their own; Current() is the innermost one alive.
#pragma once
#include <cstdint>

#include "engine/app_state.h"
#include "engine/engine_settings.h"
#include "engine/program_profile.h"
#include "engine/random.h"
#include "engine/window_services.h"

namespace plat {
class Platform;
}

namespace engine {

class CKeyboardState;
class IHostWindow;

class EngineContext {
 public:
  EngineContext(plat::Platform* platform, ProgramProfile profile);
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  static EngineContext* Current();

  plat::Platform* platform = nullptr;
  ProgramProfile profile;
  CKeyboardState* keyboard = nullptr;  // owned by the application
  IHostWindow* host = nullptr;         // the main window, while it exists
  WindowServices windows;              // what the panels reach (engine/window_services.h)
  RuntimeRandom random;
  EngineSettings settings;
  AppState app;
  uint32_t language = 0;               // 0 Japanese, 1 English, 2 Korean, 3 traditional Chinese
  uint32_t fixed_pitch_metrics = 0;

 private:
  EngineContext* previous_ = nullptr;
};

// The process-wide forms the engine code uses.
inline EngineContext& Ctx() { return *EngineContext::Current(); }
uint32_t SetFixedPitchMetrics(uint32_t value);
inline EngineSettings& Settings() { return Ctx().settings; }
inline AppState& App() { return Ctx().app; }
inline const FontRecord* CurrentFontSlot() { return Ctx().app.FontSlot(Ctx().language); }

}  // namespace engine
