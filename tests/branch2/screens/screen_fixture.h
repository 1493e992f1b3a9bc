// MASTOV's screens in a test: the panels' world (a headless platform, the
// main window's panel side, the game's settings), surfaces whose images are
// made in memory in flat colours, the screen manager's main-window side
// recorded, and the window side of the title and the confirmation.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "branch2/alpha_pictures.h"
#include "branch2/screens/screen_manager.h"
#include "branch2/screens/screens_game.h"
#include "graphics/box_font.h"
#include "engine/keyboard_state.h"
#include "fixtures/system_screen_art.h"
#include "screens/screen_world.h"
#include "windows/window_world.h"

namespace branch2::testing {

// The colour of part n of a parts image: `base` with n in the middle byte.
constexpr uint32_t PartColour(uint32_t base, int32_t n) { return base | static_cast<uint32_t>(n) << 8; }

// A parts image: part n (1..) painted in PartColour(base, n) in a row of its
// own, placed at places[n - 1] on the screen; the rest `background`.
inline std::unique_ptr<CAlphaSurface> PartsImage(const std::vector<plat::Rect>& places, uint32_t base,
                                                uint32_t background = 0) {
  int32_t height = 480;
  int32_t rows = 0;
  for (const plat::Rect& r : places) rows += r.Height();
  height = std::max(height, rows);
  auto s = Flat(640, height, background, true);
  int32_t y = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const plat::Rect& r = places[i];
    const int32_t n = static_cast<int32_t>(i) + 1;
    const uint32_t c = PartColour(base, n);
    const engine::PixelPlane p = s->ColorPlane();
    for (int32_t yy = y; yy < y + r.Height(); ++yy)
      for (int32_t x = 0; x < r.Width(); ++x) {
        uint8_t* px = p.Row(yy) + x * 4;
        px[0] = static_cast<uint8_t>(c);
        px[1] = static_cast<uint8_t>(c >> 8);
        px[2] = static_cast<uint8_t>(c >> 16);
      }
    s->m_records[static_cast<size_t>(n)] =
        engine::ImagePart{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), 0, static_cast<int16_t>(y),
                          static_cast<int16_t>(r.Width()), static_cast<int16_t>(r.Height())};
    y += r.Height();
  }
  return s;
}

// An 8-bit 640 x 480 hit plane: 255 but for the items' rectangles.
inline std::unique_ptr<CAlphaSurface> Mask(const std::vector<plat::Rect>& items) {
  std::array<uint8_t, 1024> palette{};
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create8(640, 480, palette.data())) return nullptr;
  const engine::PixelPlane plane = s->ColorPlane();
  for (int32_t y = 0; y < 480; ++y) std::fill_n(plane.Row(y), 640, uint8_t{255});
  for (size_t i = 0; i < items.size(); ++i)
    for (int32_t y = items[i].top; y < items[i].bottom; ++y)
      std::fill_n(plane.Row(y) + items[i].left, items[i].Width(), static_cast<uint8_t>(i));
  return s;
}

