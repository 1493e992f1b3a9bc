// A layer manager on a headless platform for the graphics tests: a host that
// repaints at once (recording each rectangle), an image archive of pictures
// the test puts in, and a message-window set that draws a marker rectangle.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "box_font.h"
#include "engine/host_window.h"
#include "engine/idle_services.h"
#include "engine/keyboard_state.h"
#include "fixtures/headless_engine.h"
#include "graphics/layer_manager.h"
#include "surface_checks.h"

namespace engine::testing {

// Stands in for the main window: message calls are logged and answered with 1 at once, so no test
// waits for a user.
class RecordingHost final : public IHostWindow {
 public:
  int32_t ShowMessage(std::string_view text, uint32_t) override {
    messages.emplace_back(text);
    return 1;
  }
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view, uint32_t) override {
    messages.emplace_back(text);
    return 1;
  }
  // The rectangle is logged before `paint` runs, so a repaint counts even while the callback is
  // unset, as during Init in SetUp. Once it is set, the frame is painted before this call returns,
  // which is why tests can read FramePixel straight after a layer operation.
  void RepaintRect(const plat::Rect& area) override {
    repaints.push_back(area);
    if (paint) paint(area);
  }
  bool IsModal() const override { return false; }
  bool IsClosing() const override { return closing; }

  std::function<void(const plat::Rect&)> paint;
  std::vector<plat::Rect> repaints;
  std::vector<std::string> messages;
  bool closing = false;  // the main window's closing byte
};

// Pictures by name; each load gets a fresh copy.
class PictureArchive final : public IImageArchive {
 public:
  // Stores a maker and not a surface, because LoadImage gives its result away and the same name
  // may be loaded again.
  void Put(const std::string& name, std::function<std::unique_ptr<CSurface>()> make) { pictures_[name] = make; }
  std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet) override {
    // Logged before the lookup, so a failed load also leaves its `quiet` flag in loads.back().
    loads.push_back({std::string(name), quiet});
    auto it = pictures_.find(std::string(name));
    return it == pictures_.end() ? nullptr : it->second();
  }
  std::unique_ptr<CSurface> LoadIndexedImage(std::string_view) override { return nullptr; }
  bool Open(const std::string&, const std::string&, const std::string&) override { return true; }
  bool OpenFile(std::string_view, bool) override { return false; }
  void CloseFile() override {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Skip(int32_t) override { return -1; }
  int32_t GetFileSize() override { return -1; }
  // Entries for streaming (the frame animations) by exact name.
  void PutEntry(const std::string& name, std::vector<uint8_t> bytes) { entries_[name] = std::move(bytes); }
  std::unique_ptr<IEntryStream> Locate(std::string_view name) override {
    auto it = entries_.find(std::string(name));
    // Set on a miss too, so GetLocatedSize answers 0 after a failed search and not the size of the
    // entry found before it.
    located_ = it == entries_.end() ? 0 : static_cast<int32_t>(it->second.size());
    return it == entries_.end() ? nullptr : std::make_unique<Entry>(it->second);
  }
  int32_t GetLocatedSize() override { return located_; }
  bool IsEmpty() const override { return false; }

  struct Load {
    std::string name;
    bool quiet;
  };
  std::vector<Load> loads;

 private:
  class Entry final : public IEntryStream {
   public:
    explicit Entry(const std::vector<uint8_t>& b) : b_(b) {}
    uint32_t Size() const override { return static_cast<uint32_t>(b_.size()); }
    size_t ReadAt(uint32_t offset, void* out, size_t n) const override {
      // This test has to come first: with an offset past the end, the unsigned subtraction below
      // would wrap to a huge count. A read that crosses the end is cut, so 5 bytes asked at offset
      // 8 of a 10-byte entry give 2.
      if (offset >= b_.size()) return 0;
      n = std::min(n, b_.size() - offset);
      std::memcpy(out, b_.data() + offset, n);
      return n;
    }

   private:
    // Refers to the bytes inside entries_, so a stream must not outlive the archive. Adding other
    // entries leaves it valid, since map nodes do not move.
    const std::vector<uint8_t>& b_;
  };
  std::map<std::string, std::function<std::unique_ptr<CSurface>()>> pictures_;
  std::map<std::string, std::vector<uint8_t>> entries_;
  int32_t located_ = 0;
};

