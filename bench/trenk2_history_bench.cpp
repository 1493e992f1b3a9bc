// TRENK2's history view opened over a full ring: 512 lines in 128
// messages of four lines each, every line with runs in three sizes (the
// size table full with 32 pairs): the layout, the fonts of one opening
// and the first page drawn, then closed. The goal: under 100 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "games/trenk2/windows/message_layers.h"
#include "platform/headless/headless_platform.h"

namespace {

void BM_OpenHistoryOverAFullRing(benchmark::State& state) {
  plat::HeadlessPlatform platform{plat::HeadlessOptions{}};
  engine::EngineContext ctx(&platform, engine::ProgramProfile::Kolven());
  trenk2::CMessageLogLayer log;
  auto frame = std::make_unique<engine::CSurface>();
  if (!frame->Create(640, 140, 0) || !log.SetFrame(std::move(frame))) {
    state.SkipWithError("no frame");
    return;
  }
  for (int32_t n = 0; n < 128; ++n) {
    log.StartBacklogMessage();
    for (int32_t k = 0; k < 4; ++k) {
      if (k > 0) log.AppendLog("\n", 20, 0, 0, 0, nullptr);
      const int32_t size = 21 + (n * 4 + k) % 32;
      log.AppendLog("\x82\xa0\x82\xa2\x82\xa4 text", 20, 0, 0, 0, nullptr);
      log.AppendLog("\x82\xa6\x82\xa8", size, 1, 0, 0, nullptr);
      log.AppendLog(" more text of the line", 20, 0, 0, 0, nullptr);
    }
  }
  for (auto _ : state) {
    if (!log.OpenHistory(-1)) {
      state.SkipWithError("the view did not open");
      return;
    }
    log.CloseHistory();
  }
  state.counters["pages"] = log.HistoryPageCount();
  state.counters["fonts"] = static_cast<double>(log.HistorySizes().size());
}
BENCHMARK(BM_OpenHistoryOverAFullRing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
