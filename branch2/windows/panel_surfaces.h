// What the second branch's panels ask of the objects that own the surfaces
// they bind: the layer manager's layers and message-window surface, its
// screen capture, the screen manager's captured screen and thumbnail strip,
// and the image loader. CLayerPanelSurfaces gives it over the layer manager
// and the screen manager adds its own part; tests give a fake.
// Every surface is looked up at each use, so a slot never outlives what it
// shows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/media/alpha_surface.h"

namespace plat {
class Font;
}

namespace branch2 {

class IPanelSurfaces {
 public:
  virtual ~IPanelSurfaces() = default;
  // Layer n (0-7), null when absent.
  virtual CAlphaSurface* LayerSurface(int32_t n) = 0;
  // The surface message windows are drawn into, null when absent.
  virtual CAlphaSurface* MessageWindowSurface() = 0;
  // The screen manager's copy of the screen (the visible canvas while a
  // screen is open) and its thumbnail strip; null when absent.
  virtual CAlphaSurface* CapturedScreen() = 0;
  virtual CAlphaSurface* ThumbnailStrip() = 0;
  // A new copy of the game screen with the message windows, or null.
  virtual std::unique_ptr<CAlphaSurface> CaptureScreen() = 0;
  // An image by name through the image loader, quietly (null when it
  // cannot be loaded); an 8-bit image with its indices as they are.
  virtual std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) = 0;
  virtual std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name) = 0;
  // 0 no message window shown, 1 shown, 2 shown but hidden.
  virtual int32_t MessageWindowState() { return 0; }
  // The panels' text font of `height` pixels, null when there is none.
  virtual plat::Font* TextFont(int32_t height, bool bold) { return nullptr; }
  // The save header's effect speed (percent), -1 when it cannot be read here.
  virtual int32_t EffectSpeed() { return -1; }
  // The message log holds history (the backlog has something to show).
  virtual bool HasLogHistory() { return false; }
  // The timed part fade onto `shown` (the surface the window shows): see
  // CLayerManager::FadePart. False when there is no such fade here or its
  // work memory cannot be had; HasPartFade tells the two apart.
  virtual bool HasPartFade() { return false; }
  virtual bool FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t dest_x, int32_t dest_y, int32_t duration, bool no_skip) {
    return false;
  }
  // The message log as the backlog reads it (nothing by default): laid out
  // anew, its page count, a page's voice name and speaker index, and a
  // page drawn at (x, y) of `target` in `colour` with its name's second
  // colour `shadow` (colour references).
  virtual void RelayoutLog() {}
  virtual int32_t LogPageCount() { return 0; }
  virtual bool LogPageVoice(int32_t page, std::string& out) { return false; }
  virtual int32_t LogPageSpeaker(int32_t page) { return 0; }
  virtual bool DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface& target, uint32_t colour,
                           uint32_t shadow) {
    return false;
  }
};

}  // namespace branch2
