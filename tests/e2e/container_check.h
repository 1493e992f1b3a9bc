// The demo checkers' verbs on a save container (DORVA's and PELIM's: 30
// slots, 160 x 120 thumbnails, the persistent blocks and the read marks),
// read by the fixture reader beside its writer (fixtures/container_writer.h):
//   CHECK slot FILE N SHOT.bmp VARIABLE=VALUE|X0,Y0,X1,Y1...
//       slot N is saved: its thumbnail the shot taken at every fourth pixel
//       (a 160 x 120 bitmap header before it) but in the rectangles given
//       (the screen's: a message window, which the thumbnail leaves out),
//       its five tables empty, its variables those values; prints the
//       slot's time
//       "YEAR MONTH DAY HOUR MINUTE SECOND"
//   CHECK container FILE
//       prints the used index entries in order (their offsets rising in
//       that order), then "flags COUNT SET..." of entry 30, "variables
//       COUNT V0 V1..." of entry 31 (its first eight) and "read N..." the
//       read marks entry 32 decodes to (the flags set)
// and the whole checker of such a demo (DemoMain).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/container_writer.h"
#include "platform/files.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"

namespace container_check {

// The stores of the program's context and the read flags the scenario
// makes (op 165's count).
struct Stores {
  uint32_t flags, variables;
  size_t read_flags;
};

inline std::optional<fixtures::ContainerBlocks> ReadFile(const char* path) {
  std::vector<uint8_t> f;
  if (!plat::ReadWholeFile(path, f)) return std::printf("cannot read %s\n", path), std::nullopt;
  auto c = fixtures::ReadContainer(f);
  if (!c) std::printf("%s is no container\n", path);
  return c;
}

// argv: CHECK slot FILE N SHOT.bmp VARIABLE=VALUE|X0,Y0,X1,Y1...
inline int Slot(int argc, char** argv, const Stores& stores) {
  struct Rect {
    int32_t x0, y0, x1, y1;
  };
  std::vector<Rect> out;
  std::vector<std::pair<int, int>> values;
  for (int i = 5; i < argc; ++i) {
    Rect r{};
    int variable = 0, value = 0;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1) == 4)
      out.push_back(r);
    else if (std::sscanf(argv[i], "%d=%d", &variable, &value) == 2 && variable >= 0 &&
             variable < static_cast<int>(stores.variables))
      values.emplace_back(variable, value);
    else
      return std::printf("bad %s\n", argv[i]), 1;
  }
  const auto c = ReadFile(argv[2]);
  if (!c) return 1;
  const int slot = std::atoi(argv[3]);
  const auto block = c->blocks.find(slot);
  if (block == c->blocks.end()) return std::printf("slot %d is not saved\n", slot), 1;
  const auto f = fixtures::ReadSlotBlock(block->second, stores.flags, stores.variables);
  if (!f) return std::printf("slot %d's block does not read (%zu bytes)\n", slot, block->second.size()), 1;
  if (!demo_shot::Load(argv[4])) return 1;
  int bad = 0;
  const fixtures::Bytes header = f->header;
  if (fixtures::U32At(header, 0) != 40 || fixtures::U32At(header, 4) != 160 ||
      static_cast<int32_t>(fixtures::U32At(header, 8)) != -120)
    ++bad, std::printf("the thumbnail's header is not 160 x -120\n");
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      const size_t p = (static_cast<size_t>(y) * 160 + x) * 3;
      const uint32_t got = f->pixels[p] | f->pixels[p + 1] << 8 | f->pixels[p + 2] << 16;
      const uint32_t want = demo_shot::At(x * 4, y * 4);
      bool skip = false;
      for (const Rect& r : out) skip = skip || (x * 4 >= r.x0 && x * 4 < r.x1 && y * 4 >= r.y0 && y * 4 < r.y1);
      if (!skip && got != want && bad++ < 3) std::printf("thumbnail (%d, %d) %06X, the screen %06X\n", x, y, got, want);
    }
  for (const fixtures::SlotTable& t : f->tables)
    if (t.width != 0 || !t.records.empty()) ++bad, std::printf("a table is not empty\n");
  for (const auto& [variable, value] : values)
    if (f->variables[static_cast<size_t>(variable)] != value && ++bad)
      std::printf("variable %d is %d, not %d\n", variable, f->variables[static_cast<size_t>(variable)], value);
  const auto& t = f->time;
  std::printf("%u %u %u %u %u %u\n", t[0], t[1], t[3], t[4], t[5], t[6]);
  return bad ? 1 : 0;
}

inline int Container(const char* path, const Stores& stores) {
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
    const uint32_t count = fixtures::U32At(e->second, 0);
    std::printf("flags %u", count);
    for (uint32_t i = 0; i < count && 4 + i / 8 < e->second.size(); ++i)
      if (e->second[4 + i / 8] >> (i % 8) & 1) std::printf(" %u", i);
    std::printf("\n");
  }
  if (const auto e = c->blocks.find(31); e != c->blocks.end() && e->second.size() >= 4) {
    std::printf("variables %u", fixtures::U32At(e->second, 0));
    for (size_t i = 0; i < 8 && 8 + 4 * i <= e->second.size(); ++i)
      std::printf(" %d", static_cast<int32_t>(fixtures::U32At(e->second, 4 + 4 * i)));
    std::printf("\n");
  }
  if (const auto e = c->blocks.find(32); e != c->blocks.end()) {
    const auto marks = fixtures::DecodeReadMarks(e->second, stores.read_flags);
    if (!marks) return std::printf("the read marks do not decode\n"), 1;
    std::printf("read");
    for (size_t i = 0; i < marks->size(); ++i)
      if ((*marks)[i]) std::printf(" %zu", i);
    std::printf("\n");
  }
  return 0;
}

// The two verbs above; -1 when argv[1] is neither (or its arguments do not
// fit it).
inline int RunContainerVerb(int argc, char** argv, const Stores& stores) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "slot" && argc >= 5) return Slot(argc, argv, stores);
  if (verb == "container" && argc == 3) return Container(argv[2], stores);
  return -1;
}

// A demo whose shots show a message window and whose saves are a
// container: its checker's name, backgrounds, window frame and stores.
struct Demo {
  const char* checker;
  fixtures::Picture (*background)(int32_t);
  demo_compare::Frame frame;
  Stores stores;
};

// The checker of such a demo: demo_compare.h's verbs (window too), the
// container's and batch; its usage (status 2) for any other command line.
inline int DemoMain(int argc, char** argv, const Demo& demo) {
  return demo_compare::Main(argc, argv, [&demo](int n, char** args) {
    if (const int shown = demo_compare::RunWindowedVerb(n, args, demo.background, demo.frame); shown >= 0) return shown;
    if (const int saved = RunContainerVerb(n, args, demo.stores); saved >= 0) return saved;
    std::printf("usage: %s screen|between|count|more|fewer|exactly|alike|window|slot|container|batch ...\n",
                demo.checker);
    return 2;
  });
}

}  // namespace container_check
