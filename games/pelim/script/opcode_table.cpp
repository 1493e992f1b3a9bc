#include "games/pelim/script/opcode_table.h"

#include <array>

#include "branch2/script/opcode_table.h"
#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/name_commands.h"
#include "games/pelim/sound/music_routines.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/vantis/script/opcode_table.h"
#include "script/script_core.h"

namespace pelim {

namespace {

struct Span {
  uint8_t first, last;
};

// The codes of each origin, as runs. Op 55 is KOLVEN's system command with
// KOLVEN's rules: its option 18 sets the switch PELIM's menu commands read.
constexpr Span kKolvenCodes[] = {
    {1, 10},    {16, 24},   {32, 37},   {39, 40},   {43, 46},   {48, 55},   {59, 60},   {64, 71},
    {73, 73},   {76, 76},   {80, 93},   {96, 99},   {101, 101}, {105, 105}, {118, 119},
    {121, 121}, {123, 123}, {125, 126}, {128, 135}, {137, 137}, {159, 163}, {165, 167}, {208, 212},
    {215, 215}, {218, 218}, {224, 224}, {230, 232}, {241, 245}, {248, 253}, {255, 255}};
constexpr Span kMastovCodes[] = {{38, 38},   {100, 100}, {102, 104}, {144, 144},
                                 {146, 146}, {190, 191}, {233, 233}};
constexpr Span kTrenk2Codes[] = {{41, 41},   {58, 58},   {75, 75},   {122, 122},
                                 {127, 127}, {136, 136}, {164, 164}, {240, 240}};
constexpr Span kDorvaCodes[] = {{72, 72}, {176, 177}};
constexpr Span kVantisCodes[] = {{116, 116}, {120, 120}};
// Op 124 is SORBE's: it asks the context's MusicPosition, which answers
// for the CD too (TRENK2's looks for TRENK2's context and finds none here).
constexpr Span kSorbeCodes[] = {{42, 42}, {74, 74}, {113, 115}, {117, 117}, {124, 124}, {225, 229}};
constexpr Span kPelimCodes[] = {{56, 57}, {112, 112}, {145, 145}};

const std::array<Origin, 256>& Origins() {
  static const std::array<Origin, 256> origins = [] {
    std::array<Origin, 256> o{};
    auto put = [&o](const auto& spans, Origin origin) {
      for (const Span& r : spans)
        for (int c = r.first; c <= r.last; ++c) o[static_cast<size_t>(c)] = origin;
    };
    put(kKolvenCodes, Origin::kKolven);
    put(kMastovCodes, Origin::kMastov);
    put(kTrenk2Codes, Origin::kTrenk2);
    put(kDorvaCodes, Origin::kDorva);
    put(kVantisCodes, Origin::kVantis);
    put(kSorbeCodes, Origin::kSorbe);
    put(kPelimCodes, Origin::kPelim);
    return o;
  }();
  return origins;
}

bool IsMastovNoOperation(uint8_t code) {
  for (uint8_t c : kMastovNoOperationCodes)
    if (c == code) return true;
  return false;
}

// The save container's commands: 56, 57, 72 and 74.
const engine::OpcodeTable& ContainerTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t;
    dorva::AddContainerCommands(t);
    return t;
  }();
  return table;
}

}  // namespace

Origin OriginOf(uint8_t code) { return Origins()[code]; }

const engine::OpcodeTable& PelimOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
    const engine::OpcodeTable& mastov = branch2::MastovOpcodeTable();
    const engine::OpcodeTable& trenk2 = trenk2::Trenk2OpcodeTable();
    const engine::OpcodeTable& vantis = vantis::VantisOpcodeTable();
    const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
    const engine::OpcodeTable& container = ContainerTable();
    engine::OpcodeTable t;
    for (int c = 1; c < 256; ++c) {
      const auto code = static_cast<uint8_t>(c);
      switch (OriginOf(code)) {
        case Origin::kKolven:
          t.Take(kolven, code);
          break;
        case Origin::kMastov:
          if (IsMastovNoOperation(code))
            t.Set(code, branch2::IgnoredCommand);
          else
            t.Take(mastov, code);
          break;
        case Origin::kTrenk2:
          t.Take(trenk2, code);
          break;
        case Origin::kVantis:
          t.Take(vantis, code);
          break;
        case Origin::kSorbe:
          t.Take(sorbe, code);
          break;
        case Origin::kDorva:
        case Origin::kPelim:
          // The container's commands (PELIM's 56 and 57 take the same steps
          // as DORVA's); the others are set below.
          if (container[code].handler) t.Take(container, code);
          break;
        case Origin::kNone:
          break;
      }
    }
    // PELIM's forms of SORBE's commands: op 42 closes one of PELIM's
    // message windows (TRENK2's set) at once and leaves no choice window,
    // as TRENK2's op 42 does; op 74 reads the save container's entry 30 or
    // 31.
    t.Take(trenk2, 42);
    t.Take(container, 74);
    // PELIM's music commands: op 112's name rule (".WAV" played as ".OGG",
    // other names as they stand) and op 145's CD track.
    t.Set(112, CmdLoadMusic).Set(145, CmdPlayCdTrack);
    // DORVA's name entry and string copy.
    t.Set(176, dorva::CmdInputText).Set(177, dorva::CmdCopyString);
    return t;
  }();
  return table;
}

}  // namespace pelim
