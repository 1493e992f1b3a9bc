// TRENK2's message window showing a whole page at once while the script
// skips: one update that runs the page's stream (a new page, full lines of
// double-byte text with their new lines, the end), draws every 128-byte
// piece, appends it to the backlog and presents the inner area once, the
// present composing the frame and the text over the screen and copying the
// rows into the window's frame. The counter share_of_17ms is the update's
// time as a share of one 17 ms frame (the goal: 0.25 or less, four times
// faster than the frame). Google Benchmark prints it with a time unit:
// "2.1ms" is 0.0021.
//   trenk2_skip_page/140  the 640 x 140 window (3 lines a page)
//   trenk2_skip_page/480  a 640 x 480 window (17 lines a page)
// The label names the pixel kernels used (the processor's best, as the
// program takes them at its start).
//   build/.../bench/trenk2_skip_page_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "fixtures/headless_engine.h"
#include "games/trenk2/windows/message_window.h"
#include "bench/simd_level_name.h"
#include "graphics/pixel_kernels.h"
#include "graphics/surface.h"
#include "windows/message_fakes.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr double kFrameSeconds = 0.017;
// Full-width characters a line: they fit the 608-pixel text rectangle.
constexpr int kCharsPerLine = 28;

// The main window's present of a rectangle: the screen under it, the
// window over it, the rows into the window's frame.
class PresentingHost final : public engine::IHostWindow {
 public:
  explicit PresentingHost(const trenk2::CMessageWindow& win) : win_(win) {
    screen_.Create(kW, kH, 0);
    screen_.Fill(40, 60, 80);
    work_.Create(kW, kH, 0);
    frame_.resize(static_cast<size_t>(kW) * kH);
  }
  int32_t ShowMessage(std::string_view, uint32_t) override { return 0; }
  int32_t ShowMessageWithCaption(std::string_view, std::string_view, uint32_t) override { return 0; }
  bool IsModal() const override { return false; }
  void RepaintRect(const plat::Rect& area) override {
    const plat::Rect r = area.Intersect(plat::kScreenRect);
    if (r.Empty()) return;
    ++presents;
    work_.Blit(plat::Point{r.left, r.top}, screen_, r);
    win_.DrawWindow(work_, plat::Point{r.left, r.top}, r);
    const engine::PixelPlane p = work_.ColorPlane();
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(&frame_[static_cast<size_t>(y) * kW + r.left], p.At32(r.left, y),
                  static_cast<size_t>(r.Width()) * 4);
  }
  int64_t presents = 0;

 private:
  const trenk2::CMessageWindow& win_;
  engine::CSurface screen_, work_;
  std::vector<uint32_t> frame_;
};

// The lines a page of a window `height` high holds at the font's 20 pixels.
int LinesAPage(int height) { return 1 + (height - 16 - 46 - 16 - 1) / 24; }

std::vector<uint8_t> PageStream(int lines) {
  std::string line;
  for (int i = 0; i < kCharsPerLine; ++i) line += "\x82\xa0";  // "あ"
  std::vector<uint8_t> s{3};
  for (int i = 0; i < lines; ++i) {
    if (i) s.push_back(6);
    const std::vector<uint8_t> run = engine::testing::TextRun(line);
    s.insert(s.end(), run.begin(), run.end());
  }
  s.push_back(5);
  return s;
}

void SkipPage(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  // The kernels the program takes at its start on this processor.
  state.SetLabel(SimdLevelName(engine::SelectPixelKernels(true)));
  fixtures::HeadlessEngine engine;
  engine::EngineContext& ctx = *engine.context();
  engine::testing::FakeScript script;
  script.skipping = true;
  ctx.windows.script = &script;
  trenk2::CMessageWindow win;
  PresentingHost host(win);
  ctx.host = &host;
  auto frame = std::make_unique<engine::CSurface>();
  frame->Create(kW, height, 0);
  frame->Fill(32, 48, 96);
  if (!win.SetFrame(std::move(frame))) {
    state.SkipWithError("no window");
    return;
  }
  win.MoveTo(0, kH - height);
  win.Open();
  const int lines = LinesAPage(height);
  const std::vector<uint8_t> page = PageStream(lines);
  host.presents = 0;
  for (auto _ : state) {
    win.BeginRun(page.data(), static_cast<int32_t>(page.size()));
    win.Update();
    benchmark::DoNotOptimize(win.m_lineBytes);
  }
  if (win.m_mode != trenk2::CMessageWindow::kNone || win.m_shownChars != static_cast<uint32_t>(lines * kCharsPerLine))
    state.SkipWithError("the page was not shown at once");
  state.counters["presents_per_page"] =
      benchmark::Counter(static_cast<double>(host.presents), benchmark::Counter::kAvgIterations);
  state.counters["share_of_17ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ctx.host = nullptr;
  ctx.windows.script = nullptr;
}
BENCHMARK(SkipPage)->Name("trenk2_skip_page")->Arg(140)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace
