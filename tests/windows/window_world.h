// The world around the panels in a test: a headless platform and engine
// context, an image archive over a folder of fixture images, and recording
// stand-ins for the main window, the layer manager, the screen manager, the
// sound objects and the script with the save file. Repaints copy the
// composed screen (the screen manager's copy, with message windows drawn
// over it) into the headless window's frame, so tests read what the player
// would see.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/window_services.h"
#include "fixtures/archive_writer.h"
#include "fixtures/headless_engine.h"
#include "fixtures/image_writer.h"
#include "fixtures/temp_folder.h"
#include "graphics/archive_set_on.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/headless/headless_platform.h"
#include "windows/cursor_set.h"

namespace engine::testing {

// A 32-bit surface filled with one colour (mask mode), or null.
inline std::unique_ptr<CSurface> FlatSurface(int32_t w, int32_t h, uint32_t rgb) {
  // The casts keep the low byte of each shift, so 0x123456 fills with 0x12, 0x34 and 0x56, and
  // bits above the 24 of the colour are ignored.
  auto s = std::make_unique<CSurface>();
  if (!s->Create(w, h, 0)) return nullptr;
  s->Fill(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  return s;
}

// Masks off the top byte, so a test compares plain 0xRRGGBB values. The coordinates are not
// checked here and the surface must have 32-bit pixels.
inline uint32_t Rgb(const CSurface& s, int32_t x, int32_t y) {
  return *reinterpret_cast<const uint32_t*>(s.ColorPlane().At32(x, y)) & 0xFFFFFFu;
}

// One shape serves all four kinds of event. Equality compares every field, so an expected event
// must leave the fields its kind does not use at "" and 0, as in {"play", 3, "", 0}.
struct SoundEvent {
  std::string what;  // "load", "volume", "play", "release"
  int32_t channel = 0;
  std::string name;
  int32_t value = 0;
  bool operator==(const SoundEvent&) const = default;
};

// Stands behind all the services a panel reaches through the engine context. Tests steer the
// answers by setting the public fields, let a panel act, then read the recording vectors or the
// pixels from Frame(). Drawing meets in RepaintRect, which composes the back buffer and the
// message windows into the headless window.
class WindowWorld : public IHostWindow,
                    public IPanelHost,
                    public IPanelLayers,
                    public IPanelScreens,
                    public IPanelSound,
                    public IPanelGame {
  // First made, last gone: everything below lives inside this engine.
  fixtures::HeadlessEngine engine_;
  // Must stay above images, whose initialiser reads folder_.path(): members are built in
  // declaration order.
  fixtures::TempFolder folder_{"vn_windows"};

 public:
  WindowWorld() {
    platform()->window().Create("test", false, plat::Point{});
    back_buffer = FlatSurface(640, 480, 0x000000);
    // Grey levels from 0x101010 for layer 0 to 0x808080 for layer 7, so a copied pixel tells the
    // layers apart.
    for (int i = 0; i < 8; ++i) layers[static_cast<size_t>(i)] = FlatSurface(640, 480, 0x101010u * (i + 1));
    thumbnails = FlatSurface(96, 3600, 0x202020);
    cursors = std::make_unique<CCursorSet>(platform()->window(), nullptr);
    EngineContext& c = ctx();
    c.host = this;
    c.windows = WindowServices{this, this, this, this, this};
    // The two volumes differ, so a recorded "volume" event shows which setting it came from.
    c.settings.m_effectVolume = 200;
    c.settings.m_voiceVolume = 150;
  }
  // Runs before any member is destroyed, so the context is still there to be cleared, and it holds
  // no pointers to this object while the members go.
  ~WindowWorld() override {
    ctx().windows = WindowServices{};
    ctx().host = nullptr;
  }
  // The context points at this very object, so a copy would not be the one the panels talk to.
  WindowWorld(const WindowWorld&) = delete;
  WindowWorld& operator=(const WindowWorld&) = delete;

  plat::HeadlessPlatform* platform() { return engine_.platform(); }
  EngineContext& ctx() { return *engine_.context(); }
  std::vector<std::string> Boxes() const { return engine_.Boxes(); }
  // The pixel the player sees (0xRRGGBB).
  uint32_t Frame(int32_t x, int32_t y) { return platform()->window().Frame()[static_cast<size_t>(y) * 640 + x]; }
  // Writes the fixture images into the image archive's folder.
  void AddImages(const std::vector<fixtures::ArchiveItem>& items) {
    // A failed ASSERT_TRUE returns from this function before the archive is opened, but the
    // calling test carries on.
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / "GGD", items));
    images.Open(".\\", "GGD", "GGD");
  }
  // Clears the frame and the repaint record.
  void ClearFrame(uint32_t rgb = 0x123456) {
    // A pixel that still has this colour after a panel has acted was not repainted, provided the
    // panel does not draw that colour itself.
    std::vector<uint32_t> pixels(640 * 480, rgb);
    platform()->window().Present(pixels.data(), 640, plat::kScreenRect);
    // Only the repaints are dropped; commands, fades, styles and sounds stay recorded.
    repaints.clear();
  }
  // Hands over the events and leaves the list empty, so each call returns just what happened since
  // the last one.
  std::vector<SoundEvent> TakeSound() { return std::exchange(sound_events, {}); }

