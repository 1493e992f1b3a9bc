// The engine objects the two property sheets of the main window work on,
// taken from the main window when a sheet is made. Any may be null: a sheet
// then does without (no script: nothing to save or load; no sound manager:
// the sound controls are disabled).
#pragma once

namespace plat {
class Font;
}
namespace plat::ui {
class UiHost;
}

namespace engine {

class EngineContext;
class IHostWindow;
class ILayerManager;
class IMidiPlayer;
class IMixerVolume;
class IScriptContext;
class IScriptHost;
class ISaveFile;
class ISoundManager;
class ISoundSystem;
class ScriptCore;

struct SheetObjects {
  EngineContext* ctx = nullptr;
  ScriptCore* script = nullptr;           // the save information, the slots, the music record
  IScriptContext* script_context = nullptr;  // the scenario's option pages
  ISaveFile* save = nullptr;
  ISoundSystem* sound_system = nullptr;   // loads the test samples
  ISoundManager* sound = nullptr;         // the channels
  IMidiPlayer* midi = nullptr;
  IMixerVolume* mixer = nullptr;
  IScriptHost* host = nullptr;            // the sound-file lookups
  ILayerManager* layers = nullptr;        // the message windows' text speed
  IHostWindow* window = nullptr;          // runs the sheets modally
};

// The font of the sheets' pages: 14 pixels high, normal weight, the second
// face and the character set of the language's font record; null when there
// is none.
plat::Font* SheetPageFont(const SheetObjects& objects, plat::ui::UiHost& host);

}  // namespace engine