inline plat::Point Middle(const plat::Rect& r) { return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The art of the title, the system menu and the confirmation, made in
// memory where the fixture games' art lies.
struct ScreenArt : fixtures::MastovScreenArtLayout, fixtures::MastovSlotArtLayout {
  static constexpr uint32_t kCapture = 0x303030;
  static constexpr uint32_t kFirstTitle = 0x112233;
  static constexpr uint32_t kTitle = 0x445566;
  static constexpr uint32_t kTitleParts1 = 0xA00010;
  static constexpr uint32_t kTitleParts2 = 0xB00010;
  static constexpr uint32_t kMenuParts = 0xC00020;
  static constexpr uint32_t kQuestion = 0xD00030;
  static constexpr uint32_t kConfirmButtons = 0xE00040;
  // The options screen's "op_p.ggp", "op_h.GGP" and "set_txt.ggp".
  static constexpr uint32_t kOptionParts = 0x600001;
  static constexpr uint32_t kOptionPanel = 0x700002;
  static constexpr uint32_t kOptionTexts = 0x780003;
  // The load and save screens' parts of "sl_p.ggp" (1-15 the tabs of pages
  // 0-4, 16-18 back, 19-24 yes and no, 25 the badge, 27 the tile frame,
  // 28-30 the tab of page 5); the places and the other colours are the
  // fixture games'.
  static constexpr uint32_t kSlotParts = 0x900050;
};

// Part n of "sl_p.ggp" in the load and save screens' art.
constexpr uint32_t SlotPart(int32_t n) { return PartColour(ScreenArt::kSlotParts, n); }

// The question box: `rgb` over kSlotBox, clear elsewhere.
inline std::unique_ptr<CAlphaSurface> SlotBox(uint32_t rgb) {
  auto s = Flat(640, 480, rgb, true);
  const engine::PixelPlane a = s->AlphaPlane();
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (!ScreenArt::kSlotBox.Contains(plat::Point{x, y})) a.Row(y)[x] = 0;
  return s;
}

// The load and save screens' images and hit planes.
inline void AddSlotScreenArt(std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>>& images,
                             std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>>& palettes) {
  using A = ScreenArt;
  images["LOAD_b.ggp"] = [] { return Flat(640, 480, A::kLoadBackground, true); };
  images["save_b.ggp"] = [] { return Flat(640, 480, A::kSaveBackground, true); };
  images["sl_p.ggp"] = [] {
    std::vector<plat::Rect> places(30);
    for (int32_t page = 0; page < 5; ++page)
      for (int32_t k = 0; k < 3; ++k) places[static_cast<size_t>(3 * page + k)] = A::Tab(page);
    for (int32_t k = 0; k < 3; ++k) {
      places[static_cast<size_t>(15 + k)] = A::kBack;
      places[static_cast<size_t>(18 + k)] = A::kSlotYes;
      places[static_cast<size_t>(21 + k)] = A::kSlotNo;
      places[static_cast<size_t>(27 + k)] = A::Tab(5);
    }
    places[24] = A::kBadge;
    places[25] = plat::Rect{0, 0, 1, 1};
    places[26] = plat::Rect{0, 0, A::kTileWidth, A::kTileHeight};
    return PartsImage(places, A::kSlotParts);
  };
  images["LOAD_k.ggp"] = [] { return SlotBox(A::kLoadBox); };
  images["save_k.ggp"] = [] { return SlotBox(A::kSaveBox); };
  images["uwa_k.ggp"] = [] { return SlotBox(A::kOverwriteBox); };
  palettes["sl_mask.GGD"] = [] {
    std::vector<plat::Rect> r;
    for (int32_t i = 0; i < 10; ++i) r.push_back(A::Tile(i));
    for (int32_t page = 0; page < 5; ++page) r.push_back(A::Tab(page));
    r.push_back(A::kBack);
    r.push_back(A::Tab(5));
    return Mask(r);
  };
  palettes["slk_mask.GGD"] = [] { return Mask({A::kSlotYes, A::kSlotNo}); };
}

// The backlog: the panel (part 1 of "blog_b.ggp"), in "blog_p.ggp" the
// knob's three states (1-3), the buttons' (4-6 up, 7-9 down) and the line
// icons' (10 + 3k to 12 + 3k for speaker kind k).
struct BacklogArt : fixtures::MastovSlotArtLayout {
  static constexpr uint32_t kPanel = 0x183848;
  static constexpr uint32_t kParts = 0x700060;
  static constexpr plat::Rect kUp = kUpButton;
  static constexpr plat::Rect kDown = kDownButton;
};

inline void AddBacklogArt(std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>>& images,
                          std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>>& palettes) {
  using B = BacklogArt;
  images["blog_b.ggp"] = [] { return PartsImage({B::kPanelArea}, B::kPanel); };
  images["blog_p.ggp"] = [] {
    std::vector<plat::Rect> places(33, plat::Rect{0, 0, 64, 72});
    for (int32_t k = 0; k < 3; ++k) {
      places[static_cast<size_t>(k)] = plat::Rect{0, 0, B::kKnobWidth, B::kKnobHeight};
      places[static_cast<size_t>(3 + k)] = B::kUp;
      places[static_cast<size_t>(6 + k)] = B::kDown;
    }
    return PartsImage(places, B::kParts);
  };
  palettes["bl_s.GGD"] = [] {
    std::vector<plat::Rect> r;
    for (int32_t i = 0; i < 5; ++i) r.push_back(B::Icon(i));
    r.push_back(B::kUp);
    r.push_back(B::kTrack);
    r.push_back(B::kDown);
    return Mask(r);
  };
}

// The load and save screens' game: slots with times and texts, the newest
// as the save file gives it, loads and saves recorded (and failing when asked).
class FakeScreensGame : public IScreensGame {
 public:
  struct Slot {
    plat::SystemTime time;
    std::string title, text;
  };
  bool IsSlotUsed(int32_t slot) override { return slots.count(slot) != 0; }
  int32_t FindNewestSlot() override { return newest; }
  bool ReadSlotTime(int32_t slot, plat::SystemTime& out) override {
    auto it = slots.find(slot);
    if (it == slots.end()) return false;
    out = it->second.time;
    return true;
  }
  bool ReadSlotInfo(int32_t slot, uint8_t (&out)[engine::kSaveInfoBytes]) override {
    const Slot* s = slot == -1 ? &current : nullptr;
    if (auto it = slots.find(slot); it != slots.end()) s = &it->second;
    if (!s) return false;
    std::fill(std::begin(out), std::end(out), uint8_t{0});
    std::copy_n(s->title.begin(), std::min<size_t>(s->title.size(), 79), out);
    std::copy_n(s->text.begin(), std::min<size_t>(s->text.size(), 79), out + 80);
    return true;
  }
  bool LoadSlot(int32_t slot) override {
    loads.push_back(slot);
    return !load_fails && slots.count(slot) != 0;
  }
  bool SaveSlot(int32_t slot) override {
    saves.push_back(slot);
    if (save_fails) return false;
    slots[slot] = current;
    if (slot < 50) newest = slot;
    return true;
  }
  void ReloadThumbnail(int32_t slot) override { reloads.push_back(slot); }

  std::map<int32_t, Slot> slots;
  Slot current;
  int32_t newest = -1;
  bool load_fails = false;
  bool save_fails = false;
  std::vector<int32_t> loads, saves, reloads;
};

// The box font, keeping what it was asked to draw (characters above 0x7F as '?').
class RecordingFont : public plat::Font {
 public:
  const plat::FontRequest& Request() const override { return box_.Request(); }
  plat::FontMetrics Metrics() const override { return box_.Metrics(); }
  const plat::Glyph& GlyphFor(char32_t c) override {
    drawn.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return box_.GlyphFor(c);
  }
  std::unique_ptr<plat::Font> Resized(int32_t height, int32_t width) const override {
    return box_.Resized(height, width);
  }
  std::string drawn;

 private:
  engine::testing::BoxFont box_{14};
};

// The options screen's images where the fixture games' art lies.
template <class Images>
void AddOptionsArt(Images& images, Images& palettes) {
  using A = ScreenArt;
  // The layout's lists are indexed by part number; PartsImage starts at part 1.
  auto parts = [](std::vector<plat::Rect> places, uint32_t base) {
    places.erase(places.begin());
    return PartsImage(places, base);
  };
  images["op_p.ggp"] = [=] { return parts(fixtures::MastovOptionsPartPlaces(), A::kOptionParts); };
  images["op_h.GGP"] = [=] { return parts(fixtures::MastovOptionsPanelPlaces(), A::kOptionPanel); };
  images["set_txt.ggp"] = [=] { return parts(fixtures::MastovOptionsTextPlaces(), A::kOptionTexts); };
  palettes["op_s.GGD"] = [] {
    std::vector<plat::Rect> r;
    for (int32_t i = 0; i < 34; ++i) r.push_back(fixtures::MastovOptionsItemArea(i));
    return Mask(r);
  };
}

class FakeSurfaces : public IPanelSurfaces {
 public:
  FakeSurfaces() {
    for (int i = 0; i < 8; ++i) layers[static_cast<size_t>(i)] = Flat(640, 480, 0x101010u * (i + 1));
    using A = ScreenArt;
    images["tit_b01.GGP"] = [] { return Flat(640, 480, A::kFirstTitle, true); };
    images["tit_b.ggp"] = [] { return Flat(640, 480, A::kTitle, true); };
    // Title parts: in tit_p01 parts 1-3 are the normal states of items 0, 3, 4,
    // 4-6 their highlights, 7-9 their pressed states; tit_p02 likewise for 1, 2.
    auto title_parts = [](std::vector<int32_t> items, uint32_t base) {
      std::vector<plat::Rect> places;
      for (int state = 0; state < 3; ++state)
        for (int32_t i : items) places.push_back(A::TitleButton(i));
      return PartsImage(places, base);
    };
    images["tit_p01.GGP"] = [=] { return title_parts({0, 3, 4}, A::kTitleParts1); };
    images["tit_p02.GGP"] = [=] { return title_parts({1, 2}, A::kTitleParts2); };
    palettes["tit_s.GGD"] = [] {
      std::vector<plat::Rect> r;
      for (int i = 0; i < 5; ++i) r.push_back(A::TitleButton(i));
      return Mask(r);
    };
    images["MENU.ggp"] = [] {
      std::vector<plat::Rect> places;
      for (int i = 0; i < 5; ++i)
        for (int s = 0; s < 4; ++s) places.push_back(A::MenuEntry(i));
      return PartsImage(places, A::kMenuParts);
    };
    palettes["menu_s.GGD"] = [] {
      std::vector<plat::Rect> r;
      for (int i = 0; i < 5; ++i) r.push_back(A::MenuEntry(i));
      return Mask(r);
    };
    for (const char* q : {"end_k.ggp", "tit_k.ggp", "q_save.ggp", "q_load.ggp"})
      images[q] = [] { return PartsImage({A::kBox}, A::kQuestion); };
    images["kakunin.ggp"] = [] { return PartsImage({A::kYes, A::kYes, A::kYes, A::kNo, A::kNo, A::kNo}, A::kConfirmButtons); };
    palettes["kak_mask.GGD"] = [] { return Mask({A::kYes, A::kNo}); };
    AddOptionsArt(images, palettes);
    AddSlotScreenArt(images, palettes);
    AddBacklogArt(images, palettes);
  }
  CAlphaSurface* LayerSurface(int32_t n) override { return n >= 0 && n < 8 ? layers[static_cast<size_t>(n)].get() : nullptr; }
  CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  CAlphaSurface* CapturedScreen() override { return nullptr; }
  CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<CAlphaSurface> CaptureScreen() override {
    ++captures;
    return capture_fails ? nullptr : Flat(640, 480, ScreenArt::kCapture);
  }
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name) override {
    auto it = images.find(std::string(name));
    return it == images.end() ? nullptr : it->second();
  }
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name) override {
    auto it = palettes.find(std::string(name));
    return it == palettes.end() ? nullptr : it->second();
  }
  int32_t EffectSpeed() override { return effect_speed; }
  plat::Font* TextFont(int32_t height, bool) override { return height == 14 ? &font : nullptr; }
  // The log: one entry a page; a page drawn as a bar of its text colour.
  struct LogPage {
    std::string voice;
    int32_t speaker = 0;
  };
  void RelayoutLog() override { ++relayouts; }
  int32_t LogPageCount() override { return static_cast<int32_t>(log.size()); }
  bool LogPageVoice(int32_t page, std::string& out) override {
    if (page < 0 || page >= LogPageCount()) return false;
    out = log[static_cast<size_t>(page)].voice;
    return true;
  }
  int32_t LogPageSpeaker(int32_t page) override {
    return page >= 0 && page < LogPageCount() ? log[static_cast<size_t>(page)].speaker : 0;
  }
  bool DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface& target, uint32_t colour, uint32_t shadow) override {
    drawn_pages.push_back(page);
    page_colours = {colour, shadow};
    const engine::PixelPlane p = target.ColorPlane();
    for (int32_t yy = std::max(y, 0); yy < std::min(y + 14, p.height); ++yy)
      for (int32_t xx = std::max(x, 0); xx < std::min(x + 200, p.width); ++xx) {
        uint8_t* px = p.Row(yy) + xx * 4;
        px[0] = static_cast<uint8_t>(colour >> 16);  // a colour reference: red in its low byte
        px[1] = static_cast<uint8_t>(colour >> 8);
        px[2] = static_cast<uint8_t>(colour);
      }
    return true;
  }
  bool HasLogHistory() override { return log_history; }
  // The timed fade: recorded, the rectangle copied at once.
  bool HasPartFade() override { return true; }
  bool FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                int32_t height, int32_t dest_x, int32_t dest_y, int32_t duration, bool) override {
    fades.push_back(duration);
    shown.BlitWithAlpha(plat::Point{dest_x, dest_y}, source, plat::Rect{x, y, x + width, y + height});
    return true;
  }

  std::array<std::unique_ptr<CAlphaSurface>, 8> layers;
  std::map<std::string, std::function<std::unique_ptr<CAlphaSurface>()>> images, palettes;
  int captures = 0;
  bool capture_fails = false;
  int32_t effect_speed = 100;
  bool log_history = true;
  std::vector<int32_t> fades;
  RecordingFont font;
  std::vector<LogPage> log;
  int relayouts = 0;
  std::vector<int32_t> drawn_pages;
  std::pair<uint32_t, uint32_t> page_colours{};
};