// Draws `marker` (screen coordinates) in `colour` over every composed screen.
class MarkerWindows final : public IMessageWindowSet {
 public:
  bool CreateWindows() override { return create_ok; }
  void DrawAll(CSurface& target, plat::Point dest, const plat::Rect& src) override {
    ++draws;
    // Clip in screen coordinates first, then shift by dest - src. With marker {100,100,140,120},
    // src {130,110,160,140} and dest (0,0), the overlap {130,110,140,120} is filled at {0,0,10,10}
    // of the target.
    plat::Rect r = marker.Intersect(src);
    if (r.Empty()) return;
    target.FillRectColor(plat::Rect{dest.x + r.left - src.left, dest.y + r.top - src.top, dest.x + r.right - src.left,
                                    dest.y + r.bottom - src.top},
                         colour);
  }
  void HideAll(bool hide) override { hidden = hide; }
  int32_t WindowsState() override { return state; }
  void UpdateAll() override { ++updates; }
  bool IsAnyInClickWait() override { return click_wait; }
  uint32_t GetMessageWindowStatus() override { return status; }
  void SetMessageWindowStatus(uint32_t v) override { status = v; }
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t, int32_t, uint32_t) override {}

  bool create_ok = true;
  plat::Rect marker;
  // Red sits in the low byte here but in the third byte of a pixel, so a test reading the frame
  // sees this marker as 0xFF0000.
  uint32_t colour = 0x0000FF;  // colour reference: red
  int draws = 0;
  bool hidden = false;
  int32_t state = 0;
  int updates = 0;
  bool click_wait = false;
  uint32_t status = 0;
};

// A script that counts the ends of its wait.
class WaitCounter final : public IScriptIdle {
 public:
  uint32_t ResumeWait(uint32_t) override { return 0; }
  uint32_t Step() override { return 1; }
  void EndWait() override { ++ended; }
  void ClearCtrlHeldSkip() override {}
  void SetShiftHeldSkip(uint8_t) override {}
  int32_t GetWaitedSeChannel() override { return -1; }
  void ClearWaitedSeChannel() override {}
  uint8_t GetMusicKind() override { return 0; }
  uint8_t GetChannelState(int32_t) override { return 0; }
  void SetChannelState(int32_t, uint8_t) override {}
  uint8_t GetVoiceState() override { return 0; }
  void SetVoiceState(uint8_t) override {}
  int ended = 0;
};

// A "playing animation" whose frame the test sets.
class FrameStandIn final : public IFramePlayer {
 public:
  bool IsPlaying() const override { return playing; }
  CSurface* ShownFrame() const override { return frame.get(); }
  int32_t ShownFrameNumber() const override { return number; }
  // Step and Load do nothing and answer false, so the fields below change only when a test writes
  // them.
  bool Step(uint32_t) override { return false; }
  bool Load(std::string_view) override { return false; }
  void Play(int32_t) override {}
  void Finish() override {}
  void Close() override {}
  bool playing = false;
  int32_t number = 0;
  std::unique_ptr<CSurface> frame;
};

// A surface filled with `pixel` (blue in the low byte) or a pattern.
inline std::unique_ptr<CSurface> MakeSurface(int32_t w, int32_t h, uint8_t alpha_mode = 0) {
  auto s = std::make_unique<CSurface>();
  if (!s->Create(w, h, alpha_mode)) return nullptr;
  return s;
}
inline std::unique_ptr<CSurface> PatternSurface(int32_t w, int32_t h, uint32_t start, uint8_t alpha_mode = 0) {
  auto s = MakeSurface(w, h, alpha_mode);
  // Tests build a second pattern with the same size and start and use it as the expected copy, so
  // equal arguments have to give equal pixels.
  Speckle(*s, start);
  return s;
}

// The host and the keyboard a layer manager's tests give the engine, and
// its window; false when the window cannot be made.
inline bool AttachHost(fixtures::HeadlessEngine& engine, IHostWindow& host, std::unique_ptr<CKeyboardState>& keyboard) {
  // The context takes plain pointers; the host and the keyboard stay the caller's and must outlive
  // their use or be cleared from the context, as TearDown does.
  engine.context()->host = &host;
  keyboard = std::make_unique<CKeyboardState>(engine.platform());
  engine.context()->keyboard = keyboard.get();
  return engine.platform()->window().Create("test", false, plat::Point{0, 0});
}

class LayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AttachHost(engine_, host_, keyboard_));
    auto windows = std::make_unique<MarkerWindows>();
    // A view for the tests, which owns nothing; the shared pointer captured by the factory below
    // and held by the forwarder keeps the object alive.
    windows_ = windows.get();
    auto owned = std::shared_ptr<MarkerWindows>(windows.release());
    // The manager wants a set it owns alone, so each call of the factory wraps the one shared
    // marker in a new forwarder.
    layers_ = std::make_unique<CLayerManager>(*ctx(), [owned](CLayerManager&) {
      auto w = std::make_unique<ForwardWindows>(owned);
      return std::unique_ptr<IMessageWindowSet>(std::move(w));
    });
    layers_->SetFontMaker([this](const plat::FontRequest& r) {
      // Each request is kept, so a test can check which fonts were asked for as well as what was
      // drawn.
      font_requests_.push_back(r);
      return std::make_unique<BoxFont>(r.height, r.charset);
    });
    ASSERT_TRUE(layers_->Init());
    layers_->Connect(LayerLinks{&archive_});
    // Connected last, after Init has succeeded, so that a repaint cannot reach a manager that is
    // not yet set up.
    host_.paint = [this](const plat::Rect& r) { layers_->Paint(engine_.platform()->window(), &r); };
  }
  // The context belongs to engine_, which outlives host_ and keyboard_; clearing both pointers
  // here keeps it from holding addresses of destroyed members.
  void TearDown() override {
    ctx()->host = nullptr;
    ctx()->keyboard = nullptr;
  }
  uint32_t Now() { return engine_.platform()->vclock().Now(); }
  // Holds or lets go of a key as the devices report it (the skip test reads that).
  void Hold(uint8_t vk, bool on) {
    plat::ScriptedEvent e;
    e.type = on ? plat::ScriptedEvent::Type::kHold : plat::ScriptedEvent::Type::kRelease;
    e.vk = vk;
    // The event goes through the platform and not into keyboard_, so the code under test meets it
    // the way it would meet a device.
    engine_.platform()->Apply(e);
  }

  EngineContext* ctx() { return engine_.context(); }
  // Runs `run` once with each kernel form this processor has, plain first,
  // the layer manager's effects on that form; plain is in use afterwards.
  void ForEachKernelForm(const std::function<void(SimdLevel)>& run) {
    for (SimdLevel level : {SimdLevel::kPlain, SimdLevel::kSse2, SimdLevel::kAvx2}) {
      // No kernels for this level on this processor: it is passed over, so the number of runs
      // depends on the machine.
      if (!KernelsFor(level)) continue;
      // The manager's flag and the kernel choice have to change together, or the effects and the
      // pixel kernels would run in different forms.
      layers_->m_mmx = level != SimdLevel::kPlain;
      UsePixelKernels(level);
      run(level);
    }
    // A fatal assertion inside `run` returns from `run` alone, so the other levels and this reset
    // still take place.
    UsePixelKernels(SimdLevel::kPlain);
    layers_->m_mmx = 0;
  }
  const std::vector<uint32_t>& Frame() { return engine_.platform()->window().Frame(); }
  uint32_t FramePixel(int32_t x, int32_t y) {
    // Rows lie one after another, kScreenWidth pixels each. The fourth byte is masked off, so
    // results compare directly with 0xRRGGBB values.
    return Frame()[static_cast<size_t>(y) * plat::kScreenWidth + x] & 0xFFFFFF;
  }

  // The set the layer manager owns forwards to the marker the test keeps.
  class ForwardWindows final : public IMessageWindowSet {
   public:
    explicit ForwardWindows(std::shared_ptr<MarkerWindows> m) : m_(std::move(m)) {}
    bool CreateWindows() override { return m_->CreateWindows(); }
    void DrawAll(CSurface& t, plat::Point d, const plat::Rect& s) override { m_->DrawAll(t, d, s); }
    void HideAll(bool h) override { m_->HideAll(h); }
    int32_t WindowsState() override { return m_->WindowsState(); }
    void UpdateAll() override { m_->UpdateAll(); }
    bool IsAnyInClickWait() override { return m_->IsAnyInClickWait(); }
    uint32_t GetMessageWindowStatus() override { return m_->GetMessageWindowStatus(); }
    void SetMessageWindowStatus(uint32_t v) override { m_->SetMessageWindowStatus(v); }
    void SetMessageWindowStyleFlag(int32_t w, int32_t k, bool v, bool r) override { m_->SetMessageWindowStyleFlag(w, k, v, r); }
    void SetMessageWindowTextColor(int32_t w, int32_t k, uint32_t c) override { m_->SetMessageWindowTextColor(w, k, c); }

   private:
    std::shared_ptr<MarkerWindows> m_;
  };

  // Declaration order matters: members are destroyed in reverse, so layers_ goes before the
  // archive, keyboard, host and engine that it was given.
  fixtures::HeadlessEngine engine_;
  RecordingHost host_;
  std::unique_ptr<CKeyboardState> keyboard_;
  PictureArchive archive_;
  MarkerWindows* windows_ = nullptr;
  std::unique_ptr<CLayerManager> layers_;
  std::vector<plat::FontRequest> font_requests_;
};

}  // namespace engine::testing