  // IHostWindow
  int32_t ShowMessage(std::string_view text, uint32_t flags) override {
    return platform()->ShowMessageBox(text, "test", flags);
  }
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override {
    return platform()->ShowMessageBox(text, caption, flags);
  }
  void RepaintRect(const plat::Rect& area) override {
    if (area.Empty()) return;
    // Recorded before clipping, so a request reaching to x = 700 is seen as asked for, although
    // drawing stops at the screen's edge. Empty requests leave no record.
    repaints.push_back(area);
    const plat::Rect r = area.Intersect(plat::kScreenRect);
    if (!work_.HasColorBitmap()) {
      ASSERT_TRUE(work_.Create(640, 480, 0));
    }
    // The fresh copy wipes what compose drew here last time, so a message window that has closed
    // leaves no trace. Compose draws on work_, never on the back buffer.
    work_.Blit(plat::Point{r.left, r.top}, *back_buffer, r);
    if (compose) compose(work_, r);
    // A buffer for the whole frame, indexed in screen coordinates: (10, 2) is at 2 * 640 + 10 =
    // 1290. Pixels outside r stay 0, which is why Present is given r.
    std::vector<uint32_t> pixels(640 * 480);
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) pixels[static_cast<size_t>(y) * 640 + x] = Rgb(work_, x, y);
    platform()->window().Present(pixels.data(), 640, r);
  }
  bool IsModal() const override { return false; }

  // IPanelHost
  bool IsButtonHeld(int32_t b) override { return buttons[static_cast<size_t>(b)]; }
  bool GetInputActive() override { return input_active; }
  void SetInputActive(bool a) override { input_active = a; }
  bool IsSaveEnabled() override { return save_enabled; }
  bool IsLoadEnabled() override { return load_enabled; }
  void SendCommand(uint32_t c) override { commands.push_back(c); }
  CCursorSet* Cursors() override { return cursors.get(); }
  IImageArchive* Images() override { return &images; }
  IMixerVolume* Mixer() override { return nullptr; }

  // IPanelLayers
  CSurface* Layer(int32_t n) const override {
    return n >= 0 && n < 8 ? layers[static_cast<size_t>(n)].get() : nullptr;
  }
  CSurface* GetMessageWindowFrameImage(int32_t i) override { return i == 0 ? window0_frame : nullptr; }
  // A new surface in a fixed grey, owned by the caller, and not a copy of the current screen.
  std::unique_ptr<CSurface> CaptureScreen() override { return FlatSurface(640, 480, 0x303030); }
  void SetTextStyle(int32_t bold, int32_t italic) override {
    text.SetTextStyle(bold, italic);
    styles.push_back({bold, italic});
  }
  // The strings are the real layer manager's.
  bool DrawPanelText(CSurface* s, int32_t x, int32_t y, const char* t, bool aa, plat::Rect* out,
                     int32_t height) override {
    return text.DrawPanelText(s, x, y, t, aa, out, height);
  }
  bool DrawPanelTextColored(CSurface* s, int32_t x, int32_t y, const char* t, bool aa, plat::Rect* out, int32_t height,
                            uint32_t rgb, int32_t bold) override {
    return text.DrawPanelTextColored(s, x, y, t, aa, out, height, rgb, bold);
  }
  int32_t MeasurePanelText(CSurface* s, const char* t, int32_t height, int32_t spacing, int32_t bold) override {
    return text.MeasurePanelText(s, t, height, spacing, bold);
  }
  bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                      uint32_t color, uint32_t shadow, int32_t bold, int32_t spacing) override {
    // With no draw_log set the answer is false; the test before the call matters because calling
    // an empty std::function throws.
    return draw_log && draw_log(n, x, y, target, bounds, size, color, shadow, bold, spacing);
  }
  void CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest, uint32_t ms,
                             int32_t no_skip) override {
    // The fade finishes at once: the back buffer gets the final picture first, then the repaint
    // shows it. A 100 by 50 area sent to (20, 30) repaints from there to (120, 80).
    fades.push_back({static_cast<int32_t>(ms), no_skip});
    back_buffer->Blit(dest, source, area);
    RepaintRect(plat::Rect{dest.x, dest.y, dest.x + area.Width(), dest.y + area.Height()});
  }

  // IPanelScreens
  CSurface* BackBuffer() override { return back_buffer.get(); }
  CSurface* ThumbnailStrip() override { return thumbnails.get(); }
  void OpenSave() override { opened.push_back("save"); }
  void OpenLoad() override { opened.push_back("load"); }
  void OpenOptions() override { opened.push_back("options"); }
  void OpenBacklog() override { opened.push_back("backlog"); }

  // IPanelSound
  bool IsEffectMuted() override { return effect_muted; }
  bool HasSoundManager() override { return sound_manager; }
  bool SoundFileExists(SoundArchive a, std::string_view name) override {
    return sound_files.count(Key(a, name)) != 0;
  }
  int32_t LoadSoundFile(SoundArchive a, std::string_view name, int32_t channel) override {
    // A name missing from sound_files gives -1 and records nothing. A corrupt file returns 0 but
    // still leaves a "load" event.
    auto it = sound_files.find(Key(a, name));
    if (it == sound_files.end()) return -1;
    sound_events.push_back({"load", channel, std::string(name), 0});
    return it->second;
  }
  void SetChannelVolume(int32_t channel, uint8_t v) override { sound_events.push_back({"volume", channel, "", v}); }
  void PlayChannel(int32_t channel) override { sound_events.push_back({"play", channel, "", 0}); }
  void ReleaseChannel(int32_t channel) override { sound_events.push_back({"release", channel, "", 0}); }
  // Tests use this to fill sound_files: a voice named "a01" becomes "voice:a01", and any other
  // archive gets "se:".
  static std::string Key(SoundArchive a, std::string_view name) {
    return (a == SoundArchive::kVoice ? "voice:" : "se:") + std::string(name);
  }

  // IPanelGame
  uint8_t SkipMode() override { return skip_mode; }
  int32_t EffectSpeed() override { return effect_speed; }
  // Holding Ctrl counts as skipping only when strict is false; skipping counts in both cases.
  bool IsSkipping(bool strict) override { return skipping || (!strict && ctrl_skip); }
  uint8_t GetReadSkipFlags() override { return read_skip_flags; }
  bool IsCtrlHeldSkip() override { return ctrl_skip; }
  bool IsShiftHeldSkip() override { return shift_skip; }
  bool IsAutoMode() override { return auto_mode; }
  int32_t GetWaitState() override { return wait_state; }
  bool ReadSlotTime(int32_t slot, SystemTime& out) override {
    // Slot -1 has a time even without an entry in slot_info, but ReadSlotInfo makes no such
    // exception.
    if (slot != -1 && !slot_info.count(slot)) return false;
    out = SystemTime{2024, 5, 3, 17, 12, 30, 45, 0};
    return true;
  }
  bool ReadSlotInfo(int32_t slot, uint8_t (&out)[kSaveInfoBytes]) override {
    auto it = slot_info.find(slot);
    if (it == slot_info.end()) return false;
    std::copy(it->second.begin(), it->second.end(), out);
    return true;
  }

  ImageArchiveOn images{folder_.path()};
  // The text settings and strings (never initialised: no layers of its own).
  CLayerManager text{*engine_.context()};
  // Drawing here does not reach Frame() until RepaintRect covers the area.
  std::unique_ptr<CSurface> back_buffer;
  std::unique_ptr<CSurface> thumbnails;
  std::array<std::unique_ptr<CSurface>, 8> layers;
  // Not owned: the test must keep the surface alive while panels may ask for it.
  CSurface* window0_frame = nullptr;
  std::unique_ptr<CCursorSet> cursors;
  // Draws what lies over the screen copy (the message windows) into a repaint.
  std::function<void(CSurface&, const plat::Rect&)> compose;
  std::function<bool(int32_t, int32_t, int32_t, CSurface*, plat::Rect*, int32_t, uint32_t, uint32_t, int32_t,
                     int32_t)>
      draw_log;
  std::vector<plat::Rect> repaints;
  std::vector<uint32_t> commands;
  std::vector<std::string> opened;
  // Pairs of bold and italic, in call order.
  std::vector<std::pair<int32_t, int32_t>> styles;
  // Pairs of duration in milliseconds and the no_skip argument.
  std::vector<std::pair<int32_t, int32_t>> fades;
  std::array<bool, 3> buttons{};
  // Panels can change this through SetInputActive; nothing in this class writes the flags below
  // it.
  bool input_active = true;
  bool save_enabled = true;
  bool load_enabled = true;
  bool effect_muted = false;
  bool sound_manager = true;
  // Sound files by Key(): the load result they give (1 loads, 0 is corrupt).
  std::map<std::string, int32_t> sound_files;
  std::vector<SoundEvent> sound_events;
  uint8_t skip_mode = 0;
  int32_t effect_speed = 0;
  bool skipping = false;
  bool ctrl_skip = false;
  bool shift_skip = false;
  uint8_t read_skip_flags = 0;
  bool auto_mode = false;
  int32_t wait_state = 0;
  // The key alone marks a slot as used, so an entry of all zero bytes still counts as a save.
  std::map<int32_t, std::array<uint8_t, kSaveInfoBytes>> slot_info;

 private:
  // Created by the first repaint that is not empty and reused by later ones.
  CSurface work_;
};

}  // namespace engine::testing