class RecordingHost : public engine::testing::FakeScreenHost {
 public:
  void SetScriptVariable(int32_t i, int32_t v) override { variables[i] = v; }
  std::map<int32_t, int32_t> variables;
};

class RecordingWindow : public IScreenWindow {
 public:
  bool HasQuickSave() override { return quick_save; }
  bool QuickWithoutConfirm() override { return without_confirm; }
  bool LoadNewestQuickSave() override {
    ++loads;
    return true;
  }
  engine::ConfirmCallback QuickLoadAnswer(uintptr_t* argument) override {
    *argument = reinterpret_cast<uintptr_t>(this);
    return [](int32_t yes, uintptr_t self) -> uint32_t {
      reinterpret_cast<RecordingWindow*>(self)->answers.push_back(yes);
      return 0;
    };
  }
  void ClearQuickPermissions() override { ++permission_clears; }
  void ReadThumbnails(CAlphaSurface&) override { ++thumbnail_reads; }
  bool quick_save = false;
  bool without_confirm = false;
  int loads = 0;
  int permission_clears = 0;
  int thumbnail_reads = 0;
  std::vector<int32_t> answers;
};

class ScreenTest : public ::testing::Test {
 public:
  ScreenTest() {
    world.ctx().keyboard = &keyboard;
    world.save_enabled = world.load_enabled = true;
    for (const char* name : {"se:SE001", "se:SE002", "se:SE003"}) world.sound_files[name] = 1;
    manager.ConnectHost(&host);
    manager.ConnectWindow(&window);
    manager.ConnectGame(&game);
    EXPECT_TRUE(manager.Init());
  }
  ~ScreenTest() override { world.ctx().keyboard = nullptr; }

