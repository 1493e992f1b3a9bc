/*
 * Assembles MASTOV's handler table on the first request and returns that same table from then on.
 * Codes in the range lists get KOLVEN's handler or one that only completes the command; the
 * command groups then add the second branch's own handlers. The three lists have no code in
 * common, so none of them overrides another.
 */
#include "branch2/script/opcode_table.h"

#include <initializer_list>
#include <utility>

#include "branch2/script/script_context.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using Codes = std::initializer_list<std::pair<uint8_t, uint8_t>>;  // first..last

// KOLVEN's handlers that serve unchanged.
constexpr Codes kShared = {{4, 10},    {19, 19},   {21, 21},   {23, 24},   {26, 28},   {32, 33},   {37, 37},
                           {39, 41},   {43, 44},   {48, 54},   {59, 60},   {64, 73},   {76, 76},
                           {80, 83},   {86, 86},   {88, 95},   {98, 98},   {105, 105}, {118, 119}, {125, 126},
                           {128, 130}, {133, 134}, {136, 140}, {142, 142}, {160, 160}, {163, 163}, {165, 165},
                           {167, 167}, {173, 174}, {179, 179}, {214, 215}, {218, 218}, {229, 230}, {239, 239},
                           {243, 245}, {248, 248}, {255, 255}};
// Own codes whose operands and effect are those of KOLVEN's handlers (123,
// 124, 127, 159 and 180 with MASTOV's sound hooks).
constexpr Codes kKeptOwn = {{1, 3},     {16, 18},   {20, 20},   {22, 22},   {42, 42},   {45, 46},
                            {56, 57},   {74, 74},   {87, 87},   {97, 97},   {101, 101}, {111, 111},
                            {116, 117}, {122, 124}, {127, 127}, {131, 132}, {159, 159}, {164, 164}, {175, 175},
                            {180, 180}, {189, 189}, {240, 240}, {247, 247}};
// Unlike codes in no list or group, these do get an entry in the table.
constexpr Codes kIgnored = {{34, 36},   {100, 100}, {102, 104}, {135, 135}, {161, 162}, {176, 177},
                            {188, 188}, {191, 191}, {208, 212}, {224, 228}, {231, 232}, {242, 242}, {253, 253}};

template <typename F>
void ForEach(Codes codes, F f) {
  // The counter is an int because a range may end at 255: a uint8_t would wrap to 0 there and the
  // loop would not end.
  for (const auto& [first, last] : codes)
    for (int op = first; op <= last; ++op) f(static_cast<uint8_t>(op));
}

}  // namespace

uint32_t IgnoredCommand(engine::ScriptCore& s, int32_t) { return engine::Completed(s); }

const engine::OpcodeTable& MastovOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
    engine::OpcodeTable t;
    // The entry's argument is copied along with the handler, so a kept code has the same pair as
    // in KOLVEN's table.
    auto keep = [&](uint8_t op) { t.Set(op, kolven[op].handler, kolven[op].arg); };
    ForEach(kShared, keep);
    ForEach(kKeptOwn, keep);
    ForEach(kIgnored, [&](uint8_t op) { t.Set(op, IgnoredCommand); });
    branch2::AddControlCommands(t);
    branch2::AddClickWaitCommands(t);
    branch2::AddSystemCommands(t);
    branch2::AddSoundCommands(t);
    branch2::AddGraphicsCommands(t);
    branch2::AddWindowCommands(t);
    branch2::AddSaveDataCommands(t);
    return t;
  }();
  return table;
}

}  // namespace branch2
