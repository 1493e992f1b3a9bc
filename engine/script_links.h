// The objects around the script that it tells or asks. The main window
// gives them once it has made them; any may be missing (null), and the
// script then does without.
#pragma once

namespace engine {

class IClickAreaService;
class ICursorIdle;
class ILayerManager;
class IMidiPlayer;
class IMixerVolume;
class ISoundSystem;
class IMessageWindowService;
class IMoviePlayer;
class ISaveFile;
class IPopupMenu;
class IScenarioNotice;
class IScreenManager;
class IScriptGraphics;
class IScriptHost;
class IScriptPopups;
class ISoundIdle;
class ISoundManager;

struct ScriptLinks {
  ISoundIdle* sound = nullptr;               // the channels: playing, stopped
  ICursorIdle* cursors = nullptr;            // the default and override cursors
  IScenarioNotice* windows = nullptr;        // told of each loaded scenario
  IScriptHost* host = nullptr;               // the main window
  IMessageWindowService* messages = nullptr; // the message windows
  ILayerManager* layers = nullptr;           // the scroll view, the frame animation, thumbnails
  IMoviePlayer* movie = nullptr;
  ISaveFile* save = nullptr;                 // the save file's header
  IScriptGraphics* graphics = nullptr;       // the screen: layers, text, transitions
  ISoundManager* sound_manager = nullptr;    // the channels as the music commands start and fade them
  ISoundSystem* soundSystem = nullptr;       // the loads, and the manager behind it
  IMidiPlayer* midi = nullptr;
  IMixerVolume* mixer = nullptr;
  IScriptPopups* popups = nullptr;           // the text popups and the item popup
  IClickAreaService* areas = nullptr;        // click areas, choice layout, cursor commands
  IPopupMenu* popup_menu = nullptr;          // the scenario's menu items, the menu shown again
  IScreenManager* screens = nullptr;         // the confirmation, save, load and options screens
};

}  // namespace engine