  plat::HeadlessPlatform& platform() { return *world.platform(); }
  // The cursor at `p`, then one frame at the clock's time.
  bool FrameAt(plat::Point p) {
    platform().input().pointer = p;
    return manager.Frame(platform().clock().Now());
  }
  bool Frame() { return manager.Frame(platform().clock().Now()); }
  // Frames until no screen is open (at most `n`).
  void CloseAll(int n = 20) {
    while (n-- > 0 && Frame()) {
    }
  }
  void Advance(uint32_t ms) { platform().vclock().Advance(ms); }
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (platform().queue().Take(m)) out.push_back(m);
    return out;
  }
  void Click(plat::Point p) {
    manager.OnLButtonDown(0, &p);
    manager.OnLButtonUp(0, &p);
  }
  void Key(uint32_t vk) {
    manager.OnKeyDown(vk, 0, 0);
    manager.OnKeyUp(vk, 0, 0);
  }
  CAlphaSurface& Canvas() { return *manager.CapturedScreen(); }
  // The names of the sounds loaded since the last call, with their channels.
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (const engine::testing::SoundEvent& e : world.TakeSound())
      if (e.what == "load") out.push_back(e.name + "@" + std::to_string(e.channel));
    return out;
  }
  template <typename T>
  T& ScreenAs(int32_t n) {
    return *dynamic_cast<T*>(manager.Screen(n));
  }

  engine::testing::WindowWorld world;
  engine::CKeyboardState keyboard{nullptr};
  FakeSurfaces surfaces;
  RecordingHost host;
  RecordingWindow window;
  FakeScreensGame game;
  CScreenManager manager{world.ctx(), &surfaces};
};

}  // namespace branch2::testing
