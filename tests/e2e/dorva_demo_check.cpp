// Checks the shots and the save container of DORVA's demo game against what
// the demo is made from (tools/demo/dorva_demo.h): the verbs screen,
// between and count of demo_compare.h, and
//   dorva_demo_check window SHOT.bmp
//       message window 0 in its place: its frame's colour where no text is
//   dorva_demo_check slot DORVA.SAV N SHOT.bmp VARIABLE=VALUE...
//       slot N is saved: its thumbnail the shot taken at every fourth pixel
//       (a 160 x 120 bitmap header before it), its five tables empty, its
//       variables those values; prints the slot's time
//       "YEAR MONTH DAY HOUR MINUTE SECOND"
//   dorva_demo_check container DORVA.SAV
//       prints the used index entries in order (their offsets rising in
//       that order), then "flags COUNT SET..." of entry 30, "variables
//       COUNT V0 V1..." of entry 31 (its first eight) and "read N..." the
//       read marks entry 32 decodes to (the flags set)
//   dorva_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when it holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/container_writer.h"
#include "platform/files.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "tools/demo/dorva_demo.h"

namespace {

using namespace dorva_demo;
using demo_shot::At;

// The stores of a DORVA context: 2048 flags, 2048 variables.
constexpr uint32_t kStoreFlags = 2048, kStoreVariables = 2048;

uint32_t U32(const fixtures::Bytes& b, size_t at) { return fixtures::U32At(b, at); }

std::optional<fixtures::ContainerBlocks> ReadFile(const char* path) {
  std::vector<uint8_t> f;
  if (!plat::ReadWholeFile(path, f)) return std::printf("cannot read %s\n", path), std::nullopt;
  auto c = fixtures::ReadContainer(f);
  if (!c) std::printf("%s is no container\n", path);
  return c;
}

int Slot(int argc, char** argv) {
  const auto c = ReadFile(argv[2]);
  if (!c) return 1;
  const int slot = std::atoi(argv[3]);
  const auto block = c->blocks.find(slot);
  if (block == c->blocks.end()) return std::printf("slot %d is not saved\n", slot), 1;
  const auto f = fixtures::ReadSlotBlock(block->second, kStoreFlags, kStoreVariables);
  if (!f) return std::printf("slot %d's block does not read (%zu bytes)\n", slot, block->second.size()), 1;
  if (!demo_shot::Load(argv[4])) return 1;
  int bad = 0;
  const fixtures::Bytes header = f->header;
  if (U32(header, 0) != 40 || U32(header, 4) != 160 || static_cast<int32_t>(U32(header, 8)) != -120)
    ++bad, std::printf("the thumbnail's header is not 160 x -120\n");
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      const size_t p = (static_cast<size_t>(y) * 160 + x) * 3;
      const uint32_t got = f->pixels[p] | f->pixels[p + 1] << 8 | f->pixels[p + 2] << 16;
      const uint32_t want = At(x * 4, y * 4);
      if (got != want && bad++ < 3) std::printf("thumbnail (%d, %d) %06X, the screen %06X\n", x, y, got, want);
    }
  for (const fixtures::SlotTable& t : f->tables)
    if (t.width != 0 || !t.records.empty()) ++bad, std::printf("a table is not empty\n");
  for (int i = 5; i < argc; ++i) {
    int variable = 0, value = 0;
    if (std::sscanf(argv[i], "%d=%d", &variable, &value) != 2 || variable < 0 || variable >= 2048)
      return std::printf("bad %s\n", argv[i]), 1;
    if (f->variables[static_cast<size_t>(variable)] != value && ++bad)
      std::printf("variable %d is %d, not %d\n", variable, f->variables[static_cast<size_t>(variable)], value);
  }
  const auto& t = f->time;
  std::printf("%u %u %u %u %u %u\n", t[0], t[1], t[3], t[4], t[5], t[6]);
  return bad ? 1 : 0;
}

int Container(const char* path) {
  const auto c = ReadFile(path);
  if (!c) return 1;
  uint32_t last = 0;
  for (const auto& [entry, bytes] : c->blocks) {
    if (c->index[static_cast<size_t>(entry)] <= last) return std::printf("entry %d's offset is out of order\n", entry), 1;
    last = c->index[static_cast<size_t>(entry)];
    std::printf("%d ", entry);
  }
  std::printf("\n");
  if (const auto e = c->blocks.find(30); e != c->blocks.end() && e->second.size() >= 4) {
    const uint32_t count = U32(e->second, 0);
    std::printf("flags %u", count);
    for (uint32_t i = 0; i < count && 4 + i / 8 < e->second.size(); ++i)
      if (e->second[4 + i / 8] >> (i % 8) & 1) std::printf(" %u", i);
    std::printf("\n");
  }
  if (const auto e = c->blocks.find(31); e != c->blocks.end() && e->second.size() >= 4) {
    std::printf("variables %u", U32(e->second, 0));
    for (size_t i = 0; i < 8 && 8 + 4 * i <= e->second.size(); ++i)
      std::printf(" %d", static_cast<int32_t>(U32(e->second, 4 + 4 * i)));
    std::printf("\n");
  }
  if (const auto e = c->blocks.find(32); e != c->blocks.end()) {
    const auto marks = fixtures::DecodeReadMarks(e->second, kReadFlagCount);
    if (!marks) return std::printf("the read marks do not decode\n"), 1;
    std::printf("read");
    for (size_t i = 0; i < marks->size(); ++i)
      if ((*marks)[i]) std::printf(" %zu", i);
    std::printf("\n");
  }
  return 0;
}

int Run(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (const int shared = demo_compare::RunSharedVerb(argc, argv, Background); shared >= 0) return shared;
  if (verb == "window" && argc == 3) {
    if (!demo_shot::Load(argv[2])) return 1;
    return demo_compare::WindowFrame(kWindowX, kWindowY, kWindowW, kWindowH, kFrameColour);
  }
  if (verb == "slot" && argc >= 5) return Slot(argc, argv);
  if (verb == "container" && argc == 3) return Container(argv[2]);
  std::printf("usage: dorva_demo_check screen|between|count|more|fewer|exactly|window|slot|container|batch ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "batch") return demo_compare::RunBatch(argv[2], Run);
  return Run(argc, argv);
}
