// The objects around the script that it tells or asks. The main window
// gives them once it has made them; any may be missing (null), and the
// script then does without.
#pragma once

namespace engine {

class IClickAreaService;
class ICursorIdle;
class ILayerService;
class IMessageWindowService;
class IMoviePlayer;
class ISaveFile;
class IScenarioNotice;
class IScriptHost;
class ISoundIdle;

struct ScriptLinks {
  ISoundIdle* sound = nullptr;               // the channels: playing, stopped
  ICursorIdle* cursors = nullptr;            // the default and override cursors
  IScenarioNotice* windows = nullptr;        // told of each loaded scenario
  IScriptHost* host = nullptr;               // the main window
  IMessageWindowService* messages = nullptr; // the message windows
  ILayerService* layers = nullptr;             // the scroll view and the frame animation
  IMoviePlayer* movie = nullptr;
  ISaveFile* save = nullptr;                 // the save file's header
  IClickAreaService* areas = nullptr;        // click areas, choice layout, cursor commands
};

}  // namespace engine
