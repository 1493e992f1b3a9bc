// SORBE's sprite-animation commands (92, 93, 100-105) on a scenario: each
// reads its operands in its order and makes one call of the sprite
// animations, and the script goes on to its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/headless_engine.h"
#include "fixtures/memory_data_set.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/graphics/sprite_animations.h"
#include "games/sorbe/script/script_context.h"

namespace sorbe {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// Turns each call into one line of text, so a single list shows which methods ran, with which
// arguments and in which order.
struct RecordingSprites final : ISpriteAnimations {
  void Play(int32_t a, int32_t b) override { Log("play", {a, b}); }
  void Resume(int32_t a, int32_t b) override { Log("resume", {a, b}); }
  void Stop(int32_t k, int32_t a, int32_t b) override { Log("stop", {k, a, b}); }
  bool LoadAnimationLayer(int32_t layer, std::string_view name) override {
    Log("load " + std::string(name), {layer});
    return true;
  }
  bool Assign(int32_t s, int32_t d, int32_t f, int32_t v) override {
    Log("assign", {s, d, f, v});
    return true;
  }
  void CloseDefinitions() override { Log("close", {}); }
  void SetLoop(int32_t s, int32_t f) override { Log("loop", {s, f}); }
  void Move(int32_t s, int32_t x, int32_t y) override { Log("move", {s, x, y}); }
  void FreeAnimationLayer(int32_t layer) override { Log("free", {layer}); }
  // Joins the arguments to the name with spaces: Play(0, 4) becomes "play 0 4".
  void Log(std::string what, std::vector<int32_t> args) {
    for (int32_t a : args) what += " " + std::to_string(a);
    calls.push_back(what);
  }
  std::vector<std::string> calls;
};

TEST(SorbeSpriteCommandsTest, EachCommandCallsTheSpriteAnimationsWithItsOperands) {
  fixtures::HeadlessEngine engine{engine::ProgramProfile::Sorbe()};
  engine.context()->app.m_startScenarioName = "START";
  constexpr int32_t kVariable = 40;
  ScenarioWriter w;
  // Variable 40 holds 3 from here on. The `Var` operands below must therefore arrive as 3, the
  // variable's value, and not as 40, its index.
  w.Op(65, Operands().U16(kVariable).Val(3));
  // The layer number is passed on as 130 and the name with its extension; neither is adjusted by
  // the command.
  w.Op(101, Operands().Val(130).Name("ANIM.BMP"));
  w.Op(102, Operands().Val(1).Val(2).Var(kVariable).Val(77));
  w.Op(104);
  w.Op(100, Operands().Val(1).U8(1));
  // The leading byte selects the call: 0 plays the range, 2 in the next command resumes it.
  w.Op(92, Operands().U8(0).Val(0).Val(4));
  w.Op(92, Operands().U8(2).Val(1).Val(1));
  // The coordinates are unsigned 16-bit values, so 65535 must not turn into -1. The `Val` operand
  // of command 105 does keep its sign.
  w.Op(103, Operands().Val(1).U16(600).U16(65535));
  w.Op(93, Operands().U8(1).Val(0).Var(kVariable));
  w.Op(105, Operands().Val(-1));
  w.Op(0);
  auto scenarios = std::make_unique<fixtures::MemoryDataSet>();
  // Stored with and without the extension, so either form of the start name finds the scenario.
  for (const char* name : {"START", "START.ISF"}) scenarios->files[name] = w.Build();
  CScriptContext script(std::move(scenarios));
  RecordingSprites sprites;
  script.m_spriteAnimations = &sprites;
  int calls = 0;
  // The limit ends the test if the script hangs. A step is taken only when the wait lets it
  // resume, and a step returning 0 is the script's end.
  for (; calls < 100; ++calls)
    if (script.ResumeWait(engine.platform()->clock().Now()) && script.Step() == 0) break;
  EXPECT_LT(calls, 100) << "the script did not end";
  EXPECT_EQ(sprites.calls, (std::vector<std::string>{"load ANIM.BMP 130", "assign 1 2 3 77", "close", "loop 1 1",
                                                      "play 0 4", "resume 1 1", "move 1 600 65535", "stop 1 0 3",
                                                      "free -1"}));
}

}  // namespace
}  // namespace sorbe
